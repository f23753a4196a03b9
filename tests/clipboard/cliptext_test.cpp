/*
 * Tests the clipboard text helpers: turning every kind of line break into a {BR} mark and back
 * into CRLF, writing text as UTF-16 hex and reading it back, and writing and reading clip times.
 * Time text must come out the same whatever the default locale is, and the parser must read the
 * styles of other clocks but refuse text that is no date.
 */
#include "clipboard/cliptext.h"
#include "testsupport.h"

using namespace lorvanta;
using lorvanta::test::s;

TEST(ClipText, MarksEveryKindOfLineBreakAndGivesBackCrLf) {
    struct Case {
        const char* raw;
        const char* marked;
    } cases[] = {
        {"a\r\nb", "a{BR}b"},
        {"a\nb\rc", "a{BR}b{BR}c"},
        {"a\n\rb", "a{BR}{BR}b"}, // LF CR is two breaks, not one pair
        {"a\r\n\r\nb\n", "a{BR}{BR}b{BR}"},
        {"plain", "plain"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LineBreaksToBR(s(c.raw)), s(c.marked)) << c.raw;
        QString crlf = s(c.raw);
        // The expected text runs the same steps in this order: CRLF pairs become LF, then lone CRs
        // become LF, then every LF becomes CRLF. Doing CR first would turn one CRLF into two
        // breaks. For example, "a\n\rb" becomes "a\n\nb" and then "a\r\n\r\nb".
        crlf.replace(s("\r\n"), s("\n")).replace(u'\r', u'\n').replace(s("\n"), s("\r\n"));
        EXPECT_EQ(BRToLineBreaks(s(c.marked)), crlf) << c.raw;
    }
}

TEST(ClipText, HexIsLowByteFirstUppercase) {
    // Each UTF-16 code unit becomes four upper-case digits with the low byte first, so 'a'
    // (0x0061) is written "6100".
    EXPECT_EQ(HexEncodeUTF16(u"abc"), s("610062006300"));
    EXPECT_EQ(HexEncodeUTF16(s("é")), s("E900"));
    // U+6587 gives the bytes 87 65, written "8765".
    EXPECT_EQ(HexEncodeUTF16(s("文")), s("8765"));
    // A surrogate pair, markup and quote characters must all come back unchanged.
    const QString odd = s("x{BR}😀 ünï\t\"=[]");
    EXPECT_EQ(HexDecodeUTF16(HexEncodeUTF16(odd)), odd);
    EXPECT_EQ(HexDecodeUTF16(u"e9006100"), s("éa")); // lower-case digits read too
}

TEST(ClipText, HexDecodingStopsAtBrokenInput) {
    struct Case {
        const char* hex;
        const char* text;
    } cases[] = {
        {"6100620063", "ab"},  // ten digits: two whole code units
        {"61006G006300", "a"}, // a bad digit ends the text
        {"6100 2006300", "a"}, //
        {"0", ""},             // the default of a missing time
        {"", ""},
    };
    // Decoding takes four digits per code unit and stops at the first group that is short or holds
    // a character that is not a hex digit.
    for (const Case& c : cases)
        EXPECT_EQ(HexDecodeUTF16(s(c.hex)), s(c.text)) << c.hex;
}

TEST(ClipText, TimeTextIsTheSameInEveryLocale) {
    const QDateTime when(QDate(2026, 12, 8), QTime(14, 5, 9));
    // Formatting and parsing must use the fixed "yyyy-MM-dd HH:mm:ss" form under every default
    // locale.
    for (const char* name : {"en_US", "de_DE", "ja_JP"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
        EXPECT_EQ(formatClipTime(when), s("2026-12-08 14:05:09")) << name;
        EXPECT_EQ(parseClipTime(s("2026-12-08 14:05:09")), when) << name;
    }
    // Puts the default locale back so later tests are not affected.
    QLocale::setDefault(QLocale::c());
    // A time of exactly midnight gives the date alone. Any milliseconds past midnight give the
    // full time, with the milliseconds dropped.
    EXPECT_EQ(formatClipTime(QDateTime(QDate(2026, 12, 8), QTime(0, 0))), s("2026-12-08"));
    EXPECT_EQ(formatClipTime(QDateTime(QDate(2026, 12, 8), QTime(0, 0, 0, 5))),
              s("2026-12-08 00:00:00"));
}

TEST(ClipText, ReadsTimesOfOtherClocksAndRefusesGarbage) {
    const QDate day(2026, 12, 8);
    struct Case {
        const char* text;
        QTime time; // invalid: not a time
    } cases[] = {
        {"2026-12-08", QTime(0, 0)},
        {"2026-12-08 2:05:09 PM", QTime(14, 5, 9)},
        {"2026-12-08 12:05:09 am", QTime(0, 5, 9)},
        {"2026-12-08 14.05.09", QTime(14, 5, 9)},
        {"2026-12-08 9:05", QTime(9, 5)},
        {"", QTime()},
        {"0", QTime()},
        {"08.12.2026 14:05:09", QTime()},
        {"2026-12-08 25:00:00", QTime()},
        {"2026-12-08 13:05:09 PM", QTime()},
        {"2026-12-08T14:05:09", QTime()},
    };
    for (const Case& c : cases) {
        // With the English locale the parser reads 12-hour AM/PM times, dotted separators and
        // missing seconds. It refuses other date orders, out-of-range hours, "13 PM" and the ISO
        // "T" separator.
        const std::optional<QDateTime> t = parseClipTime(s(c.text), QLocale(QLocale::English));
        if (c.time.isValid())
            EXPECT_EQ(t, QDateTime(day, c.time)) << c.text;
        else
            EXPECT_FALSE(t) << c.text;
    }
}
