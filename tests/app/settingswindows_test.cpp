// The settings windows as the launcher opens them: every entry that named
// them (tray, menu, keys, minus commands, the keyword "keywords") opens the
// dialog on its page, the wizard or the about box, and none says "not
// available yet"; the main hotkey and a keyword's hotkey changed there reach
// the desktop's registry.

#include "app/launcherwindow.h"
#include "app/settingswindows.h"
#include "appearance/widgets/titlewidgets.h"
#include "commands/engine.h"
#include "pane/list/resultlist.h"
#include "platform/hotkeys.h"
#include "settings/widgets/firstrunwizard.h"
#include "settings/widgets/hotkeyedit.h"
#include "settings/widgets/hotkeyspage.h"
#include "settings/widgets/keywordpage.h"
#include "settings/widgets/settingsdialog.h"
#include "shell/hotkeys/hotkeymanager.h"
#include "testsupport.h"
#include "windowparts.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace lorvanta;
using lorvanta::test::s;

namespace {

// Wires one SettingsWindows into both the launcher window and the shell, so every entry point
// (commands, keys, menu, tray) reaches the same object. The tests then find what it opened as
// children of the launcher window.
struct SettingsWindowsTest : ::testing::Test, test::ShellParts {
    void SetUp() override {
        // Must come first: the parts below take `window` and dereference `shell`, which the calls
        // after it need in place.
        startShell(false);
        SettingsWindows::Parts p;
        p.core = &core;
        p.window = window.get();
        p.hotkeys = &shell->hotkeys();
        p.platform = &dir.fake.platform();
        p.programFolder = dir.programFolder();
        p.dataFolder = dir.path();
        settings = std::make_unique<SettingsWindows>(std::move(p));
        // The window and the shell get the same pointer; TearDown clears both before the fixture
        // drops `settings`, so neither is left pointing at a destroyed object.
        window->setSettingsWindows(settings.get());
        shell->setSettingsWindows(settings.get());
    }
    void TearDown() override {
        // SetUp may have stopped before `settings` was made, for example on a failed assertion;
        // there is then nothing to close or detach.
        if (!settings) return;
        settings->closeAll();
        window->setSettingsWindows(nullptr);
        shell->setSettingsWindows(nullptr);
    }

    // Yields nullptr when no dialog is open; after closeAll the tests expect exactly that, so a
    // closed dialog must not stay behind as a hidden child.
    SettingsDialog* dialog() const { return window->findChild<SettingsDialog*>(); }
    // Reads the selected entry of the list named "pages". It gives an empty string when the list
    // or its selection is missing, so a wrong page fails the comparison. `dialog()` itself must be
    // non-null.
    QString shownPage() const {
        auto* list = dialog()->findChild<QListWidget*>(s("pages"));
        return list && list->currentItem() ? list->currentItem()->text() : QString();
    }
    // Runs a line as if it had been typed and entered, e.g. "-s" or "-k", through the engine's
    // DoExecute.
    void run(const char* line) { window->engine().execution.DoExecute(s(line)); }
    // Keys go to the input field, where the user types, so shortcuts such as Ctrl+K are tested
    // from there.
    void key(Qt::Key k, Qt::KeyboardModifiers mods) { QTest::keyClick(&window->input(), k, mods); }
    // Matches the action text exactly, including "...". The callers dereference the result
    // unchecked.
    QAction* entry(QMenu& menu, const char* text) {
        for (QAction* a : menu.actions())
            if (a->text() == s(text)) return a;
        return nullptr;
    }
    // Lets the events queued by closing run before the tests check dialog() and
    // settingsDialogOpen().
    void closeAll() {
        settings->closeAll();
        QApplication::processEvents();
    }

    std::unique_ptr<SettingsWindows> settings;
};

// Each case opens through one entry and is then closed. The checks after closeAll make every case
// start with no dialog open.
TEST_F(SettingsWindowsTest, EveryEntryOpensWhatItNames) {
    const struct {
        const char* what;
        std::function<void(SettingsWindowsTest&)> open;
        // An empty string selects the wizard branch, through the `*c.page` test below.
        const char* page; // the dialog's page; "" for the wizard
    } cases[] = {
        {"-s", [](auto& t) { t.run("-s"); }, "General"},
        {"-k", [](auto& t) { t.run("-k"); }, "Keywords"},
        {"-skin without a name", [](auto& t) { t.run("-skin"); }, "Appearance"},
        {"Ctrl+K", [](auto& t) { t.key(Qt::Key_K, Qt::ControlModifier); }, "Keywords"},
        {"Ctrl+S", [](auto& t) { t.key(Qt::Key_S, Qt::ControlModifier); }, "General"},
        {"menu Keywords...", [](auto& t) { t.entry(t.window->menu(), "Keywords...")->trigger(); },
         "Keywords"},
        {"menu Settings...", [](auto& t) { t.entry(t.window->menu(), "Settings...")->trigger(); },
         "General"},
        {"tray Keywords...",
         [](auto& t) { t.entry(t.shell->tray().menu(), "Keywords...")->trigger(); }, "Keywords"},
        {"tray Settings...",
         [](auto& t) { t.entry(t.shell->tray().menu(), "Settings...")->trigger(); }, "General"},
        {"-a without a command", [](auto& t) { t.run("-a"); }, "Keywords"},
        {"Ctrl+S in the list",
         [](auto& t) {
             // `template` is required: `t` is a generic lambda's `auto&`, so findChild is a
             // dependent member template.
             QTest::keyClick(t.window->template findChild<ResultList*>(), Qt::Key_S,
                             Qt::ControlModifier);
         },
         "General"},
        {"-wizard", [](auto& t) { t.run("-wizard"); }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.open(*this);
        QApplication::processEvents();
        // Fails an entry that answers with the placeholder toast, even if a window opened as well.
        EXPECT_FALSE(window->toastPanel().text().contains(s("not available")))
            << window->toastPanel().text().toStdString();
        if (*c.page) {
            ASSERT_NE(dialog(), nullptr);
            EXPECT_TRUE(dialog()->isVisible());
            EXPECT_EQ(shownPage(), s(c.page));
            EXPECT_TRUE(shell->settingsDialogOpen()) << "the launcher does not hide under it";
        } else {
            auto* wizard = window->findChild<FirstRunWizard*>();
            ASSERT_NE(wizard, nullptr);
            EXPECT_TRUE(wizard->isVisible());
        }
        closeAll();
        EXPECT_EQ(dialog(), nullptr);
        EXPECT_FALSE(shell->settingsDialogOpen());
    }
}

// "-ab" must open a non-modal box, so the launcher stays usable, with the data folder in its text.
// The path is HTML-escaped before the search because that is the form the test expects it in.
TEST_F(SettingsWindowsTest, TheAboutBoxShowsTheVersionWithoutHoldingTheLauncher) {
    run("-ab");
    QApplication::processEvents();
    auto* about = window->findChild<QMessageBox*>(s("about"));
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    EXPECT_FALSE(about->isModal());
    EXPECT_TRUE(about->text().contains(dir.path().toHtmlEscaped()));
    about->close();
}

// "Open Current Keyword in Editor" and "Add Keyword..." land on the keyword
// in the editor: the one typed, and a new record made of the input.
TEST_F(SettingsWindowsTest, TheEditorOpensOnTheKeywordAsked) {
    // The keyword is put straight into the store; Ctrl+O with "notes" typed must open the editor
    // on it, as the names field shows.
    auto w = std::make_unique<TExeWord>();
    w->keywords = s("notes");
    w->command = s("/usr/bin/true");
    core.store.append(std::move(w));
    window->input().setText(s("notes"));
    key(Qt::Key_O, Qt::ControlModifier);
    ASSERT_NE(dialog(), nullptr);
    auto* names = dialog()->findChild<QLineEdit*>(s("namesField"));
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(names->text(), s("notes"));
    closeAll();

    // Ctrl+Alt+K with a path typed adds one record, found as the store's last, and opens the
    // editor on it with a non-empty name.
    const qsizetype before = core.store.size();
    window->input().setText(s("/usr/bin/env"));
    key(Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(core.store.size(), before + 1);
    names = dialog()->findChild<QLineEdit*>(s("namesField"));
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(names->text(), core.store.all().back()->keywords);
    EXPECT_FALSE(names->text().isEmpty());
    closeAll();
}

// The main hotkey taken on the hotkeys page is registered at once; one the
// desktop refuses leaves the old one registered and says which key it was.
TEST_F(SettingsWindowsTest, TheMainHotkeyChangesOnlyWhenTheDesktopTakesIt) {
    // `old` is the registered (key, modifiers) pair of the main hotkey; a key of 0 would mean none
    // was registered. The fake desktop is then told to refuse Ctrl+Q.
    const int id = TmyHotKeyManager::kMainHotkeyId;
    const QPair<int, int> old = dir.fake.hotkeys.value(id);
    ASSERT_NE(old.first, 0);
    dir.fake.refusedHotkeys.append({'Q', platform::kModCtrl});

    QString refusal;
    // On refusal, the registry and core.setup keep the old pair, and the message starts with
    // mainHotkeyRefusal for the refused key.
    EXPECT_FALSE(settings->setMainHotkey('Q', platform::kModCtrl, &refusal));
    EXPECT_TRUE(refusal.startsWith(mainHotkeyRefusal('Q', platform::kModCtrl)))
        << refusal.toStdString();
    EXPECT_EQ(dir.fake.hotkeys.value(id), old);
    EXPECT_EQ(core.setup.hotkey, old.first);

    EXPECT_TRUE(settings->setMainHotkey('J', platform::kModCtrl | platform::kModAlt, &refusal));
    // Ctrl|Alt is expected as 3, both in the registry and in `hotkeyadd`.
    EXPECT_EQ(dir.fake.hotkeys.value(id), qMakePair(int('J'), 3));
    EXPECT_EQ(core.setup.hotkey, int('J'));
    EXPECT_EQ(core.setup.hotkeyadd, 3);

    // A key of -1 means no main hotkey: the call succeeds and the id leaves the registry.
    EXPECT_TRUE(settings->setMainHotkey(-1, 0, &refusal)) << "no main hotkey";
    EXPECT_FALSE(dir.fake.hotkeys.contains(id));
}

// Closing the dialog writes lorvanta.ini with what the editor changed, and
// a keyword deleted there gives its hotkey back to the desktop.
TEST_F(SettingsWindowsTest, WhatTheEditorChangedIsWrittenAndItsHotkeysFollow) {
    auto w = std::make_unique<TExeWord>();
    w->keywords = s("gone");
    w->command = s("/usr/bin/true");
    w->key = 'G';
    w->keymod = platform::kModCtrl | platform::kModAlt;
    core.store.append(std::move(w));
    // Registers G in the fake registry. heldG looks only at the key, not at the id it was stored
    // under.
    shell->hotkeys().RegisterAllHotkeys();
    const auto heldG = [&] {
        for (const auto& k : std::as_const(dir.fake.hotkeys))
            if (k.first == 'G') return true;
        return false;
    };
    ASSERT_TRUE(heldG());

    run("-k");
    auto* page = dialog()->findChild<KeywordEditorPage*>();
    ASSERT_NE(page, nullptr);
    page->showKeyword(core.store.all().back());
    auto* remove = page->findChild<QPushButton*>(s("deleteButton"));
    ASSERT_NE(remove, nullptr);
    // Deleting gives the hotkey back at once, before the dialog closes.
    remove->click();
    EXPECT_FALSE(heldG()) << "the deleted keyword's hotkey is given back";
    // Closing the dialog writes lorvanta.ini; processEvents lets the close handling finish before
    // the file is read.
    dialog()->close();
    QApplication::processEvents();

    const QByteArray ini = test::readFile(dir.path() + s("/lorvanta.ini"));
    EXPECT_FALSE(ini.contains("keywords=gone"));
}

// With `autoapply` off, what the edit group holds is kept when the dialog
// closes without "Apply", and written.
TEST_F(SettingsWindowsTest, UnappliedKeywordFieldsAreKeptWhenTheDialogCloses) {
    core.setup.autoapply = false;
    auto w = std::make_unique<TExeWord>();
    w->keywords = s("before");
    w->command = s("/usr/bin/true");
    // Taken before the move, so `word` still points at the record the store now holds.
    TExeWord* word = w.get();
    core.store.append(std::move(w));
    run("-k");
    dialog()->findChild<KeywordEditorPage*>()->showKeyword(word);
    auto* names = dialog()->findChild<QLineEdit*>(s("namesField"));
    // Selecting all first makes the typed "after" replace "before" entirely.
    names->selectAll();
    QTest::keyClicks(names, s("after"));
    EXPECT_EQ(word->keywords, s("before")) << "not applied while autoapply is off";
    dialog()->close();
    QApplication::processEvents();
    EXPECT_EQ(word->keywords, s("after"));
    EXPECT_TRUE(test::readFile(dir.path() + s("/lorvanta.ini")).contains("keywords=after"));
}

// "Default settings" gives the main hotkey back its default through the
// desktop, says when the desktop refuses it, and the hotkeys page shows it.
TEST_F(SettingsWindowsTest, DefaultSettingsRegistersTheDefaultHotkeyOrSaysWhyNot) {
    // Starts from a non-default main hotkey, so restoring the defaults changes something.
    ASSERT_TRUE(settings->setMainHotkey('J', platform::kModCtrl, nullptr));
    const lorvanta::Setup defaults;
    // A default-built Setup supplies the default pair, which the fake desktop is told to refuse.
    dir.fake.refusedHotkeys.append({defaults.hotkey, defaults.hotkeyadd});
    run("-s");
    auto* restore = dialog()->findChild<QPushButton*>(s("defaults"));
    ASSERT_NE(restore, nullptr);
    // Queued before the click because the confirmation box runs its own modal loop; the zero timer
    // fires inside that loop and answers Yes.
    QTimer::singleShot(0, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->button(QMessageBox::Yes)->click();
    });
    restore->click();
    // Unlike a refused setMainHotkey, restoring the defaults still sets core.setup.hotkey to the
    // default. The toast must equal the refusal text exactly.
    EXPECT_EQ(core.setup.hotkey, defaults.hotkey);
    EXPECT_EQ(window->toastPanel().text(), mainHotkeyRefusal(defaults.hotkey, defaults.hotkeyadd));
    auto* page = dialog()->findChild<HotkeysPage*>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->hotkeyField().key(), defaults.hotkey);
}

} // namespace
