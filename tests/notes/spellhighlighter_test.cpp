// The spelling marks on a real rich edit with the system's en_US dictionary:
// what is marked, what typing does to the marks, words added (also after a
// restart), switching off, and documents that change while checks run.
#include "notes/spelling/speller.h"
#include "notes/widgets/spellhighlighter.h"
#include "testsupport.h"

#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>

namespace lorvanta {
namespace {

using test::s;

// The words a block shows underlined, read from its layout.
QStringList marksOf(const QTextBlock& block) {
    // Only wave-underlined ranges of the layout's formats count as marks, so any other formatting
    // in the block is ignored.
    QStringList words;
    for (const QTextLayout::FormatRange& range : block.layout()->formats())
        if (range.format.underlineStyle() == QTextCharFormat::WaveUnderline)
            words << block.text().mid(range.start, range.length);
    return words;
}

// Concatenates the marks of all blocks in document order, so a word marked on two lines appears
// twice.
QStringList allMarks(const QTextDocument* doc) {
    QStringList words;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        words += marksOf(b);
    return words;
}

struct SpellHighlighterTest : ::testing::Test {
    void SetUp() override {
        // The dictionary is opened with the temporary data folder, which the restart test relies
        // on to find an added word again; without an en_US dictionary, every test fails here.
        speller = openSpeller();
        ASSERT_TRUE(speller);
        edit.resize(500, 300);
        edit.show();
    }
    std::shared_ptr<Speller> openSpeller() {
        QString error;
        auto opened = Speller::open(dir.path(), s("en_US"), &error);
        EXPECT_TRUE(opened) << error.toStdString();
        return opened;
    }
    void settle(SpellHighlighter& h) {
        // Waits up to QTest's default timeout for the highlighter to report settled, and fails the
        // test on a timeout.
        ASSERT_TRUE(QTest::qWaitFor([&] { return h.settled(); }));
    }
    QTextDocument* doc() { return edit.document(); }
    int positionOf(const QString& word) { return int(edit.toPlainText().indexOf(word)); }

    test::TempDataFolder dir;
    std::shared_ptr<Speller> speller;
    QTextEdit edit;
};

TEST_F(SpellHighlighterTest, MisspeltWordsAreMarkedAndFoundForTheMenu) {
    edit.setPlainText(s("This sentense is fine.\n\nAnother lyne, NASA and http://exampel.org.\n"
                        "This sentense is fine."));
    SpellHighlighter highlighter(speller, doc());
    // Right after construction the checks are still pending, so the highlighter is not settled
    // yet.
    EXPECT_FALSE(highlighter.settled());
    settle(highlighter);
    EXPECT_EQ(marksOf(doc()->findBlockByNumber(0)), QStringList{s("sentense")});
    EXPECT_EQ(marksOf(doc()->findBlockByNumber(2)), QStringList{s("lyne")});
    EXPECT_EQ(marksOf(doc()->findBlockByNumber(3)), QStringList{s("sentense")}); // an equal line
    EXPECT_EQ(allMarks(doc()).size(), 3);

    const int lyne = positionOf(s("lyne"));
    EXPECT_EQ(highlighter.misspeltWordAt(lyne), s("lyne"));
    // A position just after the last letter still finds the word, as a caret placed at the end of
    // a word would.
    EXPECT_EQ(highlighter.misspeltWordAt(lyne + 4), s("lyne")); // just after it
    const std::optional<TextSpan> span = highlighter.misspeltSpanAt(lyne + 2);
    ASSERT_TRUE(span);
    // The span holds the word's start and its length, 4 for "lyne".
    EXPECT_EQ(*span, (TextSpan{lyne, 4}));
    EXPECT_EQ(highlighter.misspeltWordAt(positionOf(s("Another"))), QString());
    EXPECT_EQ(highlighter.misspeltWordAt(positionOf(s("NASA"))), QString());
}

TEST_F(SpellHighlighterTest, TypingKeepsOtherMarksAndChecksTheNewWord) {
    edit.setPlainText(s("A wrod here"));
    SpellHighlighter highlighter(speller, doc());
    settle(highlighter);
    ASSERT_EQ(allMarks(doc()), QStringList{s("wrod")});

    QTextCursor end(doc());
    end.movePosition(QTextCursor::End);
    edit.setTextCursor(end);
    edit.setFocus();
    // The key runs before any result can come back: the earlier mark stays.
    QTest::keyClicks(&edit, s(" and anothr"));
    EXPECT_EQ(allMarks(doc()), QStringList{s("wrod")});
    // The word being typed is marked once the typing leaves it ...
    QTest::keyClick(&edit, Qt::Key_Space);
    settle(highlighter);
    EXPECT_EQ(allMarks(doc()), QStringList({s("wrod"), s("anothr")}));
    // Backspace removes the space just typed and leaves the caret at the end of "anothr".
    QTest::keyClick(&edit, Qt::Key_Backspace);

    // Typing inside the marked word drops its mark at once; fixing it keeps it off.
    QTextCursor inside(doc());
    // Offset 5 lies between h and r, so typing e there turns the word into "another".
    inside.setPosition(positionOf(s("anothr")) + 5);
    edit.setTextCursor(inside);
    QTest::keyClick(&edit, Qt::Key_E);
    EXPECT_EQ(allMarks(doc()), QStringList{s("wrod")});
    settle(highlighter);
    EXPECT_EQ(allMarks(doc()), QStringList{s("wrod")});
    EXPECT_EQ(edit.toPlainText(), s("A wrod here and another"));

    // ... or pauses.
    QTextCursor end2(doc());
    end2.movePosition(QTextCursor::End);
    edit.setTextCursor(end2);
    // No trailing space follows this word, so its mark comes after a pause, and the test polls
    // beyond settle for it.
    QTest::keyClicks(&edit, s(" thinng"));
    settle(highlighter);
    EXPECT_TRUE(QTest::qWaitFor([&] { return allMarks(doc()).contains(s("thinng")); }));
    // Ctrl+Backspace removes "thinng" and Backspace the space before it, restoring the earlier
    // text.
    QTest::keyClick(&edit, Qt::Key_Backspace, Qt::ControlModifier);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    settle(highlighter);
    EXPECT_EQ(edit.toPlainText(), s("A wrod here and another"));

    // A new line before the marked one moves it; its marks move along.
    QTextCursor start(doc());
    edit.setTextCursor(start);
    // Return at offset 0 pushes the line into block 1. The check before settle shows that its
    // marks moved with the block rather than waiting for a new check.
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_EQ(marksOf(doc()->findBlockByNumber(1)), QStringList{s("wrod")});
    settle(highlighter);
    EXPECT_EQ(marksOf(doc()->findBlockByNumber(1)), QStringList{s("wrod")});
}

TEST_F(SpellHighlighterTest, AnAddedWordIsNotMarkedAlsoAfterARestart) {
    edit.setPlainText(s("My frobnicator and its wrod."));
    {
        SpellHighlighter highlighter(speller, doc());
        settle(highlighter);
        ASSERT_EQ(allMarks(doc()), QStringList({s("frobnicator"), s("wrod")}));
        // The word is taken from misspeltWordAt, so exactly the marked word is added; recheck then
        // runs the checks again and must fire settledChanged.
        ASSERT_TRUE(speller->addWord(highlighter.misspeltWordAt(positionOf(s("frobnicator")))));
        QSignalSpy changed(&highlighter, &SpellHighlighter::settledChanged);
        highlighter.recheck();
        settle(highlighter);
        EXPECT_GE(changed.size(), 1);
        EXPECT_EQ(allMarks(doc()), QStringList{s("wrod")});
    }
    // Dropping the fixture's speller means the restarted highlighter gets a Speller built anew
    // from the same folder.
    speller.reset();
    EXPECT_TRUE(allMarks(doc()).isEmpty()); // the highlighter took its marks with it

    // The new speller still knows frobnicator, so only wrod is marked.
    SpellHighlighter restarted(openSpeller(), doc());
    settle(restarted);
    EXPECT_EQ(allMarks(doc()), QStringList{s("wrod")});
}

TEST_F(SpellHighlighterTest, CheckingOffShowsNoMarksAndDoesNoWork) {
    edit.setPlainText(s("One wrod.\nTwo wrods."));
    SpellHighlighter highlighter(speller, doc());
    settle(highlighter);
    ASSERT_EQ(allMarks(doc()).size(), 2);

    highlighter.setChecking(false);
    EXPECT_FALSE(highlighter.checking());
    // Switching off settles at once and clears the marks, and text appended while off is not
    // checked, so the highlighter stays settled.
    EXPECT_TRUE(highlighter.settled());
    EXPECT_TRUE(allMarks(doc()).isEmpty());
    EXPECT_EQ(highlighter.misspeltWordAt(positionOf(s("wrod"))), QString());
    edit.append(s("Three wrodz."));
    EXPECT_TRUE(highlighter.settled());
    EXPECT_TRUE(allMarks(doc()).isEmpty());

    // Switching back on checks the whole document, including the line appended while off.
    highlighter.setChecking(true);
    settle(highlighter);
    EXPECT_EQ(allMarks(doc()), QStringList({s("wrod"), s("wrods"), s("wrodz")}));
}

TEST_F(SpellHighlighterTest, LinesThatMoveWhileBeingCheckedAreStillMarked) {
    QStringList lines;
    // Of the 3000 lines, every third one (i = 0, 3, …, 2997) holds "mistaek", 1000 lines in all;
    // the inserted "secnd" brings the expected count to 1001.
    for (int i = 0; i < 3000; ++i)
        lines << (i % 3 == 0 ? s("line %1 has a mistaek in it").arg(i)
                             : s("line %1 is spelled right").arg(i));
    edit.setPlainText(lines.join(QLatin1Char('\n')));
    SpellHighlighter highlighter(speller, doc());
    // Before any result is in, every line moves down by two.
    QTextCursor start(doc());
    // This is inserted before any result arrives, so results computed for the old block numbers
    // must still land on the lines after they moved down by two.
    start.insertText(s("New first line\nAnd a secnd one\n"));
    settle(highlighter);
    int marked = 0;
    for (QTextBlock b = doc()->begin(); b.isValid(); b = b.next()) {
        const QStringList marks = marksOf(b);
        const QStringList expected = b.text().contains(s("mistaek")) ? QStringList{s("mistaek")}
                                     : b.text().contains(s("secnd")) ? QStringList{s("secnd")}
                                                                     : QStringList();
        ASSERT_EQ(marks, expected) << b.blockNumber() << ": " << b.text().toStdString();
        marked += int(marks.size());
    }
    EXPECT_EQ(marked, 1001);
}

TEST_F(SpellHighlighterTest, AHighlighterGoesAwayAtOnceWhileBusy) {
    QStringList lines;
    // 20000 long lines keep the checks busy long enough that each highlighter is still unsettled
    // when it is destroyed.
    for (int i = 0; i < 20000; ++i)
        lines << s("word%1 wrod lyne sentense recieve and a longer line of text %1").arg(i);
    edit.setPlainText(lines.join(QLatin1Char('\n')));
    for (int round = 0; round < 3; ++round) {
        auto highlighter = std::make_unique<SpellHighlighter>(speller, doc());
        // Waits 0, 5 and 10 ms over the three rounds, so each destruction meets the work at a
        // different stage.
        QTest::qWait(round * 5); // let the worker start on its queue
        EXPECT_FALSE(highlighter->settled());
        highlighter.reset();
    }
    // Results still queued for the gone highlighters are dropped with them.
    QCoreApplication::processEvents();
    EXPECT_TRUE(allMarks(doc()).isEmpty());
}

TEST_F(SpellHighlighterTest, WithoutASpellerNothingIsMarked) {
    edit.setPlainText(s("A wrod."));
    // With a null speller the highlighter is settled from the start and finds no misspelt word
    // anywhere.
    SpellHighlighter highlighter(nullptr, doc());
    EXPECT_TRUE(highlighter.settled());
    QCoreApplication::processEvents();
    EXPECT_TRUE(allMarks(doc()).isEmpty());
    EXPECT_EQ(highlighter.misspeltWordAt(2), QString());
}

} // namespace
} // namespace lorvanta
