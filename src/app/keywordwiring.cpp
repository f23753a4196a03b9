// Keyword import and export from the launcher window: the minus commands,
// the menu's import entries and the invalid-keyword scan open their pages
// as dialogs of their own; what changes the keywords is saved at once.

#include "app/launcherwindow.h"
#include "commands/engine.h"
#include "core/corestate.h"
#include "core/ini/savefailure.h"
#include "keywords/widgets/keywordtransfer.h"
#include "settingswindows.h"

#include <QProcessEnvironment>

namespace lorvanta {

void LauncherWindow::buildKeywordTransfer() {
    KeywordTransferContext c;
    c.store = &core_.store;
    c.setup = &core_.setup;
    c.dataFolder = dataFolder_;
    c.toast = [this](const QString& text) { toast(text); };
    c.save = [this](const QString& what) {
        return reportSave(core_.file.WriteSettings(false), *this, what);
    };
    c.lookup = [this] {
        CommandLookup lookup =
            CommandLookup::fromEnvironment(QProcessEnvironment::systemEnvironment());
        lookup.separator = core_.setup.separator;
        lookup.expand = [this](const QString& command) {
            return engine_.expander.CommandPath(command, {});
        };
        return lookup;
    };
    c.changed = [this] {
        forgetDescriptions();
        if (settings_) settings_->keywordsChanged();
        // A row on screen may name a keyword that changed or went.
        if (listVisible()) controller_->ProcessInput(3);
    };
    c.closing = [this] { return closing_; };
    keywords_ = std::make_unique<KeywordTransfer>(std::move(c), this);
    keywords_->setHotkeys(&keywordHotkeys_);
}

bool LauncherWindow::openSettings(Page page, const QString& parameter) {
    if (page == Page::ImportUrl) return keywords_->importFromUrl(parameter);
    if (!settings_) return false;
    settings_->openPage(page == Page::Skin ? SetupGroup::Appearance : SetupGroup::General);
    return true;
}

bool LauncherWindow::openKeywordEditor() {
    if (!settings_) return false;
    settings_->openKeywords();
    return true;
}

bool LauncherWindow::editNewKeyword(TExeWord& record) {
    if (!settings_) return false;
    settings_->openKeywords(&record);
    return true;
}

bool LauncherWindow::openAbout() {
    if (!settings_) return false;
    settings_->openAbout();
    return true;
}

bool LauncherWindow::openWizard() {
    if (!settings_) return false;
    settings_->openWizard();
    return true;
}

bool LauncherWindow::openImportFromFile() {
    return keywords_->importFromFile();
}

bool LauncherWindow::openStartMenuImporter() {
    return keywords_->importFromMenu();
}

bool LauncherWindow::openExporter() {
    return keywords_->exportAll();
}

void LauncherWindow::scanInvalidKeywords() {
    keywords_->scanInvalid();
}

} // namespace lorvanta
