#include "appearance/title/titleline.h"
#include "core/settings/setup.h"
#include "testsupport.h"

using namespace lorvanta;
using lorvanta::test::s;

namespace {

// Every character 7 pixels wide, so widths read as character counts.
int sevenEach(const QString& text) {
    return int(text.size()) * 7;
}

} // namespace

TEST(TitleLine, LongHintsAreCutAtTheEndThatMattersLeast) {
    const struct {
        const char* hint;
        int chars; // the width of the line in characters
        const char* shown;
    } cases[] = {
        {"Search the web", 40, "> Search the web"},
        {"Search the web with Google", 16, "> Search the..."}, // at a word
        {"/home/ann/projects/report.txt", 20, "> ...ects/report.txt"},
        {"\"/home/ann/projects/report.txt\"", 20, "> ...cts/report.txt\""},
        {"~/projects/a/b/c/notes.md", 14, "> .../notes.md"},
        {"x", 1, "> x"}, // nothing left to cut: the prefix and the hint stay
        {"", 1, "> "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fitTitle(s("> "), s(c.hint), c.chars * 7, sevenEach), s(c.shown)) << c.hint;
    EXPECT_TRUE(titleHintIsPath(s("~")));
    EXPECT_FALSE(titleHintIsPath(s("www.example.org/x")));
}

// Text that does not fit ends with "..." after its last whole word, unless
// that would give away more than half of the room.
TEST(TitleLine, TextThatDoesNotFitEndsAtAWord) {
    const struct {
        const char* text;
        int chars;
        const char* shown;
    } cases[] = {
        {"Fits as it is", 13, "Fits as it is"},
        {"Could not update: your package manager is busy", 30, "Could not update: your..."},
        {"Timer set: 20:01", 14, "Timer set:..."},
        {"Unapproved plugin: it runs with your rights once approved", 40,
         "Unapproved plugin: it runs with your..."},
        {" leading blank kept", 12, " leading..."},
        {"Supercalifragilistic word", 10, "Superca..."}, // no word fits: cut inside
        {"a verylongwordindeed", 12, "a verylon..."},    // a word cut would keep too little
        {"two  blanks", 9, "two..."},
        {"whatever", 2, "..."}, // never shorter than the ellipsis
    };
    for (const auto& c : cases) {
        const QString shown = elideAtWord(s(c.text), c.chars * 7, sevenEach);
        EXPECT_EQ(shown, s(c.shown)) << c.text;
        EXPECT_TRUE(shown.size() <= std::max(c.chars, 3)) << c.text;
    }
}

TEST(TitleLine, AToastWiderThanTheBoxIsCutAndLeftAligned) {
    const ToastLayout fits = layoutToast(s("Copied"), 300, 1.0, sevenEach);
    EXPECT_EQ(fits.text, s("Copied"));
    EXPECT_EQ(fits.width, 6 * 7 + 12);
    EXPECT_FALSE(fits.leftAligned);
    EXPECT_EQ(layoutToast(s("Copied"), 300, 1.5, sevenEach).width, 6 * 7 + 18) << "scaled margin";

    const ToastLayout cut =
        layoutToast(s("The settings dialog is not available yet"), 140, 1.0, sevenEach);
    EXPECT_EQ(cut.width, 140);
    EXPECT_TRUE(cut.leftAligned);
    EXPECT_EQ(cut.text, s(" The settings...")) << "at a word";
}

TEST(TitleLine, StateLettersInTheirOrder) {
    lorvanta::Setup setup;
    EXPECT_EQ(stateLetters(setup), QString());
    setup.holdtext = true;
    setup.incognito = true;
    setup.gamingmode = 3;
    EXPECT_EQ(stateLetters(setup), s("HIG"));
    setup.holdtext = false;
    setup.gamingmode = 2;
    EXPECT_EQ(stateLetters(setup), s("Ig"));
    setup.gamingmode = 1;
    setup.incognito = false;
    EXPECT_EQ(stateLetters(setup), s("g"));
}

// The state letters: their width and 12, right edge 8 before the element
// panel's right edge, on the title line; scaled.
TEST(TitleLine, TheStateBadgeStandsBeforeThePanelsRightEdge) {
    const QRect title(50, 43, 421, 13);
    EXPECT_EQ(placeStateBadge(21, title, 477, 1.0), QRect(477 - 8 - 33, 43, 33, 13));
    EXPECT_EQ(placeStateBadge(21, title, 716, 1.5), QRect(716 - 12 - 39, 43, 39, 13));
}

// Without a title line the hint goes directly above the window, or directly
// below it when the window's top is 20 pixels or less from its screen's top.
TEST(TitleLine, TheHintGoesBelowAWindowAtTheTopOfItsScreen) {
    const QSize hint(120, 16);
    const QRect screen(0, 0, 1920, 1080), lower(0, 1080, 1920, 1080);
    const struct {
        QRect window, screen;
        QPoint at;
    } cases[] = {
        {QRect(400, 300, 481, 66), screen, QPoint(400, 284)},
        {QRect(400, 21, 481, 66), screen, QPoint(400, 5)},
        {QRect(400, 20, 481, 66), screen, QPoint(400, 86)},
        {QRect(400, 0, 481, 66), screen, QPoint(400, 66)},
        {QRect(400, 1090, 481, 66), lower, QPoint(400, 1156)}, // the second screen's top
        {QRect(400, 1200, 481, 66), lower, QPoint(400, 1184)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(placeHint(hint, c.window, c.screen), QRect(c.at, hint)) << c.window.top();
}
