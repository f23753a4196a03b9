#pragma once

#include "spellwords.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <mutex>

class Hunspell;

namespace lorvanta {

class DictionaryText;

// The spell checker of the editor and the notes window: one Hunspell
// dictionary and the user's personal word list in the data folder. Every call
// is safe from any thread (Hunspell itself is not, so one mutex guards it).
//
// The personal list is "spelling.txt" in the data folder: UTF-8, one word per
// line, read at open and saved whole, atomically, by addWord. A list that is
// damaged (not UTF-8, control characters) is kept aside as
// "spelling.txt.damaged" and its readable words are kept; a list that cannot
// be read, or a damaged one that cannot be moved aside, is never written.
class Speller {
public:
    // Opens the dictionary of `language` ("en_US"; "en-US" is read the same)
    // from the system's hunspell folders (see dictionaryFolders) and the
    // personal word list of `dataFolder`; null with `error` set when there is
    // no dictionary.
    static std::shared_ptr<Speller> open(const QString& dataFolder, const QString& language,
                                         QString* error);
    ~Speller();
    Speller(const Speller&) = delete;
    Speller& operator=(const Speller&) = delete;

    // Where dictionaries are looked for, in order: each folder of $DICPATH,
    // $XDG_DATA_HOME/hunspell, /usr/share/hunspell, /usr/share/myspell/dicts,
    // then "hunspell" in each folder of $XDG_DATA_DIRS.
    static QStringList dictionaryFolders();

    bool isCorrect(const QString& word) const;
    QStringList suggestions(const QString& word, int most = 8) const;
    // Adds the word to the personal list (saved at once, atomically); true
    // when saved. On failure lastError() says why; the word is then still
    // accepted for this run.
    bool addWord(const QString& word);

    // The misspelt words of `text` among its checkable words (checkableWords).
    QList<TextSpan> misspelt(QStringView text) const;

    QString language() const { return language_; }
    QString dictionaryPath() const { return dicPath_; }
    QString personalListPath() const { return listPath_; }
    // What went wrong with the personal list at open (kept aside, unreadable),
    // or empty. It was also posted as a notice.
    QString listProblem() const;
    // Why the last addWord failed, or empty.
    QString lastError() const;

private:
    Speller() = default;
    void loadPersonalList();
    void rememberLocked(const QString& word);
    bool saveListLocked(const QString& added, QString* error);
    bool isCorrectLocked(const QString& word) const;

    mutable std::mutex mutex_;
    std::unique_ptr<Hunspell> hunspell_;
    std::unique_ptr<DictionaryText> text_;
    QString language_;
    QString dicPath_;
    QString listPath_;
    QStringList personal_; // in the order they were added
    QSet<QString> personalSet_;
    bool listWritable_ = true;
    QString listProblem_;
    QString lastError_;
};

} // namespace lorvanta
