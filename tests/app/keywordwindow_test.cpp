// Keyword import and export through the launcher window's minus commands:
// the real window, its real selection page, and a script in place of the
// file choosers and the merge's question box.

#include "app/launcherwindow.h"
#include "commands/engine.h"
#include "core/keywords/keywordstore.h"
#include "keywords/keywordfile.h"
#include "keywords/widgets/keywordtransfer.h"
#include "keywords/widgets/selectiondialog.h"
#include "testsupport.h"
#include "windowparts.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <deque>
#include <functional>

using namespace lorvanta;
using lorvanta::test::s;

namespace {

// Answers what the transfer asks from a script and remembers the questions.
struct ScriptedUi : KeywordTransferUi {
    // What the file choosers return; an empty name stands for a cancelled chooser, as the export
    // test shows.
    QString exportFile, importFile;
    // Returned by the address question; std::nullopt means the user cancelled it.
    std::optional<QString> url;
    // Runs on the real selection page before it is closed, to check or uncheck its entries.
    std::function<void(SelectionDialog&)> onPage;
    bool pressOk = true;
    // Answers given in order, one per question; a question with none left fails the test and is
    // answered No.
    std::deque<MergeAnswer> answers;
    // pages records each page's mode label, such as "Export", "Import" or "Invalid keywords.".
    QStringList questions, messages, pages;

    QString chooseExportFile(QWidget*) override { return exportFile; }
    QString chooseImportFile(QWidget*) override { return importFile; }
    std::optional<QString> askImportUrl(QWidget*) override { return url; }
    bool runPage(SelectionDialog& dialog) override {
        pages << dialog.modeLabel().text();
        if (onPage) onPage(dialog);
        return pressOk;
    }
    MergeAnswer askReplace(QWidget*, const QString& question) override {
        questions << question;
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected question: " << question.toStdString();
            return MergeAnswer::No;
        }
        const MergeAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    void message(QWidget*, const QString&, const QString& text) override { messages << text; }
};

std::unique_ptr<TExeWord> word(const char* names, const char* command) {
    auto w = std::make_unique<TExeWord>();
    w->keywords = s(names);
    w->command = s(command);
    return w;
}

struct KeywordWindowTest : ::testing::Test, test::WindowParts {
    ScriptedUi ui;

    void SetUp() override {
        openWindow(ListSources{});
        window->keywordTransfer().setUi(&ui);
    }
    // Runs the line as the window's execution would run typed text, so "-export" and "-if" reach
    // the transfer.
    void run(const char* line) { window->engine().execution.DoExecute(s(line)); }
    static QStringList names(const KeywordStore& store) {
        QStringList out;
        for (const TExeWord* w : store.all())
            out << w->keywords + u'=' + w->command;
        return out;
    }
    // The keywords as the settings file holds them now.
    QStringList saved() {
        // A second CoreState over the same folder reads the settings file from disk, so saved()
        // shows what was written rather than the in-memory store.
        CoreState other{folder, dir.fake.platform()};
        other.file.ReadSettings(false);
        return names(other.store);
    }
    // Always writes to the same in.exc, so each call replaces the previous file; no export options
    // are passed.
    QString writeFile(std::vector<std::unique_ptr<TExeWord>> words) {
        std::vector<const TExeWord*> view;
        for (const auto& w : words)
            view.push_back(w.get());
        const QString path = dir.root() + s("/in.exc");
        EXPECT_TRUE(exportKeywords(path, view, {}).ok());
        return path;
    }
};

TEST_F(KeywordWindowTest, ExportWritesTheCheckedKeywordsWithTheChoices) {
    auto g = word("g,google", "https://google.com/?q=$U$");
    g->key = 71;
    g->keymod = 2;
    core.store.append(std::move(g));
    core.store.append(word("w,wiki", "https://wikipedia.org"));
    core.store.append(word("x", "/bin/x"));
    ui.exportFile = dir.root() + s("/out.exc");
    ui.onPage = [](SelectionDialog& d) {
        // Unchecking the page's third row leaves two keywords, which the file check below counts.
        d.list().item(2)->setCheckState(Qt::Unchecked);
        d.dontExportHotkeys().click();
        d.descriptionEdit().setText(s("Search engines"));
    };
    run("-export");
    EXPECT_EQ(ui.pages, QStringList{s("Export")});
    const KeywordFileRead read = readKeywordFile(ui.exportFile);
    ASSERT_TRUE(read.ok()) << read.status.detail().toStdString();
    EXPECT_EQ(read.description, s("Search engines"));
    ASSERT_EQ(read.words.size(), 2u) << "the unchecked keyword stays out";
    EXPECT_EQ(read.words[1]->keywords, s("g,google"));
    EXPECT_EQ(read.words[1]->key, -1) << "hotkeys left out";
    EXPECT_EQ(window->lastToast(), s("Exported 2 keywords to ") + ui.exportFile);
    // Export leaves the store as it was: all three keywords remain.
    EXPECT_EQ(core.store.size(), 3);

    // An empty file name from the chooser stands for a cancelled dialog: no file may appear.
    ui.exportFile.clear(); // the file dialog cancelled: nothing written
    QFile::remove(dir.root() + s("/out.exc"));
    run("-export");
    EXPECT_FALSE(QFile::exists(dir.root() + s("/out.exc")));
}

TEST_F(KeywordWindowTest, ImportFromFileAsksAboutTheConflictAndSaves) {
    const struct {
        MergeAnswer answer;
        QStringList after;
        const char* toast;
    } cases[] = {
        {MergeAnswer::Yes,
         {s("g,gl=/bin/gl"), s("n,new=/bin/new")},
         "Imported 2 keywords, 1 replaced"},
        {MergeAnswer::No,
         {s("g,google=/bin/google"), s("n,new=/bin/new")},
         "Imported 1 keyword, 1 left out"},
        {MergeAnswer::Ignore,
         {s("g,google=/bin/google"), s("n,new=/bin/new"), s("g,gl=/bin/gl")},
         "Imported 2 keywords"},
    };
    for (const auto& c : cases) {
        // Each case starts from the same single keyword, whose "g" conflicts with the imported
        // "g,gl".
        core.store.clear();
        core.store.append(word("g,google", "/bin/google"));
        std::vector<std::unique_ptr<TExeWord>> file;
        file.push_back(word("g,gl", "/bin/gl"));
        file.push_back(word("n,new", "/bin/new"));
        ui.importFile = writeFile(std::move(file));
        // The existing keyword's entry comes unchecked: the user checks all.
        ui.onPage = [](SelectionDialog& d) { d.selectAllButton().click(); };
        ui.questions.clear();
        ui.answers = {c.answer};
        run("-if");
        // One question for the one conflict: "n,new" shares no name with the store.
        ASSERT_EQ(ui.questions.size(), 1);
        EXPECT_TRUE(ui.questions[0].startsWith(
            s("The keyword \"g,gl\" that you're importing already exists as \"g,google\". "
              "Replace it?")));
        EXPECT_EQ(names(core.store), c.after);
        EXPECT_EQ(saved(), c.after) << "saved at once";
        EXPECT_EQ(window->lastToast(), s(c.toast));
    }
}

TEST_F(KeywordWindowTest, ACancelledPageOrABrokenFileChangesNothing) {
    core.store.append(word("a", "/bin/a"));
    ui.importFile = dir.root() + s("/bad.exc");
    QFile f(ui.importFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The second entry has keymod=shift and no command; "keymod=shift" is the file's seventh line,
    // the "7" the message must name.
    f.write("[W]\nkeywords=c\ncommand=/x\n\n[W]\nkeywords=d\nkeymod=shift\n");
    f.close();
    run("-if");
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].contains(ui.importFile)) << ui.messages[0].toStdString();
    EXPECT_TRUE(ui.messages[0].contains(s("7"))) << "names the line";
    // A file that fails to read opens no selection page.
    EXPECT_TRUE(ui.pages.isEmpty());

    std::vector<std::unique_ptr<TExeWord>> file;
    file.push_back(word("b", "/bin/b"));
    ui.importFile = writeFile(std::move(file));
    // Cancelling the page must leave the store with "a" alone and the transfer no longer busy.
    ui.pressOk = false;
    run("-if");
    EXPECT_EQ(ui.pages, QStringList{s("Import")});
    EXPECT_EQ(names(core.store), QStringList{s("a=/bin/a")});
    EXPECT_FALSE(window->keywordTransfer().busy());
}

TEST_F(KeywordWindowTest, UrlImportAsksForTheAddressAndNamesItWhenTheDownloadFails) {
    ui.url = std::nullopt;
    run("-i");
    EXPECT_FALSE(window->keywordTransfer().busy()) << "cancelled: nothing downloads";
    // Nothing listens on port 1 of this computer.
    QSignalSpy ended(&window->keywordTransfer(), &KeywordTransfer::ended);
    // The address comes with the command, so the download starts although the address question
    // would answer std::nullopt.
    run("-i http://127.0.0.1:1/keys.exc");
    ASSERT_TRUE(test::waitUntil([&] { return !ended.isEmpty(); }));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].contains(s("http://127.0.0.1:1/keys.exc")))
        << ui.messages[0].toStdString();
    // The failed download leaves no temporary file in the data folder.
    EXPECT_FALSE(QFile::exists(dir.file(s("impkeys.tmp"))));
    EXPECT_TRUE(core.store.empty());
}

TEST_F(KeywordWindowTest, InvalidScanRemovesTheCheckedKeywords) {
    core.store.append(word("gone", "/no/such/program"));
    core.store.append(word("web", "https://example.org"));
    // The page lists the keyword whose program is missing; OK with its entries as they come
    // removes it and saves.
    window->scanInvalidKeywords();
    EXPECT_EQ(ui.pages, QStringList{s("Invalid keywords.")});
    EXPECT_EQ(names(core.store), QStringList{s("web=https://example.org")});
    EXPECT_EQ(saved(), QStringList{s("web=https://example.org")});
    ui.pages.clear();
    // A second scan finds nothing: no page opens, only the message.
    window->scanInvalidKeywords();
    EXPECT_TRUE(ui.pages.isEmpty());
    EXPECT_EQ(ui.messages, QStringList{s("No invalid keywords found.")});
}

// With the shell, imported and removed keywords take and give up their
// grabs at once: a replaced keyword's old hotkey is free again.
struct KeywordShellTest : ::testing::Test, test::ShellParts {
    ScriptedUi ui;
    // Sorted so that the comparison does not depend on the order in which the hotkeys were
    // grabbed.
    QList<QPair<int, int>> grabs() const {
        QList<QPair<int, int>> out = dir.fake.hotkeys.values();
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(KeywordShellTest, ImportAndRemovalFollowWithTheHotkeys) {
    // With no main hotkey, every grab comes from a keyword.
    core.setup.hotkey = 0; // no main hotkey: the keywords' grabs alone
    auto e = word("e,editor", "/no/such/editor");
    e->key = 'E';
    e->keymod = 3;
    core.store.append(std::move(e));
    // Started after the keyword is stored, so the shell grabs its hotkey on start, as the next
    // check shows.
    startShell();
    window->keywordTransfer().setUi(&ui);
    ASSERT_EQ(grabs(), (QList<QPair<int, int>>{{'E', 3}}));

    std::vector<std::unique_ptr<TExeWord>> file;
    auto replacement = word("e,edit", "/no/such/edit");
    replacement->key = 'H';
    replacement->keymod = 3;
    file.push_back(std::move(replacement));
    auto fresh = word("n,notes", "/no/such/notes");
    fresh->key = 'N';
    fresh->keymod = 3;
    file.push_back(std::move(fresh));
    std::vector<const TExeWord*> view;
    for (const auto& w : file)
        view.push_back(w.get());
    ui.importFile = dir.root() + s("/in.exc");
    ASSERT_TRUE(exportKeywords(ui.importFile, view, {}).ok());
    ui.onPage = [](SelectionDialog& d) { d.selectAllButton().click(); };
    // Yes replaces "e,editor" with "e,edit": its grab moves from 'E' to 'H', and "n,notes" adds
    // 'N'.
    ui.answers = {MergeAnswer::Yes};
    window->engine().execution.DoExecute(s("-if"));
    EXPECT_EQ(grabs(), (QList<QPair<int, int>>{{'H', 3}, {'N', 3}}));

    // Both keywords left name programs that do not exist, so the scan removes them and their grabs
    // are released.
    window->scanInvalidKeywords(); // both name programs that are not there
    EXPECT_TRUE(core.store.empty());
    EXPECT_TRUE(grabs().isEmpty()) << "removed keywords give their hotkeys back";
}

} // namespace
