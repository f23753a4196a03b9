/*
 * Builds the settings dialog with its keyword editor and pages, and the first-run wizard, lazily
 * on first open. Each is wired to the launcher window, hotkey manager and core settings through
 * hook lambdas that capture this object. dialog() builds the dialog once and keeps it in a guarded
 * pointer. When the dialog deletes itself on close, dialogClosed() removes the page and editor and
 * tidies the keyword store. Every settings write goes through writeSettings(), and every changed
 * key goes through applied().
 */
#include "settingswindows.h"

#include "appearance/skins/skinfile.h"
#include "commands/minus/minuscommands.h"
#include "core/corestate.h"
#include "core/ini/savefailure.h"
#include "core/keywords/addkeyword.h"
#include "keywords/widgets/keywordtransfer.h"
#include "launcherwindow.h"
#include "platform/keys/hotkeytext.h"
#include "platform/linux/dialogcaption.h"
#include "platform/platform.h"
#include "settings/editor/keywordeditor.h"
#include "settings/widgets/firstrunwizard.h"
#include "settings/widgets/hotkeyspage.h"
#include "settings/widgets/indexfolderspage.h"
#include "settings/widgets/keywordpage.h"
#include "settings/widgets/pluginspage.h"
#include "settings/widgets/settingsdialog.h"
#include "settings/widgets/skinpicker.h"
#include "shell/desktopfiles.h"
#include "shell/hotkeys/hotkeymanager.h"

#include <QApplication>
#include <QMessageBox>
#include <vector>

namespace lorvanta {

SettingsWindows::SettingsWindows(Parts parts) : parts_(std::move(parts)) {}

SettingsWindows::~SettingsWindows() {
    closeAll();
}

void SettingsWindows::closeAll() {
    // Closed, not just deleted: each writes what its fields still held.
    if (wizard_) wizard_->close();
    if (dialog_) dialog_->close();
    // close() with WA_DeleteOnClose only schedules the deletion, so the windows are deleted here
    // at once; a window already gone has left its guarded pointer null, and the delete does
    // nothing.
    delete wizard_.data();
    delete dialog_.data();
    // The editor goes after the dialog whose keyword page shows it.
    editor_.reset();
}

bool SettingsWindows::dialogOpen() const {
    return dialog_ && dialog_->isVisible();
}

bool SettingsWindows::dialogInFront() const {
    const QWidget* active = QApplication::activeWindow();
    return dialogOpen() && active && (active == dialog_ || dialog_->isAncestorOf(active));
}

void SettingsWindows::keywordsChanged() {
    if (keywordPage_) keywordPage_->refresh();
}

// Before the write, the tag list is rebuilt and the hotkeys synced with the edited keywords, and
// the window's cached descriptions are dropped. The result is what reportSave makes of the write's
// status.
bool SettingsWindows::writeSettings() {
    parts_.core->store.rebuildTagList();
    if (parts_.hotkeys) parts_.hotkeys->Sync();
    parts_.window->forgetDescriptions();
    return reportSave(parts_.core->file.WriteSettings(false), *parts_.window);
}

// A negative key clears the hotkey, setting key and modifiers both to 0.
bool SettingsWindows::setMainHotkey(int key, int modifiers, QString* refusal) {
    Setup& s = parts_.core->setup;
    const int oldKey = s.hotkey, oldMods = s.hotkeyadd;
    s.hotkey = key < 0 ? 0 : key;
    s.hotkeyadd = key < 0 ? 0 : modifiers;
    // Without a hotkey manager, or with a cleared hotkey, the call always succeeds. A cleared
    // hotkey is still passed to the manager.
    if (!parts_.hotkeys || s.hotkey == 0) {
        if (parts_.hotkeys) parts_.hotkeys->RegisterMainHotkey(s, false);
        return true;
    }
    if (parts_.hotkeys->RegisterMainHotkey(s, false)) return true;
    // The old hotkey stays rather than none at all.
    const QString text = mainHotkeyRefusal(s.hotkey, s.hotkeyadd);
    s.hotkey = oldKey;
    s.hotkeyadd = oldMods;
    parts_.hotkeys->RegisterMainHotkey(s, false);
    // The wording depends on whether the platform's hotkey service is available at all.
    if (refusal)
        *refusal = text + (parts_.platform->hotkeys.available()
                               ? QStringLiteral(" Another program or the desktop holds it; the "
                                                "old hotkey stays.")
                               : QStringLiteral(" This desktop gives no program its keys: bind "
                                                "\"lorvanta -toggle\" in its keyboard settings."));
    return false;
}

void SettingsWindows::applied(const SetupKeyDef& key) {
    const QString name = QString::fromUtf16(key.name);
    const QString owner = QString::fromLatin1(key.owner);
    if (name == u"hotkey" || name == u"hotkeyadd") {
        // "Default settings": the default combination, or why it is not there.
        const Setup& s = parts_.core->setup;
        if (parts_.hotkeys && !parts_.hotkeys->RegisterMainHotkey(s, false) && s.hotkey != 0)
            parts_.window->toast(mainHotkeyRefusal(s.hotkey, s.hotkeyadd));
        return;
    }
    // The look: the window lays itself out again from the settings.
    if (owner == u"appearance" || owner == u"pane" || name == u"stayontop" ||
        name == u"showwordicon" || name == u"onewindow")
        parts_.window->reapplyDesign();
    // Every key except the two hotkey keys reaches shellApplied, whether or not the window laid
    // itself out again.
    if (parts_.shellApplied) parts_.shellApplied(key);
}

SettingsDialog& SettingsWindows::dialog() {
    // Built once. Later calls return the same dialog until it deletes itself on close, which nulls
    // dialog_.
    if (dialog_) return *dialog_;
    CoreState& core = *parts_.core;
    KeywordEditorHooks editorHooks;
    editorHooks.hotkeys = &parts_.window->keywordHotkeys();
    // A grant lives on its keyword (permissionlevel), so a deleted keyword
    // takes it along; no page holds rights beyond that yet.
    editorHooks.revokePagePermission = [](const TExeWord&) {};
    editorHooks.writeSettings = [this] { writeSettings(); };
    // The editor outlives the page built on it below; dialogClosed() deletes them in that order.
    editor_ = std::make_unique<KeywordEditor>(core.store, core.setup, HotkeyText, clipboard_,
                                              std::move(editorHooks));

    SettingsDialogHooks hooks;
    hooks.writeSettings = [this] {
        // Fields of the keyword being edited that were not applied yet go
        // with the closing write (`autoapply` off).
        if (keywordPage_) keywordPage_->commitPending();
        return writeSettings();
    };
    hooks.applied = [this](const SetupKeyDef& key) { applied(key); };
    auto* dialog = new SettingsDialog(core.setup, std::move(hooks), parts_.window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // destroyed fires when the deferred deletion runs; dialogClosed() then clears the page and the
    // editor.
    connect(dialog, &QObject::destroyed, this, [this] { dialogClosed(); });

    KeywordTransfer& transfer = parts_.window->keywordTransfer();
    KeywordPageHooks pageHooks;
    pageHooks.importFromFile = [&transfer] { transfer.importFromFile(); };
    pageHooks.importStartMenu = [&transfer] { transfer.importFromMenu(); };
    pageHooks.importFromUrl = [&transfer] { transfer.importFromUrl({}); };
    pageHooks.exportAll = [&transfer] { transfer.exportAll(); };
    pageHooks.scanInvalid = [&transfer] { transfer.scanInvalid(); };
    // The transfer takes const pointers, so the selection is copied into a vector of those.
    pageHooks.exportSelected = [&transfer](const std::vector<TExeWord*>& words) {
        const std::vector<const TExeWord*> chosen(words.begin(), words.end());
        transfer.exportSelected(chosen);
    };
    auto* page = new KeywordEditorPage(*editor_, std::move(pageHooks), dialog);
    keywordPage_ = page;
    dialog->setKeywordsPage(page);
    // Restoring defaults changes settings the custom pages show, so the hotkey and index-folder
    // pages read them again.
    connect(dialog, &SettingsDialog::defaultsRestored, this, [this] {
        for (HotkeysPage* p : dialog_->findChildren<HotkeysPage*>())
            p->reload();
        for (IndexFoldersPage* p : dialog_->findChildren<IndexFoldersPage*>())
            p->reload();
    });

    MainHotkeyHooks hotkey;
    hotkey.setMainHotkey = [this](int k, int m, QString* why) { return setMainHotkey(k, m, why); };
    hotkey.waylandSession = parts_.waylandSession;
    // programFolder ends with "/", so "/opt/lv/" gives "/opt/lv/lorvanta -toggle".
    hotkey.toggleCommand = parts_.programFolder + QStringLiteral("lorvanta -toggle");
    // The pages that edit these keys themselves: no plain field beside them.
    dialog->setPageWidget(SetupGroup::Hotkeys, new HotkeysPage(core.setup, hotkey, dialog),
                          {QStringLiteral("hotkey"), QStringLiteral("hotkeyadd")});
    dialog->setPageWidget(SetupGroup::Appearance, new SkinPicker(core.setup, skinHooks(), dialog),
                          {QStringLiteral("skinname")});
    dialog->setPageWidget(SetupGroup::Index, indexPage(*dialog), {QStringLiteral("scandirs")});
    // The Test button is added only when a test callback was given.
    if (parts_.testImport)
        dialog->addKeyButton(QStringLiteral("importurl"), QStringLiteral("Test"),
                             parts_.testImport);
    // There is no plugins page without a plugin manager.
    if (QWidget* plugins = pluginsPage(*dialog))
        dialog->setPageWidget(SetupGroup::Plugins, plugins);
    dialog_ = dialog;
    return *dialog;
}

QWidget* SettingsWindows::indexPage(QWidget& parent) {
    IndexFoldersHooks hooks;
    hooks.indexNow = parts_.indexNow;
    hooks.expand = parts_.expand;
    hooks.countText = parts_.indexCount;
    return new IndexFoldersPage(
        parts_.core->setup, std::move(hooks), [this](const SetupKeyDef& key) { applied(key); },
        &parent);
}

QWidget* SettingsWindows::pluginsPage(QWidget& parent) {
    if (!parts_.plugins) return nullptr;
    PluginsPageHooks hooks;
    hooks.openFolder = [this](const QString& folder) {
        // A folder that will not open is reported as a toast in the launcher window, and the page
        // is told false.
        if (parts_.platform->shell.openFolder(folder)) return true;
        parts_.window->toast(QStringLiteral("The folder could not be opened: ") + folder);
        return false;
    };
    hooks.changed = parts_.pluginsChanged;
    return new PluginsPage(*parts_.plugins, std::move(hooks), &parent);
}

SkinPickerHooks SettingsWindows::skinHooks() {
    SkinPickerHooks hooks;
    // Two folders: the skins under the data folder, and the one derived from the program folder.
    hooks.folders = {parts_.dataFolder + QStringLiteral("/skins"),
                     skinsFolder(parts_.programFolder)};
    hooks.choose = [this](const QString& file) { return parts_.window->chooseSkinFile(file); };
    return hooks;
}

void SettingsWindows::dialogClosed() {
    // The dialog's children still live while it announces its end: the page
    // goes before the editor it shows.
    delete keywordPage_.data();
    editor_.reset();
    // Only now that no page shows the keywords: a keyword left without a
    // name goes (with a warning), `autosorteditor` sorts the rest, and the
    // store is saved again when that changed it (closing saved it already).
    KeywordStore& store = parts_.core->store;
    // A snapshot of the pointers taken before tidying. A different list afterwards (a keyword
    // removed, or a new order) triggers another write.
    const std::vector<const TExeWord*> before = store.all();
    keywordEditorClosed(store, parts_.core->setup.autosorteditor, parts_.platform->dialogs);
    if (store.all() != before) writeSettings();
}

void SettingsWindows::openKeywords(const TExeWord* select) {
    SettingsDialog& d = dialog();
    d.showKeywords();
    d.show();
    d.raise();
    d.activateWindow();
    // Selection waits until the page exists and the dialog shows. With no page, or a null keyword,
    // the dialog just opens on the keywords.
    if (select && keywordPage_) keywordPage_->showKeyword(select);
}

void SettingsWindows::openPage(SetupGroup group) {
    SettingsDialog& d = dialog();
    d.showPage(group);
    d.show();
    d.raise();
    d.activateWindow();
}

void SettingsWindows::openWizard() {
    // A second call only brings the open wizard forward. wizard_ becomes null once the wizard
    // deletes itself on close.
    if (wizard_) {
        wizard_->raise();
        wizard_->activateWindow();
        return;
    }
    FirstRunWizardHooks hooks;
    hooks.hotkey.setMainHotkey = [this](int k, int m, QString* why) {
        return setMainHotkey(k, m, why);
    };
    hooks.hotkey.waylandSession = parts_.waylandSession;
    hooks.hotkey.toggleCommand = parts_.programFolder + QStringLiteral("lorvanta -toggle");
    hooks.skins = skinHooks();
    // The autostart setting changes only after the autostart entry was written. A failure reported
    // by reportSave leaves the setting as it was and returns false.
    hooks.setAutostart = [this](bool on) {
        const IoStatus done = setAutostart(on, parts_.programFolder + QStringLiteral("lorvanta"));
        if (!reportSave(done, *parts_.window)) return false;
        parts_.core->setup.autostart = on;
        return true;
    };
    hooks.autostartOn = [this] { return parts_.core->setup.autostart; };
    hooks.applied = [this](const SetupKeyDef& key) { applied(key); };
    hooks.writeSettings = [this] { return writeSettings(); };
    auto* wizard = new FirstRunWizard(parts_.core->setup, std::move(hooks), parts_.window);
    wizard->setAttribute(Qt::WA_DeleteOnClose);
    wizard_ = wizard;
    wizard->show();
    wizard->raise();
    wizard->activateWindow();
}

void SettingsWindows::openAbout() {
    // Not modal: the launcher goes on taking keys while it shows.
    auto* box = new QMessageBox(
        QMessageBox::Information, QStringLiteral("About Lorvanta"),
        QStringLiteral("<b>Lorvanta</b><br>%1<br><br>A keyboard launcher "
                       "for the Linux desktop.<br>Settings and keywords: %2")
            .arg(MinusCommands::versionLine().toHtmlEscaped(), parts_.dataFolder.toHtmlEscaped()),
        QMessageBox::Close, parts_.window);
    // The object name lets the box be found among the launcher window's children.
    box->setObjectName(QStringLiteral("about"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->setTextFormat(Qt::RichText);
    platform::keepCaptionWhole(*box);
    box->show();
}

} // namespace lorvanta
