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
        {"Search the web with Google", 16, "> Search the ..."},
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
    EXPECT_EQ(cut.text, s(" The settings dialog"));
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
