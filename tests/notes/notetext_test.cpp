/*
 * Checks the pure text helpers for notes on fixed inputs: turning titles into file names, taking a
 * title from text, splitting "title: text", counting hits, cutting excerpts, and splitting and
 * joining lines and the pinned list. Each test feeds a table or a few literals and compares exact
 * outputs.
 */
#include "notes/store/notetext.h"
#include "testsupport.h"

namespace lorvanta {
namespace {

using test::s;

TEST(NoteText, SanitisingKeepsEveryNameInsideTheFolder) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"a/b", "a_b"},
        {"x. ", "x"},
        {"x. . ..", "x"},
        {"..", ""},
        {".", ""},
        {"../etc/passwd", ".._etc_passwd"},
        {"/abs/path", "_abs_path"},
        {"  \tShopping\n ", "Shopping"},
        {"a:b?c*d\"e<f>g|h\\i{j}k", "a_b_c_d_e_f_g_h_i_j_k"},
        {"tab\tin", "tab_in"},
        {"café", "café"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SanitizeNoteTitle(s(c.in)), s(c.out)) << c.in;
}

TEST(NoteText, TitleFromTextCutsAtABlankOnlyFromPosition16) {
    const QDateTime now(QDate(2026, 3, 9), QTime(14, 5, 7));
    // Last blank within the first 40 characters at position 10: no cut there.
    const QString early = s("123456789 ") + QString(50, u'x');
    EXPECT_EQ(TitleFromText(early, now), early.left(40));
    // At position 21: the title ends before it.
    const QString late = s("\r\n   \n") + QString(20, u'a') + s(" ") + QString(39, u'b');
    EXPECT_EQ(TitleFromText(late, now), QString(20, u'a'));
    // Only the first line counts, and it is sanitised: the slash and the colon become _.
    EXPECT_EQ(TitleFromText(s("a/b: c\nsecond"), now), s("a_b_ c"));
    // The first non-blank line is only dots, which sanitise to nothing, so the title falls back to
    // "Note " plus the given time as yyyy-MM-dd hhmm.
    EXPECT_EQ(TitleFromText(s(" \n...\n"), now), s("Note 2026-03-09 1405"));
}

// The colon must not come first and must be followed by a blank: "12:30" fails on the blank and ":
// x" on the position. The title is trimmed but not sanitised, so "x." keeps its dot; the text is
// trimmed, and only the first qualifying colon splits.
TEST(NoteText, TitledTextNeedsAColonFromPosition2FollowedByABlank) {
    const struct {
        const char* in;
        bool found;
        const char* title;
        const char* text;
    } cases[] = {
        {"shopping: milk", true, "shopping", "milk"},
        {"shopping:  milk and eggs ", true, "shopping", "milk and eggs"},
        {"12:30 lunch", false, "", ""},
        {"shopping:milk", false, "", ""},
        {"shopping:", false, "", ""},
        {": x", false, "", ""},
        {"x. : some text", true, "x.", "some text"},
        {"a: b: c", true, "a", "b: c"},
    };
    for (const auto& c : cases) {
        const TitledText t = SplitTitledText(s(c.in));
        EXPECT_EQ(t.found, c.found) << c.in;
        EXPECT_EQ(t.title, s(c.title)) << c.in;
        EXPECT_EQ(t.text, s(c.text)) << c.in;
    }
}

TEST(NoteText, HitsDoNotOverlapAndExcerptsStayInTheLine) {
    // Counting resumes after each hit, so "aa" in "aaa" counts once, and an empty needle counts
    // nothing.
    EXPECT_EQ(CountHits(s("ababab"), s("ab")), 3);
    EXPECT_EQ(CountHits(s("aaa"), s("aa")), 1);
    EXPECT_EQ(CountHits(s("abc"), QString()), 0);

    // Offset 8 falls in the second line, which comes back with its tab and trailing blank trimmed.
    EXPECT_EQ(HitExcerpt(s("first\r\n\tmilk and eggs \nlast"), 8), s("milk and eggs"));
    const QString line = QString(100, u'a') + s(" NEEDLE ") + QString(100, u'b');
    const QString text = s("before\n") + line + s("\nafter");
    const QString excerpt = HitExcerpt(text, text.indexOf(s("NEEDLE")));
    EXPECT_TRUE(excerpt.startsWith(s("…"))) << excerpt.toStdString();
    EXPECT_TRUE(excerpt.endsWith(s("…"))) << excerpt.toStdString();
    EXPECT_TRUE(excerpt.contains(s("NEEDLE")));
    // The long line is cut to at most 80 characters around the hit, plus an ellipsis at each end,
    // 82 in all.
    EXPECT_LE(excerpt.size(), 82);
    // Near the end of a long line the window moves back to stay inside it.
    const QString tail = QString(100, u'a') + s("END");
    // The hit sits at 100 in a 103-character line, so the 80-character window ends at the line end
    // and only a leading ellipsis is added.
    EXPECT_EQ(HitExcerpt(tail, 100), s("…") + tail.right(80));
}

TEST(NoteText, LinesSplitAtEveryBreakAndPinnedListsDropBlanks) {
    // \r\n, \n and \r each end a line, a final break adds no empty line, and an empty string
    // yields no lines. Joining writes \r\n after every line, the last one included. The pinned
    // list splits on |, trims each entry and drops the empty ones.
    EXPECT_EQ(SplitNoteLines(s("a\r\nb\nc\rd\r\n")), (QStringList{s("a"), s("b"), s("c"), s("d")}));
    EXPECT_EQ(SplitNoteLines(QString()), QStringList());
    EXPECT_EQ(JoinNoteLines({s("a"), s("b")}), s("a\r\nb\r\n"));
    EXPECT_EQ(ParsePinnedNotes(s(" Plan | |Shopping||")), (QStringList{s("Plan"), s("Shopping")}));
}

} // namespace
} // namespace lorvanta
