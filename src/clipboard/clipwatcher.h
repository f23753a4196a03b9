#pragma once

#include "clipboardhistory.h"

#include <QObject>

class QMimeData;

namespace lorvanta {

// Reads one clipboard offer as capture needs it: whether it carries text,
// the text, and whether its owner marked it secret.
ClipboardChange readClipboardChange(const QMimeData* data);

// Feeds every change of the CLIPBOARD selection (not PRIMARY) to the
// history, on the main thread, in order. It watches from construction to
// destruction whatever the settings say: the history decides whether a
// change becomes a clip, and the capture state stays current for the
// selection grab either way.
class ClipboardWatcher final : public QObject {
    Q_OBJECT
public:
    explicit ClipboardWatcher(ClipboardHistory& history, QObject* parent = nullptr);

private:
    void changed();
    ClipboardHistory& history_;
};

} // namespace lorvanta
