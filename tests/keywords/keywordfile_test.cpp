// Keyword files: export with the include choices, the import reader's all or
// nothing, files from the Windows build, and the round trip of a whole store.

#include "core/ini/atomicfile.h"
#include "core/ini/myinifiles.h"
#include "core/keywords/keywordstore.h"
#include "keywords/keywordfile.h"
#include "testsupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lorvanta;

namespace {

// Builds a keyword with only its names and command set; every other field keeps its default.
std::unique_ptr<TExeWord> word(const QString& names, const QString& command) {
    auto w = std::make_unique<TExeWord>();
    w->keywords = names;
    w->command = command;
    return w;
}

// An unreadable file gives an empty array, and the caller's checks on the contents then fail.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Truncates first, so one path can be reused with shorter contents. A failed open ends only this
// helper, as ASSERT does in a void function in gtest, and the calling test goes on.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Keeps list order, so comparing two results also compares the order the reader produced.
QStringList names(const std::vector<std::unique_ptr<TExeWord>>& list) {
    QStringList out;
    for (const auto& w : list)
        out << w->keywords;
    return out;
}

// One keyword section as the settings file would hold it, for comparing.
QString sectionText(const TExeWord& w) {
    // Both sides of a comparison go through the same WriteWords call on an in-memory ini, so any
    // written field that differs shows up as differing text.
    TMemIniFile ini = TMemIniFile::CreateFast(QString());
    const TExeWord* one[] = {&w};
    WriteWords(ini, one, true, true, true, true);
    return ini.text();
}

// Each test gets a fresh temporary directory, which is deleted with the fixture; file() places a
// name inside it.
class KeywordFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString file(const QString& name) const { return dir.filePath(name); }
};

// Both keywords have hotkeys, and they are exported with includeHotkeys off. The file is then
// checked as bytes and read back.
TEST_F(KeywordFileTest, ExportWithoutHotkeysImportsInReverseOrderAllChecked) {
    auto g = word(QStringLiteral("g,google"), QStringLiteral("https://google.com/search?q=$P$"));
    g->key = 71;
    g->keymod = 3;
    g->group = QStringLiteral("web search");
    auto w = word(QStringLiteral("w,wiki"), QStringLiteral("https://en.wikipedia.org/wiki/$P$"));
    w->key = 87;
    w->keymod = 1;
    const TExeWord* list[] = {g.get(), w.get()};
    KeywordExportOptions options;
    options.description = QStringLiteral("Search engines");
    options.includeHotkeys = false;
    const QString path = file(QStringLiteral("search.exc"));
    ASSERT_TRUE(exportKeywords(path, list, options).ok());

    const QByteArray bytes = readAll(path);
    // The file starts with the three-byte UTF-8 mark, then the [main] section that carries the
    // description, with CR LF line ends.
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF[main]\r\ndescription=Search engines\r\n"));
    const QString text = QString::fromUtf8(bytes.mid(3));
    // Every keyword is written under the same flat header [W], so two keywords give exactly two
    // such lines. mid(3) drops the mark before decoding.
    EXPECT_EQ(text.count(QStringLiteral("\r\n[W]\r\n")), 2);
    // Turning hotkeys off drops both key and keymod, even though g has 71/3 and w has 87/1.
    EXPECT_FALSE(text.contains(QStringLiteral("key=")));
    EXPECT_FALSE(text.contains(QStringLiteral("keymod=")));
    // The group field is written under the name tags.
    EXPECT_TRUE(text.contains(QStringLiteral("tags=web search")));
    EXPECT_FALSE(text.contains(u'\n' + QStringLiteral("[W0]")));

    const KeywordFileRead read = readKeywordFile(path);
    ASSERT_TRUE(read.ok()) << read.status.detail().toStdString();
    EXPECT_EQ(read.description, QStringLiteral("Search engines"));
    // The reader returns sections last first: w was exported second and comes back at index 0.
    EXPECT_EQ(names(read.words),
              QStringList({QStringLiteral("w,wiki"), QStringLiteral("g,google")}));
    // With no key line in the file, the hotkey reads back as -1.
    EXPECT_EQ(read.words[0]->key, -1);
    EXPECT_EQ(read.words[1]->group, QStringLiteral("web search"));
}

TEST_F(KeywordFileTest, IncludeChoicesLeaveOutTheirKeysOnly) {
    auto w = word(QStringLiteral("x"), QStringLiteral("/usr/bin/x"));
    w->group = QStringLiteral("tools");
    w->key = 88;
    w->keymod = 2;
    w->iconpath = QStringLiteral("/usr/share/icons/x.png");
    w->iconidx = 3;
    w->permissionlevel = 2;
    const TExeWord* list[] = {w.get()};
    // The first case includes everything, the next three each turn off one part, and the last
    // turns off all three.
    struct Case {
        bool tags, hotkeys, icons;
    };
    for (const Case c : {Case{true, true, true}, Case{false, true, true}, Case{true, false, true},
                         Case{true, true, false}, Case{false, false, false}}) {
        KeywordExportOptions o;
        o.includeTags = c.tags;
        o.includeHotkeys = c.hotkeys;
        o.includeIcons = c.icons;
        // keywordFileText gives the export text without writing a file.
        const QString text = keywordFileText(list, o);
        SCOPED_TRACE(text.toStdString());
        // The CR LF on both sides makes each check match a whole line together with its value, so
        // key=88 has to stand on its own line.
        EXPECT_EQ(text.contains(QStringLiteral("\r\ntags=tools\r\n")), c.tags);
        EXPECT_EQ(text.contains(QStringLiteral("\r\nkey=88\r\n")), c.hotkeys);
        EXPECT_EQ(text.contains(QStringLiteral("\r\nkeymod=2\r\n")), c.hotkeys);
        // Only the start of the iconpath line is matched, because its value is a path.
        EXPECT_EQ(text.contains(QStringLiteral("\r\niconpath=")), c.icons);
        EXPECT_EQ(text.contains(QStringLiteral("\r\niconidx=3\r\n")), c.icons);
        // A page permission belongs to this installation, never to a file.
        EXPECT_FALSE(text.contains(QStringLiteral("plevel")));
    }
}

// The bytes are fed in exactly as listed, and each field must land in the matching TExeWord
// member.
TEST_F(KeywordFileTest, WindowsBuildFileLoadsUnchanged) {
    // CR LF, byte order mark, flattened sections, keys in another case, a
    // tag list in the old "group" form, a page permission that must not be
    // taken, and sections the reader passes over.
    const QByteArray bytes = "\xEF\xBB\xBF[main]\r\n"
                             "description=Caf\xC3\xA9 tools\r\n"
                             "\r\n"
                             "[W]\r\n"
                             "keywords=np,notepad\r\n"
                             "command=C:\\Windows\\notepad.exe\r\n"
                             "Path=C:\\Users\\me\r\n"
                             "open=2\r\n"
                             "comment=Editor {BR} second line\r\n"
                             "param=\"%1\" /a\r\n"
                             "runas=1\r\n"
                             "hist=0\r\n"
                             "key=0x4E\r\n"
                             "keymod=6\r\n"
                             "group=old tag\r\n"
                             "iconpath=C:\\icons\\np.ico\r\n"
                             "iconidx=1\r\n"
                             "one=1\r\n"
                             "disabled=1\r\n"
                             "plevel=3\r\n"
                             "\r\n"
                             "[W]\r\n"
                             "keywords=\xE2\x82\xAC,euro\r\n"
                             "command=$TEXTREGEX$\r\n"
                             "\r\n"
                             "[Other]\r\n"
                             "x=1\r\n"
                             "\r\n";
    const QString path = file(QStringLiteral("win.exc"));
    writeBytes(path, bytes);
    const KeywordFileRead read = readKeywordFile(path);
    ASSERT_TRUE(read.ok()) << read.status.detail().toStdString();
    EXPECT_EQ(read.description, QString::fromUtf8("Caf\xC3\xA9 tools"));
    // The euro section was last in the file, so it comes first here, and its multi-byte UTF-8 name
    // comes through intact.
    ASSERT_EQ(read.words.size(), 2u);
    EXPECT_EQ(read.words[0]->keywords, QString::fromUtf8("\xE2\x82\xAC,euro"));
    const TExeWord& np = *read.words[1];
    EXPECT_EQ(np.keywords, QStringLiteral("np,notepad"));
    EXPECT_EQ(np.command, QStringLiteral("C:\\Windows\\notepad.exe"));
    // The key was written as Path yet fills path, so key names match regardless of case.
    EXPECT_EQ(np.path, QStringLiteral("C:\\Users\\me"));
    EXPECT_EQ(np.open, 2);
    // {BR} in the comment is kept literally as read.
    EXPECT_EQ(np.comment, QStringLiteral("Editor {BR} second line"));
    EXPECT_EQ(np.parameters, QStringLiteral("\"%1\" /a"));
    EXPECT_TRUE(np.runas);
    EXPECT_FALSE(np.addtohistory);
    // The hotkey given in hex, 0x4E, is taken as the number 78.
    EXPECT_EQ(np.key, 0x4E);
    EXPECT_EQ(np.keymod, 6);
    // The old group form "old tag" becomes the tag list "old-tag": the blank turns into a hyphen.
    EXPECT_EQ(np.group, QStringLiteral("old-tag"));
    EXPECT_EQ(np.iconpath, QStringLiteral("C:\\icons\\np.ico"));
    EXPECT_EQ(np.iconidx, 1);
    EXPECT_TRUE(np.onlyone);
    EXPECT_TRUE(np.disabled);
    // plevel=3 is passed over, and the permission stays at -1.
    EXPECT_EQ(np.permissionlevel, -1);

    // The same file with LF only and without the byte order mark, and as
    // UTF-16 with its mark, reads the same.
    QByteArray lf = bytes.mid(3);
    // mid(3) drops the UTF-8 mark, and every CR LF becomes a lone LF.
    lf.replace("\r\n", "\n");
    writeBytes(path, lf);
    const KeywordFileRead lfRead = readKeywordFile(path);
    ASSERT_TRUE(lfRead.ok());
    EXPECT_EQ(names(lfRead.words), names(read.words));
    const QString decoded = QString::fromUtf8(bytes.mid(3));
    QByteArray utf16("\xFF\xFE");
    // After the FF FE mark, each UTF-16 code unit of the decoded text is appended as two bytes,
    // decoded.size() * 2 bytes in all.
    utf16.append(reinterpret_cast<const char*>(decoded.utf16()), decoded.size() * 2);
    writeBytes(path, utf16);
    const KeywordFileRead u16 = readKeywordFile(path);
    ASSERT_TRUE(u16.ok());
    EXPECT_EQ(names(u16.words), names(read.words));
}

TEST_F(KeywordFileTest, FileThatFailsGivesNoKeywordsAndNamesTheLine) {
    struct Case {
        const char* what;
        QByteArray bytes;
        int line; // 0: the file as a whole
    };
    const Case cases[] = {
        {"web page", "<!DOCTYPE html>\n<html><body>Not found</body></html>\n", 1},
        {"json", "{\"keywords\": []}\n", 1},
        {"stray line in a keyword section",
         "[main]\r\ndescription=x\r\n\r\n[W]\r\nkeywords=a\r\ncommand=b\r\nhello\r\n", 7},
        {"setting before the first section", "\r\nkeywords=a\r\n[W]\r\nkeywords=b\r\n", 2},
        {"hotkey not a number", "[W]\nkeywords=a\ncommand=b\n\n[W]\nkeywords=c\nkey=F5\n", 7},
        {"open not a number", "[W]\nkeywords=a\nopen=max\n", 3},
        {"keyword section without keywords", "[W]\nkeywords=a\n\n[W]\ncommand=b\n[main]\n", 4},
        {"unclosed section header", "[W]\nkeywords=a\n[W\nkeywords=b\n", 3},
        {"binary", QByteArray("[W]\nkeywords=a\ncommand=") + QByteArray(64, '\0'), 3},
        {"empty file", "", 0},
        {"blank lines only", "\r\n  \r\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One path is reused, and writeBytes truncates it each time. The name contains a blank, so
        // the message check covers a path with a space.
        const QString path = file(QStringLiteral("bad file.exc"));
        writeBytes(path, c.bytes);
        const KeywordFileRead read = readKeywordFile(path);
        EXPECT_FALSE(read.ok());
        EXPECT_TRUE(read.words.empty());
        EXPECT_EQ(read.errorLine, c.line);
        const QString message = read.status.detail();
        EXPECT_TRUE(message.contains(path)) << message.toStdString();
        if (c.line > 0) {
            EXPECT_TRUE(message.contains(QStringLiteral("line %1:").arg(c.line)))
                << message.toStdString();
        }
    }
    // A file that does not exist also fails and names its path; its errorLine is not checked.
    const KeywordFileRead missing = readKeywordFile(file(QStringLiteral("gone.exc")));
    EXPECT_FALSE(missing.ok());
    EXPECT_TRUE(missing.status.detail().contains(file(QStringLiteral("gone.exc"))));
}

TEST_F(KeywordFileTest, IniFileWithoutKeywordSectionsIsAnEmptyImport) {
    const QString path = file(QStringLiteral("empty.exc"));
    // Unlike the empty file above, a file with a section header but no [W] section reads as a
    // successful import of nothing. A comment line is accepted too.
    for (const QByteArray& bytes : {QByteArray("[main]\r\ndescription=Nothing yet\r\n\r\n"),
                                    QByteArray("; a comment\n[Setup]\nx=1\n")}) {
        writeBytes(path, bytes);
        const KeywordFileRead read = readKeywordFile(path);
        ASSERT_TRUE(read.ok()) << read.status.detail().toStdString();
        EXPECT_TRUE(read.words.empty());
    }
}

TEST_F(KeywordFileTest, ExportFailureNamesTheFileAndStaleTempFileIsNoObstacle) {
    auto w = word(QStringLiteral("a"), QStringLiteral("b"));
    const TExeWord* list[] = {w.get()};
    // The folders do not exist, and the export fails instead of creating them.
    const QString inMissingFolder = file(QStringLiteral("no/such/folder/x.exc"));
    const IoStatus s = exportKeywords(inMissingFolder, list, {});
    EXPECT_FALSE(s.ok());
    EXPECT_TRUE(s.detail().contains(inMissingFolder)) << s.detail().toStdString();

    // A temporary file left by an earlier crash is no obstacle.
    const QString path = file(QStringLiteral("keep.exc"));
    ASSERT_TRUE(exportKeywords(path, list, {}).ok());
    auto other = word(QStringLiteral("other"), QStringLiteral("c"));
    const TExeWord* list2[] = {other.get()};
    // Fills the path that the atomic writer uses for its temporary file with leftover bytes,
    // before exporting over keep.exc a second time.
    writeBytes(atomicTempPath(path), "partial");
    ASSERT_TRUE(exportKeywords(path, list2, {}).ok());
    // The second export replaced the first, and the temporary file is gone afterwards.
    EXPECT_TRUE(readAll(path).contains("keywords=other"));
    EXPECT_FALSE(QFile::exists(atomicTempPath(path)));
}

// Every field set, odd characters, "{BR}" in its escaped and plain forms,
// hotkeys, a description with a line break: exporting a whole store and
// importing the file into an empty one gives the same keyword sections.
TEST_F(KeywordFileTest, RoundTripOfAStoreGivesTheSameKeywordSections) {
    KeywordStore store;
    struct Row {
        const char* names;
        const char* command;
        const char* param;
        const char* comment;
        int key, keymod;
    };
    // Names and values hold commas, non-ASCII text, quotes, a tab, and strings shaped like section
    // headers or an equals sign. All of these must survive the INI form.
    const Row rows[] = {
        {"g,google", "https://www.google.com/search?q=$P$", "", "Google", 71, 6},
        {"q,\xC3\xA4\xC3\xB6\xC3\xBC,\xE6\x97\xA5\xE6\x9C\xAC", "/usr/bin/echo", "a=b; c [x]",
         "semi;colon = equals", -1, -1},
        {"br", "$TEXTCLEANPASTE$", "line one{BR}line two", "uses {BR} and {\\BR}", 0x70, 0},
        {"quote\"d", "\"/opt/My App/run\" --flag \"x y\"", "%HOME%", "\xF0\x9F\x98\x80 emoji", 0x41,
         15},
        {"[W]", "[W0]", "=", "[main]", -1, -1},
        {"tab\there", "~/bin/tool", "$P1$ $P2$", "", 0x42, 1},
        {"dup,g", "xdg-open ~", "", "shares g with google", -1, -1},
    };
    // i spreads the other fields over the rows. For i = 3: open is 3, runas true, addtohistory
    // false (3 % 3 == 0), group "tag-a tag3", no icon path and so iconidx 0, onlyone false,
    // disabled true.
    int i = 0;
    for (const Row& r : rows) {
        auto w = word(QString::fromUtf8(r.names), QString::fromUtf8(r.command));
        w->parameters = QString::fromUtf8(r.param);
        w->comment = QString::fromUtf8(r.comment);
        w->key = r.key;
        w->keymod = r.keymod;
        w->path = QStringLiteral("/tmp/work %1").arg(i);
        w->open = i % 4;
        w->runas = i % 2;
        w->addtohistory = i % 3 != 0;
        w->group = i % 2 ? QStringLiteral("tag-a tag%1").arg(i) : QString();
        w->iconpath = i % 3 ? QStringLiteral("/icons/%1.png").arg(i) : QString();
        w->iconidx = w->iconpath.isEmpty() ? 0 : i;
        w->onlyone = i % 2 == 0;
        w->disabled = i == 3;
        store.append(std::move(w));
        ++i;
    }
    const QString path = file(QStringLiteral("all.exc"));
    KeywordExportOptions options;
    options.description = QStringLiteral("first line\nsecond = line");
    // The comparison below is against sections written with every part included, so it passes only
    // if the default options keep tags, hotkeys and icons.
    ASSERT_TRUE(exportKeywords(path, store.all(), options).ok());

    KeywordFileRead read = readKeywordFile(path);
    ASSERT_TRUE(read.ok()) << read.status.detail().toStdString();
    // The line break in the description comes back as CR LF.
    EXPECT_EQ(read.description, QStringLiteral("first line\r\nsecond = line"));
    KeywordStore imported;
    // Moving each pointer out leaves read.words holding empty pointers; read is not used
    // afterwards.
    for (auto it = read.words.begin(); it != read.words.end(); ++it)
        imported.append(std::move(*it));
    ASSERT_EQ(imported.size(), store.size());
    // A flattened file reads back last first.
    for (int k = 0; k < store.size(); ++k)
        EXPECT_EQ(sectionText(imported.at(store.size() - 1 - k)), sectionText(store.at(k)));
}

} // namespace
