/*
 * Binds the window commands to dispatcher rows and runs the actions of the window list's popup
 * menu, handing every change to a window to WindowOperations. Most rows fetch their target from
 * the launcher's previousWindow callback each time they run, and do nothing when it yields no
 * handle. $WINFO$ and $WHANDLE$ may take a typed handle instead, $WLORVANTA$ acts on the launcher
 * and the find rows pass their text on. The row lambdas hold WindowOperations and ExecutionHost by
 * reference, so both must outlive the dispatcher's rows, while the LauncherWindows callbacks they
 * need are copied in. runAppAction serves the entries that appPopupMenu lists.
 */
#include "windowcommands.h"

#include "commands/commandhost.h"
#include "commands/dispatcher.h"
#include "core/util/seams.h"

namespace lorvanta::windows {

namespace {

// A row that acts on the previous window; nothing happens without one.
using WindowAction = std::function<void(WindowHandle, const CommandCall&)>;

void registerOnPrevious(CommandDispatcher& dispatcher, const LauncherWindows& launcher,
                        const char16_t* name, WindowAction action) {
    // The previousWindow callback is copied into the row and called on every run, so the target is
    // whichever window is previous at that moment. The row returns a default result whether or not
    // a window was found.
    dispatcher.registerRow(QString::fromUtf16(name),
                           [previous = launcher.previousWindow, action](const CommandCall& c) {
                               if (const WindowHandle h = previous ? previous() : 0) action(h, c);
                               return RowResult{};
                           });
}

void registerStateRows(CommandDispatcher& d, WindowOperations& ops, const LauncherWindows& l) {
    registerOnPrevious(d, l, u"$WCLOSE$", [&ops](WindowHandle h, auto&) { ops.close(h); });
    registerOnPrevious(d, l, u"$WMAXIMIZE$", [&ops](WindowHandle h, auto&) { ops.maximize(h); });
    registerOnPrevious(d, l, u"$WMINIMIZE$", [&ops](WindowHandle h, auto&) { ops.minimize(h); });
    registerOnPrevious(d, l, u"$WRESTORE$", [&ops](WindowHandle h, auto&) { ops.restore(h); });
    // $WOPEN$ is another name for $WRESTORE$.
    registerOnPrevious(d, l, u"$WOPEN$", [&ops](WindowHandle h, auto&) { ops.restore(h); });
    registerOnPrevious(d, l, u"$WMAXHEIGHT$", [&ops](WindowHandle h, auto&) { ops.span(h, true); });
    registerOnPrevious(d, l, u"$WMAXWIDTH$", [&ops](WindowHandle h, auto&) { ops.span(h, false); });
}

void registerPlacementRows(CommandDispatcher& d, WindowOperations& ops, ExecutionHost& host,
                           const LauncherWindows& l) {
    // Shared by $WARRANGE$ and $WRESIZE$. When ops.arrange returns false, the window's geometry
    // text goes into the input and the row sets keep. The user then sees the current layout in the
    // same syntax and can edit it.
    const auto arrange = [&ops, &host, previous = l.previousWindow](const CommandCall& c) {
        const WindowHandle h = previous ? previous() : 0;
        if (!h || ops.arrange(h, c.para, c.secondArgument())) return RowResult{};
        host.setNewWord(ops.geometryText(h));
        RowResult r;
        r.keep = true;
        return r;
    };
    d.registerRow(QStringLiteral("$WARRANGE$"), arrange);
    d.registerRow(QStringLiteral("$WRESIZE$"), arrange);
    registerOnPrevious(d, l, u"$WADJUST$", [&ops](WindowHandle h, const CommandCall& c) {
        ops.adjust(h, c.para, c.secondArgument());
    });
    const struct {
        const char16_t* name;
        Side side;
    } snaps[] = {{u"$WLEFT$", Side::Left},
                 {u"$WRIGHT$", Side::Right},
                 {u"$WTOP$", Side::Top},
                 {u"$WBOTTOM$", Side::Bottom}};
    // The four side rows differ only in the Side they pass.
    for (const auto& s : snaps)
        registerOnPrevious(d, l, s.name,
                           [&ops, side = s.side](WindowHandle h, const CommandCall& c) {
                               ops.snap(h, side, c.para, c.secondArgument());
                           });
    registerOnPrevious(d, l, u"$WCENTER$", [&ops](WindowHandle h, const CommandCall& c) {
        // With no argument the window is centred on the monitor that holds it (-1). A number names
        // a monitor, and any other text does nothing.
        const QString argument = c.keywordArgument(true, true);
        if (argument.isEmpty()) {
            ops.center(h, -1);
            return;
        }
        bool ok = false;
        const int number = argument.toInt(&ok);
        if (ok) ops.center(h, number);
    });
}

void registerInfoRows(CommandDispatcher& d, WindowOperations& ops, ExecutionHost& host,
                      const LauncherWindows& l) {
    d.registerRow(QStringLiteral("$WINFO$"), [&ops, &host, l](const CommandCall& c) {
        // "self" picks the launcher's own window, and a decimal number is used as a handle as it
        // stands. Anything else, empty text included, falls back to the previous window. The
        // chosen handle may be 0 and is still passed to windowInfoText.
        const QString argument = c.para.toLower().trimmed();
        bool number = false;
        const WindowHandle given = argument.toULongLong(&number);
        WindowHandle h = 0;
        if (argument == u"self")
            h = l.ownWindow ? l.ownWindow() : 0;
        else
            h = number ? given : (l.previousWindow ? l.previousWindow() : 0);
        host.showInfoText(ops.windowInfoText(h), false);
        return RowResult{};
    });
    d.registerRow(QStringLiteral("$WHANDLE$"), [&ops](const CommandCall& c) {
        bool number = false;
        const WindowHandle h = c.para.trimmed().toULongLong(&number);
        // Only a decimal handle activates a window; any other text does nothing.
        if (number) ops.activate(h);
        return RowResult{};
    });
    d.registerRow(QStringLiteral("$WLORVANTA$"), [&host, l](const CommandCall& c) {
        RowResult r;
        // Both launcher callbacks are optional. If either is missing, the row shows a toast and
        // reports failure.
        if (!l.arrangeLauncher || !l.launcherGeometryText) {
            host.toast(QStringLiteral("Arranging the launcher is not available yet"));
            r.failed = true;
            return r;
        }
        const auto layout = parseLayout(c.para, c.secondArgument());
        // When the text gives no layout, or arrangeLauncher returns false, the launcher's own
        // geometry goes into the input. Unlike $WARRANGE$, keep is not set.
        if (!layout || !l.arrangeLauncher(*layout)) host.setNewWord(l.launcherGeometryText());
        return r;
    });
}

void registerFindRows(CommandDispatcher& d, WindowOperations& ops) {
    // One lambda serves both rows, told apart by the captured close flag.
    for (const bool close : {false, true}) {
        const QString name =
            close ? QStringLiteral("$WFINDCLOSE$") : QStringLiteral("$WFINDACTIVE$");
        d.registerRow(name, [&ops, close](const CommandCall& c) {
            const bool found = ops.findWindows(c.enclosed(), close);
            RowResult r;
            // The row counts as handled when a window matched, or when nothing follows the
            // enclosed text on the line.
            r.handled = found || c.restOfLine().trimmed().isEmpty();
            r.keep = false;
            return r;
        });
    }
}

} // namespace

void registerWindowCommands(CommandDispatcher& dispatcher, WindowOperations& operations,
                            ExecutionHost& host, LauncherWindows launcher) {
    // launcher is taken by value, but every row copies the callbacks it uses, so this copy can end
    // when the call returns.
    registerStateRows(dispatcher, operations, launcher);
    registerPlacementRows(dispatcher, operations, host, launcher);
    registerInfoRows(dispatcher, operations, host, launcher);
    registerFindRows(dispatcher, operations);
}

QList<AppMenuEntry> appPopupMenu() {
    const auto e = [](const char* caption, AppAction action) {
        return AppMenuEntry{QString::fromLatin1(caption), action};
    };
    // A default-constructed entry serves as each separator.
    const AppMenuEntry separator;
    return {e("Switch To", AppAction::SwitchTo),
            separator,
            e("Close (Del)", AppAction::Close),
            e("Kill Process (Shift-Del)", AppAction::Kill),
            e("More Info", AppAction::MoreInfo),
            separator,
            e("Center", AppAction::Center),
            e("Minimize", AppAction::Minimize),
            e("Maximize", AppAction::Maximize),
            e("Restore", AppAction::Restore),
            e("Maximize Width", AppAction::MaximizeWidth),
            e("Maximize Height", AppAction::MaximizeHeight),
            e("Resize to Specific Size", AppAction::Resize)};
}

QString resizeDialogCaption() {
    return QStringLiteral("Resize window");
}

QString resizeDialogPrompt() {
    return QStringLiteral("Syntax:\nWidthxHeight (position will be top left corner)\n"
                          "WidthxHeight,x,y (x is left position, y top position)\n"
                          "WidthxHeight,center (to center window)\n\nEnter dimensions:");
}

QString resizeDialogDefault() {
    // The default is in the layout syntax that parseLayout reads: width 800, height 600, centred
    // on the monitor that holds the window.
    return QStringLiteral("800x600,center");
}

bool runAppAction(AppAction action, const TMyWindowItem& item, WindowOperations& ops,
                  ExecutionHost& host, Scheduler& scheduler,
                  const std::function<void()>& resetSearch) {
    const WindowHandle h = item.hand;
    // Only a successful close or kill schedules this. The delayed call holds host by reference, so
    // host must still exist 500 ms later.
    const auto refreshSoon = [&host, &scheduler] {
        // The window manager needs a moment before the window leaves the list.
        scheduler.after(500, [&host] { host.refreshListQuietly(QStringLiteral("windows")); });
    };
    switch (action) {
    case AppAction::SwitchTo: {
        const bool ok = ops.activate(h);
        // The search is reset whether or not activation succeeded.
        if (resetSearch) resetSearch();
        return ok;
    }
    case AppAction::Close:
        if (!ops.close(h)) return false;
        refreshSoon();
        return true;
    case AppAction::Kill:
        if (!ops.kill(h)) return false;
        refreshSoon();
        return true;
    case AppAction::MoreInfo:
        host.messageBox(QStringLiteral("Lorvanta"), item.moreinfo);
        return true;
    case AppAction::Center:
        return ops.center(h, -1);
    case AppAction::Minimize:
        return ops.minimize(h);
    case AppAction::Maximize:
        return ops.maximize(h);
    case AppAction::Restore:
        return ops.restore(h);
    case AppAction::MaximizeWidth:
        return ops.span(h, false);
    case AppAction::MaximizeHeight:
        return ops.span(h, true);
    case AppAction::Resize:
        return false;
    }
    // Reached only for values outside the listed enumerators.
    return false;
}

} // namespace lorvanta::windows
