// The spell checker with the system's en_US dictionary: words, suggestions,
// the personal word list on disk (kept across restarts, never overwritten
// when damaged or unreadable), dictionaries found by language, and calls
// from many threads at once.
#include "core/util/notices.h"
#include "notes/spelling/speller.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <thread>

namespace lorvanta {
namespace {

using test::readFile;
using test::s;
using test::writeFile;

// Maps each span from checkableWords back to its substring, so the cases below compare readable
// words rather than offsets.
QStringList wordsOf(const QString& text) {
    QStringList words;
    for (const TextSpan& w : checkableWords(text))
        words << text.mid(w.start, w.length);
    return words;
}

// Each case lists exactly the words that survive, in order. An apostrophe inside a word keeps it
// whole and a hyphen or a full stop splits it. Tokens with digits, URL or address shapes, options,
// paths, underscores or "=" drop out entirely, as do all-caps and inner-capital words, while
// single capitals stay.
TEST(SpellWords, OnlyProseWordsAreChecked) {
    struct Case {
        const char* text;
        QStringList words;
    };
    const Case cases[] = {
        {"Hello, world!", {s("Hello"), s("world")}},
        {"don't rock'n'roll 'quoted'", {s("don't"), s("rock'n'roll"), s("quoted")}},
        {"it\xE2\x80\x99s", {s("it\xE2\x80\x99s")}},
        {"well-known", {s("well"), s("known")}},
        {"caf\xC3\xA9 na\xC3\xAFve", {s("caf\xC3\xA9"), s("na\xC3\xAFve")}},
        // Not prose: numbers, paths, addresses, options, code.
        {"abc123 x2 see https://exampel.org now", {s("see"), s("now")}},
        {"mail me@hoem.net or www.exampel.com", {s("mail"), s("or")}},
        {"run --verbos -x /usr/bin/fo a_b c=d", {s("run")}},
        {"end. Next", {s("end"), s("Next")}},
        // Abbreviations and mixed case are left alone.
        {"NASA iPhone McDonald Ok A I", {s("Ok"), s("A"), s("I")}},
        {"", {}},
    };
    // The case's text is streamed into the failure message, so a mismatch names the input that
    // caused it.
    for (const Case& c : cases)
        EXPECT_EQ(wordsOf(s(c.text)), c.words) << c.text;
}

// Each test gets a fresh temporary data folder, so the personal list is absent unless a test
// writes one first.
struct SpellerTest : ::testing::Test {
    // Opens an en_US speller on the fixture's folder and checks both the result and that no error
    // text was set. It still returns null on failure, so callers follow it with ASSERT_TRUE.
    std::shared_ptr<Speller> open() {
        QString error;
        auto speller = Speller::open(dir.path(), s("en_US"), &error);
        EXPECT_TRUE(speller) << error.toStdString();
        EXPECT_TRUE(error.isEmpty());
        return speller;
    }
    // Path of the personal word list inside the data folder.
    QString list() const { return dir.file(s("spelling.txt")); }

    test::TempDataFolder dir;
};

TEST_F(SpellerTest, TheDictionaryJudgesWordsAndSuggests) {
    auto speller = open();
    ASSERT_TRUE(speller);
    // The dictionary is expected in the system hunspell folder, so this test needs en_US installed
    // there.
    EXPECT_EQ(speller->dictionaryPath(), s("/usr/share/hunspell/en_US.dic"));
    // Capitalised and inflected forms count as correct, and so do both spellings of "don't" given
    // here.
    for (const char* right : {"hello", "Hello", "don't", "don\xE2\x80\x99t", "naive", "houses"})
        EXPECT_TRUE(speller->isCorrect(s(right))) << right;
    for (const char* wrong : {"helo", "sentense", "recieve", "doesnt"})
        EXPECT_FALSE(speller->isCorrect(s(wrong))) << wrong;
    EXPECT_TRUE(speller->suggestions(s("recieve")).contains(s("receive")));
    // The second argument caps how many suggestions come back: at most 3 here, and 0 yields none
    // at all.
    EXPECT_LE(speller->suggestions(s("helo"), 3).size(), 3);
    EXPECT_TRUE(speller->suggestions(s("helo"), 0).isEmpty());

    // Only "sentense" is reported: the all-caps word, the token with a digit and the URL are never
    // checked.
    const QString text = s("A sentense with a mistake, and NASA, x2 and http://exampel.org too.");
    const QList<TextSpan> wrong = speller->misspelt(text);
    ASSERT_EQ(wrong.size(), 1);
    EXPECT_EQ(text.mid(wrong[0].start, wrong[0].length), s("sentense"));
}

TEST_F(SpellerTest, AnAddedWordIsKeptAcrossRestarts) {
    {
        // The enclosing scope destroys this speller before the file is read and another one opens,
        // as a restart would.
        auto speller = open();
        ASSERT_TRUE(speller);
        EXPECT_FALSE(speller->isCorrect(s("Lorvantish")));
        EXPECT_TRUE(speller->addWord(s("lorvantish"))) << speller->lastError().toStdString();
        EXPECT_TRUE(speller->isCorrect(s("lorvantish")));
        EXPECT_TRUE(speller->isCorrect(s("Lorvantish"))); // capitalised at a sentence's start
        EXPECT_TRUE(speller->addWord(s("zorbly\xE2\x80\x99s")));
        // Adding a word that is already listed still succeeds, yet the file below holds it once.
        EXPECT_TRUE(speller->addWord(s("lorvantish"))); // once in the list
        // A word with a blank and an empty word are refused, and the refusal leaves a message in
        // lastError.
        EXPECT_FALSE(speller->addWord(s("two words")));
        EXPECT_FALSE(speller->addWord(s("")));
        EXPECT_FALSE(speller->lastError().isEmpty());
    }
    // Words are written in the order added, one per line with a trailing newline, and the
    // escaped-byte form added above is stored as the expected bytes show.
    EXPECT_EQ(readFile(list()), QByteArray("lorvantish\nzorbly's\n"));
    // The list file must not be readable by group or others.
    EXPECT_EQ(QFileInfo(list()).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);

    auto restarted = open();
    ASSERT_TRUE(restarted);
    EXPECT_TRUE(restarted->isCorrect(s("lorvantish")));
    EXPECT_TRUE(restarted->isCorrect(s("zorbly's")));
    // A clean list leaves listProblem empty.
    EXPECT_TRUE(restarted->listProblem().isEmpty());
}

// Each speller saves its own addition without dropping the word the other one wrote to the same
// file, so the file ends with both.
TEST_F(SpellerTest, TwoSpellersOnOneFolderKeepEachOthersWords) {
    auto first = open();
    auto second = open();
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->addWord(s("frobnicate")));
    EXPECT_TRUE(second->addWord(s("quuxish")));
    EXPECT_EQ(readFile(list()), QByteArray("frobnicate\nquuxish\n"));
    // A third speller opened afterwards reads the merged file.
    EXPECT_TRUE(open()->isCorrect(s("frobnicate")));
}

TEST_F(SpellerTest, ADamagedListIsKeptAsideAndItsGoodWordsStay) {
    // Of these lines, the two carrying stray bytes are dropped. The first line's leading bytes and
    // CR do not stop its word being kept, and the blank line is ignored, which leaves the two good
    // words.
    const QByteArray damaged =
        QByteArray("\xEF\xBB\xBFlorvantish\r\n\xFF\xFE\x01junk\nzorbly\n\n") +
        QByteArray("bell\x07word\n");
    writeFile(list(), damaged);
    // Drains earlier notices so that the count below sees only the ones this open raises.
    notices::takePending();
    auto speller = open();
    ASSERT_TRUE(speller);
    // The original bytes are copied aside untouched before the list is rewritten.
    EXPECT_EQ(readFile(list() + s(".damaged")), damaged);
    EXPECT_EQ(readFile(list()), QByteArray("lorvantish\nzorbly\n"));
    EXPECT_TRUE(speller->isCorrect(s("lorvantish")));
    EXPECT_TRUE(speller->isCorrect(s("zorbly")));
    // The problem text counts the dropped lines, two here.
    EXPECT_TRUE(speller->listProblem().contains(s("2 lines")))
        << speller->listProblem().toStdString();
    const QList<notices::Notice> told = notices::takePending();
    ASSERT_EQ(told.size(), 1);
    // The single notice names where the damaged copy went.
    EXPECT_TRUE(told[0].text.contains(list() + s(".damaged")));

    // The next damage found at a save goes beside the first copy.
    writeFile(list(), "ok\n\xC0\n");
    // Adding a word triggers the save that finds the file damaged again.
    EXPECT_TRUE(speller->addWord(s("quuxish")));
    EXPECT_EQ(readFile(list() + s(".damaged")), damaged);
    // The first copy's name is taken, so this copy takes the next numbered name.
    EXPECT_EQ(readFile(list() + s(".damaged.2")), QByteArray("ok\n\xC0\n"));
    // The rewrite keeps the words in memory, then the good line from the newly damaged file, then
    // the word just added.
    EXPECT_EQ(readFile(list()), QByteArray("lorvantish\nzorbly\nok\nquuxish\n"));
}

TEST_F(SpellerTest, AListThatCannotBeKeptAsideOrReadIsNeverWritten) {
    // Every name a copy could take is in use.
    const QByteArray damaged("word\n\xFF\n");
    writeFile(list(), damaged);
    writeFile(list() + s(".damaged"), "");
    // Creates empty files ".damaged.2" through ".damaged.9999", so that together with ".damaged"
    // every name the test expects a copy could take is occupied.
    for (int n = 2; n < 10000; ++n) {
        QFile f(list() + s(".damaged.") + QString::number(n));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    notices::takePending();
    {
        auto speller = open();
        ASSERT_TRUE(speller);
        EXPECT_TRUE(speller->isCorrect(s("word")));
        // With nowhere to move the damaged file, the save is refused and the file is never
        // overwritten.
        EXPECT_FALSE(speller->addWord(s("lorvantish")));
        EXPECT_TRUE(speller->lastError().contains(s("could not be moved aside")));
        EXPECT_TRUE(speller->isCorrect(s("lorvantish"))); // for this session
        EXPECT_EQ(readFile(list()), damaged);
        // That failure raises exactly one notice.
        EXPECT_EQ(notices::takePending().size(), 1);
    }

    // A list that is a folder cannot be read; it is left alone.
    test::TempDataFolder other;
    const QString folderList = other.file(s("spelling.txt"));
    // mkpath turns the list's path into a folder, which cannot be read as a word list.
    ASSERT_TRUE(QDir().mkpath(folderList));
    // A file inside the folder, used afterwards to show that nothing in it was touched.
    writeFile(folderList + s("/keep"), "x");
    QString error;
    // Opening still succeeds, and the unreadable list is reported through listProblem instead of
    // failing the open.
    auto speller = Speller::open(other.path(), s("en_US"), &error);
    ASSERT_TRUE(speller);
    EXPECT_TRUE(speller->listProblem().contains(s("could not be read")));
    // Adding a word is refused, so the folder and its contents stay as they were.
    EXPECT_FALSE(speller->addWord(s("lorvantish")));
    EXPECT_EQ(readFile(folderList + s("/keep")), QByteArray("x"));
    notices::takePending();
}

TEST_F(SpellerTest, DictionariesAreFoundByLanguageAlone) {
    test::EnvGuard dicpath("DICPATH");
    QString error;
    // Unknown codes, relative-path tricks and an empty code each give a null speller and a
    // non-empty error.
    for (const char* missing : {"xx_XX", "../hunspell/en_US", "en_US/..", ""}) {
        EXPECT_EQ(Speller::open(dir.path(), s(missing), &error), nullptr) << missing;
        EXPECT_FALSE(error.isEmpty()) << missing;
    }
    // A hyphen between language and region is accepted in place of the underscore.
    EXPECT_TRUE(Speller::open(dir.path(), s("en-US"), &error)) << error.toStdString();

    // $DICPATH comes first; a dictionary in ISO 8859-1 speaks Latin-1.
    QTemporaryDir own;
    // A minimal hunspell pair: the .aff file declares the Latin-1 encoding and the TRY letters,
    // and the .dic file starts with its word count, 3.
    writeFile(own.filePath(s("fr_XX.aff")), "SET ISO8859-1\nTRY esianrtolcdugmphbyfvkwz\n");
    writeFile(own.filePath(s("fr_XX.dic")), "3\ncaf\xE9\nna\xEFve\nmaison\n");
    // DICPATH is a colon-separated list, and a folder that does not exist stays in place, ahead of
    // the real one.
    qputenv("DICPATH", QFile::encodeName(s("/nonexistent:") + own.path()));
    // DICPATH's entries lead the search order, in the order given.
    EXPECT_EQ(Speller::dictionaryFolders().mid(0, 2), QStringList({s("/nonexistent"), own.path()}));
    auto latin = Speller::open(dir.path(), s("fr_XX"), &error);
    ASSERT_TRUE(latin) << error.toStdString();
    EXPECT_TRUE(latin->isCorrect(s("café")));
    EXPECT_TRUE(latin->isCorrect(s("naïve")));
    EXPECT_FALSE(latin->isCorrect(s("cafe")));
    EXPECT_TRUE(latin->isCorrect(s("\xD0\xBC\xD0\xB8\xD1\x80"))); // not Latin-1: not judged
    EXPECT_TRUE(latin->suggestions(s("cafè")).contains(s("café")));
    EXPECT_TRUE(latin->addWord(s("crème")));
    EXPECT_TRUE(latin->isCorrect(s("crème")));
    // The personal list lives in the data folder, not beside the dictionary, and holds the word as
    // the expected bytes show rather than in the dictionary's encoding.
    EXPECT_EQ(readFile(dir.file(s("spelling.txt"))), QByteArray("cr\xC3\xA8me\n"));
}

TEST_F(SpellerTest, ManyThreadsCanAskAtOnce) {
    auto speller = open();
    ASSERT_TRUE(speller);
    // Atomic because all eight threads increment it.
    std::atomic<int> wrongAnswers = 0;
    std::vector<std::thread> threads;
    // Eight threads each run 1500 rounds of checks against one shared speller.
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 1500; ++i) {
                if (!speller->isCorrect(s("house"))) ++wrongAnswers;
                if (speller->isCorrect(s("hosue"))) ++wrongAnswers;
                // Thread 0 adds a word every 100 rounds, for i = 0, 100, …, 1400. That makes 15
                // words, "addedaword" through "addedoword", written while the other threads read.
                if (t == 0 && i % 100 == 0)
                    speller->addWord(s("added") + QString(QChar(u'a' + i / 100)) + s("word"));
                // Thread 1 asks for suggestions every 300 rounds, mixing the slower call in.
                if (t == 1 && i % 300 == 0) speller->suggestions(s("recieve"));
                // Exactly one misspelt span, "sentense", is expected every time.
                if (speller->misspelt(s("a sentense here")).size() != 1) ++wrongAnswers;
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(wrongAnswers, 0);
    // A new speller reads the list from disk, so all 15 words must have reached the file.
    auto restarted = open();
    for (int i = 0; i < 15; ++i)
        EXPECT_TRUE(restarted->isCorrect(s("added") + QString(QChar(u'a' + i)) + s("word")));
}

} // namespace
} // namespace lorvanta
