#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

namespace lorvanta::platform {

// What the CLIPBOARD selection offered when it was read.
struct ClipboardOffer {
    enum class Outcome {
        Read,        // the owner answered: hasText, text and secret say what it offered
        NoAnswer,    // the owner did not answer in time: the change is dropped
        TooLarge,    // it offers text larger than the bound; the text was not taken
        Unavailable, // this reader cannot work in this session: read another way
    };
    Outcome outcome = Outcome::Read;
    quint64 request = 0; // the number read() gave the request this answers
    bool hasText = false;
    QString text;
    // The owner marked the entry as a secret ("x-kde-passwordManagerHint:
    // secret"); its text is then not taken.
    bool secret = false;
};

// Reads the clipboard without ever blocking the caller: a clipboard owner
// that never answers must not freeze the launcher. The reading happens on a
// thread of the reader's own, with a time limit for every answer of the
// owner. The listener is called on that thread, once for every request it
// served; read() while a request waits for its turn replaces that request
// (only what the clipboard holds now is worth reading).
class ClipboardReader {
public:
    using Listener = std::function<void(const ClipboardOffer&)>;
    virtual ~ClipboardReader() = default;

    // An empty listener stops the calls; when it returns, no call runs any
    // more, so the old listener's owner may go.
    virtual void setListener(Listener listener) = 0;
    // Starts reading what the clipboard holds now; text larger than
    // `maxTextBytes` is not taken. Returns the request's number.
    virtual quint64 read(qint64 maxTextBytes) = 0;
    // Whether this process owns the clipboard now, as the display server
    // says (it answers this itself, never waiting for a client): the
    // toolkit's own idea lags behind when another client takes over. Call
    // it on the thread that created the reader.
    virtual bool heldByThisProcess() = 0;
};

} // namespace lorvanta::platform
