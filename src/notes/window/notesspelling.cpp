// The notes window's spelling: the marks, the F7 walk and the spelling menu,
// on the launcher's one spell checker.

#include "notes/spelling/speller.h"
#include "notes/widgets/spellhighlighter.h"
#include "noteswindow.h"

#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTimer>

namespace lorvanta {

// The speller is asked for only once, even when none comes, so later steps do not look for a
// dictionary again. The highlighter is made only when a speller came.
bool NotesWindow::ensureSpeller() {
    if (!spellerAsked_) {
        spellerAsked_ = true;
        if (services_.speller) speller_ = services_.speller();
        if (speller_) highlighter_ = new SpellHighlighter(speller_, editor_->document());
    }
    return speller_ != nullptr;
}

// One step of the F7 walk selects the next misspelt word, shows it in the status line and pops up
// its menu, then returns true. It returns false when no speller exists or no word is left. The
// first step fixes the range: a selection limits the walk to itself; otherwise it runs from the
// caret to the end, then wraps to 0 and stops at the starting point.
bool NotesWindow::spellStep() {
    if (!ensureSpeller()) {
        setStatus(QStringLiteral("Spell check needs a Hunspell dictionary."));
        return false;
    }
    QTextCursor c = editor_->textCursor();
    if (!spellActive_) {
        spellActive_ = true;
        spellWrapped_ = false;
        spellOrigin_ = c.hasSelection() ? c.selectionStart() : c.position();
        spellEnd_ = c.hasSelection() ? c.selectionEnd() : -1;
        spellNext_ = spellOrigin_;
    }
    const QString text = editor_->toPlainText();
    // The whole text is checked again on each step, so replacements made from the menu are already
    // in the spans.
    const QList<TextSpan> wrong = speller_->misspelt(text);
    for (;;) {
        const int end =
            spellEnd_ >= 0 ? spellEnd_ : (spellWrapped_ ? spellOrigin_ : int(text.size()));
        for (const TextSpan& span : wrong) {
            // Words before the next position, and words that reach past the end of the range, are
            // left to another pass or are never offered.
            if (span.start < spellNext_ || span.start + span.length > end) continue;
            if (ignored_.contains(text.mid(span.start, span.length))) continue;
            c.setPosition(span.start);
            c.setPosition(span.start + span.length, QTextCursor::KeepAnchor);
            editor_->setTextCursor(c);
            editor_->ensureCursorVisible();
            const QString word = text.mid(span.start, span.length);
            setStatus(QStringLiteral("Spelling: ") + word);
            // Going on from one past the word's start means this word is not offered again, and a
            // replacement of any length cannot make the walk jump over the word after it.
            spellNext_ = span.start + 1;
            auto* menu = new QMenu(this);
            menu->setAttribute(Qt::WA_DeleteOnClose);
            addSpellEntries(menu, word, span.start, span.length, true);
            menu->popup(editor_->viewport()->mapToGlobal(editor_->cursorRect(c).bottomLeft()));
            return true;
        }
        if (spellEnd_ < 0 && !spellWrapped_) {
            spellWrapped_ = true;
            spellNext_ = 0;
            continue;
        }
        spellActive_ = false;
        setStatus(QStringLiteral("Spell check done."));
        return false;
    }
}

// Builds the suggestions and the choices for one word at start..start+length. With walk set, it
// also adds Skip and Stop, and every choice goes on to the next word.
void NotesWindow::addSpellEntries(QMenu* menu, const QString& word, int start, int length,
                                  bool walk) {
    const auto replace = [this, start, length](const QString& with) {
        QTextCursor c(editor_->document());
        c.setPosition(start);
        c.setPosition(start + length, QTextCursor::KeepAnchor);
        c.insertText(with);
    };
    const auto next = [this, walk] {
        // The step is deferred to the event loop so that it runs after this menu has closed and
        // its action has finished.
        if (walk) QTimer::singleShot(0, this, [this] { spellStep(); });
    };
    const QStringList suggestions = speller_->suggestions(word, 5);
    for (const QString& s : suggestions) {
        // An & in a suggestion is doubled so that Qt shows it as a letter and not as a shortcut
        // marker.
        QAction* a = menu->addAction(QString(s).replace(u'&', QStringLiteral("&&")), this,
                                     [replace, next, s] {
                                         replace(s);
                                         next();
                                     });
        if (s == suggestions.first()) menu->setDefaultAction(a);
    }
    if (suggestions.isEmpty())
        menu->addAction(QStringLiteral("(No Suggestions)"))->setEnabled(false);
    menu->addSeparator();
    if (walk) menu->addAction(QStringLiteral("Skip"), this, next);
    menu->addAction(QStringLiteral("Ignore All"), this, [this, word, next] {
        ignored_.insert(word);
        if (highlighter_) highlighter_->recheck();
        next();
    });
    menu->addAction(QStringLiteral("Add to Dictionary"), this, [this, word, next] {
        // A failed save is only reported in the status line; the marks are still refreshed and the
        // walk still goes on.
        if (!speller_->addWord(word))
            setStatus(QStringLiteral("Could not save the word: ") + speller_->lastError());
        if (highlighter_) highlighter_->recheck();
        next();
    });
    if (walk) {
        menu->addSeparator();
        // Clearing spellActive_ means the next F7 starts a fresh walk from the caret.
        menu->addAction(QStringLiteral("Stop Spell Check"), this, [this] {
            spellActive_ = false;
            setStatus({});
        });
    }
}

} // namespace lorvanta
