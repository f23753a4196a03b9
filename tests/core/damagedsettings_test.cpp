// Damaged settings files: which bytes are trusted, what is kept aside, what
// is loaded instead and what the user is told.

#include "core/ini/myinifiles.h"
#include "core/ini/textcodec.h"
#include "core/keywords/keywordstore.h"
#include "core/settings/settingsfile.h"
#include "core/util/notices.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <random>

using namespace lorvanta;
using lorvanta::test::readFile;
using lorvanta::test::s;
using lorvanta::test::TempDataFolder;
using lorvanta::test::writeFile;

namespace {

const QString kCaption = QStringLiteral("Lorvanta settings file problem");

// One start of the program on a data folder.
struct Start {
    // Builds the folder at the temporary path and binds the settings file to the fake platform,
    // the store and the setup. First-run keywords are switched off, so a start that falls back to
    // defaults leaves the store empty, which the Defaults cases compare against an empty list.
    explicit Start(TempDataFolder& d)
        : folder(DataFolder::at(d.path())), file(folder, d.fake.platform(), store, setup) {
        file.setLoadFirstRunKeywords(false);
    }
    DataFolder folder;
    KeywordStore store;
    lorvanta::Setup setup;
    // Declared after folder, store and setup, so all three are already built when its constructor
    // in the initializer list receives them.
    SettingsFile file;

    // Lists each entry's keywords string in store order. The tests compare whole lists, so order
    // counts: the appended case expects "hand" ahead of k0 to k16.
    QStringList names() const {
        QStringList out;
        for (int i = 0; i < store.size(); ++i)
            out.append(store.at(i).keywords);
        return out;
    }
};

// For example, keywordNames("k", 3) gives k0, k1, k2.
QStringList keywordNames(const char* prefix, int count) {
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << s(prefix) + QString::number(i);
    return out;
}

// lorvanta.ini as the program writes it: the keywords, 20 visible rows and
// the search keyword "ddg".
QByteArray programWritten(const QStringList& keywords, int maxvisible = 20) {
    // Builds the file in a throwaway folder. A first ReadSettings on the empty folder sets the
    // file up, then one entry per name is appended with command "cmd-<name>", the rows and search
    // keyword are set, and the save's raw bytes are returned.
    TempDataFolder dir;
    Start start(dir);
    start.file.ReadSettings(false);
    for (const QString& name : keywords) {
        auto w = std::make_unique<TExeWord>();
        w->keywords = name;
        w->command = s("cmd-") + name;
        start.store.append(std::move(w));
    }
    start.setup.maxvisible = maxvisible;
    start.setup.fastsearch = s("ddg");
    // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
    // returning void.
    EXPECT_TRUE(start.file.WriteSettings(false).ok());
    return readFile(dir.file(s("lorvanta.ini")));
}

// A fixed seed gives the same bytes on every run, so a failing case can be repeated. Each byte is
// the low 8 bits of one 32-bit draw.
QByteArray randomBytes(qsizetype size, unsigned seed) {
    std::mt19937 gen(seed);
    QByteArray out(size, Qt::Uninitialized);
    for (char& c : out)
        c = char(gen() & 0xFF);
    return out;
}

// Drops a leading UTF-8 byte order mark, giving the bare text from which the mark-free UTF-16 and
// hand-edited variants are built.
QByteArray withoutBom(const QByteArray& bytes) {
    return bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
}

// Emits each UTF-16 code unit of the decoded text as two bytes, low byte first when little, and
// adds no mark. For example, 'A' (0x41) becomes 41 00 little-endian and 00 41 big-endian.
QByteArray utf16(const QByteArray& utf8, bool little) {
    QByteArray out;
    for (const QChar c : QString::fromUtf8(utf8)) {
        const char lo = char(c.unicode() & 0xFF), hi = char(c.unicode() >> 8);
        out.append(little ? lo : hi).append(little ? hi : lo);
    }
    return out;
}

// Handles single-byte characters only: each byte is padded with three zeros, so 'a' becomes 61 00
// 00 00 little-endian or 00 00 00 61 big-endian.
QByteArray utf32(const QByteArray& ascii, bool little) {
    QByteArray out;
    for (const char c : ascii)
        out.append(little ? QByteArray(1, c) + QByteArray(3, '\0')
                          : QByteArray(3, '\0') + QByteArray(1, c));
    return out;
}

// The folder's files and their bytes.
QMap<QString, QByteArray> folderState(const QString& path) {
    QMap<QString, QByteArray> out;
    for (const QString& name : QDir(path).entryList(QDir::Files | QDir::Hidden))
        out.insert(name, readFile(path + name));
    return out;
}

} // namespace

// No buffer carries a mark, so detection has to go by where the zero bytes fall, and the mark
// length it reports must stay 0 in every case.
TEST(TextEncoding, ZeroBytesTellUtf16AndUtf32WithoutAMark) {
    const QByteArray ascii = "[W]\r\nkeywords=k\r\n";
    struct Case {
        const char* what;
        QByteArray bytes;
        TextEncoding encoding;
    };
    QByteArray zeroedBlock = ascii.repeated(20);
    // Overwrites offsets 100 to 163, an even start and an even length, so whole byte pairs become
    // zero together.
    zeroedBlock.replace(100, 64, QByteArray(64, '\0'));
    const Case cases[] = {
        {"utf-16le", utf16(ascii, true), TextEncoding::Utf16LE},
        {"utf-16be", utf16(ascii, false), TextEncoding::Utf16BE},
        {"utf-16le, mostly not ascii", utf16(s("日本語のテキスト\r\n").toUtf8().repeated(2), true),
         TextEncoding::Utf16LE},
        {"utf-32le", utf32(ascii, true), TextEncoding::Utf32LE},
        {"utf-32be", utf32(ascii, false), TextEncoding::Utf32BE},
        {"utf-8", ascii, TextEncoding::Utf8},
        // Zeros left by damage fall on both halves of the pairs.
        {"a zeroed block", zeroedBlock, TextEncoding::Utf8},
        {"all zeros", QByteArray(4096, '\0'), TextEncoding::Utf8},
        {"random bytes", randomBytes(65536, 7), TextEncoding::Utf8},
        {"one stray zero", ascii.repeated(10) + QByteArray(1, '\0') + ascii, TextEncoding::Utf8},
        // Too little to tell a character from damage, or a byte without its pair.
        {"one zero byte", QByteArray(1, '\0'), TextEncoding::Utf8},
        {"a character and a half", QByteArray("\xEF\0\xBB", 3), TextEncoding::Utf8},
        {"one utf-32 character", QByteArray("\0\0\0a", 4), TextEncoding::Utf8},
    };
    // The case name is streamed into each failure so the failing row can be found.
    for (const Case& c : cases) {
        int bom = -1;
        EXPECT_EQ(detectTextEncoding(c.bytes, &bom), c.encoding) << c.what;
        EXPECT_EQ(bom, 0) << c.what;
    }
    // Without a mark, decodeText uses the same detection, so the UTF-16LE and UTF-32BE versions
    // decode back to the original text.
    EXPECT_EQ(decodeText(utf16(ascii, true)), QString::fromUtf8(ascii));
    EXPECT_EQ(decodeText(utf32(ascii, false)), QString::fromUtf8(ascii));
    // A byte order mark still decides.
    EXPECT_EQ(decodeText(QByteArray("\xEF\xBB\xBF") + utf16(ascii, true)),
              QString::fromUtf8(utf16(ascii, true)));
}

// Damage here means NUL bytes or mostly binary content. Single-byte text in another code page,
// tabs, escapes and a rare control character are accepted. One control byte in 65 passes, while 4
// control bytes in every 6 counts as damage.
TEST(TextEncoding, DamageIsNulsOrBinaryNotForeignText) {
    struct Case {
        const char* what;
        QByteArray bytes;
        bool damaged;
    };
    const Case cases[] = {
        {"windows-1252", "caf\xE9 \x93quoted\x94\r\n", false},
        {"cyrillic bytes of another code page", "\xCF\xF0\xE8\xE2\xE5\xF2 \xEC\xE8\xF0", false},
        {"tabs, form feed, escape sequences", "a\tb\x0C\x1B[1mbold\x1B[0m\x1A", false},
        {"utf-16 with a nul character", utf16(QByteArray("a\0bcdefgh", 9), true), true},
        {"one nul byte", QByteArray("text\0text", 9), true},
        {"utf-16 with a mark, cut in a character", QByteArray("\xff\xfeh\0i", 5), true},
        {"random bytes", randomBytes(4096, 1), true},
        {"control characters", QByteArray("ab\x01\x02\x03\x04", 6).repeated(8), true},
        {"a few controls in much text", QByteArray("\x01") + QByteArray(64, 'x'), false},
    };
    // readText reports damage as a non-empty string, and clean text as an empty one.
    for (const Case& c : cases)
        EXPECT_EQ(readText(c.bytes).damage.isEmpty(), !c.damaged) << c.what;
}

// Each start reads lorvanta.ini as found on disk; a backup (three other
// keywords, 15 visible rows) lies beside it where the case says so.
// covers: lorvanta.ini | a UTF-16 file without byte order mark, random bytes, NULs, a cut file or a
// flipped byte loaded as empty keywords and was then written over
TEST(DamagedSettings, WhatIsTrustedKeptAsideAndLoaded) {
    // Seventeen entries make a file long enough that its middle falls inside a section rather than
    // at its edge.
    const QStringList seventeen = keywordNames("k", 17);
    const QByteArray written = programWritten(seventeen);
    // The program's own files start with the UTF-8 mark and end with an empty line; the cut cases
    // rely on that ending.
    ASSERT_TRUE(written.startsWith("\xEF\xBB\xBF") && written.endsWith("\r\n\r\n"));
    const QByteArray backup = programWritten(keywordNames("b", 3), 15);
    const QByteArray text = withoutBom(written);

    // lineEnd is the first offset after the CR LF that follows the middle, so left(lineEnd) ends
    // on a whole line. The assertion makes sure that line is not a section's closing empty line,
    // so the cut has to be found by the missing final empty line.
    const qsizetype middle = written.size() / 2;
    const qsizetype lineEnd = written.indexOf("\r\n", middle) + 2;
    ASSERT_FALSE(written.left(lineEnd).endsWith("\r\n\r\n")) << "a cut within a section";
    QByteArray zeroed = written;
    // replace keeps the size, so 512 bytes of real content become zeros.
    zeroed.replace(middle, 512, QByteArray(512, '\0'));
    QByteArray nuls = written;
    // Unlike the zeroed block, inserting 3 NULs makes the file longer.
    nuls.insert(middle, QByteArray(3, '\0'));
    QByteArray lf = text;
    // After CR LF becomes LF, the file ends in "\n\n"; chop(2) removes both, so the last line has
    // no line end.
    lf.replace("\r\n", "\n");
    lf.chop(2); // no empty line, not even a line end at the end
    const QByteArray appended = written + "[W]\r\nkeywords=hand\r\ncommand=typed";
    // One flipped bit: a byte no UTF-8 file holds, or a control character in a key's name.
    QByteArray notUtf8 = written;
    // Overwrites the second 'm' of the first "command=" key.
    notUtf8[written.indexOf("command=") + 3] = char(0xED);
    QByteArray controlInName = written;
    // Overwrites the 'w' of the first "keywords=" key, so the damage sits in a key's name.
    controlInName[written.indexOf("keywords=") + 3] = char(0x16);
    QByteArray markFlipped = written; // no byte order mark, a line before the first section
    markFlipped[1] = char(0xB2);
    QByteArray controlInValue = written;
    // Offset 10 is the third byte of the first command's value, "cmd-…", so this time the damage
    // sits in a value.
    controlInValue[written.indexOf("command=") + 10] = char(0x7F);
    // Forty lines of valid text under one section header, with no key=value lines at all.
    QByteArray prose = "[Notes]\r\n";
    for (int i = 0; i < 40; ++i)
        prose += "This is a line of a letter, not a setting.\r\n";

    // Loads: the file itself is used. Backup: the .bak is used instead. Defaults: nothing is
    // loaded.
    enum class Then { Loads, Backup, Defaults };
    struct Case {
        const char* what;
        QByteArray bytes;
        bool withBackup;
        Then then;
        QStringList keywords = {}; // when it loads; else the backup's or none
    };
    const Case cases[] = {
        {"utf-16le without byte order mark", utf16(text, true), true, Then::Loads, seventeen},
        {"utf-16be without byte order mark", utf16(text, false), true, Then::Loads, seventeen},
        {"hand edited: lf, no byte order mark, no final line end", lf, true, Then::Loads,
         seventeen},
        {"a section typed after Setup without a line end", appended, true, Then::Loads,
         QStringList{s("hand")} + seventeen},
        {"4 MB of random bytes", randomBytes(4 << 20, 26), true, Then::Backup},
        {"4 MB of random bytes, no backup", randomBytes(4 << 20, 27), false, Then::Defaults},
        {"cut in the middle", written.left(middle), true, Then::Backup},
        {"cut at a line end", written.left(lineEnd), true, Then::Backup},
        {"cut in the middle, no backup", written.left(middle), false, Then::Defaults},
        {"a zeroed block", zeroed, true, Then::Backup},
        {"three nul bytes", nuls, true, Then::Backup},
        {"text that is no settings file", prose, true, Then::Backup},
        {"marked as utf-8, holding a byte that is not", notUtf8, true, Then::Backup},
        {"a control character in a key's name", controlInName, true, Then::Backup},
        {"a control character in a value", controlInValue, true, Then::Backup},
        {"a flipped byte order mark", markFlipped, true, Then::Backup},
        {"marked as utf-8, not utf-8, no backup", notUtf8, false, Then::Defaults},
    };
    // Each case gets a fresh folder, so copies kept aside by one case cannot affect the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDataFolder dir;
        const QString ini = dir.file(s("lorvanta.ini")), bak = dir.file(s("lorvanta.ini.bak"));
        const QString aside = dir.file(s("lorvanta.ini.damaged"));
        writeFile(ini, c.bytes);
        if (c.withBackup) writeFile(bak, backup);
        // Drops notices left by programWritten or by earlier cases, so told holds only this
        // start's notices.
        notices::takePending();

        Start start(dir);
        const SettingsFile::ReadResult result = start.file.ReadSettings(false);
        const QList<notices::Notice> told = notices::takePending();
        // The fake records every question put to the user; no case may ask one.
        EXPECT_TRUE(dir.fake.calls().isEmpty())
            << "no question: " << dir.fake.calls().join(u'|').toStdString();

        if (c.then == Then::Loads) {
            EXPECT_EQ(result, SettingsFile::ReadResult::Loaded);
            EXPECT_EQ(start.names(), c.keywords);
            // 20 rows and "ddg" are what programWritten stores by default.
            EXPECT_EQ(start.setup.maxvisible, 20);
            EXPECT_EQ(start.setup.fastsearch, s("ddg"));
            EXPECT_FALSE(QFileInfo::exists(aside));
            EXPECT_TRUE(told.isEmpty());
        } else {
            const bool fromBackup = c.then == Then::Backup;
            EXPECT_EQ(result, fromBackup ? SettingsFile::ReadResult::Loaded
                                         : SettingsFile::ReadResult::FirstRun);
            EXPECT_EQ(start.names(), fromBackup ? keywordNames("b", 3) : QStringList());
            // The backup was written with 15 rows; 12 is what a start without any settings leaves.
            EXPECT_EQ(start.setup.maxvisible, fromBackup ? 15 : 12);
            // The damaged bytes are kept unchanged beside the file under the .damaged name.
            EXPECT_EQ(readFile(aside), c.bytes) << "kept aside byte for byte";
            // The backup is put in place; without one nothing is until the next save.
            EXPECT_EQ(QFileInfo::exists(ini), fromBackup);
            if (fromBackup) {
                EXPECT_EQ(readFile(ini), backup);
            }
            // The backup is copied into place rather than moved, so .bak still holds it. Without a
            // backup, .bak stays absent.
            EXPECT_EQ(readFile(bak), c.withBackup ? backup : QByteArray());
            ASSERT_EQ(told.size(), 1);
            EXPECT_EQ(told[0].caption, kCaption);
            EXPECT_TRUE(told[0].text.contains(ini + s(" is damaged")))
                << told[0].text.toStdString();
            EXPECT_TRUE(told[0].text.contains(s("kept as ") + aside)) << told[0].text.toStdString();
            EXPECT_TRUE(told[0].text.contains(fromBackup ? s("backup ") + bak + s(" was loaded")
                                                         : s("default settings")))
                << told[0].text.toStdString();
        }

        // The next save and start go on from what was loaded.
        ASSERT_TRUE(start.file.WriteSettings(false).ok());
        // A second start on the saved file must load with the same names and no notice, so the
        // program's own output passes every damage check.
        Start next(dir);
        EXPECT_EQ(next.file.ReadSettings(false), SettingsFile::ReadResult::Loaded);
        EXPECT_EQ(next.names(), start.names());
        EXPECT_TRUE(notices::takePending().isEmpty());
        // Saving must not remove or overwrite the copy kept aside.
        if (c.then != Then::Loads) {
            EXPECT_EQ(readFile(aside), c.bytes) << "never removed by a save";
        }
    }
}

// covers: lorvanta.ini | a second damaged start deleted the first ".damaged" copy
TEST(DamagedSettings, EveryDamagedCopyIsKept) {
    TempDataFolder dir;
    const QString ini = dir.file(s("lorvanta.ini"));
    const QByteArray first = randomBytes(1000, 1);
    const QByteArray second = QByteArray(2000, '\0');
    // The first 300 bytes of a program-written file serve as the cut case.
    const QByteArray third = programWritten(keywordNames("k", 5)).left(300);
    int start = 0;
    // Each pass writes new damage into the same folder, then reads and saves, so the earlier
    // copies must survive the later starts.
    for (const QByteArray& bytes : {first, second, third}) {
        ++start;
        writeFile(ini, bytes);
        notices::takePending();
        Start s1(dir);
        s1.file.ReadSettings(false);
        ASSERT_TRUE(s1.file.WriteSettings(false).ok());
        const QList<notices::Notice> told = notices::takePending();
        ASSERT_EQ(told.size(), 1);
        // Copies are numbered by start: start 1 gives ".damaged", start 3 gives ".damaged.3". The
        // trailing '.' checked below keeps ".damaged" from matching the front of ".damaged.2".
        const QString copy = ini + (start == 1 ? s(".damaged") : s(".damaged.%1").arg(start));
        EXPECT_TRUE(told[0].text.contains(s("kept as ") + copy + u'.'))
            << told[0].text.toStdString();
    }
    EXPECT_EQ(readFile(ini + s(".damaged")), first);
    EXPECT_EQ(readFile(ini + s(".damaged.2")), second);
    EXPECT_EQ(readFile(ini + s(".damaged.3")), third);
}

// covers: lorvanta.ini | a damaged file that could not be moved aside was saved over
TEST(DamagedSettings, AFileThatCannotBeMovedAsideIsNeverSavedOver) {
    TempDataFolder dir;
    const QString ini = dir.file(s("lorvanta.ini")), bak = dir.file(s("lorvanta.ini.bak"));
    // Cutting at 700 bytes leaves a file with no final empty line.
    const QByteArray damaged = programWritten(keywordNames("k", 17)).left(700);
    const QByteArray backup = programWritten(keywordNames("b", 3), 15);
    writeFile(ini, damaged);
    writeFile(bak, backup);
    // Every name a copy could take is taken.
    writeFile(ini + s(".damaged"), "");
    // Opening each file for writing creates it empty, taking the names .damaged.2 through
    // .damaged.9999.
    for (int n = 2; n < 10000; ++n) {
        QFile f(ini + s(".damaged.") + QString::number(n));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    notices::takePending();

    Start start(dir);
    EXPECT_EQ(start.file.ReadSettings(false), SettingsFile::ReadResult::Loaded);
    EXPECT_EQ(start.names(), keywordNames("b", 3)) << "the backup is read where it lies";
    const QList<notices::Notice> told = notices::takePending();
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].text.contains(s("could not be moved aside"))) << told[0].text.toStdString();
    EXPECT_TRUE(told[0].text.contains(bak)) << told[0].text.toStdString();

    // The save is refused rather than written over the damaged file, and its detail begins with
    // that file's path.
    const IoStatus saved = start.file.WriteSettings(false);
    EXPECT_EQ(saved.code(), IoStatus::Code::Refused);
    EXPECT_TRUE(saved.detail().startsWith(ini)) << saved.detail().toStdString();
    // Neither the exit save nor a forced backup may write: the damaged file and the backup keep
    // their bytes, and no .saving file is left.
    start.file.saveAtExit();
    start.file.BackupDataFiles(true);
    EXPECT_EQ(readFile(ini), damaged);
    EXPECT_EQ(readFile(bak), backup) << "the damaged file never replaces the backup";
    EXPECT_FALSE(QFileInfo::exists(ini + s(".saving")));

    // Once a name is free, the next start moves it and saves again.
    ASSERT_TRUE(QFile::remove(ini + s(".damaged.9999")));
    Start next(dir);
    next.file.ReadSettings(false);
    EXPECT_EQ(readFile(ini + s(".damaged.9999")), damaged);
    EXPECT_TRUE(next.file.WriteSettings(false).ok());
    notices::takePending();
}

TEST(DamagedSettings, ADamagedBackupIsKeptAsideNotOffered) {
    struct Case {
        const char* what;
        bool iniDamaged; // else missing
    };
    // With lorvanta.ini either missing or 100 NUL bytes, the only candidate is a backup of random
    // bytes.
    for (const Case& c : {Case{"settings file missing", false}, Case{"both damaged", true}}) {
        SCOPED_TRACE(c.what);
        TempDataFolder dir;
        const QString ini = dir.file(s("lorvanta.ini")), bak = dir.file(s("lorvanta.ini.bak"));
        const QByteArray badBackup = randomBytes(3000, 5);
        const QByteArray badIni = QByteArray(100, '\0');
        writeFile(bak, badBackup);
        if (c.iniDamaged) writeFile(ini, badIni);
        notices::takePending();

        Start start(dir);
        // The damaged backup leaves nothing to load, so the start counts as a first run.
        EXPECT_EQ(start.file.ReadSettings(false), SettingsFile::ReadResult::FirstRun);
        EXPECT_TRUE(dir.fake.calls().isEmpty()) << "a damaged backup is not offered";
        EXPECT_EQ(readFile(bak + s(".damaged")), badBackup);
        // The backup is moved aside, not copied, so no .bak remains until the next save makes one.
        EXPECT_FALSE(QFileInfo::exists(bak));
        if (c.iniDamaged) {
            EXPECT_EQ(readFile(ini + s(".damaged")), badIni);
        }
        const QList<notices::Notice> told = notices::takePending();
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told[0].text.contains(s("backup ") + bak + s(" is damaged")))
            << told[0].text.toStdString();
        EXPECT_TRUE(told[0].text.contains(s("kept as ") + bak + s(".damaged")))
            << told[0].text.toStdString();
        EXPECT_TRUE(told[0].text.contains(s("default settings"))) << told[0].text.toStdString();

        // The next exit makes a new backup at once.
        ASSERT_TRUE(start.file.saveAtExit().ok());
        EXPECT_EQ(readFile(bak), readFile(ini));
    }
}

TEST(DamagedSettings, ReadOnlyUseMovesAndWritesNothing) {
    struct Case {
        const char* what;
        QByteArray ini; // empty: missing
        QByteArray bak;
        QStringList keywords;
    };
    const QByteArray backup = programWritten(keywordNames("b", 3), 15);
    const Case cases[] = {
        {"damaged settings, sound backup", randomBytes(5000, 3), backup, keywordNames("b", 3)},
        {"damaged settings and backup", QByteArray(64, '\0'), randomBytes(900, 4), {}},
        {"missing settings, damaged backup", {}, QByteArray(64, '\0'), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDataFolder dir;
        // An empty ini means the settings file is not created at all; the backup is always
        // written.
        if (!c.ini.isEmpty()) writeFile(dir.file(s("lorvanta.ini")), c.ini);
        writeFile(dir.file(s("lorvanta.ini.bak")), c.bak);
        // Snapshot of every file in the folder, hidden ones included, with their bytes, so any
        // rename, copy or write shows up as a difference.
        const QMap<QString, QByteArray> before = folderState(dir.path());
        notices::takePending();

        Start start(dir);
        // Set before ReadSettings, so damage found while reading is reported but nothing is moved
        // aside.
        start.file.setReadOnly(true);
        start.file.ReadSettings(false);
        EXPECT_EQ(start.names(), c.keywords);
        // Saving fails in read-only use, and the forced backup that follows must also leave the
        // folder unchanged.
        EXPECT_FALSE(start.file.WriteSettings(false).ok());
        start.file.BackupDataFiles(true);
        EXPECT_EQ(folderState(dir.path()), before);
        EXPECT_TRUE(dir.fake.calls().isEmpty());
        const QList<notices::Notice> told = notices::takePending();
        ASSERT_EQ(told.size(), 1) << "the user still hears of it";
        // Nothing was moved, so the notice does not claim a kept copy.
        EXPECT_FALSE(told[0].text.contains(s("kept as"))) << told[0].text.toStdString();
    }
}

TEST(DamagedSettings, ADamagedNoteIsNotCopiedOverItsBackup) {
    TempDataFolder dir;
    Start start(dir);
    start.file.ReadSettings(false);
    const QString note = dir.file(s("notes.txt")), bak = dir.file(s("notes.txt.bak"));
    // A readable first line followed by 4096 NUL bytes.
    const QByteArray damaged = QByteArray("shopping\r\n") + QByteArray(4096, '\0');
    // Each pass restores both files, the backup's age and the shutdown count, so the unforced and
    // the forced call start from the same state.
    for (const bool force : {false, true}) {
        writeFile(bak, "good notes\r\n");
        writeFile(note, damaged);
        test::setModified(bak, QDateTime::currentDateTime().addDays(-5));
        start.setup.shutdowns = 10;
        notices::takePending();
        start.file.BackupDataFiles(force);
        // In both passes the damaged note is left as it is, is not copied over its backup, and the
        // single notice names both paths.
        EXPECT_EQ(readFile(bak), QByteArray("good notes\r\n")) << force;
        EXPECT_EQ(readFile(note), damaged) << force;
        const QList<notices::Notice> told = notices::takePending();
        ASSERT_EQ(told.size(), 1) << force;
        EXPECT_TRUE(told[0].text.contains(note) && told[0].text.contains(bak))
            << told[0].text.toStdString();
    }
    // Once the note is sound again, a forced backup does copy it.
    writeFile(note, "fine\r\n");
    start.file.BackupDataFiles(true);
    EXPECT_EQ(readFile(bak), QByteArray("fine\r\n"));
}

// In these cases, a file with the mark, CR LF as its last line end and Setup as its last section
// must end with an empty line. An LF as the last line end, a section after Setup, or no mark
// spares the file. A lone LF earlier in the file does not.
TEST(DamagedSettings, TheCutRuleSparesHandEditedFiles) {
    struct Case {
        const char* what;
        QByteArray bytes;
        bool cut;
    };
    const QByteArray bom = "\xEF\xBB\xBF";
    const Case cases[] = {
        {"as written", bom + "[W]\r\nkeywords=a\r\n\r\n[Setup]\r\nx=1\r\n\r\n", false},
        {"no final empty line", bom + "[W]\r\nkeywords=a\r\n\r\n[Setup]\r\nx=1\r\n", true},
        {"no final line end", bom + "[W]\r\nkeywords=a\r\n\r\n[Setup]\r\nx=1", true},
        {"cut between cr and lf", bom + "[W]\r\nkeywords=a\r", true},
        {"cut inside a character", bom + "[W]\r\nkeywords=caf\xC3", true},
        {"cut after two bytes of three", bom + "[W]\r\nkeywords=\xE2\x82", true},
        {"a section added after Setup", bom + "[Setup]\r\nx=1\r\n\r\n[W]\r\nkeywords=a", false},
        {"lf line ends of an editor", bom + "[W]\r\nkeywords=a\n[Setup]\nx=1", false},
        {"a line appended with an lf", bom + "[W]\r\nkeywords=a\r\n\r\n[Setup]\r\nx=1\r\ny=2\n",
         false},
        {"cut, and one cr flipped to a letter", bom + "[W]\r\nkeywords=a\n[Setup]\r\nx=1", true},
        {"no byte order mark", "[W]\r\nkeywords=a\r\n\r\n[Setup]\r\nx=1", false},
        {"byte order mark only", bom, true},
        {"emptied by hand", "", false},
    };
    for (const Case& c : cases) {
        // "Setup" is passed as the section the program writes last.
        const QString damage = iniFileDamage(readText(c.bytes), s("Setup"));
        // Nothing else is wrong with any of them.
        EXPECT_EQ(damage.isEmpty(), !c.cut) << c.what << ": " << damage.toStdString();
        // Each cut file's damage text calls it cut short.
        EXPECT_EQ(damage.contains(s("cut short")), c.cut) << c.what;
    }
}

// Whatever the keywords hold (a NUL from an imported file, control
// characters), the file the program writes is read again, not kept aside:
// control characters other than tabs are saved as U+FFFD, as they are read.
TEST(DamagedSettings, TheProgramNeverWritesAFileItWouldRefuse) {
    TempDataFolder dir;
    Start start(dir);
    start.file.ReadSettings(false);
    // One tab, then 200 U+0001 characters: the tab must survive and each control character must be
    // replaced.
    const QString controls = s("x\t") + QString(200, QChar(1)) + s("y");
    // The first command holds a NUL character in the middle of its text.
    for (const QString& command : QStringList{s("a") + QChar(0) + s("b"), controls}) {
        auto w = std::make_unique<TExeWord>();
        w->keywords = s("k");
        w->command = command;
        start.store.append(std::move(w));
    }
    ASSERT_TRUE(start.file.WriteSettings(false).ok());
    notices::takePending();
    Start next(dir);
    EXPECT_EQ(next.file.ReadSettings(false), SettingsFile::ReadResult::Loaded);
    EXPECT_TRUE(notices::takePending().isEmpty());
    ASSERT_EQ(next.store.size(), 2);
    // Sorted, so the check does not depend on the order in which the entries load.
    QStringList commands{next.store.at(0).command, next.store.at(1).command};
    commands.sort();
    // Each control character becomes exactly one U+FFFD, as counted here: 200 in gives 200 out.
    EXPECT_EQ(commands,
              (QStringList{s("a\uFFFDb"),
                           s("x\t") + QString(200, QChar::ReplacementCharacter) + s("y")}));
    EXPECT_FALSE(QFileInfo::exists(dir.file(s("lorvanta.ini.damaged"))));
}
