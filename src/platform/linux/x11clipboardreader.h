#pragma once

#include "platform/clipboardreader.h"

#include <memory>

namespace lorvanta::platform {

// Reads the X11 CLIPBOARD selection on a thread and an X connection of its
// own. Qt's own reading waits for the owner on the main thread, up to 5 s
// for every format asked, so a client that takes the clipboard and never
// answers would freeze the launcher at every copy. Here every answer of the
// owner has a short time limit; a change whose owner does not answer in
// time is reported as NoAnswer and dropped. Large texts arrive in pieces
// (INCR); a text above the bound is given up as soon as its size is known,
// without taking it.
//
// Create, use and destroy it on one thread (the main thread); the listener
// is called on the reader's thread.
class X11ClipboardReader final : public ClipboardReader {
public:
    struct Limits {
        int answerMs = 500;    // for each answer of the owner
        int transferMs = 5000; // for the whole of a text sent in pieces
    };

    // A reader when the launcher's clipboard is X11's (Qt's xcb platform);
    // null on Wayland and the offscreen platform.
    static std::unique_ptr<X11ClipboardReader> forThisSession();

    explicit X11ClipboardReader(Limits limits);
    X11ClipboardReader() : X11ClipboardReader(Limits{}) {}
    ~X11ClipboardReader() override;
    X11ClipboardReader(const X11ClipboardReader&) = delete;
    X11ClipboardReader& operator=(const X11ClipboardReader&) = delete;

    void setListener(Listener listener) override;
    quint64 read(qint64 maxTextBytes) override;
    bool heldByThisProcess() override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace lorvanta::platform
