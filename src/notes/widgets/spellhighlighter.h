#pragma once

#include "notes/spelling/speller.h"

#include <QCache>
#include <QHash>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <QTimer>
#include <memory>
#include <optional>

namespace lorvanta {

class SpellWorker;

// Marks misspelt words of a QTextDocument with a red wavy underline. Checking
// runs on a worker thread; highlightBlock only reads results already known,
// so a keystroke never waits for Hunspell.
//
// Results are kept per block text (so equal lines share one), in a cache of
// bounded size. A block whose text is not known yet is queued to the one
// worker thread; until its result is in, the block keeps the marks of its
// previous text that lie outside the edited stretch, so marks do not flicker
// while typing. A result is applied only to blocks whose text still matches.
// The word being typed gets its mark only when the typing leaves it or
// pauses: a word is misspelt at most of its letters on the way.
class SpellHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    SpellHighlighter(std::shared_ptr<Speller> speller, QTextDocument* document);
    ~SpellHighlighter() override;

    void setChecking(bool on); // off: no marks, no work
    bool checking() const { return checking_; }
    // The misspelt word at `position` of the document (on it or just after
    // it), or empty (for the context menu).
    QString misspeltWordAt(int position) const;
    // The same word's place in the document, to replace it with a suggestion.
    std::optional<TextSpan> misspeltSpanAt(int position) const;
    // Checks everything again (after a word was added).
    void recheck();
    // True once every block's result is in (tests wait for it).
    bool settled() const;

    const std::shared_ptr<Speller>& speller() const { return speller_; }

Q_SIGNALS:
    void settledChanged();

protected:
    void highlightBlock(const QString& text) override;

private:
    struct Result {
        QString text;
        QList<TextSpan> wrong;
    };
    friend class SpellWorker;

    bool active() const { return checking_ && speller_ != nullptr; }
    void request(const QString& text, int blockNumber);
    void flushRequests();
    void takeResults(quint64 generation, const QList<Result>& results);
    void showMarks(const QTextBlock& block, const QString& text, const QList<TextSpan>& found,
                   QList<QTextBlock>& changed);
    void noteEdit(int position, int removed, int added);
    void typingPaused();
    void showTypedWord(int position);
    void relayout(QList<QTextBlock>& changed);
    void restart();
    void noteSettled();
    QList<TextSpan> marksOf(const QTextBlock& block) const;

    std::shared_ptr<Speller> speller_;
    bool checking_ = true;
    quint64 generation_ = 0;
    // Block text -> its misspelt words.
    mutable QCache<QString, QList<TextSpan>> known_;
    // Block text waiting for the worker -> numbers of the blocks that asked.
    QHash<QString, QList<int>> pending_;
    QStringList batch_; // asked for during this event, handed over together
    bool flushQueued_ = false;
    bool lastSettled_ = true;
    QTextCharFormat mark_;
    // Just after the letter last typed (a result leaves the word there
    // unmarked until the typing moves on or pauses), or -1.
    int typingAt_ = -1;
    QTimer typingPause_;
    QMetaObject::Connection edits_;
    std::unique_ptr<SpellWorker> worker_;
};

} // namespace lorvanta
