#include "spellhighlighter.h"

#include <QElapsedTimer>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace lorvanta {

namespace {

// Enough for the block texts of any document one edits by hand; a larger one
// only has its oldest results checked again when it is rehighlighted.
constexpr int kKnownTexts = 50000;
// Results travel to the highlighter in groups, so that a long document's first
// pass is a few hundred events rather than one per line.
constexpr int kResultsPerDelivery = 256;
constexpr int kDeliveryMs = 30;
// Changed blocks at most this many blocks apart share one layout pass.
constexpr int kBlocksPerPass = 64;
// The word being typed is marked once the typing leaves it or pauses this long.
constexpr int kTypingPauseMs = 700;
// How many words the worker checks between looks at the stop flag.
constexpr int kWordsBetweenStops = 32;

bool isWordChar(QChar c) {
    return c.isLetter() || c.isMark() || c == QLatin1Char('\'') || c == QChar(0x2019);
}

bool hasLetter(const QString& text) {
    for (QChar c : text)
        if (c.isLetter()) return true;
    return false;
}

// What a block shows, kept with the block: the text the marks belong to.
struct BlockMarks : QTextBlockUserData {
    QString text;
    QList<TextSpan> marks;
};

// The marks of `old` that an edit turning it into `now` did not touch: those
// before the changed stretch stay, those after it move with the text. A word
// next to the change is dropped (it may be the word being typed).
QList<TextSpan> carriedMarks(const QString& old, const QList<TextSpan>& marks, const QString& now) {
    QList<TextSpan> carried;
    if (marks.isEmpty()) return carried;
    const int oldSize = int(old.size());
    const int newSize = int(now.size());
    const int most = qMin(oldSize, newSize);
    int prefix = 0;
    while (prefix < most && old[prefix] == now[prefix])
        ++prefix;
    int suffix = 0;
    while (suffix < most - prefix && old[oldSize - 1 - suffix] == now[newSize - 1 - suffix])
        ++suffix;
    const int delta = newSize - oldSize;
    const int tailOld = oldSize - suffix; // first position of the unchanged tail in `old`
    for (const TextSpan& mark : marks) {
        // (The changed stretch of `old` is [prefix, tailOld).)
        if (mark.end() < prefix ||
            (mark.end() == prefix && (prefix == newSize || !isWordChar(now[prefix])))) {
            carried.append(mark);
        } else if (mark.start > tailOld ||
                   (mark.start == tailOld &&
                    (mark.start + delta == 0 || !isWordChar(now[mark.start + delta - 1])))) {
            carried.append(TextSpan{mark.start + delta, mark.length});
        }
    }
    return carried;
}

} // namespace

// The one thread that asks the speller. Newer requests go first: the line
// being typed is checked before the rest of a long document's first pass.
class SpellWorker {
public:
    SpellWorker(std::shared_ptr<Speller> speller, SpellHighlighter* receiver)
        : speller_(std::move(speller)), receiver_(receiver), thread_([this] { run(); }) {}

    ~SpellWorker() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

    void submit(quint64 generation, const QStringList& texts) {
        {
            std::lock_guard lock(mutex_);
            if (generation != generation_) {
                queue_.clear();
                generation_ = generation;
            }
            queue_.insert(queue_.begin(), texts.begin(), texts.end());
        }
        wake_.notify_one();
    }

    // Drops what is queued; results of older generations are ignored.
    void restart(quint64 generation) {
        std::lock_guard lock(mutex_);
        queue_.clear();
        generation_ = generation;
    }

private:
    void run() {
        QList<SpellHighlighter::Result> done;
        quint64 doneGeneration = 0;
        QElapsedTimer sinceDelivery;
        sinceDelivery.start();
        for (;;) {
            QString text;
            quint64 generation = 0;
            {
                std::unique_lock lock(mutex_);
                if (queue_.empty()) {
                    lock.unlock();
                    deliver(doneGeneration, done);
                    lock.lock();
                    wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
                }
                if (stop_) return;
                text = std::move(queue_.front());
                queue_.pop_front();
                generation = generation_;
            }
            if (generation != doneGeneration) {
                done.clear();
                doneGeneration = generation;
            }
            std::optional<QList<TextSpan>> wrong = check(text, generation);
            if (!wrong) continue; // stopped or restarted
            done.append(SpellHighlighter::Result{std::move(text), std::move(*wrong)});
            if (done.size() >= kResultsPerDelivery || sinceDelivery.elapsed() >= kDeliveryMs) {
                deliver(doneGeneration, done);
                sinceDelivery.restart();
            }
        }
    }

    // Word by word, so that stopping never waits for a long line.
    std::optional<QList<TextSpan>> check(const QString& text, quint64 generation) {
        QList<TextSpan> wrong;
        const QList<TextSpan> words = checkableWords(text);
        for (qsizetype i = 0; i < words.size(); ++i) {
            if (i % kWordsBetweenStops == kWordsBetweenStops - 1) {
                std::lock_guard lock(mutex_);
                if (stop_ || generation != generation_) return std::nullopt;
            }
            const TextSpan& word = words[i];
            if (!speller_->isCorrect(text.mid(word.start, word.length))) wrong.append(word);
        }
        return wrong;
    }

    void deliver(quint64 generation, QList<SpellHighlighter::Result>& done) {
        if (done.isEmpty()) return;
        // The receiver outlives this thread (its destructor joins it), and a
        // call still queued when it goes is dropped with it.
        QMetaObject::invokeMethod(
            receiver_,
            [receiver = receiver_, generation, results = std::move(done)] {
                receiver->takeResults(generation, results);
            },
            Qt::QueuedConnection);
        done = {};
    }

    std::shared_ptr<Speller> speller_;
    SpellHighlighter* receiver_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<QString> queue_;
    quint64 generation_ = 0;
    bool stop_ = false;
    std::thread thread_; // last: starts once the members above exist
};

SpellHighlighter::SpellHighlighter(std::shared_ptr<Speller> speller, QTextDocument* document)
    : QSyntaxHighlighter(document), speller_(std::move(speller)) {
    known_.setMaxCost(kKnownTexts);
    mark_.setUnderlineStyle(QTextCharFormat::WaveUnderline);
    mark_.setUnderlineColor(Qt::red);
    typingPause_.setSingleShot(true);
    typingPause_.setInterval(kTypingPauseMs);
    connect(&typingPause_, &QTimer::timeout, this, &SpellHighlighter::typingPaused);
    if (document)
        edits_ =
            connect(document, &QTextDocument::contentsChange, this, &SpellHighlighter::noteEdit);
    // At once rather than on the next event, so that settled() is false until
    // the text's results are in.
    if (active() && document && !document->isEmpty()) rehighlight();
}

SpellHighlighter::~SpellHighlighter() {
    // The base class clears the marks after this: those edits are not typing.
    disconnect(edits_);
    worker_.reset(); // stops and joins before anything it calls goes away
}

void SpellHighlighter::highlightBlock(const QString& text) {
    auto* shown = static_cast<BlockMarks*>(currentBlockUserData());
    if (!shown) {
        shown = new BlockMarks;
        setCurrentBlockUserData(shown);
    }
    QList<TextSpan> marks;
    if (active()) {
        if (const QList<TextSpan>* known = known_.object(text)) {
            marks = *known;
        } else if (hasLetter(text)) {
            marks = carriedMarks(shown->text, shown->marks, text);
            request(text, currentBlock().blockNumber());
        }
    }
    for (const TextSpan& mark : std::as_const(marks))
        setFormat(mark.start, mark.length, mark_);
    shown->text = text;
    shown->marks = std::move(marks);
}

void SpellHighlighter::request(const QString& text, int blockNumber) {
    auto waiting = pending_.find(text);
    if (waiting != pending_.end()) {
        if (!waiting->contains(blockNumber)) waiting->append(blockNumber);
        return;
    }
    pending_.insert(text, QList<int>{blockNumber});
    batch_.append(text);
    if (!flushQueued_) {
        flushQueued_ = true;
        QMetaObject::invokeMethod(this, &SpellHighlighter::flushRequests, Qt::QueuedConnection);
    }
}

void SpellHighlighter::flushRequests() {
    flushQueued_ = false;
    if (!batch_.isEmpty() && active()) {
        if (!worker_) worker_ = std::make_unique<SpellWorker>(speller_, this);
        worker_->submit(generation_, batch_);
    }
    batch_.clear();
    noteSettled();
}

void SpellHighlighter::takeResults(quint64 generation, const QList<Result>& results) {
    if (generation != generation_ || !active()) return;
    QTextDocument* doc = document();
    QList<QTextBlock> changed;
    QSet<QString> lost; // texts whose blocks moved since they asked
    for (const Result& result : results) {
        known_.insert(result.text, new QList<TextSpan>(result.wrong));
        const QList<int> asked = pending_.take(result.text);
        if (!doc) continue;
        for (int number : asked) {
            const QTextBlock block = doc->findBlockByNumber(number);
            if (block.isValid() && block.text() == result.text)
                showMarks(block, result.text, result.wrong, changed);
            else
                lost.insert(result.text);
        }
    }
    if (!lost.isEmpty() && doc) {
        for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
            const QString text = block.text();
            if (lost.contains(text))
                if (const QList<TextSpan>* known = known_.object(text))
                    showMarks(block, text, *known, changed);
        }
    }
    relayout(changed);
    noteSettled();
}

// A letter typed or one character deleted is typing; anything else (a blank,
// a paste, a line break) ends it, and the word left shows its mark at once.
void SpellHighlighter::noteEdit(int position, int removed, int added) {
    const QTextDocument* doc = document();
    int typed = -1;
    if (removed == 0 && added == 1 && isWordChar(doc->characterAt(position)))
        typed = position + 1;
    else if (removed == 1 && added == 0)
        typed = position;
    const bool sameWord = typed >= 0 && typingAt_ >= 0 && qAbs(typed - typingAt_) <= 1;
    if (typingAt_ >= 0 && !sameWord) {
        int left = typingAt_;
        if (left > position) left = qMax(position, left + added - removed);
        typingAt_ = -1;
        // After this change is laid out: a layout pass asked for now would
        // take in everything between that word and this change.
        QTextCursor word(document());
        word.setPosition(qBound(0, left, doc->characterCount() - 1));
        QMetaObject::invokeMethod(
            this, [this, word] { showTypedWord(word.position()); }, Qt::QueuedConnection);
    }
    typingAt_ = typed;
    if (typed >= 0)
        typingPause_.start();
    else
        typingPause_.stop();
}

void SpellHighlighter::typingPaused() {
    const int at = typingAt_;
    typingAt_ = -1;
    if (at >= 0) showTypedWord(at);
}

// Shows the block at `position` with all its known marks again.
void SpellHighlighter::showTypedWord(int position) {
    const QTextDocument* doc = document();
    if (!active() || !doc) return;
    const QTextBlock block = doc->findBlock(position);
    if (!block.isValid()) return;
    const QString text = block.text();
    if (const QList<TextSpan>* known = known_.object(text)) {
        QList<QTextBlock> changed;
        showMarks(block, text, *known, changed);
        relayout(changed);
    }
}

// Sets the marks straight into the block's layout, as highlightBlock would
// (keeping an input method's preedit formats), leaving the layout pass to
// relayout.
void SpellHighlighter::showMarks(const QTextBlock& block, const QString& text,
                                 const QList<TextSpan>& found, QList<QTextBlock>& changed) {
    QList<TextSpan> wrong = found;
    const int typed = typingAt_ - block.position();
    if (typingAt_ >= 0 && typed >= 0 && typed < block.length())
        wrong.removeIf([typed](const TextSpan& w) { return w.start <= typed && typed <= w.end(); });
    auto* shown = static_cast<BlockMarks*>(block.userData());
    if (shown && shown->text == text && shown->marks == wrong) return;
    QTextLayout* layout = block.layout();
    const int preeditStart = layout->preeditAreaPosition();
    const int preeditLength = int(layout->preeditAreaText().size());
    QList<QTextLayout::FormatRange> ranges;
    if (preeditLength > 0)
        for (const QTextLayout::FormatRange& range : layout->formats())
            if (range.start >= preeditStart &&
                range.start + range.length <= preeditStart + preeditLength)
                ranges.append(range);
    for (const TextSpan& mark : wrong) {
        QTextLayout::FormatRange range{mark.start, mark.length, mark_};
        if (preeditLength > 0) {
            if (range.start >= preeditStart)
                range.start += preeditLength;
            else if (range.start + range.length >= preeditStart)
                range.length += preeditLength;
        }
        ranges.append(range);
    }
    layout->setFormats(ranges);
    if (!shown) {
        shown = new BlockMarks;
        QTextBlock(block).setUserData(shown);
    }
    shown->text = text;
    shown->marks = wrong;
    changed.append(block);
}

// Every layout pass of a rich edit walks the rest of the document, so one
// pass per group of nearby blocks rather than one per block (their unchanged
// neighbours are laid out again, which costs less).
void SpellHighlighter::relayout(QList<QTextBlock>& changed) {
    if (changed.isEmpty()) return;
    std::sort(changed.begin(), changed.end(),
              [](const QTextBlock& a, const QTextBlock& b) { return a.position() < b.position(); });
    QTextDocument* doc = document();
    int from = changed.first().position();
    int to = from + changed.first().length();
    int lastNumber = changed.first().blockNumber();
    for (qsizetype i = 1; i < changed.size(); ++i) {
        const QTextBlock& block = changed[i];
        const int number = block.blockNumber();
        if (number - lastNumber > kBlocksPerPass) {
            doc->markContentsDirty(from, to - from);
            from = block.position();
        }
        to = block.position() + block.length();
        lastNumber = number;
    }
    doc->markContentsDirty(from, to - from);
}

void SpellHighlighter::restart() {
    ++generation_;
    if (worker_) worker_->restart(generation_);
    pending_.clear();
    batch_.clear();
}

void SpellHighlighter::setChecking(bool on) {
    if (on == checking_) return;
    checking_ = on;
    restart();
    rehighlight();
    noteSettled();
}

void SpellHighlighter::recheck() {
    restart();
    known_.clear();
    rehighlight();
    noteSettled();
}

bool SpellHighlighter::settled() const {
    return !active() || pending_.isEmpty();
}

void SpellHighlighter::noteSettled() {
    const bool now = settled();
    if (now == lastSettled_) return;
    lastSettled_ = now;
    Q_EMIT settledChanged();
}

QList<TextSpan> SpellHighlighter::marksOf(const QTextBlock& block) const {
    if (!active() || !block.isValid()) return {};
    const QString text = block.text();
    if (const QList<TextSpan>* known = known_.object(text)) return *known;
    const auto* shown = static_cast<const BlockMarks*>(block.userData());
    if (shown && shown->text == text) return shown->marks;
    return {};
}

std::optional<TextSpan> SpellHighlighter::misspeltSpanAt(int position) const {
    const QTextDocument* doc = document();
    if (!doc) return std::nullopt;
    const QTextBlock block = doc->findBlock(position);
    const int offset = position - block.position();
    for (const TextSpan& mark : marksOf(block))
        if (mark.start <= offset && offset <= mark.end())
            return TextSpan{block.position() + mark.start, mark.length};
    return std::nullopt;
}

QString SpellHighlighter::misspeltWordAt(int position) const {
    const std::optional<TextSpan> span = misspeltSpanAt(position);
    if (!span) return {};
    const QTextBlock block = document()->findBlock(span->start);
    return block.text().mid(span->start - block.position(), span->length);
}

} // namespace lorvanta
