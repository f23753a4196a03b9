// A keystroke in a rich edit holding a 10,000-line text with spelling on: the
// key's own work (the edit, the block's highlighting, which only reads known
// results) and the repaint that follows it. Letters are typed at random
// places of the text; between two keys the worker is left to finish, as at
// typing speed, and then the same is timed for keys typed back to back while
// checks are still queued. Spelling off is the baseline.
// Goal: median under 2 ms.

#include "notes/spelling/speller.h"
#include "notes/widgets/spellhighlighter.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>

using namespace lorvanta;

namespace {

constexpr int kLines = 10000;
constexpr int kKeys = 500;

const char* const kWords[] = {
    "the",      "launcher", "opens",    "a",        "window",    "where",   "every",  "keyword",
    "runs",     "with",     "its",      "text",     "and",       "notes",   "keep",   "what",
    "you",      "write",    "between",  "sessions", "quickly",   "through", "folder", "history",
    "settings", "people",   "remember", "morning",  "question",  "answer",  "simple", "because",
    "reciept",  "wierd",    "teh",      "seperate", "definately"}; // the last five are wrong

QString makeText(std::mt19937& random) {
    QStringList lines;
    lines.reserve(kLines);
    std::uniform_int_distribution<int> words(4, 16);
    std::uniform_int_distribution<int> pick(0, int(std::size(kWords)) - 1);
    for (int i = 0; i < kLines; ++i) {
        QStringList line;
        const int n = words(random);
        for (int w = 0; w < n; ++w)
            line << QString::fromLatin1(kWords[pick(random)]);
        lines << line.join(QLatin1Char(' ')) + QLatin1Char('.');
    }
    return lines.join(QLatin1Char('\n'));
}

double ms(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

struct Figures {
    double median;
    double p99;
};

Figures figures(std::vector<double> t) {
    std::sort(t.begin(), t.end());
    return {t[t.size() / 2], t[t.size() * 99 / 100]};
}

// Places the caret at a random spot of a random line, untimed.
template <class Edit> void moveCaret(Edit& edit, std::mt19937& random) {
    QTextDocument* doc = edit.document();
    const QTextBlock block = doc->findBlockByNumber(
        std::uniform_int_distribution<int>(0, doc->blockCount() - 1)(random));
    QTextCursor cursor(block);
    cursor.setPosition(block.position() +
                       std::uniform_int_distribution<int>(0, block.length() - 1)(random));
    edit.setTextCursor(cursor);
    QCoreApplication::processEvents();
}

struct Timed {
    std::vector<double> whole; // the key and the events it leaves (repaint, results)
    std::vector<double> key;   // the key event alone
};

template <class Edit> void timedKey(Edit& edit, std::mt19937& random, Timed& timed) {
    const auto letter = Qt::Key(Qt::Key_A + std::uniform_int_distribution<int>(0, 25)(random));
    const auto t0 = std::chrono::steady_clock::now();
    QTest::keyClick(&edit, letter);
    timed.key.push_back(ms(std::chrono::steady_clock::now() - t0));
    QCoreApplication::processEvents();
    timed.whole.push_back(ms(std::chrono::steady_clock::now() - t0));
}

bool waitSettled(const SpellHighlighter& highlighter) {
    return QTest::qWaitFor([&] { return highlighter.settled(); }, 60000);
}

// Waits for the key's results like waitSettled, and returns the time the GUI
// thread spent handling events meanwhile (showing the results).
double guiTimeUntilSettled(const SpellHighlighter& highlighter) {
    double busy = 0;
    const QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
        const auto t0 = std::chrono::steady_clock::now();
        QCoreApplication::processEvents();
        busy += ms(std::chrono::steady_clock::now() - t0);
        if (highlighter.settled()) break;
        QThread::usleep(100);
    }
    return busy;
}

void print(const char* what, const Timed& timed) {
    const Figures all = figures(timed.whole);
    const Figures key = figures(timed.key);
    std::printf("  %-40s median %.2f ms, p99 %.2f ms; the key event alone: median %.2f ms, "
                "p99 %.2f ms (%zu keys)\n",
                what, all.median, all.p99, key.median, key.p99, timed.whole.size());
}

template <class Edit> void run(const char* name, const std::shared_ptr<Speller>& speller) {
    std::mt19937 random(7);
    Edit edit;
    edit.resize(800, 600);
    edit.show();
    edit.setPlainText(makeText(random));
    edit.setFocus();
    QCoreApplication::processEvents();

    const auto t0 = std::chrono::steady_clock::now();
    SpellHighlighter highlighter(speller, edit.document());
    const double constructed = ms(std::chrono::steady_clock::now() - t0);
    if (!waitSettled(highlighter)) {
        std::fprintf(stderr, "the first pass did not finish\n");
        std::exit(1);
    }
    const double firstPass = ms(std::chrono::steady_clock::now() - t0);
    int marked = 0;
    for (QTextBlock b = edit.document()->begin(); b.isValid(); b = b.next())
        marked += int(b.layout()->formats().size());

    Timed settled;
    std::vector<double> after;
    for (int i = 0; i < kKeys; ++i) {
        moveCaret(edit, random);
        timedKey(edit, random, settled);
        after.push_back(guiTimeUntilSettled(highlighter));
    }
    Timed burst;
    for (int i = 0; i < kKeys / 25; ++i) {
        moveCaret(edit, random);
        for (int k = 0; k < 25; ++k)
            timedKey(edit, random, burst);
    }
    waitSettled(highlighter);
    highlighter.setChecking(false);
    Timed off;
    for (int i = 0; i < kKeys; ++i) {
        moveCaret(edit, random);
        timedKey(edit, random, off);
    }

    std::printf("%s, %d lines, en_US:\n", name, kLines);
    std::printf("  highlighter set up: %.1f ms on the GUI thread; all lines checked and shown "
                "after %.0f ms, %d marks\n",
                constructed, firstPass, marked);
    print("keystroke, spelling on, checks settled:", settled);
    const Figures shown = figures(after);
    std::printf("  %-40s median %.2f ms, p99 %.2f ms\n",
                "then showing its result (GUI thread):", shown.median, shown.p99);
    print("keystroke, spelling on, 25 in a row:", burst);
    print("keystroke, spelling off:", off);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir data;
    QString error;
    std::shared_ptr<Speller> speller = Speller::open(data.path(), QStringLiteral("en_US"), &error);
    if (!speller) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    run<QPlainTextEdit>("QPlainTextEdit (the editor's text box)", speller);
    // For comparison: a rich text layout walks every block after a change,
    // which is why the editor holds plain text.
    run<QTextEdit>("QTextEdit (rich text)", speller);
    return 0;
}
