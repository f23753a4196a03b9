// The menus of items as the window offers them: the input's item menu (F9),
// the list's keys that reach the window, the menus of rows whose parts are
// still to come, and the menu entries "Show Hint" and "Reload Skin".

#include "app/launcherwindow.h"
#include "appearance/title/titleline.h"
#include "appearance/widgets/titlewidgets.h"
#include "commands/engine.h"
#include "core/list/listitems.h"
#include "pane/list/resultlist.h"
#include "pane/resultpane.h"
#include "testsupport.h"
#include "windowparts.h"

#include <QAction>
#include <QMenu>
#include <QTest>

using namespace lorvanta;
using lorvanta::test::s;

namespace {

struct ItemMenusTest : ::testing::Test, test::WindowParts {
    void SetUp() override { openWindow(ListSources{}); }
    QLineEdit& edit() { return window->input(); }
    void keyword(const char* name, const QString& command) {
        auto w = std::make_unique<TExeWord>();
        w->keywords = s(name);
        w->command = command;
        core.store.append(std::move(w));
        core.store.rebuildTagList();
    }
    static QStringList texts(const QMenu& menu) {
        QStringList out;
        for (const QAction* a : menu.actions())
            out << a->text();
        return out;
    }
    ResultList& list() { return window->pane().list(); }
};

} // namespace

// F9's menu acts on what the input names: a file or folder gets the file
// menu, so does a keyword that starts one; another keyword can be edited;
// an empty input gets none.
TEST_F(ItemMenusTest, TheInputsMenuFollowsWhatTheInputNames) {
    const QString file = dir.root() + s("/plan.txt");
    test::writeFile(file, "x");
    keyword("plan", file);
    keyword("web", s("https://example.org/"));
    keyword("both", file + s("||") + file); // several commands: no single file
    const QStringList fileMenu = {
        s("Open"),          s("Open With"), s("Open containing folder"), s("Copy path"),
        s("Move to trash"), QString(),      s("Pin  (Ctrl+P)")};
    const QStringList keywordMenu = {s("Open"), s("Edit keyword"), QString(), s("Pin  (Ctrl+P)")};
    const struct {
        QString input;
        QStringList menu; // empty: no menu
    } cases[] = {
        {file, fileMenu},
        {s("plan"), fileMenu},
        {s("web"), keywordMenu},
        {s("both"), keywordMenu},
        {s("just words"), {s("Open"), QString(), s("Pin  (Ctrl+P)")}},
        {s("   "), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        edit().setText(c.input);
        std::unique_ptr<QMenu> menu = window->inputItemMenu();
        if (c.menu.isEmpty()) {
            EXPECT_FALSE(menu);
            continue;
        }
        ASSERT_TRUE(menu);
        EXPECT_EQ(texts(*menu), c.menu);
    }

    // Its "Move to trash" trashes the file and clears the input.
    edit().setText(file);
    std::unique_ptr<QMenu> menu = window->inputItemMenu();
    for (QAction* a : menu->actions())
        if (a->text() == s("Move to trash")) a->trigger();
    EXPECT_TRUE(dir.fake.calls().contains(s("moveToTrash ") + file));
    EXPECT_EQ(window->lastToast(), s("Moved to the trash: ") + file);
    EXPECT_TRUE(edit().text().isEmpty());
}

// Keys of the list and rows whose menus belong to parts still to come say
// which part is missing, by name.
TEST_F(ItemMenusTest, WhatIsNotBuiltYetSaysSo) {
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char* toast;
    } keys[] = {
        {Qt::Key_F1, Qt::NoModifier, "The help is not available yet"},
        {Qt::Key_F2, Qt::NoModifier, "The browser pane is not available yet"},
        {Qt::Key_F2, Qt::ShiftModifier, "The browser pane is not available yet"},
        {Qt::Key_S, Qt::ControlModifier, "The settings dialog is not available yet"},
    };
    core.history.AddToHistory(s("alpha"), nullptr, false, core.setup);
    window->showListForInput();
    ASSERT_GT(list().count(), 0);
    for (const auto& k : keys) {
        window->toast(s("-"));
        QTest::keyClick(&list(), k.key, k.mods);
        EXPECT_EQ(window->lastToast(), s(k.toast)) << k.toast;
    }

    const struct {
        std::function<std::unique_ptr<TListObject>()> item;
        const char* toast;
    } rows[] = {
        {[] { return std::make_unique<TMyClipItem>(); },
         "The clipboard history is not available yet"},
        {[] { return std::make_unique<TMyWindowItem>(); }, "The window list is not available yet"},
        {[] { return std::make_unique<TMyNoteItem>(); }, "Notes are not available yet"},
        {[] { return std::make_unique<TMyScriptItem>(); }, "Plugins are not available yet"},
    };
    for (const auto& r : rows) {
        RowList rowList;
        rowList.append(s("a row"), r.item());
        ListDisplayModel model;
        model.update(rowList);
        list().setRows(model);
        window->toast(s("-"));
        EXPECT_FALSE(list().itemMenu(0));
        EXPECT_EQ(window->lastToast(), s(r.toast));
    }
}

// Ctrl+T shows the hint at once; Ctrl+F5 reads the skin again.
TEST_F(ItemMenusTest, ShowHintAndReloadSkin) {
    edit().setText(s("12*2"));
    window->titleLine().setHint(QString());
    QTest::keyClick(&edit(), Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(window->titleLine().hint(), s("= 24"));

    core.setup.textcolor = 0x0000FF; // red, as 0x00BBGGRR
    QTest::keyClick(&edit(), Qt::Key_F5, Qt::ControlModifier);
    EXPECT_EQ(window->design().inputText, QColor(Qt::red));
}
