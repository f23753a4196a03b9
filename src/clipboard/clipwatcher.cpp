#include "clipwatcher.h"

#include "platform/clipboardreader.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace lorvanta {

ClipboardChange readClipboardChange(const QMimeData* data) {
    ClipboardChange change;
    if (!data) return change;
    static const QString hint = QStringLiteral("x-kde-passwordManagerHint");
    change.secret = data->hasFormat(hint) && data->data(hint).trimmed() == "secret";
    change.hasText = data->hasText();
    if (change.hasText) change.text = data->text();
    return change;
}

namespace {

ClipboardChange qtChange() {
    return readClipboardChange(QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard));
}

} // namespace

ClipboardWatcher::ClipboardWatcher(ClipboardHistory& history, platform::ClipboardReader* reader,
                                   QObject* parent)
    : QObject(parent), history_(history), reader_(reader) {
    if (reader_)
        reader_->setListener([this](const platform::ClipboardOffer& offer) {
            // On the reader's thread: the answer goes to the main thread.
            QMetaObject::invokeMethod(
                this, [this, offer] { answered(offer); }, Qt::QueuedConnection);
        });
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
            &ClipboardWatcher::changed);
}

ClipboardWatcher::~ClipboardWatcher() {
    // Returns once no call of the listener runs: none can reach this
    // object afterwards, and the answers already queued go with it.
    if (reader_) reader_->setListener({});
}

void ClipboardWatcher::changed() {
    // Our own offer is at hand without asking anyone.
    if (!reader_ || reader_->heldByThisProcess()) {
        changes_.push_back({true, qtChange()});
        deliver();
        return;
    }
    if (awaited_ != 0) {
        readAgain_ = true;
        return;
    }
    startRead();
}

void ClipboardWatcher::startRead() {
    changes_.push_back({});
    awaited_ = reader_->read(history_.maxClipBytes());
}

void ClipboardWatcher::answered(const platform::ClipboardOffer& offer) {
    using Outcome = platform::ClipboardOffer::Outcome;
    if (offer.request != awaited_ || awaited_ == 0) return;
    awaited_ = 0;
    ClipboardChange change;
    switch (offer.outcome) {
    case Outcome::Read:
        change.hasText = offer.hasText;
        change.text = offer.text;
        change.secret = offer.secret;
        break;
    case Outcome::TooLarge:
        change.hasText = true;
        change.tooLarge = true;
        break;
    case Outcome::NoAnswer:
        break; // dropped: only the moment of the change is kept
    case Outcome::Unavailable:
        // No X connection of our own: Qt reads from now on.
        reader_->setListener({});
        reader_ = nullptr;
        change = qtChange();
        break;
    }
    for (Change& c : changes_)
        if (!c.ready) {
            c = {true, change};
            break;
        }
    if (readAgain_) {
        readAgain_ = false;
        if (reader_)
            startRead();
        else
            changes_.push_back({true, qtChange()});
    }
    deliver();
}

void ClipboardWatcher::deliver() {
    while (!changes_.empty() && changes_.front().ready) {
        const ClipboardChange change = std::move(changes_.front().change);
        changes_.pop_front();
        history_.clipboardChanged(change);
    }
}

} // namespace lorvanta
