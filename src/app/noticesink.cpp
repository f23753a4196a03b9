#include "noticesink.h"

#include "platform/linux/dialogcaption.h"

#include <QMessageBox>
#include <QTextStream>
#include <QWidget>
#include <mutex>

namespace lorvanta {

// What the sink, called on any thread, hands its notices to. The notice
// queue may call a copy of the sink after it was replaced, so the target is
// looked up under a lock and cleared before the sink goes.
struct NoticeSink::Relay {
    std::mutex mutex;
    NoticeSink* target = nullptr;
};

NoticeSink::NoticeSink(QWidget& window, std::function<bool(const QString&)> toast)
    : window_(window), toast_(std::move(toast)) {}

NoticeSink::~NoticeSink() {
    detach();
    if (box_) delete box_.data();
}

void NoticeSink::attach() {
    detach();
    relay_ = std::make_shared<Relay>();
    relay_->target = this;
    notices::setSink([relay = relay_](const notices::Notice& notice) {
        std::lock_guard lock(relay->mutex);
        if (!relay->target) return;
        // Always queued, also on the GUI thread: the poster may be in the
        // middle of a save, and a toast or a box must not run inside it.
        NoticeSink* target = relay->target;
        QMetaObject::invokeMethod(
            target, [target, notice] { target->deliver(notice); }, Qt::QueuedConnection);
    });
}

void NoticeSink::detach() {
    if (!relay_) return;
    notices::setSink({});
    std::lock_guard lock(relay_->mutex);
    relay_->target = nullptr;
    relay_.reset();
}

void NoticeSink::deliver(const notices::Notice& notice) {
    QTextStream(stderr) << "lorvanta: " << notice.caption << ": " << notice.text << "\n";
    if (window_.isVisible() && toast_ && toast_(notice.text)) return;
    addToBox(notice);
}

void NoticeSink::addToBox(const notices::Notice& notice) {
    if (!box_) {
        listed_ = 1;
        unlisted_ = 0;
        box_ = new QMessageBox(QMessageBox::Warning, notice.caption, notice.text, QMessageBox::Ok);
        box_->setTextFormat(Qt::PlainText);
        box_->setAttribute(Qt::WA_DeleteOnClose);
        box_->setWindowModality(Qt::NonModal);
        platform::keepCaptionWhole(*box_);
        // The user may be typing into another window: the box waits there
        // to be seen instead of taking the keys.
        box_->setAttribute(Qt::WA_ShowWithoutActivating);
        box_->show();
        return;
    }
    QString text = box_->text();
    if (!unlistedLine_.isEmpty() && text.endsWith(unlistedLine_)) text.chop(unlistedLine_.size());
    if (listed_ < kListedInBox) {
        ++listed_;
        text += QStringLiteral("\n\n");
        if (notice.caption != box_->windowTitle()) text += notice.caption + QStringLiteral(": ");
        text += notice.text;
        unlistedLine_.clear();
    } else {
        ++unlisted_;
        unlistedLine_ = QStringLiteral("\n\n(%1 more, listed on standard error)").arg(unlisted_);
        text += unlistedLine_;
    }
    box_->setText(text);
}

} // namespace lorvanta
