#include "core/text/desktopentry.h"
#include "platform/linux/desktopfile.h"
#include "shell/desktopfiles.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lorvanta;
using lorvanta::test::readFile;
using lorvanta::test::s;

namespace {

// Points one XDG folder variable at a fresh folder for the test's lifetime.
class XdgFolder {
public:
    explicit XdgFolder(const char* name) : name_(name), old_(qgetenv(name)) {
        qputenv(name_, QFile::encodeName(dir_.path()));
    }
    ~XdgFolder() { qputenv(name_, old_); }
    XdgFolder(const XdgFolder&) = delete;
    XdgFolder& operator=(const XdgFolder&) = delete;
    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    const char* name_;
    QByteArray old_;
};

TEST(DesktopFiles, AutostartEntryStartsTheLauncherSilently) {
    XdgFolder config("XDG_CONFIG_HOME");
    const QString file = config.path() + s("/autostart/lorvanta.desktop");
    ASSERT_EQ(autostartEntryPath(), file);

    ASSERT_TRUE(setAutostart(true, s("/opt/lorvanta/lorvanta")).ok());
    const auto entry = readDesktopEntry(file);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->type, s("Application"));
    EXPECT_EQ(entry->name, s("Lorvanta"));
    EXPECT_EQ(execArguments(entry->exec), (QStringList{s("/opt/lorvanta/lorvanta"), s("-s")}));
    EXPECT_FALSE(entry->noDisplay);
    EXPECT_EQ(QDir(config.path() + s("/autostart")).entryList(QDir::Files),
              QStringList{s("lorvanta.desktop")});

    ASSERT_TRUE(setAutostart(false, {}).ok());
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(setAutostart(false, {}).ok()); // already gone is fine
}

TEST(DesktopFiles, StartUpLeavesARightEntryAndTheUsersOwnAlone) {
    XdgFolder config("XDG_CONFIG_HOME");
    const QString file = config.path() + s("/autostart/lorvanta.desktop");
    ASSERT_TRUE(setAutostart(true, s("/usr/bin/lorvanta")).ok());
    const QDateTime old = QDateTime::currentDateTime().addDays(-1);
    lorvanta::test::setModified(file, old);
    ASSERT_TRUE(setAutostart(true, s("/usr/bin/lorvanta")).ok());
    EXPECT_EQ(QFileInfo(file).lastModified(), old) << "an entry that is right is not rewritten";

    // An entry the user made under the same name (a desktop's autostart
    // settings copy the application's own) survives the setting being off.
    const QByteArray mine = "[Desktop Entry]\nType=Application\nExec=lorvanta --mine\n";
    lorvanta::test::writeFile(file, mine);
    ASSERT_TRUE(setAutostart(false, {}).ok());
    EXPECT_EQ(readFile(file), mine);
}

TEST(DesktopFiles, OpenWithEntryIsHiddenAndTakesAnyFileOrFolder) {
    XdgFolder data("XDG_DATA_HOME");
    const QString file = data.path() + s("/applications/lorvanta-open.desktop");
    ASSERT_EQ(openWithEntryPath(), file);

    ASSERT_TRUE(setOpenWithEntry(true, s("/usr/bin/lorvanta")).ok());
    const auto entry = readDesktopEntry(file);
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->noDisplay);
    EXPECT_TRUE(entry->exec.endsWith(s(" %F")));
    EXPECT_EQ(execArguments(entry->exec), QStringList{s("/usr/bin/lorvanta")});
    EXPECT_TRUE(readFile(file).contains(
        "\nMimeType=application/octet-stream;inode/directory;text/plain;\n"));

    ASSERT_TRUE(setOpenWithEntry(false, {}).ok());
    EXPECT_FALSE(QFile::exists(file));
}

TEST(DesktopFiles, ProgramPathsSurviveTheExecQuoting) {
    XdgFolder config("XDG_CONFIG_HOME");
    for (const char* program : {"/usr/bin/lorvanta", "/opt/my apps/lorvanta", "/home/u/100%/lv",
                                "/x/it's \"q\"/lv", "/x/back\\slash/lv", "/x/$HOME/`lv`"}) {
        SCOPED_TRACE(program);
        ASSERT_TRUE(writeAutostartEntry(s(program)).ok());
        const auto entry = readDesktopEntry(autostartEntryPath());
        ASSERT_TRUE(entry);
        EXPECT_EQ(execArguments(entry->exec), (QStringList{s(program), s("-s")}));
    }
}

// An Exec value as a real entry file carries it: written, then read back
// the way both the launcher (execCommands) and the keyword maker
// (execArguments) read it. Both must agree with what was meant.
struct ExecLine {
    QString file;
    QStringList arguments;
    QList<QStringList> commands;

    ExecLine(const QString& folder, const QString& exec) : file(folder + s("/line.desktop")) {
        lorvanta::test::writeFile(
            file, "[Desktop Entry]\nType=Application\nName=L\nExec=" + exec.toUtf8() + "\n");
        const auto entry = readDesktopEntry(file);
        if (!entry) return;
        arguments = execArguments(entry->exec);
        commands = platform::execCommands(*entry, {});
    }
};

// Arguments that need each layer of the writing: blanks, quotes, the four
// escaped characters, the other reserved ones, percent signs (literal and
// field-code-like), line breaks and tabs of the key-file layer, non-ASCII.
const char* const kHardArguments[] = {
    "",
    " ",
    "a b",
    "tab\there",
    "line\nbreak",
    "cr\rend",
    "\"",
    "say \"hi\"",
    "it's",
    "back\\slash",
    "\\\\unc",
    "trail\\",
    "\\s\\n",
    "$HOME",
    "\\$x",
    "`id`",
    "%",
    "%%",
    "%1",
    "run%1",
    "%f",
    "100%",
    "50% off",
    "%%U",
    "a;b",
    "~",
    "*?#()<>|&",
    "x=y",
    "caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac",
    "plain",
};

} // namespace

// covers: desktop entry Exec lines | `%%` inside quotes read back as `%%`; a line break or a lone
// CR in an argument was written unquoted
TEST(DesktopFiles, EveryQuotedArgumentReadsBackAsItself) {
    QTemporaryDir dir;
    QStringList all, quoted;
    for (const char* raw : kHardArguments) {
        const QString arg = QString::fromUtf8(raw);
        SCOPED_TRACE(raw);
        all << arg;
        quoted << quoteExecArgument(arg);
        const ExecLine alone(dir.path(), quoted.back());
        EXPECT_EQ(alone.arguments, QStringList{arg}) << quoted.back().toStdString();
        EXPECT_EQ(alone.commands, QList<QStringList>{{arg}}) << quoted.back().toStdString();
    }
    // The same arguments on one line, as a program and its parameters.
    const ExecLine line(dir.path(), quoted.join(u' '));
    EXPECT_EQ(line.arguments, all);
    EXPECT_EQ(line.commands, QList<QStringList>{all});
}

// Lines as entries in the wild and the examples of the rules write them.
TEST(DesktopFiles, HandWrittenExecLinesReadAsTheRulesSay) {
    QTemporaryDir dir;
    const struct {
        const char* exec; // as in the file, key-file escapes included
        QStringList arguments;
    } cases[] = {
        {"fooview %F", {s("fooview")}},
        {"fooview --gallery", {s("fooview"), s("--gallery")}},
        {"\"/opt/my app/bin/app\" --name=%c %U", {s("/opt/my app/bin/app"), s("--name=")}},
        {"prog \"C:\\\\\\\\dir\" \"C:\\\\dir\"", {s("prog"), s("C:\\dir"), s("C:\\dir")}},
        {"prog \"\\$HOME\" \"\\`x\\`\" \"\\\"q\\\"\"",
         {s("prog"), s("$HOME"), s("`x`"), s("\"q\"")}},
        {"sh -c \"echo 50%%; exit\"", {s("sh"), s("-c"), s("echo 50%; exit")}},
        {"prog 100%% \"%%\" 100%", {s("prog"), s("100%"), s("%"), s("100%")}},
        // The key-file escapes come first: "\s" is a blank that separates.
        {"prog \"tab\\there\" a\\sb", {s("prog"), s("tab\there"), s("a"), s("b")}},
        {"env \"A=B C\" prog %f", {s("env"), s("A=B C"), s("prog")}},
    };
    for (const auto& c : cases) {
        const ExecLine line(dir.path(), s(c.exec));
        EXPECT_EQ(line.arguments, c.arguments) << c.exec;
    }
}
