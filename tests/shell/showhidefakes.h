/*
 * Supplies the two seams ShowHide needs in these tests. VirtualTime joins a FixedClock to a
 * ManualScheduler, so now() and scheduled work move together only on advance(). RecordingView
 * implements ShowHideView by appending a name for each changing call to calls, and it answers
 * every query from a public field. Tests set the answer fields before a call and afterwards read
 * calls, the input fields and the opacity fields. The view's changing methods update those same
 * fields: hiding clears visible and foreground, while showing and activating set them, so later
 * queries see the effect.
 */
#pragma once

// Stand-ins for the show/hide tests: virtual time that moves only when a
// test advances it, and a launcher window that records what it was asked
// to do and answers queries from plain fields.

#include "core/util/seams.h"
#include "shell/showhide/showhide.h"

#include <QStringList>

namespace lorvanta::test {

// A clock and a scheduler sharing one virtual time.
class VirtualTime final : public Clock, public Scheduler {
public:
    // Ties the scheduler to the clock, so advancing the scheduler also moves what now() returns.
    VirtualTime() { scheduler_.drive(clock_); }
    QDateTime now() const override { return clock_.now(); }
    // Work is queued and runs only when a test calls advance.
    void after(int milliseconds, std::function<void()> work) override {
        scheduler_.after(milliseconds, std::move(work));
    }
    std::unique_ptr<Repeating> every(int milliseconds, std::function<void()> work) override {
        return scheduler_.every(milliseconds, std::move(work));
    }
    // Moves time forward, running due work in time order on the way.
    void advance(qint64 ms) { scheduler_.advance(ms); }
    // How much queued work has not yet run.
    size_t pending() const { return scheduler_.pending(); }

private:
    // Starts from a fixed moment, so every test begins at the same virtual time.
    FixedClock clock_{QDateTime(QDate(2026, 3, 9), QTime(9, 0))};
    ManualScheduler scheduler_;
};

// Answers each ShowHideView query from a field and records each changing call by name, including
// its arguments where it has any.
class RecordingView final : public ShowHideView {
public:
    // What the window did, one entry per call that changes something.
    QStringList calls;
    // Names must match exactly, arguments included, so "keepDialogsInFront" does not count
    // "keepDialogsInFront topmost".
    int count(const char* call) const { return int(calls.count(QString::fromUtf8(call))); }
    bool did(const char* call) const { return calls.contains(QString::fromUtf8(call)); }

    // Answers.
    bool visible = false;
    bool foreground = false;
    bool settingsOpen = false;
    bool settingsForeground = false;
    bool browserOrNotesActive = false;
    bool listBefore = false;
    bool customElement = false;
    bool paneActivating = false;
    bool startPage = false;
    bool calcInput = false;
    bool paneVisible = false;
    FocusedPart focused = FocusedPart::Elsewhere;
    // Empty by default; tests that centre the window fill it in.
    Monitors screens;
    // Empty means no cursor position is reported.
    std::optional<QPoint> cursor;
    // The launcher starts at the origin, 400 by 40, and moveLauncher moves it without resizing.
    QRect window{0, 0, 400, 40};
    std::optional<QRect> previous;
    double scale = 1.0;
    int border = 0;

    // The input box.
    QString text;
    int selStart = 0;
    int selLength = 0;
    // Icon, arrow and title: hiding remembers whether they were visible,
    // restoring brings back what was remembered, as the window does.
    bool decorationsVisible = true;
    bool decorationsRemembered = true;

    // The last opacity set; the pane's stays untouched when not inherited.
    Opacity windowOpacity;
    Opacity paneOpacity;

    Monitors monitors() const override { return screens; }
    std::optional<QPoint> cursorPosition() const override { return cursor; }
    QRect launcherGeometry() const override { return window; }
    std::optional<QRect> previousWindowGeometry() const override { return previous; }
    bool resultPaneVisible() const override { return paneVisible; }
    double designScale() const override { return scale; }
    int listBorderWidth() const override { return border; }
    // Moves the stored rectangle so geometry queries after the move see the new corner; logs the
    // point as "move x,y".
    void moveLauncher(QPoint p) override {
        window.moveTopLeft(p);
        log(QStringLiteral("move %1,%2").arg(p.x()).arg(p.y()));
    }
    void applyDesignForResize() override { log("applyDesign"); }
    void layoutListForHeight(int h) override { log(QStringLiteral("layoutList %1").arg(h)); }
    void redisplayList() override { log("redisplayList"); }

    QString inputText() const override { return text; }
    int selectionStart() const override { return selStart; }
    int selectionLength() const override { return selLength; }
    // Replacing the text puts the caret at 0 with nothing selected.
    void setInputQuietly(const QString& t) override {
        text = t;
        selStart = selLength = 0;
        log(QStringLiteral("setInputQuietly ") + t);
    }
    // Takes the selection as given, so kept input comes back exactly as its caller left it.
    void restoreInput(const QString& t, int start, int length) override {
        text = t;
        selStart = start;
        selLength = length;
        log(QStringLiteral("restoreInput %1 %2 %3").arg(t).arg(start).arg(length));
    }
    // Selects all of the new text, so typing would replace it.
    void setInputSelected(const QString& t) override {
        text = t;
        selStart = 0;
        selLength = int(t.size());
        log(QStringLiteral("setInputSelected ") + t);
    }
    // Remembering before hiding means a second hide without a restore remembers false, and the
    // later restore leaves the decorations hidden.
    void hideDecorations() override {
        decorationsRemembered = decorationsVisible;
        decorationsVisible = false;
        log("hideDecorations");
    }
    void restoreDecorations() override {
        decorationsVisible = decorationsRemembered;
        log("restoreDecorations");
    }
    void focusInput() override { log("focusInput"); }

    bool mainWindowVisible() const override { return visible; }
    bool mainWindowIsForeground() const override { return foreground; }
    bool settingsDialogOpen() const override { return settingsOpen; }
    bool settingsDialogIsForeground() const override { return settingsForeground; }
    bool browserOrNotesWindowActive() const override { return browserOrNotesActive; }
    bool listShownBefore() const override { return listBefore; }
    bool customElementShown() const override { return customElement; }
    bool paneBeingActivated() const override { return paneActivating; }
    FocusedPart focusedPart() const override { return focused; }

    void closeInputAssist() override { log("closeInputAssist"); }
    void clearInput() override {
        text.clear();
        selStart = selLength = 0;
        log("clearInput");
    }
    // A hidden window is neither visible nor foreground, so a following CheckAutoHideLogic sees it
    // hidden.
    void hideLauncher() override {
        visible = foreground = false;
        log("hideLauncher");
    }
    void keepNotesWindowOnTop() override { log("keepNotesWindowOnTop"); }
    void showTrayIcon() override { log("showTrayIcon"); }
    void removeTrayIcon() override { log("removeTrayIcon"); }

    void rememberPreviousWindow() override { log("rememberPreviousWindow"); }
    void makeLauncherTopmost() override { log("makeLauncherTopmost"); }
    bool startPageWouldShow() const override { return startPage; }
    // Sets only visible; foreground is set by activateMainWindow.
    void showMainWindow() override {
        visible = true;
        log("showMainWindow");
    }
    void showResultPane() override {
        paneVisible = true;
        log("showResultPane");
    }
    void activateMainWindow() override {
        foreground = true;
        log("activateMainWindow");
    }
    bool inputBeginsWithCalcChar() const override { return calcInput; }
    void resetSearch() override {
        text.clear();
        log("resetSearch");
    }
    // Selects from 0 over the whole current text.
    void selectWholeInput() override {
        selStart = 0;
        selLength = int(text.size());
        log("selectWholeInput");
    }
    void showStartPage() override { log("showStartPage"); }
    void showListControl() override { log("showListControl"); }
    void focusPaneEditor() override { log("focusPaneEditor"); }
    void focusBrowserPage() override { log("focusBrowserPage"); }
    // The argument goes into the log name, so tests can check which form was asked for.
    void keepDialogsInFront(bool onTop) override {
        log(onTop ? "keepDialogsInFront topmost" : "keepDialogsInFront");
    }
    void restoreSkinIcon() override { log("restoreSkinIcon"); }

    // The pane's value changes only when one is passed, so a test can tell "not passed" from
    // "passed" by resetting paneOpacity first.
    void setOpacity(Opacity w, std::optional<Opacity> pane) override {
        windowOpacity = w;
        if (pane) paneOpacity = *pane;
        log("setOpacity");
    }
    void restoreInputColours() override { log("restoreInputColours"); }
    void hideTaskbarWindow() override { log("hideTaskbarWindow"); }
    void clearListSelection() override { log("clearListSelection"); }
    void hideResultPane() override {
        paneVisible = false;
        log("hideResultPane");
    }
    void repaintAsOneWindow() override { log("repaintAsOneWindow"); }
    void closeCustomHint() override { log("closeCustomHint"); }
    void rejoinClipboardViewer() override { log("rejoinClipboardViewer"); }
    void refreshIndexOnFocus() override { log("refreshIndexOnFocus"); }

private:
    // Both overloads append one entry; the char pointer form converts from UTF-8.
    void log(const QString& call) { calls.append(call); }
    void log(const char* call) { calls.append(QString::fromUtf8(call)); }
};

} // namespace lorvanta::test
