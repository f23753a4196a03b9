#pragma once

#include "clipboardhistory.h"

#include <QObject>
#include <deque>

class QMimeData;

namespace lorvanta {

namespace platform {
class ClipboardReader;
struct ClipboardOffer;
} // namespace platform

// Reads one clipboard offer as capture needs it: whether it carries text,
// the text, and whether its owner marked it secret.
ClipboardChange readClipboardChange(const QMimeData* data);

// Feeds every change of the CLIPBOARD selection (not PRIMARY) to the
// history, on the main thread, in order. It watches from construction to
// destruction whatever the settings say: the history decides whether a
// change becomes a clip, and the capture state stays current for the
// selection grab either way.
//
// With a reader (X11), another client's offer is read off the main thread:
// the main thread never waits for an owner that does not answer, and a
// change whose owner did not answer in time reaches the history as a change
// without text. A change while a read is under way is read after it, once
// (the clipboard then holds only the newest offer anyway). The launcher's
// own copies are taken from Qt at once. Without a reader (Wayland, the
// offscreen platform) Qt reads every offer.
class ClipboardWatcher final : public QObject {
    Q_OBJECT
public:
    explicit ClipboardWatcher(ClipboardHistory& history,
                              platform::ClipboardReader* reader = nullptr,
                              QObject* parent = nullptr);
    ~ClipboardWatcher() override;

    // A read of another client's offer is under way (tests).
    bool reading() const { return awaited_ != 0; }

private:
    struct Change {
        bool ready = false;
        ClipboardChange change;
    };
    void changed();
    void startRead();
    void answered(const platform::ClipboardOffer& offer);
    void deliver();

    ClipboardHistory& history_;
    platform::ClipboardReader* reader_;
    // Changes in the order they happened; each goes to the history once it
    // and all before it are read.
    std::deque<Change> changes_;
    quint64 awaited_ = 0; // the request whose answer is awaited; 0: none
    bool readAgain_ = false;
};

} // namespace lorvanta
