#include "clipboard/clipstore.h"
#include "clipboard/cliptext.h"
#include "core/ini/atomicfile.h"
#include "testsupport.h"

#include <QFile>

using namespace lorvanta;
using lorvanta::test::readFile;
using lorvanta::test::s;
using lorvanta::test::TempDataFolder;
using lorvanta::test::writeFile;

namespace {

const QDateTime kNow(QDate(2026, 12, 8), QTime(16, 0));

TMyClipItem clip(const char* text, QDateTime ts) {
    TMyClipItem c;
    c.clipb = s(text);
    c.ts = std::move(ts);
    return c;
}

QStringList texts(const std::vector<TMyClipItem>& clips) {
    QStringList out;
    for (const TMyClipItem& c : clips)
        out.append(c.clipb);
    return out;
}

// A store written by hand: sections of (txt, time) in the given order.
QString store(const std::vector<std::pair<QString, QString>>& sections) {
    QString out;
    for (size_t i = 0; i < sections.size(); ++i)
        out += s("[C%1]\r\ntxt=%2\r\ntime=%3\r\n\r\n")
                   .arg(i)
                   .arg(HexEncodeUTF16(sections[i].first), HexEncodeUTF16(sections[i].second));
    return out;
}

} // namespace

TEST(ClipList, DuplicateRuleAndLookups) {
    ClipList list;
    const QDateTime t = kNow;
    EXPECT_TRUE(list.capture(s("A"), t));
    EXPECT_FALSE(list.capture(s("A"), t.addSecs(1))); // same as the newest
    EXPECT_TRUE(list.capture(s("B"), t.addSecs(2)));
    EXPECT_TRUE(list.capture(s("A"), t.addSecs(3))); // A, B, A
    EXPECT_TRUE(list.capture(s("a"), t.addSecs(4))); // other case: a new clip
    EXPECT_EQ(texts(list.items()), (QStringList{s("A"), s("B"), s("A"), s("a")}));
    EXPECT_EQ(list.indexOfText(s("a")), 0); // the oldest, ignoring case
    EXPECT_EQ(list.indexOfClip(clip("a", t.addSecs(4))), 3);
    EXPECT_EQ(list.indexOfClip(clip("a", t.addSecs(3))), -1);
    EXPECT_EQ(list.newest(1)->clipb, s("a"));
    EXPECT_EQ(list.newest(4)->clipb, s("A"));
    EXPECT_EQ(list.newest(5), nullptr);
}

TEST(ClipStore, WritesTheDocumentedFormat) {
    TempDataFolder dir;
    const QString path = dir.file(s("c.dat"));
    ASSERT_TRUE(writeClipStore(path,
                               {clip("abc", QDateTime(QDate(2026, 12, 8), QTime(14, 5, 9))),
                                clip("x{BR}y", QDateTime(QDate(2026, 12, 8), QTime(0, 0)))},
                               kNow, 24)
                    .ok());
    const QString time1 = HexEncodeUTF16(u"2026-12-08 14:05:09");
    const QString time2 = HexEncodeUTF16(u"2026-12-08");
    const QByteArray expected = "\xEF\xBB\xBF[C0]\r\ntxt=610062006300\r\ntime=" + time1.toLatin1() +
                                "\r\n\r\n[C1]\r\ntxt=" + HexEncodeUTF16(u"x{BR}y").toLatin1() +
                                "\r\ntime=" + time2.toLatin1() + "\r\n\r\n";
    EXPECT_EQ(QString::fromUtf8(readFile(path)), QString::fromUtf8(expected));
    EXPECT_FALSE(QFile::exists(atomicTempPath(path)));
}

TEST(ClipStore, RoundTripClosesGapsAndDropsExpiredClips) {
    TempDataFolder dir;
    const QString path = dir.file(s("c.dat"));
    std::vector<TMyClipItem> clips;
    for (int i = 0; i < 5; ++i)
        clips.push_back(clip("", kNow.addSecs(-600 + i * 60)));
    for (int i = 0; i < 5; ++i)
        clips[size_t(i)].clipb = s("clip %1 ünï{BR}文").arg(i);
    clips.erase(clips.begin() + 2); // removed from the middle
    // Older than two hours by a minute: not written.
    clips.insert(clips.begin(), clip("old", kNow.addSecs(-2 * 3600 - 60)));
    ASSERT_TRUE(writeClipStore(path, clips, kNow, 2).ok());

    const QString text = QString::fromUtf8(readFile(path));
    EXPECT_TRUE(text.contains(s("[C3]")));
    EXPECT_FALSE(text.contains(s("[C4]")));
    const std::vector<TMyClipItem> back = readClipStore(path, kNow, 2);
    clips.erase(clips.begin());
    ASSERT_EQ(back.size(), clips.size());
    for (size_t i = 0; i < back.size(); ++i) {
        EXPECT_EQ(back[i].clipb, clips[i].clipb);
        EXPECT_EQ(back[i].ts, clips[i].ts);
    }
    // Later, the first two have expired and are dropped on reading.
    EXPECT_EQ(texts(readClipStore(path, kNow.addSecs(2 * 3600 - 600 + 61), 2)),
              (QStringList{clips[2].clipb, clips[3].clipb}));
}

TEST(ClipStore, SurvivesAChangeOfLocale) {
    TempDataFolder dir;
    const QString path = dir.file(s("c.dat"));
    const std::vector<TMyClipItem> clips{clip("one", kNow.addSecs(-30)),
                                         clip("two", kNow.addSecs(-20))};
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ASSERT_TRUE(writeClipStore(path, clips, kNow, 1).ok());
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(texts(readClipStore(path, kNow, 1)), (QStringList{s("one"), s("two")}));
    QLocale::setDefault(QLocale::c());
}

// One clip that cannot be read costs that clip only; whatever the reader
// had to pass over makes the file damaged, so that the caller keeps it aside
// before the next save loses it.
TEST(ClipStore, ABadSectionIsLeftOutTheOthersAreKeptAndTheFileIsJudged) {
    const QString ok = s("2026-12-08 15:00:00");
    struct Case {
        const char* name;
        QString text;
        QStringList kept;
        bool damaged;
    } cases[] = {
        {"unreadable time",
         store({{s("a"), ok}, {s("b"), s("yesterday")}, {s("c"), ok}}),
         {s("a"), s("c")},
         true},
        {"12-hour time", store({{s("a"), s("2026-12-08 3:00:00 PM")}}), {s("a")}, false},
        {"missing time",
         s("[C0]\r\ntxt=6100\r\n") + store({{s("b"), ok}}).replace(s("C0"), s("C1")),
         {s("b")},
         true},
        {"gap in the numbering",
         store({{s("a"), ok}, {s("b"), ok}}).replace(s("[C1]"), s("[C2]")),
         {s("a"), s("b")},
         false},
        {"sections out of order",
         store({{s("a"), ok}, {s("b"), ok}}).replace(s("[C0]"), s("[C9]")),
         {s("b"), s("a")},
         false},
        // The writer gives every clip a "txt=", if only an empty one.
        {"missing text", s("[C0]\r\ntime=") + HexEncodeUTF16(ok) + s("\r\n"), {}, true},
        {"names in other case",
         store({{s("a"), ok}}).replace(s("[C0]\r\ntxt"), s("[c0]\r\nTXT")),
         {s("a")},
         false},
        {"a repeated section: the first counts",
         store({{s("a"), ok}}) + store({{s("b"), ok}}),
         {s("a")},
         false},
        {"another section with text of its own",
         s("[Note]\r\nwho=ünï\r\n\r\n") + store({{s("a"), ok}, {s("b"), ok}}),
         {s("a"), s("b")},
         false},
        {"odd hex", s("[C0]\r\ntxt=61006\r\ntime=") + HexEncodeUTF16(ok), {s("a")}, true},
        {"a section header cut",
         store({{s("a"), ok}, {s("b"), ok}}).replace(s("[C1]"), s("[C1")),
         {s("a")},
         true},
        {"plain text", s("just some words\r\n"), {}, true},
        {"zero bytes", store({{s("a"), ok}}) + QString(3, QChar(0)), {s("a")}, true},
    };
    for (const Case& c : cases) {
        const ClipStoreRead read = parseClipStoreText(c.text, kNow, 2);
        EXPECT_EQ(texts(read.clips), c.kept) << c.name;
        EXPECT_EQ(!read.damage.isEmpty(), c.damaged) << c.name << ": " << read.damage.toStdString();
    }
}

// The file as the program writes it: UTF-8 with byte order mark, each clip
// ended by an empty line. A file cut anywhere inside its last clip is damaged,
// also where the cut leaves a time that still reads.
TEST(ClipStore, AFileCutInItsLastClipIsDamaged) {
    TempDataFolder dir;
    const QString path = dir.file(s("c.dat"));
    std::vector<TMyClipItem> clips;
    for (int i = 0; i < 3; ++i)
        clips.push_back(clip("clip", kNow.addSecs(-60 + i)));
    ASSERT_TRUE(writeClipStore(path, clips, kNow, 2).ok());
    const QByteArray whole = readFile(path);
    const ClipStoreRead sound = loadClipStore(path, kNow, 2);
    EXPECT_TRUE(sound.damage.isEmpty()) << sound.damage.toStdString();
    EXPECT_EQ(sound.clips.size(), 3u);
    const qsizetype lastClip = whole.lastIndexOf("[C2]");
    for (qsizetype cut = lastClip + 1; cut < whole.size(); ++cut) {
        writeFile(path, whole.first(cut));
        const ClipStoreRead read = loadClipStore(path, kNow, 2);
        EXPECT_FALSE(read.damage.isEmpty()) << "cut at " << cut;
        EXPECT_GE(read.clips.size(), 2u) << "cut at " << cut;
    }
}

TEST(ClipStore, UTF16StoresReadAsTheSameClips) {
    TempDataFolder dir;
    const QString path = dir.file(s("c.dat"));
    const QString text = store({{s("ünï"), s("2026-12-08 15:00:00")}});
    QByteArray utf16("\xFF\xFE");
    for (const QChar c : text)
        utf16 += char(c.unicode() & 0xFF), utf16 += char(c.unicode() >> 8);
    writeFile(path, utf16);
    const ClipStoreRead read = loadClipStore(path, kNow, 2);
    EXPECT_EQ(texts(read.clips), QStringList{s("ünï")});
    EXPECT_TRUE(read.damage.isEmpty()) << read.damage.toStdString();
}

// The bounds while reading: a clip above the clip bound is left out (a
// store from before the bound), and beyond the store bound the oldest go.
// Neither is damage.
TEST(ClipStore, ReadingAppliesTheBounds) {
    TempDataFolder dir;
    const QString path = dir.file(s("c.dat"));
    std::vector<TMyClipItem> clips;
    for (const int size : {100, 5000, 100, 300, 100}) {
        const int i = int(clips.size());
        clips.push_back(clip("", kNow.addSecs(-60 + i)));
        clips.back().clipb = QString(size, QChar(u'a' + i));
    }
    ASSERT_TRUE(writeClipStore(path, clips, kNow, 2).ok());
    const ClipStoreRead read = loadClipStore(path, kNow, 2, {1024, 450});
    ASSERT_EQ(read.clips.size(), 2u); // "c" gave way to the bound of all
    EXPECT_EQ(read.clips[0].clipb, clips[3].clipb);
    EXPECT_EQ(read.clips[1].clipb, clips[4].clipb);
    EXPECT_TRUE(read.damage.isEmpty());
    EXPECT_EQ(clipTextBytes(u"aé€😀"), 1 + 2 + 3 + 4);
}
