#pragma once

#include "core/util/notices.h"

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class QWidget;

namespace lorvanta {

// Tells the user the notices of code without a window (a damaged file kept
// aside, a save that failed), always on the GUI thread and never from inside
// the code that posted them: a toast in the launcher window while it shows,
// else a warning box that does not take the keyboard from the window the
// user types in and needs no answer. Notices that arrive while the box is
// open are added to it. Each notice also goes to standard error.
class NoticeSink final : public QObject {
    Q_OBJECT
public:
    // `toast` shows a text in the window and says whether all of it fits
    // there; a text cut short goes to the box as well.
    NoticeSink(QWidget& window, std::function<bool(const QString&)> toast);
    ~NoticeSink() override;

    // Starts listening; the notices posted until now come first, in order.
    void attach();
    // Stops listening: later notices wait in the queue (notices::takePending).
    void detach();

    // The open box, if any (tests).
    QMessageBox* box() const { return box_; }

    // More notices than this in one box are counted, not listed.
    static constexpr int kListedInBox = 12;

private:
    struct Relay;
    void deliver(const notices::Notice& notice);
    void addToBox(const notices::Notice& notice);

    QWidget& window_;
    std::function<bool(const QString&)> toast_;
    std::shared_ptr<Relay> relay_;
    QPointer<QMessageBox> box_;
    int listed_ = 0;
    int unlisted_ = 0;
    QString unlistedLine_;
};

} // namespace lorvanta
