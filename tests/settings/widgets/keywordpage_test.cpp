// The keyword page on real widgets over a real keyword store: every editing
// operation driven by its button or key, the filter field and its menu,
// sorting by a header click, the name check, committing the edit group and
// capturing a hotkey. The editor's logic has tests of its own; these check
// that the widgets forward what the user does and show what it left.
#include "core/keywords/keywordstore.h"
#include "core/settings/setup.h"
#include "keywords/hotkeyhooks.h"
#include "platform/keys/hotkeytext.h"
#include "settings/editor/keywordeditor.h"
#include "settings/widgets/hotkeyedit.h"
#include "settings/widgets/keywordpage.h"
#include "testsupport.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace lorvanta;
using lorvanta::test::s;

namespace {

// The modifier mask word() gives every keyword that has a hotkey. Ctrl+Shift later arrives as 6,
// so Shift adds 4 to it.
constexpr int kCtrl = 2;

// Which keywords were told to register or give up their hotkeys.
class RecordingHotkeys final : public KeywordHotkeyHooks {
public:
    // Calls are recorded in order, as "-names" for unregister and "+names mask key" for register.
    // A test can then count, for example, "+copy_a 2 65", where 65 is 'A'.
    void unregisterHotkey(const TExeWord& word) override { calls << s("-") + word.keywords; }
    void registerHotkey(const TExeWord& word) override {
        calls << s("+") + word.keywords + u' ' + QString::number(word.keymod) + u' ' +
                     QString::number(word.key);
    }
    QStringList calls;
};

class KeywordPageTest : public ::testing::Test {
protected:
    // Key -1 means no hotkey, and then the mask is -1 as well. Any other key gets kCtrl. The
    // returned reference points into the store, so a test can pass it to showKeyword or change a
    // field before open.
    TExeWord& word(const char* names, const char* command = "/usr/bin/true", const char* tags = "",
                   int key = -1, int perm = -1) {
        auto w = std::make_unique<TExeWord>();
        w->keywords = s(names);
        w->command = s(command);
        w->group = s(tags);
        w->key = key;
        w->keymod = key == -1 ? -1 : kCtrl;
        w->permissionlevel = perm;
        return store.append(std::move(w));
    }

    // Builds the editor and the page on what the test put into the store.
    void open(KeywordPageHooks pageHooks = {}) {
        // The tag list is rebuilt from the keywords the test appended, before the editor and page
        // read it.
        store.rebuildTagList();
        KeywordEditorHooks h;
        h.hotkeys = &hotkeys;
        h.revokePagePermission = [this](const TExeWord& w) { revoked << w.keywords; };
        h.writeSettings = [this] { ++writes; };
        // The page only forwards to this editor, so every edit a test makes through widgets lands
        // in the same store the test inspects.
        editor = std::make_unique<KeywordEditor>(store, setup, HotkeyText, clipboard, h);
        page = std::make_unique<KeywordEditorPage>(*editor, std::move(pageHooks));
        page->resize(900, 700);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        page->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
        // Widgets are looked up by object name. A missing one records a failure and comes back as
        // nullptr.
        list = child<QTreeView>("keywordList");
        filter = child<QLineEdit>("filterField");
        names = child<QLineEdit>("namesField");
    }

    template <class W> W* child(const char* name) const {
        W* w = page->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // What the list shows: the first column of every row.
    QStringList shownNames() const {
        QStringList out;
        const QAbstractItemModel* m = list->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, 0).data().toString();
        return out;
    }
    QStringList storeNames() const {
        QStringList out;
        for (const TExeWord* w : store.all())
            out << w->keywords;
        return out;
    }
    // The names of the rows the view has selected.
    QStringList selectedNames() const {
        // Sorted, so the result does not depend on the order of the selection.
        QStringList out;
        for (const QModelIndex& i : list->selectionModel()->selectedRows())
            out << i.data().toString();
        out.sort();
        return out;
    }
    void selectRows(std::initializer_list<int> rows) {
        // Each row is selected across all its columns. The first listed row becomes current
        // without changing the selection, as a click would leave it. The list must not be empty.
        QItemSelection sel;
        for (int r : rows)
            sel.select(list->model()->index(r, 0),
                       list->model()->index(r, list->model()->columnCount() - 1));
        list->selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
        list->selectionModel()->setCurrentIndex(list->model()->index(*rows.begin(), 0),
                                                QItemSelectionModel::NoUpdate);
    }
    // Focuses the list and presses `key` there, where the list's keys act.
    void listKey(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        // Waits for focus, because a key click sent before the list has focus would not reach the
        // list's shortcuts.
        list->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->hasFocus(); }));
        QTest::keyClick(list, key, mods);
    }
    void clickHeader(int column) {
        QHeaderView* h = list->header();
        // Clicks the middle of the column's header section, in viewport coordinates, so the click
        // still hits the section after scrolling.
        const QPoint at(h->sectionViewportPosition(column) + h->sectionSize(column) / 2,
                        h->height() / 2);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at);
    }
    // Types into a field as the user does: focus, then key by key.
    void typeInto(QLineEdit* field, const QString& text, bool replace = true) {
        field->setFocus();
        // Selecting all first makes the typing replace the text. Each key is a separate edit, so
        // autoapply sees every step.
        if (replace) field->selectAll();
        QTest::keyClicks(field, text);
    }
    QAction* menuAction(const QString& text) const {
        for (QAction* a : child<QMenu>("keywordMenu")->actions())
            if (a->text().remove(u'&') == text) return a;
        ADD_FAILURE() << text.toStdString();
        return nullptr;
    }

    // The store is declared before editor and page. Members are destroyed in reverse order, so the
    // page and editor go first and never outlive the store they use.
    KeywordStore store;
    lorvanta::Setup setup;
    KeywordClipboard clipboard;
    RecordingHotkeys hotkeys;
    QStringList revoked;
    int writes = 0;
    std::unique_ptr<KeywordEditor> editor;
    std::unique_ptr<KeywordEditorPage> page;
    QTreeView* list = nullptr;
    QLineEdit* filter = nullptr;
    QLineEdit* names = nullptr;
};

TEST_F(KeywordPageTest, NewDeleteAndMoveThroughButtonsAndKeys) {
    word("alpha");
    word("beta");
    word("gamma");
    open();
    EXPECT_EQ(child<QLabel>("countLabel")->text(),
              s("3 items. Hint: Right-click/ctrl+space for filters."));
    EXPECT_FALSE(child<QWidget>("editGroup")->isEnabled()) << "nothing selected yet";

    // "+ New" after the selected keyword, selected, its names ready to type.
    selectRows({0});
    EXPECT_EQ(names->text(), s("alpha"));
    // "+ New" inserts right after the selected row 0, so the new keyword becomes row 1.
    QTest::mouseClick(child<QPushButton>("newButton"), Qt::LeftButton);
    EXPECT_EQ(storeNames(), (QStringList{s("alpha"), s("new..."), s("beta"), s("gamma")}));
    EXPECT_EQ(selectedNames(), QStringList{s("new...")});
    EXPECT_TRUE(names->hasFocus());
    // The new name is selected, so the next keys typed replace it.
    EXPECT_EQ(names->selectedText(), s("new..."));
    EXPECT_EQ(child<QLabel>("countLabel")->text(),
              s("4 items. Hint: Right-click/ctrl+space for filters."));

    // Insert adds too, Delete removes the selected rows without asking.
    selectRows({3});
    // Row 3 is the last one, gamma, so the new keyword is appended at the end.
    listKey(Qt::Key_Insert);
    EXPECT_EQ(storeNames().size(), 5);
    EXPECT_EQ(storeNames().last(), s("new..."));
    selectRows({1, 4});
    // Rows 1 and 4 are the two "new..." keywords. Both go in one press.
    listKey(Qt::Key_Delete);
    EXPECT_EQ(storeNames(), (QStringList{s("alpha"), s("beta"), s("gamma")}));
    EXPECT_EQ(shownNames(), storeNames());
    EXPECT_EQ(selectedNames(), QStringList{s("beta")}) << "the row at the same index";

    // Moving: F5/F6 and Ctrl+Up/Down; the first keyword goes no higher.
    listKey(Qt::Key_F6);
    EXPECT_EQ(storeNames(), (QStringList{s("alpha"), s("gamma"), s("beta")}));
    EXPECT_EQ(selectedNames(), QStringList{s("beta")});
    // Two presses of Ctrl+Up take beta from row 2 to the top.
    listKey(Qt::Key_Up, Qt::ControlModifier);
    listKey(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(storeNames(), (QStringList{s("beta"), s("alpha"), s("gamma")}));
    // F5 on the first row changes nothing.
    listKey(Qt::Key_F5);
    EXPECT_EQ(storeNames(), (QStringList{s("beta"), s("alpha"), s("gamma")}));
    QTest::mouseClick(child<QPushButton>("downButton"), Qt::LeftButton);
    EXPECT_EQ(storeNames(), (QStringList{s("alpha"), s("beta"), s("gamma")}));
    EXPECT_EQ(selectedNames(), QStringList{s("beta")});

    // Deleting the last row selects the new last row; deleting everything
    // empties and disables the edit group.
    selectRows({2});
    // Deleting gamma, the last row, selects beta, which is now last.
    QTest::mouseClick(child<QPushButton>("deleteButton"), Qt::LeftButton);
    EXPECT_EQ(selectedNames(), QStringList{s("beta")});
    selectRows({0, 1});
    listKey(Qt::Key_Delete);
    EXPECT_TRUE(store.empty());
    EXPECT_EQ(list->model()->rowCount(), 0);
    EXPECT_FALSE(child<QWidget>("editGroup")->isEnabled());
    EXPECT_TRUE(names->text().isEmpty());
    EXPECT_EQ(child<HotkeyEdit>("hotkeyField")->text(), s("None"));
    EXPECT_FALSE(child<QPushButton>("deleteButton")->isEnabled());
}

TEST_F(KeywordPageTest, CutCopyPasteDuplicateAndEnableByKeys) {
    // A keyword with hotkey 'A' and mask kCtrl. Its copies must register "+copy_a 2 65".
    word("a", "/bin/a", "", 'A');
    word("b");
    word("c");
    open();
    QAction* paste = menuAction(s("Paste"));
    // Paste stays disabled until something has been copied or cut.
    EXPECT_FALSE(paste->isEnabled());

    // Copy, then paste twice: two copies with the prefix, before the
    // selected keyword, their hotkeys registered.
    selectRows({0});
    listKey(Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(paste->isEnabled());
    selectRows({2});
    // Both pastes land before the selected c. Each copy gets the copy_ prefix.
    listKey(Qt::Key_V, Qt::ControlModifier);
    listKey(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(storeNames(), (QStringList{s("a"), s("b"), s("copy_a"), s("copy_a"), s("c")}));
    EXPECT_EQ(hotkeys.calls.count(s("+copy_a 2 65")), 2);
    EXPECT_TRUE(names->hasFocus());

    // Cut then paste moves without a prefix and leaves Paste disabled.
    selectRows({0, 1});
    // Cut takes a and b out of the store and unregisters a's hotkey.
    listKey(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(storeNames(), (QStringList{s("copy_a"), s("copy_a"), s("c")}));
    EXPECT_TRUE(hotkeys.calls.contains(s("-a")));
    selectRows({2});
    listKey(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(storeNames(), (QStringList{s("copy_a"), s("copy_a"), s("a"), s("b"), s("c")}));
    // Cut keywords paste once, without a prefix. After that, Paste is disabled.
    EXPECT_FALSE(paste->isEnabled());
    EXPECT_EQ(selectedNames(), QStringList{s("a")});

    // Ctrl+D duplicates right after.
    listKey(Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(storeNames(),
              (QStringList{s("copy_a"), s("copy_a"), s("a"), s("copy_a"), s("b"), s("c")}));
    EXPECT_EQ(selectedNames(), QStringList{s("copy_a")});
    EXPECT_EQ(editor->current(), &store.at(3));

    // Ctrl+E disables: the row greys, the note offers to enable it again.
    selectRows({4});
    hotkeys.calls.clear();
    // Ctrl+E disables the selected row 4, which is b.
    listKey(Qt::Key_E, Qt::ControlModifier);
    EXPECT_TRUE(store.at(4).disabled);
    const QColor grey = list->palette().color(QPalette::Disabled, QPalette::Text);
    // Only the disabled row gets a foreground colour, the palette's disabled text colour. Other
    // rows have none set.
    EXPECT_EQ(list->model()->index(4, 2).data(Qt::ForegroundRole).value<QColor>(), grey);
    EXPECT_FALSE(list->model()->index(5, 2).data(Qt::ForegroundRole).isValid());
    auto* enable = child<QPushButton>("enableButton");
    ASSERT_TRUE(enable->isVisible());
    EXPECT_EQ(enable->text(), s("Disabled, click to enable"));
    QTest::mouseClick(enable, Qt::LeftButton);
    EXPECT_FALSE(store.at(4).disabled);
    EXPECT_FALSE(enable->isVisible());
    EXPECT_FALSE(list->model()->index(4, 2).data(Qt::ForegroundRole).isValid());

    // In a text field the same keys edit text, not keywords.
    names->setFocus();
    // Delete in a text field removes a character, not a keyword. The store still holds six
    // keywords.
    QTest::keyClick(names, Qt::Key_Delete);
    EXPECT_EQ(store.size(), 6);
}

TEST_F(KeywordPageTest, TypingFiltersAndTheFilterMenuOffersFilters) {
    word("google", "/usr/bin/firefox", "web");
    word("gmail", "/usr/bin/firefox");
    word("notes", "/usr/bin/gedit", "web");
    open();
    auto* clear = child<QPushButton>("clearButton");
    EXPECT_FALSE(clear->isEnabled());
    const QColor plainBase = page->palette().color(QPalette::Active, QPalette::Base);

    typeInto(filter, s("gm"));
    EXPECT_EQ(shownNames(), QStringList{s("gmail")});
    EXPECT_EQ(child<QLabel>("countLabel")->text(),
              s("1 item. Hint: Right-click/ctrl+space for filters."));
    // The tint the filter field takes while a filter is active. It goes back to the plain base
    // once the field is empty.
    EXPECT_EQ(filter->palette().color(QPalette::Active, QPalette::Base), QColor(0xD4, 0xED, 0xDA));
    EXPECT_TRUE(clear->isEnabled());
    EXPECT_EQ(filter->text(), s("gm")) << "the field keeps what was typed";

    // Backspacing to nothing shows the whole list again.
    QTest::keyClick(filter, Qt::Key_Backspace);
    EXPECT_EQ(shownNames(), (QStringList{s("google"), s("gmail")}));
    QTest::keyClick(filter, Qt::Key_Backspace);
    EXPECT_EQ(shownNames().size(), 3);
    EXPECT_EQ(filter->palette().color(QPalette::Active, QPalette::Base), plainBase);
    EXPECT_FALSE(clear->isEnabled());

    // Ctrl+Space: the ready-made filters; one chosen goes into the field.
    auto* menu = child<QMenu>("filterMenu");
    QTest::keyClick(filter, Qt::Key_Space, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }));
    // The menu's entries, including any separators, number 20. Entry 0 and entry 18 are keyword
    // filters, and entry 5 is "tag:".
    ASSERT_EQ(menu->actions().size(), 20);
    EXPECT_EQ(menu->actions()[0]->text(), s("keyword:"));
    EXPECT_EQ(menu->actions()[18]->text(), s("keyword:\"x\""));
    // Triggering an entry writes its text into the field and puts the caret at the end, here 4.
    // "tag:" alone shows the keywords that have any tag.
    menu->actions()[5]->trigger(); // "tag:"
    menu->close();
    EXPECT_EQ(filter->text(), s("tag:"));
    EXPECT_EQ(filter->cursorPosition(), 4);
    EXPECT_EQ(shownNames(), (QStringList{s("google"), s("notes")}));

    // A right click opens the same menu; "Clear" ends the filter.
    QContextMenuEvent right(QContextMenuEvent::Mouse, QPoint(5, 5),
                            filter->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(filter, &right);
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }));
    menu->close();
    // Clear empties the field, shows every row and disables itself.
    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_TRUE(filter->text().isEmpty());
    EXPECT_EQ(shownNames().size(), 3);
    EXPECT_FALSE(clear->isEnabled());
}

TEST_F(KeywordPageTest, HeaderClickSortsTheStoreOrOnlyTheFilteredView) {
    word("zebra", "/b");
    word("?help", "/c");
    word("alpha", "");
    word("beta", "/a");
    open();

    // Commands "/a", "/b" and "/c" sort in that order, and alpha's empty command goes last. The
    // store is rewritten, and the first row is selected.
    clickHeader(2); // "Command": the store itself, empty commands last
    EXPECT_EQ(storeNames(), (QStringList{s("beta"), s("zebra"), s("?help"), s("alpha")}));
    EXPECT_EQ(shownNames(), storeNames());
    EXPECT_EQ(selectedNames(), QStringList{s("beta")}) << "the first row selected";

    // Sorting by name puts ?help after the names that start with letters.
    menuAction(s("Sort All Alphabetically"))->trigger();
    EXPECT_EQ(storeNames(), (QStringList{s("alpha"), s("beta"), s("zebra"), s("?help")}));

    // With a filter only the view changes; the same header again reverses.
    typeInto(filter, s("*e"));
    EXPECT_EQ(shownNames(), (QStringList{s("beta"), s("zebra"), s("?help")}));
    // The first click sorts the view ascending by command, which it already was. The second click
    // reverses it, and the store's order stays as it was.
    clickHeader(2);
    EXPECT_EQ(shownNames(), (QStringList{s("beta"), s("zebra"), s("?help")}));
    clickHeader(2);
    EXPECT_EQ(shownNames(), (QStringList{s("?help"), s("zebra"), s("beta")}));
    EXPECT_TRUE(list->header()->isSortIndicatorShown());
    EXPECT_EQ(list->header()->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(storeNames(), (QStringList{s("alpha"), s("beta"), s("zebra"), s("?help")}));
}

TEST_F(KeywordPageTest, NameCheckShowsItsStatusAndColoursTheField) {
    word("google");
    word("mail");
    // A disabled keyword, whose name must not count as a duplicate.
    word("off").disabled = true;
    open();
    selectRows({1});
    auto* status = child<QLabel>("nameStatus");
    const QColor normal = page->palette().color(QPalette::Active, QPalette::Text);

    struct Case {
        const char* typed;
        const char* status;
        bool red;
    };
    const Case cases[] = {
        {"mail,google", "(duplicate detected)", false},
        {"GOOGLE", "(duplicate detected)", false},
        {"my mail", "(spaces not supported)", true},
        {"off", "", false}, // a disabled keyword's name is free
        {"mail2", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        typeInto(names, s(c.typed));
        EXPECT_EQ(status->text(), s(c.status));
        EXPECT_EQ(names->palette().color(QPalette::Active, QPalette::Text),
                  c.red ? QColor(Qt::red) : normal);
        EXPECT_EQ(store.at(1).keywords, s(c.typed)) << "autoapply stores every key";
        EXPECT_EQ(shownNames()[1], s(c.typed));
    }
    // The status label itself is drawn in red.
    EXPECT_EQ(status->palette().color(QPalette::WindowText), QColor(Qt::red));

    // Selecting a row runs the check too.
    store.at(0).keywords = s("mail2");
    selectRows({0});
    selectRows({1});
    EXPECT_EQ(status->text(), s("(duplicate detected)"));
}

TEST_F(KeywordPageTest, EditsCommitWithAutoapplyOrOnApply) {
    word("web", "/usr/bin/firefox", "net");
    word("notes", "/usr/bin/gedit");
    open();
    selectRows({0});
    auto* command = child<QLineEdit>("commandField");
    EXPECT_EQ(command->text(), s("/usr/bin/firefox"));
    EXPECT_EQ(child<QLabel>("commandHint")->text(), s("Hint: Separate more commands using ||"));

    // autoapply: the command is stored as it is typed; Tab moves on.
    typeInto(command, s("/usr/bin/chromium||$Run$"));
    QTest::keyClick(command, Qt::Key_Tab);
    EXPECT_TRUE(child<QLineEdit>("parametersField")->hasFocus());
    EXPECT_EQ(store.at(0).command, s("/usr/bin/chromium||$Run$"));
    EXPECT_EQ(list->model()->index(0, 2).data().toString(), s("/usr/bin/chromium||$Run$"));
    // The text is coloured again after every key, and the caret still ends up at the end.
    EXPECT_EQ(command->cursorPosition(), command->text().size()) << "colouring keeps the caret";

    // The "$" runs are drawn dark violet, only while colouring is on.
    auto violetPixels = [&] {
        const QImage image = command->grab().toImage();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                n += c.red() > 90 && c.blue() > 140 && c.green() < 80;
            }
        return n;
    };
    EXPECT_GT(violetPixels(), 0);
    // With colouring off, retyping the field redraws it without violet. Colouring is then switched
    // back on and the old text restored.
    setup.syntaxhighlight = false;
    typeInto(command, s("$Run$"));
    EXPECT_EQ(violetPixels(), 0);
    setup.syntaxhighlight = true;
    typeInto(command, s("/usr/bin/chromium||$Run$"));

    // The boxes commit as they are changed.
    child<QCheckBox>("runAsBox")->click();
    EXPECT_TRUE(store.at(0).runas);
    auto* openAs = child<QComboBox>("openAsBox");
    openAs->setFocus();
    // Down in the combo box picks the next entry. That stores open as 1, which column 7 shows as
    // "adm min".
    QTest::keyClick(openAs, Qt::Key_Down);
    EXPECT_EQ(store.at(0).open, 1);
    EXPECT_EQ(list->model()->index(0, 7).data().toString(), s("adm min"));

    // Without autoapply nothing reaches the keyword until "Apply", which
    // also writes the settings.
    setup.autoapply = false;
    typeInto(command, s("/usr/bin/epiphany"));
    typeInto(child<QLineEdit>("commentField"), s("Browser"));
    EXPECT_EQ(store.at(0).command, s("/usr/bin/chromium||$Run$"));
    EXPECT_EQ(writes, 0);
    // Apply commits both fields, writes the settings once and keeps the row selected.
    QTest::mouseClick(child<QPushButton>("applyButton"), Qt::LeftButton);
    EXPECT_EQ(store.at(0).command, s("/usr/bin/epiphany"));
    EXPECT_EQ(store.at(0).comment, s("Browser"));
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(selectedNames(), QStringList{s("web")});
}

TEST_F(KeywordPageTest, HotkeyCaptureAndPermissionRemovalReachTheKeyword) {
    word("term", "/usr/bin/xterm");
    // A keyword with page permission level 2, so the removal button shows for it.
    word("page", "https://example.org", "", -1, 2);
    open();
    selectRows({0});
    auto* hotkey = child<HotkeyEdit>("hotkeyField");
    EXPECT_EQ(hotkey->text(), s("None"));
    hotkey->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return hotkey->hasFocus(); }));
    // Enter starts the capture; the next key with its modifiers is taken.
    QTest::keyClick(hotkey, Qt::Key_Return);
    ASSERT_TRUE(hotkey->capturing());
    QTest::keyClick(hotkey, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(hotkey->text(), s("CTRL+SHIFT+K"));
    EXPECT_EQ(store.at(0).key, 'K');
    EXPECT_EQ(store.at(0).keymod, 6);
    ASSERT_FALSE(hotkeys.calls.isEmpty());
    // The keyword is registered with mask 6 (Ctrl+Shift) and key 75, which is 'K'. Column 5 shows
    // the same combination.
    EXPECT_EQ(hotkeys.calls.last(), s("+term 6 75"));
    EXPECT_EQ(list->model()->index(0, 5).data().toString(), s("CTRL+SHIFT+K"));
    EXPECT_FALSE(hotkey->capturing());
    // Once capture has ended, Tab moves focus on as usual instead of being captured.
    QTest::keyClick(hotkey, Qt::Key_Tab);
    EXPECT_FALSE(hotkey->hasFocus());

    // The page permission: its note, and removing it.
    auto* remove = child<QPushButton>("removePermission");
    EXPECT_FALSE(remove->isVisible());
    selectRows({1});
    ASSERT_TRUE(remove->isVisible());
    EXPECT_EQ(remove->toolTip(), s("Permissions: Basic commands, open url (level: 2)"));
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_FALSE(remove->isVisible());
    EXPECT_EQ(store.at(1).permissionlevel, -1);
    EXPECT_EQ(revoked, QStringList{s("page")});
}

TEST_F(KeywordPageTest, ShowKeywordRefreshDropsAndMenuHooks) {
    word("alpha");
    TExeWord& beta = word("beta");
    word("gamma");
    std::vector<TExeWord*> exported;
    int imports = 0;
    KeywordPageHooks hooks;
    hooks.exportSelected = [&](const std::vector<TExeWord*>& words) { exported = words; };
    // The import hook appends straight to the store. The page must then show the new row and keep
    // the selection.
    hooks.importFromFile = [&] {
        ++imports;
        word("imported");
    };
    open(hooks);

    // showKeyword ends a filter that hides the keyword.
    typeInto(filter, s("gam"));
    // beta is hidden by the "gam" filter, so showKeyword clears the filter, selects beta and puts
    // focus on its names.
    page->showKeyword(&beta);
    EXPECT_TRUE(filter->text().isEmpty());
    EXPECT_EQ(selectedNames(), QStringList{s("beta")});
    EXPECT_TRUE(names->hasFocus());
    EXPECT_EQ(names->text(), s("beta"));

    selectRows({0, 2});
    menuAction(s("Export Currently Selected Keyword(s)..."))->trigger();
    // The export hook gets the selected keywords in row order.
    EXPECT_EQ(exported, (std::vector<TExeWord*>{&store.at(0), &store.at(2)}));
    // No URL import hook was given, so that action is disabled.
    EXPECT_FALSE(menuAction(s("Import Keywords from URL..."))->isEnabled()) << "no hook";

    // An import changes the store; the list follows, the selection stays.
    selectRows({1});
    menuAction(s("Import Keywords from File..."))->trigger();
    EXPECT_EQ(imports, 1);
    EXPECT_EQ(shownNames(), (QStringList{s("alpha"), s("beta"), s("gamma"), s("imported")}));
    EXPECT_EQ(selectedNames(), QStringList{s("beta")});
    // A removal made outside the page shows up only after refresh. The selection stays on beta at
    // its new row.
    store.remove(&store.at(0));
    page->refresh();
    EXPECT_EQ(shownNames(), (QStringList{s("beta"), s("gamma"), s("imported")}));
    EXPECT_EQ(selectedNames(), QStringList{s("beta")});

    // A dropped file becomes a keyword that runs it.
    QMimeData mime;
    // The path has a space and capitals. The keyword made from it is "mytool", while the command
    // keeps the full path.
    mime.setUrls({QUrl::fromLocalFile(s("/usr/bin/My Tool.sh"))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(page.get(), &enter);
    // The drag must be accepted on enter for the drop that follows to be taken.
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(page.get(), &drop);
    EXPECT_EQ(store.at(store.size() - 1).keywords, s("mytool"));
    EXPECT_EQ(store.at(store.size() - 1).command, s("/usr/bin/My Tool.sh"));
    EXPECT_EQ(selectedNames(), QStringList{s("mytool")});
}

TEST_F(KeywordPageTest, EveryControlHasAnAccessibleName) {
    word("alpha");
    open();
    for (QWidget* w : page->findChildren<QWidget*>()) {
        // Hidden widgets, widgets that take no focus, item-view viewports and combo box internals
        // are skipped.
        if (!w->isVisible() || w->focusPolicy() == Qt::NoFocus) continue;
        if (qobject_cast<QAbstractItemView*>(w->parentWidget())) continue; // viewports
        if (w->parentWidget() && qobject_cast<QComboBox*>(w->parentWidget())) continue;
        EXPECT_FALSE(w->accessibleName().isEmpty())
            << w->metaObject()->className() << " " << w->objectName().toStdString();
    }
    // Tab goes from the list into the edit group.
    selectRows({0});
    list->setFocus();
    // Tab from the list goes straight to the names field.
    QTest::keyClick(list, Qt::Key_Tab);
    EXPECT_TRUE(names->hasFocus());
}

} // namespace
