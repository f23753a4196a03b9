// The result list as the window connects it: row descriptions and icons
// from the describer, the look of the applied design, the file menu's shell
// and what the list's keys and menus ask of the launcher.

#include "listwiring.h"

#include "app/launcherplugins.h"
#include "app/subsystems.h"
#include "commands/engine.h"
#include "core/history/pinning.h"
#include "core/list/rowsubtitle.h"
#include "launcherwindow.h"
#include "pane/list/listlook.h"
#include "pane/resultpane.h"
#include "platform/platform.h"
#include "shell/showhide/showhide.h"

#include <QFileInfo>

namespace lorvanta {

// Keeps the extensions and hands the describer the plugins' facts, or null when there are no
// plugins, so descriptions go without plugin facts.
void LauncherWindow::attach(const Extensions& extensions) {
    extensions_ = extensions;
    describing_->describer.setPlugins(extensions.plugins ? &extensions.plugins->facts() : nullptr);
}

// Drops every cached description; main calls it after plugins change and after keywords are
// imported, so rows are described again from the new data.
void LauncherWindow::forgetDescriptions() {
    describing_->describer.clear();
}

void LauncherWindow::connectList(platform::Platform& platform) {
    // describing_ is made here; attach, forgetDescriptions and iconWarmer use it unchecked, so
    // they need this to have run first.
    describing_ = std::make_unique<Describing>(core_, engine_, platform);
    ItemDescriber& describer = describing_->describer;
    // The list's own subtitles (a minus command's purpose, a calculation's
    // result) come before what describes the row's item.
    display_.setDescriber([this, &describer](const ListRow& row) {
        // Off or on a header row the subtitle is an empty string.
        if (!core_.setup.listtitles || row.isHeader()) return QString();
        // Before anything is described, a changed index revision clears the stale descriptions,
        // file icons and cached pictures.
        describing_->followIndex();
        const QString own = rowSubtitle(core_.setup, &engine_.calculator, row);
        if (!own.isEmpty()) return own;
        return describer
            .ItemDescription(row.text, -1, true, DescribePlace::List, row.object.get(), false)
            .description;
    });
    ResultList& list = pane_->list();
    // The icon comes from the same description as the subtitle, so both follow the same item; the
    // third argument is not used.
    list.setIcons(&describing_->cache, [this, &describer](const QString& text,
                                                          const TListObject* item, bool) {
        describing_->followIndex();
        return describer.ItemDescription(text, -1, true, DescribePlace::List, item, false).icon;
    });
    fileShell_ = &platform.shell;
    list.setShell(fileShell_);
    list.setKeywordTarget([this](const QString& text) { return keywordTarget(text); });
    IconCache& cache = describing_->cache;
    // The focus object is held by reference, so the platform must outlive the cache.
    cache.setWindowIconSource([&focus = platform.focus](quint64 window, int pixels) {
        return windowIconImage(focus.windowIcon(window, pixels));
    });
    connect(&cache, &IconCache::iconsArrived, this, [this](const QStringList& keys) {
        // Only a batch holding the input icon's key redraws it; other arrivals leave the input
        // alone.
        if (!inputIcon_.isNull() && keys.contains(inputIcon_.key())) showInputIcon();
    });
    connect(&list, &ResultList::itemMenuRequested, this,
            [this, &list](int row, QPoint at) { showOwnItemMenu(list.rowItem(row), at); });

    connect(&list, &ResultList::rowTaken, this,
            [this](int row, bool isarrow, bool forceExpand, Qt::KeyboardModifiers modifiers) {
                getListWord(row, isarrow, forceExpand, modifiers);
            });
    connect(&list, &ResultList::openRow, this, [this](int row, bool elevated) {
        // The row becomes the input first because execution runs the edit box's text; elevated
        // only sets forcerunas.
        takeRowAsInput(row);
        ExecuteFlags f;
        f.forcerunas = elevated;
        engine_.execution.DoExecute(edit_->text(), f);
    });
    connect(&list, &ResultList::itemTrashed, this, [this](const QString& path) {
        toast(QStringLiteral("Moved to the trash: ") + path);
        // The trashed file's icon must not stay cached, so the file icons are cleared before the
        // input is processed again.
        describing_->icons.clear();
        controller_->ProcessInput(3);
    });
    connect(&list, &ResultList::command, this,
            [this](ResultList::Command c, int row) { listCommand(int(c), row); });
}

// A keyword's menu offers the file or folder its command names, when that
// is one existing path and not several commands.
std::optional<QString> LauncherWindow::keywordTarget(const QString& text) const {
    // No keyword gives nullopt; a keyword whose expanded command is empty, holds the separator, is
    // relative or does not exist gives an empty string. With separator ";", "/bin/a;/bin/b" gives
    // an empty string.
    const TExeWord* word = core_.store.FindKeyword(text.trimmed(), true);
    if (!word) return std::nullopt;
    const QString command = engine_.expander.ExpandBasic(word->command, true).trimmed();
    const QString& separator = core_.setup.separator;
    if (command.isEmpty() || (!separator.isEmpty() && command.contains(separator)) ||
        !QFileInfo(command).isAbsolute() || !QFileInfo::exists(command))
        return QString();
    return command;
}

// The list's command keys that the window carries out; the others belong to
// parts still to come and say so.
void LauncherWindow::listCommand(int command, int row) {
    using C = ResultList::Command;
    switch (C(command)) {
    case C::CenterOnMonitor:
    case C::CenterOnPrimary:
    case C::FitAndCenter:
    case C::ForceFitAndCenter:
        // The two flags are true for CenterOnPrimary or ForceFitAndCenter, and for FitAndCenter or
        // ForceFitAndCenter: CenterOnMonitor passes (false, false), ForceFitAndCenter (true,
        // true). Without showHide_ nothing happens.
        if (showHide_)
            showHide_->placer().f11(
                C(command) == C::CenterOnPrimary || C(command) == C::ForceFitAndCenter,
                C(command) == C::FitAndCenter || C(command) == C::ForceFitAndCenter);
        break;
    case C::Help:
        notAvailable(core_.setup.startf1 ? QStringLiteral("The start page is")
                                         : QStringLiteral("The help is"));
        break;
    case C::ToggleBrowser:
    case C::RemoveBrowser:
        notAvailable(QStringLiteral("The browser pane is"));
        break;
    case C::Settings:
        // Focus leaves the list for the edit box before the settings open.
        removeListFocus();
        edit_->setFocus();
        openSettingsOrSay();
        break;
    case C::KillProcess:
        // Only a window row has a program to end.
        windowRowAction(row, true);
        break;
    case C::CopyPath:
    // Both copy keys take the row as input and copy the same way.
    case C::CopyPathOnly:
        takeRowAsInput(row);
        copyFullPath(false);
        break;
    case C::Expand:
        takeRowAsInput(row);
        controller_->ProcessInput(6);
        break;
    case C::AddKeyword:
        addKeyword();
        break;
    case C::Pin:
        takeRowAsInput(row);
        pinItem();
        break;
    case C::Keywords:
    case C::EditKeyword:
        takeRowAsInput(row);
        openCurrentKeywordInEditor();
        break;
    }
}

void LauncherWindow::applyListLook() {
    // The current look is passed along with the setup and design.
    pane_->list().setLook(ListLook::fromDesign(core_.setup, design_, &pane_->list().look()));
    // The limit is the input's width over 9.5, truncated: a width of 380 allows 40.
    pane_->list().setFolderPathLimit(int(design_.input.width() / 9.5));
}

std::function<void(const QString&)> LauncherWindow::iconWarmer() {
    // The warmer holds the file icons by reference and does not follow the index; it is valid
    // while describing_ lives.
    return [&icons = describing_->icons](const QString& text) { icons.warm(text); };
}

LauncherWindow::Describing* LauncherWindow::describing() const {
    // Before connectList this returns null; afterwards the index is followed before the caller
    // describes anything.
    if (describing_) describing_->followIndex();
    return describing_.get();
}

} // namespace lorvanta
