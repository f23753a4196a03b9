/*
 * Drives KeywordEditor through its user operations against a live KeywordStore and a real hotkey
 * registry running on FakePlatform. The operations are filtering, adding, deleting, moving,
 * clipboard work, enabling, name checks, applying fields and sorting. Fixture owns the store,
 * registry, hooks, settings and clipboard; keywords are added with word() before open() registers
 * all hotkeys and builds the editor. The editor's hooks record each revoked permission uid and
 * count settings writes, and the tests check these, the store order, the view rows and the
 * registry.
 */
#include "core/keywords/keywordstore.h"
#include "core/settings/setup.h"
#include "keywords/hotkeyhooks.h"
#include "settings/editor/keywordeditor.h"
#include "shell/hotkeys/hotkeymanager.h"
#include "platform/keys/hotkeytext.h"
#include "testsupport.h"

#include <gtest/gtest.h>

using namespace lorvanta;
using lorvanta::test::s;

namespace {

// The modifier word() gives any keyword that has a key.
constexpr int kCtrl = 2;

// The editor's hotkey calls go to the real registry on the fake desktop.
class RegistryHooks final : public KeywordHotkeyHooks {
public:
    // Holds a reference only, so the registry must outlive the hooks; Fixture declares the
    // registry first for that reason.
    explicit RegistryHooks(TmyHotKeyManager& registry) : registry_(registry) {}
    void unregisterHotkey(const TExeWord& word) override { registry_.Remove(word); }
    void registerHotkey(const TExeWord& word) override { registry_.AddExeword(word); }

private:
    TmyHotKeyManager& registry_;
};

// A live store with registered hotkeys and an editor on it. The registry's
// own watch on the store is switched off, so every registration that goes
// away goes because the editor said so.
struct Fixture {
    // Members are built in this order: fake before the registry that uses its platform, store
    // before the registry and editor, and editor last, so it is destroyed first.
    platform::FakePlatform fake;
    KeywordStore store;
    TmyHotKeyManager registry{fake.platform(), store};
    RegistryHooks hooks{registry};
    Setup setup;
    // The clipboard belongs to the fixture and not the editor, so a cut survives editor.reset()
    // and reopening.
    KeywordClipboard clipboard;
    // uids passed to revokePagePermission, in call order.
    QList<quint64> revoked;
    int writes = 0;
    std::unique_ptr<KeywordEditor> editor;

    // Set in the constructor so the watch is already off before any keyword is added or removed.
    Fixture() { store.setRemovalWatch({}); }

    // Every keyword gets the same command, so filters in these tests pick rows by names and tags
    // only. keymod is kCtrl only when a key is given, otherwise -1 like the key.
    TExeWord& word(const char* names, int key = -1, int perm = -1, const char* tags = "") {
        auto w = std::make_unique<TExeWord>();
        w->keywords = s(names);
        w->command = s("/usr/bin/true");
        w->key = key;
        w->keymod = key == -1 ? -1 : kCtrl;
        w->permissionlevel = perm;
        w->group = s(tags);
        return store.append(std::move(w));
    }
    // Registers all hotkeys from the store before the editor exists, so the registry holds the
    // starting keywords' hotkeys. Can be called again after editor.reset() to build a new editor
    // on the same store and clipboard.
    KeywordEditor& open() {
        registry.RegisterAllHotkeys();
        KeywordEditorHooks h;
        h.hotkeys = &hooks;
        h.revokePagePermission = [this](const TExeWord& w) { revoked << w.uid(); };
        h.writeSettings = [this] { ++writes; };
        editor = std::make_unique<KeywordEditor>(store, setup, HotkeyText, clipboard, h);
        return *editor;
    }
    QStringList storeNames() const {
        QStringList out;
        for (const TExeWord* w : store.all())
            out << w->keywords;
        return out;
    }
    QStringList rowNames() const {
        QStringList out;
        for (const TExeWord* w : editor->rows())
            out << w->keywords;
        return out;
    }
    QString currentName() const {
        return editor->current() ? editor->current()->keywords : s("<none>");
    }
    // Looks for a registered hotkey whose exeword is the uid.
    bool registered(quint64 uid) const {
        for (const TMyHotKey& h : registry.hotkeys())
            if (h.exeword == uid) return true;
        return false;
    }
    int registrations() const { return int(registry.hotkeys().size()); }
};

// Three keywords, one with the tag "web", show how the filter text, the count label and Clear
// interact.
TEST(KeywordEditor, ListFilterAndCountLabel) {
    Fixture f;
    f.word("google", -1, -1, "web");
    f.word("gmail");
    f.word("notes");
    KeywordEditor& e = f.open();
    EXPECT_FALSE(e.filterActive());
    EXPECT_EQ(f.rowNames(), (QStringList{s("google"), s("gmail"), s("notes")}));
    // The label uses "items" for 3 and for 0 and "item" for 1.
    EXPECT_EQ(e.countLabel(), s("3 items. Hint: Right-click/ctrl+space for filters."));
    EXPECT_EQ(e.commandHint(), s("Hint: Separate more commands using ||"));

    e.setFilterText(s("gm"));
    EXPECT_TRUE(e.filterActive());
    EXPECT_TRUE(e.clearEnabled());
    EXPECT_EQ(f.rowNames(), QStringList{s("gmail")});
    EXPECT_EQ(e.countLabel(), s("1 item. Hint: Right-click/ctrl+space for filters."));

    // Emptying the field ends the filter; a filter with no match is still one.
    e.setFilterText(s("  "));
    EXPECT_FALSE(e.filterActive());
    EXPECT_EQ(f.rowNames().size(), 3);
    e.setFilterText(s("zzz"));
    EXPECT_TRUE(e.filterActive());
    EXPECT_EQ(e.countLabel(), s("0 items. Hint: Right-click/ctrl+space for filters."));

    // Index 5 of the ready-made filters is "tag:", and only google has a tag.
    e.chooseReadyMadeFilter(5); // "tag:"
    EXPECT_EQ(e.filterText(), s("tag:"));
    EXPECT_EQ(f.rowNames(), QStringList{s("google")});
    e.redrawWordList(); // "Clear"
    EXPECT_FALSE(e.filterActive());
    EXPECT_TRUE(e.filterText().isEmpty());
    EXPECT_EQ(f.rowNames().size(), 3);

    // The default filter stands in for the whole list.
    f.setup.defaultfilter = s("tag:");
    e.redrawWordList();
    EXPECT_EQ(f.rowNames(), QStringList{s("google")});
    EXPECT_TRUE(e.filterText().isEmpty());
}

TEST(KeywordEditor, AddPutsTheNewKeywordAfterTheCurrentOne) {
    Fixture f;
    f.word("a1");
    f.word("b");
    f.word("a2");
    KeywordEditor& e = f.open();

    // With no selection the new keyword is appended and becomes current.
    e.add(); // no selection: at the end
    EXPECT_EQ(f.storeNames(), (QStringList{s("a1"), s("b"), s("a2"), s("new...")}));
    EXPECT_EQ(f.currentName(), s("new..."));
    // The focus request is taken once: the second call returns false.
    EXPECT_TRUE(e.takeNameFocusRequest());
    EXPECT_FALSE(e.takeNameFocusRequest());

    // After selecting a1 at store 0, the new keyword is inserted at store 1 and becomes row 1.
    e.selectRow(0);
    e.add();
    EXPECT_EQ(f.storeNames(), (QStringList{s("a1"), s("new..."), s("b"), s("a2"), s("new...")}));
    EXPECT_EQ(e.currentRow(), 1);

    // With a filter the row goes in after the selected row, the keyword
    // after the selected keyword.
    e.setFilterText(s("a"));
    ASSERT_EQ(f.rowNames(), (QStringList{s("a1"), s("a2")}));
    e.selectRow(0);
    e.add();
    // The new row shows in the filtered view although its name does not start with "a".
    EXPECT_EQ(f.rowNames(), (QStringList{s("a1"), s("new..."), s("a2")}));
    EXPECT_EQ(f.storeNames(),
              (QStringList{s("a1"), s("new..."), s("new..."), s("b"), s("a2"), s("new...")}));
    EXPECT_EQ(e.currentRow(), 1);
    EXPECT_EQ(e.current(), &f.store.at(1));

    // A ready record (a dropped file) goes to the end, without the focus.
    auto dropped = std::make_unique<TExeWord>();
    dropped->keywords = s("dropped");
    // addRecord appends and makes the record current but asks for no name focus.
    e.addRecord(std::move(dropped));
    EXPECT_EQ(f.storeNames().last(), s("dropped"));
    EXPECT_EQ(f.currentName(), s("dropped"));
    EXPECT_FALSE(e.takeNameFocusRequest());
}

TEST(KeywordEditor, DeleteLeavesNoHotkeyNorPermissionAndSelectsTheRowBefore) {
    Fixture f;
    // a, b and c have keys and d none, so three hotkeys are registered; only a has a permission.
    TExeWord& a = f.word("a", 65, 3);
    const quint64 aUid = a.uid();
    TExeWord& b = f.word("b", 66);
    const quint64 bUid = b.uid();
    f.word("c", 67);
    f.word("d");
    KeywordEditor& e = f.open();
    ASSERT_EQ(f.registrations(), 3);
    // Clears the fake's call log so only calls made by the delete are checked.
    f.fake.clearCalls();

    // Both deleted keywords lose their registrations, the fake logs two removals, and a's uid is
    // revoked.
    e.select({0, 1});
    e.deleteSelected();
    EXPECT_EQ(f.storeNames(), (QStringList{s("c"), s("d")}));
    EXPECT_FALSE(f.registered(aUid));
    EXPECT_FALSE(f.registered(bUid));
    EXPECT_EQ(f.registrations(), 1);
    EXPECT_TRUE(f.fake.calls().contains(s("hotkeyRemove 2")));
    EXPECT_TRUE(f.fake.calls().contains(s("hotkeyRemove 3")));
    EXPECT_TRUE(f.revoked.contains(aUid));
    EXPECT_EQ(f.currentName(), s("c")); // the row at the same index

    // The last row deleted: the new last row is selected.
    e.selectRow(1);
    e.deleteSelected();
    EXPECT_EQ(f.currentName(), s("c"));

    // Nothing left: the edit group is disabled and cleared.
    e.deleteSelected();
    EXPECT_TRUE(f.store.empty());
    EXPECT_EQ(f.registrations(), 0);
    EXPECT_FALSE(e.editGroupEnabled());
    EXPECT_EQ(e.fields(), KeywordEditFields{});
    EXPECT_EQ(e.fields().open, 0);
    EXPECT_TRUE(e.fields().addtohistory);

    // Deleting in a filtered list refilters.
    Fixture g;
    g.word("x1");
    g.word("y");
    g.word("x2");
    g.word("x3");
    KeywordEditor& h = g.open();
    h.setFilterText(s("x"));
    // Row 2 is x3; after the delete the filter stays and the new last row x2 is current.
    h.selectRow(2);
    h.deleteSelected();
    EXPECT_TRUE(h.filterActive());
    EXPECT_EQ(g.rowNames(), (QStringList{s("x1"), s("x2")}));
    EXPECT_EQ(g.currentName(), s("x2"));
}

TEST(KeywordEditor, MoveInTheStoreAndInAFilteredView) {
    Fixture f;
    f.word("a");
    f.word("b");
    f.word("c");
    KeywordEditor& e = f.open();
    // Moving the first keyword up or the last down leaves the store unchanged.
    e.selectRow(0);
    e.moveUp(); // the first keyword stays
    EXPECT_EQ(f.storeNames(), (QStringList{s("a"), s("b"), s("c")}));
    // a and b swap, and the selection follows a to row 1.
    e.moveDown();
    EXPECT_EQ(f.storeNames(), (QStringList{s("b"), s("a"), s("c")}));
    EXPECT_EQ(f.currentName(), s("a"));
    EXPECT_EQ(e.currentRow(), 1);
    e.selectRow(2);
    e.moveDown(); // the last keyword stays
    EXPECT_EQ(f.storeNames(), (QStringList{s("b"), s("a"), s("c")}));
    e.moveUp();
    EXPECT_EQ(f.storeNames(), (QStringList{s("b"), s("c"), s("a")}));
    EXPECT_EQ(e.currentRow(), 1);

    // Filtered: the keyword takes the store place of its neighbour in view.
    Fixture g;
    g.word("x1");
    g.word("y");
    g.word("x2");
    g.word("z");
    g.word("x3");
    KeywordEditor& h = g.open();
    // Rows are x1, x2, x3 at store 0, 2 and 4.
    h.setFilterText(s("x"));
    h.selectRow(1);
    // x2 is taken out and put in at x1's store place, index 0, so the store becomes x2, x1, y, z,
    // x3; the unseen y and z keep their relative order.
    h.moveUp();
    EXPECT_EQ(g.storeNames(), (QStringList{s("x2"), s("x1"), s("y"), s("z"), s("x3")}));
    EXPECT_EQ(g.rowNames(), (QStringList{s("x2"), s("x1"), s("x3")}));
    EXPECT_EQ(g.currentName(), s("x2"));
    h.moveUp(); // first row: nothing
    EXPECT_EQ(g.rowNames(), (QStringList{s("x2"), s("x1"), s("x3")}));
    h.selectRow(1);
    // x1 (store 1) is put in after its view neighbour x3, so it goes to the end, and it becomes
    // view row 2.
    h.moveDown();
    EXPECT_EQ(g.storeNames(), (QStringList{s("x2"), s("y"), s("z"), s("x3"), s("x1")}));
    EXPECT_EQ(g.currentName(), s("x1"));
    EXPECT_EQ(h.currentRow(), 2);
    h.moveDown(); // last row: nothing
    EXPECT_EQ(g.storeNames(), (QStringList{s("x2"), s("y"), s("z"), s("x3"), s("x1")}));
}

TEST(KeywordEditor, CopyPasteMakesCopiesWithoutThePermission) {
    Fixture f;
    // a has a hotkey and permission 3, so the copy can be checked for keeping one and dropping the
    // other.
    TExeWord& a = f.word("a", 65, 3);
    f.word("b");
    KeywordEditor& e = f.open();
    EXPECT_FALSE(e.canPaste());
    e.selectRow(0);
    e.copy();
    EXPECT_TRUE(e.canPaste());

    e.selectRow(1);
    // With b selected the copy goes in before b, named copy_a, with no permission, the same key
    // and its own registration.
    e.paste();
    EXPECT_EQ(f.storeNames(), (QStringList{s("a"), s("copy_a"), s("b")}));
    EXPECT_EQ(f.currentName(), s("copy_a"));
    EXPECT_TRUE(e.takeNameFocusRequest());
    const TExeWord* first = e.current();
    EXPECT_EQ(first->permissionlevel, -1);
    EXPECT_EQ(a.permissionlevel, 3); // the source keeps its own
    EXPECT_EQ(first->key, 65);
    EXPECT_TRUE(f.registered(first->uid()));

    // The clipboard still holds a, so the second paste adds another copy_a; copies never revoke
    // anything.
    e.paste(); // copied keywords paste again
    EXPECT_EQ(f.storeNames(), (QStringList{s("a"), s("copy_a"), s("copy_a"), s("b")}));
    EXPECT_TRUE(e.canPaste());
    EXPECT_EQ(f.store.at(1).permissionlevel, -1);
    EXPECT_EQ(f.revoked, QList<quint64>{});

    // Several keywords paste as a block in their order, before the current
    // keyword or, without one, at the end.
    Fixture g;
    g.word("x");
    g.word("y");
    g.word("z");
    KeywordEditor& h = g.open();
    // Selected as rows 1 then 0, the copies still paste in store order x, y, before z, and the
    // first pasted becomes current.
    h.select({1, 0});
    h.copy();
    h.selectRow(2);
    h.paste();
    EXPECT_EQ(g.storeNames(), (QStringList{s("x"), s("y"), s("copy_x"), s("copy_y"), s("z")}));
    EXPECT_EQ(g.currentName(), s("copy_x"));
    // With no selection the block goes to the end, and current is its first keyword at row 5.
    h.clearSelection();
    h.paste();
    EXPECT_EQ(g.storeNames().mid(5), (QStringList{s("copy_x"), s("copy_y")}));
    EXPECT_EQ(g.currentName(), s("copy_x"));
    EXPECT_EQ(h.currentRow(), 5);
}

TEST(KeywordEditor, CutPasteMovesTheKeywordWithItsHotkeyButNotItsPermission) {
    Fixture f;
    TExeWord& a = f.word("a", 65, 2);
    const quint64 aUid = a.uid();
    f.word("b");
    f.word("c");
    KeywordEditor& e = f.open();
    ASSERT_TRUE(f.registered(aUid));

    // A cut removes the keyword from the store, removes its hotkey and revokes its permission, and
    // leaves it on the clipboard.
    e.selectRow(0);
    e.cut();
    EXPECT_EQ(f.storeNames(), (QStringList{s("b"), s("c")}));
    EXPECT_FALSE(f.registered(aUid));
    EXPECT_EQ(f.registrations(), 0);
    EXPECT_EQ(f.revoked, QList<quint64>{aUid});
    EXPECT_TRUE(e.canPaste());

    // With c selected the keyword goes in before c. It keeps its name, has no permission and is
    // registered again.
    e.selectRow(1);
    e.paste();
    EXPECT_EQ(f.storeNames(), (QStringList{s("b"), s("a"), s("c")}));
    const TExeWord* moved = e.current();
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->keywords, s("a"));
    EXPECT_EQ(moved->permissionlevel, -1);
    EXPECT_TRUE(f.registered(moved->uid()));
    EXPECT_EQ(f.registrations(), 1);
    // A cut pastes only once: the clipboard is then empty and a second paste adds nothing.
    EXPECT_FALSE(e.canPaste());
    e.paste(); // nothing left
    EXPECT_EQ(f.store.size(), 3);
}

TEST(KeywordEditor, MakeACopyGoesRightAfterTheCurrentKeyword) {
    Fixture f;
    f.word("a", 65, 1);
    f.word("b");
    KeywordEditor& e = f.open();
    // makeCopy needs a current keyword.
    e.makeCopy(); // no selection: nothing
    EXPECT_EQ(f.store.size(), 2);
    e.selectRow(0);
    // The copy goes right after a, drops the permission and registers its own hotkey, so two
    // hotkeys are registered.
    e.makeCopy();
    EXPECT_EQ(f.storeNames(), (QStringList{s("a"), s("copy_a"), s("b")}));
    EXPECT_EQ(f.currentName(), s("copy_a"));
    EXPECT_EQ(e.current()->permissionlevel, -1);
    EXPECT_TRUE(f.registered(e.current()->uid()));
    EXPECT_EQ(f.registrations(), 2);

    // In a filtered view the copy's row follows the selected row.
    e.setFilterText(s("b"));
    e.selectRow(0);
    // copy_b does not start with "b", yet it becomes view row 1 right after b.
    e.makeCopy();
    EXPECT_EQ(f.rowNames(), (QStringList{s("b"), s("copy_b")}));
    EXPECT_EQ(e.currentRow(), 1);
}

TEST(KeywordEditor, EnableAndDisableMoveTheHotkeys) {
    Fixture f;
    TExeWord& a = f.word("a", 65);
    TExeWord& b = f.word("b", 66);
    // b starts disabled, so open() does not register its hotkey.
    b.disabled = true;
    KeywordEditor& e = f.open();
    ASSERT_TRUE(f.registered(a.uid()));
    ASSERT_FALSE(f.registered(b.uid()));

    e.toggleEnable(); // no selection: nothing
    EXPECT_FALSE(a.disabled);
    // Each selected keyword flips: a is disabled and unregistered, b is enabled and registered.
    e.select({0, 1});
    e.toggleEnable();
    EXPECT_TRUE(a.disabled);
    EXPECT_FALSE(b.disabled);
    EXPECT_FALSE(f.registered(a.uid()));
    EXPECT_TRUE(f.registered(b.uid()));
    EXPECT_TRUE(e.fields().disabledShown);

    // Acts on the current keyword a, registers it again and hides the disabled notice.
    e.enableCurrent(); // "Disabled, click to enable"
    EXPECT_FALSE(a.disabled);
    EXPECT_TRUE(f.registered(a.uid()));
    EXPECT_FALSE(e.fields().disabledShown);
}

TEST(KeywordEditor, NameCheck) {
    Fixture f;
    f.word("a,alpha");
    f.word("b");
    TExeWord& off = f.word("off");
    off.disabled = true;
    KeywordEditor& e = f.open();
    // Checks run for the selected b, so b's own names never count as duplicates.
    e.selectRow(1);
    EXPECT_EQ(e.nameCheck().state, NameCheck::Ok);
    const struct {
        const char* names;
        NameCheck::State state;
        const char* status;
    } cases[] = {
        {"b", NameCheck::Ok, ""},
        {"b,new", NameCheck::Ok, ""},
        {"b c", NameCheck::Spaces, "(spaces not supported)"},
        {"b,ALPHA", NameCheck::Duplicate, "(duplicate detected)"},
        {"A", NameCheck::Duplicate, "(duplicate detected)"},
        {"off", NameCheck::Ok, ""}, // a disabled keyword does not count
        {"", NameCheck::Ok, ""},
    };
    // Names are compared ignoring case with other enabled keywords: "A" clashes with "a,alpha".
    // Only the Spaces state turns the names field red.
    for (const auto& c : cases) {
        const NameCheck check = e.checkNames(s(c.names));
        EXPECT_EQ(check.state, c.state) << c.names;
        EXPECT_EQ(check.status, s(c.status)) << c.names;
        EXPECT_EQ(check.namesFieldRed(), c.state == NameCheck::Spaces) << c.names;
    }
    // Selecting a keyword whose name another enabled keyword has.
    f.word("B");
    e.redrawWordList();
    e.selectRow(1);
    EXPECT_EQ(e.nameCheck().state, NameCheck::Duplicate);
}

TEST(KeywordEditor, CommitWithAutoapplyAndApply) {
    Fixture f;
    TExeWord& a = f.word("a", 65, 2);
    f.word("b");
    KeywordEditor& e = f.open();
    e.setFilterText(s("a"));
    e.selectRow(0);
    // a has permission 2, so the fields show it.
    KeywordEditFields fields = e.fields();
    EXPECT_TRUE(fields.permissionShown);

    // Autoapply: each key release writes the keyword.
    fields.keywords = s("ab");
    fields.tags = s("  t1 t2 ");
    // Tags are trimmed to "t1 t2", and the store's tag list follows at once.
    EXPECT_EQ(e.fieldEdited(fields).state, NameCheck::Ok);
    EXPECT_EQ(a.keywords, s("ab"));
    EXPECT_EQ(a.group, s("t1 t2"));
    EXPECT_EQ(f.store.tagList(), (QStringList{s("t1"), s("t2")}));

    // Without it nothing changes until Apply; the name check still runs.
    f.setup.autoapply = false;
    fields.keywords = s("a b");
    // The check still reports the space, but a keeps "ab".
    EXPECT_EQ(e.fieldEdited(fields).state, NameCheck::Spaces);
    EXPECT_EQ(a.keywords, s("ab"));

    // Apply: a new hotkey replaces the old one; the removed permission goes.
    fields.keywords = s("abc");
    fields.key = 70;
    // Hiding the permission field makes apply drop a's permission to -1 and revoke a's uid.
    fields.permissionShown = false;
    fields.open = 2;
    e.apply(fields);
    EXPECT_EQ(a.keywords, s("abc"));
    EXPECT_EQ(a.open, 2);
    EXPECT_EQ(a.permissionlevel, -1);
    EXPECT_EQ(f.revoked, QList<quint64>{a.uid()});
    ASSERT_TRUE(f.registered(a.uid()));
    EXPECT_EQ(f.registry.hotkeys().front().key, 70);
    EXPECT_EQ(f.registrations(), 1);
    // apply writes settings once, clears the filter and leaves a current at row 0 of the full
    // list.
    EXPECT_EQ(f.writes, 1);
    EXPECT_FALSE(e.filterActive());
    EXPECT_EQ(e.currentRow(), 0);
    EXPECT_EQ(f.rowNames().size(), 2);

    // Without a current keyword a commit changes nothing.
    e.clearSelection();
    fields.keywords = s("lost");
    e.commit(fields);
    EXPECT_EQ(f.storeNames(), (QStringList{s("abc"), s("b")}));
}

TEST(KeywordEditor, SortingAViewLeavesTheStoreAndSortingAllReordersIt) {
    Fixture f;
    f.word("zebra");
    f.word("?help");
    f.word("apple");
    f.word("Banana");
    KeywordEditor& e = f.open();
    // "*a" finds every name containing "a", which leaves out ?help.
    e.setFilterText(s("*a"));
    ASSERT_EQ(f.rowNames(), (QStringList{s("zebra"), s("apple"), s("Banana")}));
    e.selectRow(0);
    // Sorting a view ignores case, and the selection stays on zebra wherever it lands.
    e.sortList(0);
    EXPECT_EQ(f.rowNames(), (QStringList{s("apple"), s("Banana"), s("zebra")}));
    EXPECT_EQ(f.currentName(), s("zebra")); // the selection follows its row
    // A second sort on the same column reverses the order.
    e.sortList(0);
    EXPECT_EQ(f.rowNames(), (QStringList{s("zebra"), s("Banana"), s("apple")}));
    EXPECT_FALSE(e.sortAscending());
    e.sortList(2); // another column starts ascending
    EXPECT_TRUE(e.sortAscending());
    // No view sort has changed the store.
    EXPECT_EQ(f.storeNames(), (QStringList{s("zebra"), s("?help"), s("apple"), s("Banana")}));

    e.redrawWordList();
    // Sorts the store itself; ?help goes after the names starting with letters, the rows then
    // equal the store, and row 0 becomes current.
    e.sortAllAlphabetically();
    EXPECT_EQ(f.storeNames(), (QStringList{s("apple"), s("Banana"), s("zebra"), s("?help")}));
    EXPECT_EQ(f.rowNames(), f.storeNames());
    EXPECT_EQ(e.currentRow(), 0);
}

TEST(KeywordEditor, OperationsWithoutASelectionDoNothing) {
    Fixture f;
    f.word("a", 65);
    f.word("b");
    KeywordEditor& e = f.open();
    // None of these changes the store, the clipboard, the single registration of a, or the revoked
    // list.
    e.moveUp();
    e.moveDown();
    e.copy();
    e.cut();
    e.makeCopy();
    e.toggleEnable();
    e.deleteSelected();
    e.enableCurrent();
    EXPECT_EQ(f.storeNames(), (QStringList{s("a"), s("b")}));
    EXPECT_FALSE(e.canPaste());
    EXPECT_EQ(f.registrations(), 1);
    EXPECT_EQ(f.revoked, QList<quint64>{});
}

TEST(KeywordEditor, TheClipboardOutlivesTheEditor) {
    Fixture f;
    f.word("a");
    f.word("b");
    f.open().selectRow(0);
    // Cuts a, then the editor is destroyed while the clipboard, a fixture member, lives on.
    f.editor->cut();
    f.editor.reset();
    KeywordEditor& e = f.open(); // the settings opened again
    EXPECT_TRUE(e.canPaste());
    // The new editor has no selection, so the paste goes to the end, after b.
    e.paste();
    EXPECT_EQ(f.storeNames(), (QStringList{s("b"), s("a")}));
}

} // namespace
