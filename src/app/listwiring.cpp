// The result list as the window connects it: row descriptions and icons
// from the describer, the look of the applied design, the file menu's shell
// and what the list's keys and menus ask of the launcher.

#include "listwiring.h"

#include "commands/engine.h"
#include "core/history/pinning.h"
#include "core/list/rowsubtitle.h"
#include "launcherwindow.h"
#include "pane/list/listlook.h"
#include "pane/resultpane.h"
#include "platform/platform.h"

namespace lorvanta {

void LauncherWindow::connectList(platform::Platform& platform) {
    describing_ = std::make_unique<Describing>(core_, engine_, platform);
    ItemDescriber& describer = describing_->describer;
    // The list's own subtitles (a minus command's purpose, a calculation's
    // result) come before what describes the row's item.
    display_.setDescriber([this, &describer](const ListRow& row) {
        if (!core_.setup.listtitles || row.isHeader()) return QString();
        const QString own = rowSubtitle(core_.setup, &engine_.calculator, row);
        if (!own.isEmpty()) return own;
        return describer
            .ItemDescription(row.text, -1, true, DescribePlace::List, row.object.get(), false)
            .description;
    });
    ResultList& list = pane_->list();
    list.setIcons(
        &describing_->cache, [&describer](const QString& text, const TListObject* item, bool) {
            return describer.ItemDescription(text, -1, true, DescribePlace::List, item, false).icon;
        });
    list.setShell(&platform.shell);
    list.setKeywordCheck(
        [this](const QString& text) { return core_.store.FindKeyword(text, true) != nullptr; });

    connect(&list, &ResultList::rowTaken, this,
            [this](int row, bool, bool forceExpand, Qt::KeyboardModifiers modifiers) {
                takeRowAsInput(row);
                if (forceExpand) return openExpandedEdit();
                ExecuteFlags f;
                f.iskeydown = true;
                f.forcerunas = modifiers & Qt::ShiftModifier;
                f.forcebrowser = modifiers & Qt::AltModifier;
                engine_.execution.DoExecute(edit_->text(), f);
            });
    connect(&list, &ResultList::openRow, this, [this](int row, bool elevated) {
        takeRowAsInput(row);
        ExecuteFlags f;
        f.forcerunas = elevated;
        engine_.execution.DoExecute(edit_->text(), f);
    });
    connect(&list, &ResultList::itemTrashed, this, [this](const QString& path) {
        toast(QStringLiteral("Moved to the trash: ") + path);
        describing_->icons.clear();
        controller_->ProcessInput(3);
    });
    connect(&list, &ResultList::command, this,
            [this](ResultList::Command c, int row) { listCommand(int(c), row); });
}

// The list's command keys that the window carries out; the others belong to
// parts still to come and say so.
void LauncherWindow::listCommand(int command, int row) {
    using C = ResultList::Command;
    switch (C(command)) {
    case C::CopyPath:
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
    default:
        toast(QStringLiteral("This key is not available yet"));
        break;
    }
}

void LauncherWindow::applyListLook() {
    pane_->list().setLook(ListLook::fromDesign(core_.setup, design_));
    pane_->list().setFolderPathLimit(int(design_.input.width() / 9.5));
}

LauncherWindow::Describing* LauncherWindow::describing() const {
    return describing_.get();
}

} // namespace lorvanta
