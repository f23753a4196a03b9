// The index folders page on real widgets and real folders: what every edit
// stores in `scandirs`, what it refuses, and the test scan of a folder.
#include "index/scanitems.h"
#include "index/testscan.h"
#include "settings/widgets/indexfolderspage.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace lorvanta;

namespace {

QString q(const char* s) {
    return QString::fromUtf8(s);
}

// Fills a scan item as the editor would, with raw extension and level strings. This lets the cases
// pass untrimmed, upper-case or invalid values.
TMyScanItem folderItem(const QString& path, const char* ext, const char* level) {
    TMyScanItem f;
    f.path = path;
    f.extensions = q(ext);
    f.level = q(level);
    return f;
}

// Builds one scandirs record as the page writes it: three quoted fields joined by commas and
// closed by a pipe. For example, ("/t/a", "lnk", "0") gives "/t/a","lnk","0"|.
QString entry(const QString& path, const char* ext, const char* level) {
    return u'"' + path + QStringLiteral("\",\"") + q(ext) + QStringLiteral("\",\"") + q(level) +
           QStringLiteral("\"|");
}

// Returns the first push button with this accessible name, or nullptr. Callers that click it
// directly rely on the name matching exactly.
QPushButton* buttonNamed(QWidget& w, const char* accessible) {
    for (QPushButton* b : w.findChildren<QPushButton*>())
        if (b->accessibleName() == q(accessible)) return b;
    return nullptr;
}

class IndexFoldersPageTest : public ::testing::Test {
protected:
    // Real folders are needed, because the page refuses a path that does not exist.
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        for (const char* d : {"alpha", "beta", "tools/bin"})
            ASSERT_TRUE(QDir().mkpath(dir(d)));
    }
    QString dir(const char* name) const { return tmp.path() + u'/' + q(name); }
    // Creates an empty file. Its parent folder must already exist.
    void touch(const char* name) {
        QFile f(dir(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The third argument is the apply callback. Recording the key's name lets tests check that
    // scandirs was applied, and that a refusal applied nothing. The page is shown because showing
    // it again later reads the settings once more.
    std::unique_ptr<IndexFoldersPage> makePage(IndexFoldersHooks hooks = {}) {
        auto page = std::make_unique<IndexFoldersPage>(
            setup, std::move(hooks),
            [this](const SetupKeyDef& key) { applied << QString::fromUtf16(key.name); });
        page->show();
        return page;
    }

    QTemporaryDir tmp;
    lorvanta::Setup setup;
    QStringList applied;
};

TEST_F(IndexFoldersPageTest, EditsAreStoredInTheFileFormatAtOnce) {
    setup.scandirs = entry(dir("alpha"), "lnk", "0");
    auto page = makePage();
    ASSERT_EQ(page->table().rowCount(), 1);
    EXPECT_EQ(page->table().item(0, 0)->text(), dir("alpha"));

    // Added after the selection, case of the path kept, extensions lower-cased.
    page->table().selectRow(0);
    // The level " 2 " is trimmed and "EXE" is lower-cased. The backslash in the extensions and the
    // case of the path are kept. The new folder goes after the selected row 0.
    ASSERT_TRUE(page->addFolder(folderItem(dir("beta"), "EXE;\\", " 2 ")));
    EXPECT_EQ(setup.scandirs, entry(dir("alpha"), "lnk", "0") + entry(dir("beta"), "exe;\\", "2"));
    // One accepted edit applies scandirs exactly once.
    EXPECT_EQ(applied, QStringList{q("scandirs")});

    // Reordering with the button.
    page->table().selectRow(1);
    // Moving row 1 up swaps the two records, and the selection follows to row 0.
    buttonNamed(*page, "Move the index folder up")->click();
    EXPECT_EQ(setup.scandirs, entry(dir("beta"), "exe;\\", "2") + entry(dir("alpha"), "lnk", "0"));
    EXPECT_EQ(page->table().currentRow(), 0);

    // Editing a cell in place stores the row.
    page->table().item(1, 2)->setText(q("5"));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return setup.scandirs.endsWith(entry(dir("alpha"), "lnk", "5")); }));

    // Editing through the editor window.
    IndexFolderEditor* editor = nullptr;
    // Editors are opened by the page's buttons. This signal is the only way the test gets hold of
    // the window.
    QObject::connect(page.get(), &IndexFoldersPage::editorOpened,
                     [&](IndexFolderEditor* e) { editor = e; });
    page->table().selectRow(0);
    buttonNamed(*page, "Edit the index folder")->click();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->windowTitle(), q("Additional index path"));
    EXPECT_EQ(editor->pathEdit().text(), dir("beta"));
    editor->pathEdit().setText(dir("tools/bin"));
    editor->extensionsEdit().setText(q("sh"));
    editor->levelEdit().setText(q("1"));
    buttonNamed(*editor, "OK")->click();
    // Editing replaces the selected row 0 in place. The other record keeps the depth 5 set above.
    EXPECT_EQ(setup.scandirs, entry(dir("tools/bin"), "sh", "1") + entry(dir("alpha"), "lnk", "5"));

    // "Add..." starts from the usual new entry.
    editor = nullptr;
    page->table().clearSelection();
    buttonNamed(*page, "Add an index folder")->click();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->pathEdit().text(), q("New path"));
    EXPECT_EQ(editor->extensionsEdit().text(), q("lnk"));
    EXPECT_EQ(editor->levelEdit().text(), q("0"));
    editor->pathEdit().setText(dir("beta"));
    buttonNamed(*editor, "OK")->click();
    // With no selection, the new folder goes to the end. This makes three records, the last one
    // beta with the default "lnk" and "0".
    EXPECT_EQ(readScanDirs(setup.scandirs).size(), 3);
    EXPECT_EQ(readScanDirs(setup.scandirs).last().path, dir("beta"));

    // Removing.
    page->table().selectRow(1);
    buttonNamed(*page, "Remove the index folder")->click();
    // Row 1 was alpha. The two records left keep their order.
    EXPECT_EQ(setup.scandirs, entry(dir("tools/bin"), "sh", "1") + entry(dir("beta"), "lnk", "0"));
    EXPECT_EQ(page->table().rowCount(), 2);
}

TEST_F(IndexFoldersPageTest, BadFoldersAreRefusedWithAMessage) {
    setup.scandirs = entry(dir("alpha"), "lnk", "0");
    auto page = makePage();
    // A snapshot of the value. Every refused case must leave it unchanged.
    const QString before = setup.scandirs;
    struct Case {
        QString path;
        const char* level;
        const char* message;
    };
    // The cases cover these refusals. "alpha/../missing" is refused even though alpha exists,
    // because the whole path leads nowhere. Depths must be whole numbers from 0 to 64. A pipe in
    // the path is refused, since a pipe closes a record in scandirs.
    const Case cases[] = {
        {dir("missing"), "0", "does not exist"},
        {dir("alpha/../missing"), "0", "does not exist"},
        {q("relative/folder"), "0", "is not a full path"},
        {q(""), "0", "Give the folder"},
        {dir("alpha"), "-1", "whole number from 0 to 64"},
        {dir("alpha"), "65", "whole number from 0 to 64"},
        {dir("alpha"), "two", "whole number from 0 to 64"},
        {dir("alpha") + q("|x"), "0", "\"|\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString() + " level " + c.level);
        EXPECT_FALSE(page->addFolder(folderItem(c.path, "lnk", c.level)));
        EXPECT_TRUE(page->messageLabel().text().contains(q(c.message)))
            << page->messageLabel().text().toStdString();
        EXPECT_EQ(setup.scandirs, before);
    }
    // No refused add reached the apply callback.
    EXPECT_TRUE(applied.isEmpty());

    // An in-place edit to a bad depth is refused and the cell shows the stored value again.
    page->table().item(0, 2)->setText(q("99"));
    // The cell falls back to the stored "0" through the table's change handling, hence the wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->table().item(0, 2)->text() == u"0"; }));
    EXPECT_TRUE(page->messageLabel().text().contains(q("whole number")));
    EXPECT_EQ(setup.scandirs, before);

    // The editor keeps its window open and says why.
    IndexFolderEditor* editor = nullptr;
    QObject::connect(page.get(), &IndexFoldersPage::editorOpened,
                     [&](IndexFolderEditor* e) { editor = e; });
    buttonNamed(*page, "Add an index folder")->click();
    ASSERT_TRUE(editor);
    buttonNamed(*editor, "OK")->click(); // "New path" is no folder
    EXPECT_TRUE(editor->isVisible());
    EXPECT_TRUE(editor->messageLabel().text().contains(q("is not a full path")));
    EXPECT_EQ(setup.scandirs, before);
    // Cancel after a refused OK still leaves the value as it was.
    buttonNamed(*editor, "Cancel")->click();
    EXPECT_EQ(setup.scandirs, before);
    EXPECT_TRUE(applied.isEmpty());
}

TEST_F(IndexFoldersPageTest, AValueChangedElsewhereIsReadAgainBeforeAnyEdit) {
    // Written by hand: unquoted, upper-case extensions.
    setup.scandirs = dir("alpha") + q(",LNK,0|");
    auto page = makePage();
    ASSERT_EQ(page->table().rowCount(), 1);
    EXPECT_EQ(page->table().item(0, 1)->text(), q("lnk"));
    page->table().selectRow(0);
    ASSERT_TRUE(page->addFolder(folderItem(dir("beta"), "", "0")));
    EXPECT_EQ(setup.scandirs, entry(dir("alpha"), "lnk", "0") + entry(dir("beta"), "", "0"));

    // "Default settings" empties the value while the page is open: removing
    // the selected row must not remove some other folder.
    setup.scandirs.clear();
    page->table().selectRow(1);
    buttonNamed(*page, "Remove the index folder")->click();
    // The page reads the emptied value again before removing anything. It finds no rows, so
    // nothing is removed and it says the value was read again.
    EXPECT_EQ(setup.scandirs, q(""));
    EXPECT_EQ(page->table().rowCount(), 0);
    EXPECT_TRUE(page->messageLabel().text().contains(q("read again")));

    // Shown again after a change elsewhere: the table follows.
    page->hide();
    setup.scandirs = entry(dir("beta"), "exe", "2");
    page->show();
    ASSERT_EQ(page->table().rowCount(), 1);
    EXPECT_EQ(page->table().item(0, 0)->text(), dir("beta"));
}

TEST_F(IndexFoldersPageTest, TestScanReportsWhatTheFolderHolds) {
    // Two files match "exe;lnk", one of them as ".LNK". The .txt file and README do not match.
    // sub/three.exe lies one level deeper. Folder alpha holds four files and the folder sub, the
    // five entries in "scanned 5".
    for (const char* f : {"alpha/one.exe", "alpha/two.LNK", "alpha/notes.txt", "alpha/README",
                          "alpha/sub/three.exe"}) {
        QDir().mkpath(QFileInfo(dir(f)).path());
        touch(f);
    }
    // The path goes through the command-line variables first.
    IndexFoldersHooks hooks;
    hooks.expand = [this](const QString& p) {
        QString out = p;
        return out.replace(q("$T$"), tmp.path());
    };
    setup.scandirs = entry(q("$T$/alpha"), "exe;lnk", "0");
    auto page = makePage(hooks);
    page->table().selectRow(0);
    QPushButton* test = buttonNamed(*page, "Test scan of the index folder");
    ASSERT_TRUE(test);
    test->click();
    // The scan runs while the event loop turns, so the test waits up to 30 seconds for it to
    // finish.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->testScan().running(); }, 30000));
    EXPECT_EQ(page->scanLabel().text(), q("Items found: 2 (scanned 5)"));
    QStringList shown = page->resultView().toPlainText().split(u'\n');
    // Sorted, so the check does not depend on the order in which the scan reports files.
    shown.sort();
    EXPECT_EQ(shown, (QStringList{dir("alpha/one.exe"), dir("alpha/two.LNK")}));

    // One level deeper also finds the sub-folder's file; Enter in a field of
    // the editor runs its own test.
    IndexFolderEditor* editor = nullptr;
    QObject::connect(page.get(), &IndexFoldersPage::editorOpened,
                     [&](IndexFolderEditor* e) { editor = e; });
    buttonNamed(*page, "Edit the index folder")->click();
    ASSERT_TRUE(editor);
    editor->levelEdit().setText(q("1"));
    editor->levelEdit().setFocus();
    QTest::keyClick(&editor->levelEdit(), Qt::Key_Return);
    // Return in the depth field starts the editor's own scan at once. By this point it is either
    // still running or has already produced lines.
    EXPECT_TRUE(editor->testScan().running() || !editor->testScan().lines().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor->testScan().running(); }, 30000));
    EXPECT_TRUE(editor->isVisible());
    // With depth 1, sub/three.exe is found as well, which makes three lines.
    EXPECT_EQ(editor->testScan().lines().size(), 3);
    EXPECT_TRUE(editor->resultView().toPlainText().contains(dir("alpha/sub/three.exe")));
    buttonNamed(*editor, "OK")->click();
    // OK stores the edited depth, with the path still unexpanded.
    EXPECT_EQ(setup.scandirs, entry(q("$T$/alpha"), "exe;lnk", "1"));
}

TEST_F(IndexFoldersPageTest, IndexNowCallsTheHookAndShowsTheCount) {
    int rebuilds = 0;
    IndexFoldersHooks hooks;
    hooks.indexNow = [&] { ++rebuilds; };
    // The count text is asked for again after indexNow, so the label changes as soon as the hook
    // has run.
    hooks.countText = [&] {
        return rebuilds ? q("Indexed items: indexing..") : q("Indexed items: None");
    };
    auto page = makePage(hooks);
    QLabel* count = nullptr;
    for (QLabel* l : page->findChildren<QLabel*>())
        if (l->accessibleName() == u"Indexed items") count = l;
    ASSERT_TRUE(count);
    EXPECT_EQ(count->text(), q("Indexed items: None"));
    buttonNamed(*page, "Index now")->click();
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(count->text(), q("Indexed items: indexing.."));
}

} // namespace
