// The invalid-keyword scan against real files, folders, a search path and
// desktop entries in a temporary folder: it lists keywords that can only
// fail and never one that works.

#include "core/keywords/keywordstore.h"
#include "keywords/invalidscan.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lorvanta;

namespace {

class InvalidScanTest : public ::testing::Test {
protected:
    // Lays out real files under the temporary root. Executables sit at the root, in a folder whose
    // name holds a space, in home/bin and on the search path. Desktop entries sit in an
    // application folder and its kde subfolder. Two non-executable files under work serve as
    // targets for the working folder. The lookup's search path, application folders and home all
    // point into this tree.
    void SetUp() override {
        const QString r = dir.path();
        for (const char* sub : {"home/bin", "bin", "apps/kde", "My App", "work/sub"})
            ASSERT_TRUE(QDir(r).mkpath(QString::fromUtf8(sub)));
        makeFile(r + QStringLiteral("/tool"), true);
        makeFile(r + QStringLiteral("/My App/run"), true);
        makeFile(r + QStringLiteral("/home/bin/mine"), true);
        makeFile(r + QStringLiteral("/bin/ontool"), true);
        makeFile(r + QStringLiteral("/bin/wintool.exe"), true);
        makeFile(r + QStringLiteral("/apps/vendor-editor.desktop"), false);
        makeFile(r + QStringLiteral("/apps/kde/viewer.desktop"), false);
        makeFile(r + QStringLiteral("/work/sub/local"), false);
        makeFile(r + QStringLiteral("/work/here.exe"), false);
        lookup.searchPath = {r + QStringLiteral("/bin")};
        lookup.applicationFolders = {r + QStringLiteral("/apps")};
        lookup.homeFolder = r + QStringLiteral("/home");
        // Expansion puts the root in place of %ROOT% and removes $P$, so "<R>/tool --verbose $P$"
        // is judged only after the placeholder is gone.
        lookup.expand = [r](const QString& c) {
            QString t = c;
            t.replace(QStringLiteral("%ROOT%"), r);
            t.replace(QStringLiteral("$P$"), QString());
            return t;
        };
    }
    // Writes a tiny shell script. Only files marked executable get the owner and user execute
    // bits; the others keep the permissions they were created with.
    static void makeFile(const QString& path, bool executable) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
        f.close();
        if (executable) f.setPermissions(f.permissions() | QFile::ExeOwner | QFile::ExeUser);
    }
    // <R> in both the command and the working folder becomes the temporary root, so the case table
    // never depends on where that folder lies. The keyword's name plays no part in the check.
    bool invalid(const QString& command, const QString& folder = {}) {
        TExeWord w;
        w.keywords = QStringLiteral("k");
        w.command = QString(command).replace(QStringLiteral("<R>"), dir.path());
        w.path = QString(folder).replace(QStringLiteral("<R>"), dir.path());
        return isInvalidKeyword(w, lookup);
    }

    QTemporaryDir dir;
    CommandLookup lookup;
};

TEST_F(InvalidScanTest, ListsOnlyCommandsThatCannotRun) {
    struct Case {
        const char* command;
        bool invalid;
        const char* folder = "";
    };
    // The folder column sets the keyword's working folder. "sub/gone" is reported with <R>/work
    // but not without a folder, so a relative path is only judged against a folder that is set.
    // "python3 /no/such/script.py" passes because its argument is not checked.
    const Case cases[] = {
        // Paths of another system can never run here.
        {"C:\\Gone\\x.exe", true},
        {"\"C:\\Program Files\\App\\app.exe\" /quiet", true},
        {"C:\\Program Files\\App\\app.exe", true},
        {"\\\\server\\share\\x.exe", true},
        // Files and folders, whole or with arguments.
        {"<R>/tool", false},
        {"<R>/My App", false},
        {"<R>/gone", true},
        {"<R>/My App/run", false},
        {"\"<R>/My App/run\" --flag \"x y\"", false},
        {"\"<R>/My App/gone\" --flag", true},
        {"\"<R>/My App/run\"", false},
        {"<R>/My\\ App/run --flag", false},
        {"<R>/tool --verbose $P$", false},
        {"<R>/gone --verbose", true},
        {"~/bin/mine", false},
        {"~/bin/gone", true},
        {"~", false},
        {"file://<R>/tool", false},
        {"file://<R>/gone", true},
        {"%ROOT%/tool", false},
        {"%ROOT%/gone", true},
        {"sub/local", false, "<R>/work"},
        {"sub/gone", true, "<R>/work"},
        {"sub/gone", false},
        // Programs on $PATH, desktop entry ids, the working folder.
        {"ontool", false},
        {"ontool --flag", false},
        {"wintool.exe", false},
        {"notepad.exe", true},
        {"notepad.exe C:\\x.txt", true},
        {"here.exe", false, "<R>/work"},
        {"vendor-editor.desktop", false},
        {"kde-viewer.desktop", false},
        {"missing-app.desktop", true},
        {"python3 /no/such/script.py", false},
        // Addresses, built-in commands, separators, words.
        {"https://example.com/?q=$P$", false},
        {"mailto:someone@example.com", false},
        {"ms-settings:display", false},
        {"www.example.com", false},
        {"firefox", false},
        {"$TEXTREGEX$", false},
        {"$backup$", false},
        {"<R>/gone||<R>/also-gone", false},
        {"", false},
        {"   ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(invalid(QString::fromUtf8(c.command), QString::fromUtf8(c.folder)), c.invalid);
    }
    // Another separator setting.
    lookup.separator = QStringLiteral("&&");
    // With the separator set to &&, the || text counts as one command starting with a missing path
    // and is reported, while the && form is the one now split and left unreported.
    EXPECT_TRUE(invalid(QStringLiteral("<R>/gone||<R>/also-gone")));
    EXPECT_FALSE(invalid(QStringLiteral("<R>/gone&&<R>/also-gone")));
}

// Each keyword's name is its own command. The result lists pointers into the store in store order.
// Entry 0 is a missing file and is reported though disabled; entry 2 is another system's drive
// path. The existing tool and the address are not listed, and an empty store yields an empty list.
TEST_F(InvalidScanTest, FindsTheInvalidKeywordsOfAStoreInOrder) {
    KeywordStore store;
    for (const QString& c : {QStringLiteral("<R>/gone"), QStringLiteral("<R>/tool"),
                             QStringLiteral("C:\\Gone\\x.exe"), QStringLiteral("https://x.org")}) {
        auto w = std::make_unique<TExeWord>();
        w->keywords = c;
        w->command = QString(c).replace(QStringLiteral("<R>"), dir.path());
        store.append(std::move(w));
    }
    store.at(0).disabled = true; // disabled keywords are scanned too
    const auto found = findInvalidKeywords(store, lookup);
    ASSERT_EQ(found.size(), 2u);
    // Comparing with store.at addresses shows the scan returns the stored keywords themselves, not
    // copies.
    EXPECT_EQ(found[0], &store.at(0));
    EXPECT_EQ(found[1], &store.at(2));
    KeywordStore empty;
    EXPECT_TRUE(findInvalidKeywords(empty, lookup).empty());
}

// The empty entry in PATH between the two folders is dropped, so the search path holds only those
// two. Each data folder from XDG_DATA_HOME and XDG_DATA_DIRS adds its applications subfolder, and
// the separator defaults to ||.
TEST_F(InvalidScanTest, LookupFromTheEnvironment) {
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/local/bin::/usr/bin"));
    env.insert(QStringLiteral("HOME"), dir.path() + QStringLiteral("/home"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.path() + QStringLiteral("/share"));
    env.insert(QStringLiteral("XDG_DATA_DIRS"), dir.path() + QStringLiteral("/sys"));
    const CommandLookup l = CommandLookup::fromEnvironment(env);
    EXPECT_EQ(l.searchPath,
              QStringList({QStringLiteral("/usr/local/bin"), QStringLiteral("/usr/bin")}));
    EXPECT_EQ(l.homeFolder, dir.path() + QStringLiteral("/home"));
    EXPECT_TRUE(l.applicationFolders.contains(dir.path() + QStringLiteral("/share/applications")));
    EXPECT_TRUE(l.applicationFolders.contains(dir.path() + QStringLiteral("/sys/applications")));
    EXPECT_EQ(l.separator, QStringLiteral("||"));
}

} // namespace
