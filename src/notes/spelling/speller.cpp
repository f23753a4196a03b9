/*
 * Checks spelling with a Hunspell dictionary chosen by language tag, plus a personal word list
 * kept as "spelling.txt" in the data folder. open finds the .aff/.dic pair in the first folder
 * from dictionaryFolders that holds both, builds Hunspell, and wraps the dictionary's encoding in
 * DictionaryText, which converts words to and from UTF-8 through iconv. It then loads the personal
 * list. Public checks and additions take mutex_, and every method named *Locked expects the caller
 * to hold it. addWord rereads the list before rewriting it, so words added by another Speller are
 * merged in.
 */
#include "speller.h"

#include "core/datafolder.h"
#include "core/ini/atomicfile.h"
#include "core/ini/damagedfile.h"
#include "core/util/notices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>
#include <hunspell.hxx>
#include <iconv.h>
#include <optional>

namespace lorvanta {

namespace {

const QString kListName = QStringLiteral("spelling.txt");
const QString kProblemCaption = QStringLiteral("Lorvanta spelling list problem");

// "/data" becomes "/data/", while a path that already ends in a slash is kept as it is.
QString folderOf(const QString& path) {
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

// Language tags name files: only "ll", "ll_CC" and the like, never a path.
bool isLanguageTag(const QString& tag) {
    // Only ASCII letters, digits and "_" are allowed, up to 32 characters. "en_US" passes, and
    // anything with "." or "/" fails, so the tag cannot leave the dictionary folder.
    if (tag.isEmpty() || tag.size() > 32) return false;
    for (QChar c : tag)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('_')) return false;
    return true;
}

// A word as the list holds it: one line, no control characters.
bool isListWord(const QString& word) {
    // Spaces are allowed here; addWord rejects them on its own.
    if (word.isEmpty()) return false;
    for (QChar c : word)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            return false;
    return true;
}

struct ListRead {
    // Missing means no file; Sound means every line was read; Damaged means some lines were
    // dropped; Unreadable means the file could not be opened or read.
    enum class State { Missing, Sound, Damaged, Unreadable } state = State::Missing;
    QStringList words;
    QString reason;
};

// Reads the personal list line by line, so that a damaged line loses only
// itself: a line that is not UTF-8 or holds control characters is counted,
// the others are kept.
ListRead readList(const QString& path) {
    // Blank lines are skipped without counting as bad, and duplicates keep their first place. For
    // example, lines "cat", "" and "cat" give ["cat"] with state Sound. A single line that is not
    // valid UTF-8 makes the state Damaged with the reason "1 line is not a word in UTF-8".
    ListRead read;
    QFile file(path);
    if (!file.exists()) return read;
    if (!file.open(QIODevice::ReadOnly)) {
        read.state = ListRead::State::Unreadable;
        read.reason = file.errorString();
        return read;
    }
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        read.state = ListRead::State::Unreadable;
        read.reason = file.errorString();
        return read;
    }
    if (data.startsWith("\xEF\xBB\xBF")) data.remove(0, 3);
    int bad = 0;
    QSet<QString> seen;
    for (QByteArray& line : data.split('\n')) {
        if (line.endsWith('\r')) line.chop(1);
        // A new Stateless decoder is made for each line, so an error in one line cannot spill into
        // the next.
        QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = decode(line);
        if (decode.hasError()) {
            ++bad;
            continue;
        }
        const QString word = text.trimmed();
        if (word.isEmpty()) continue;
        if (!isListWord(word)) {
            ++bad;
            continue;
        }
        if (!seen.contains(word)) {
            seen.insert(word);
            read.words.append(word);
        }
    }
    read.state = bad ? ListRead::State::Damaged : ListRead::State::Sound;
    if (bad)
        read.reason = bad == 1 ? QStringLiteral("1 line is not a word in UTF-8")
                               : QStringLiteral("%1 lines are not words in UTF-8").arg(bad);
    return read;
}

// With 0, 1 or n words: "No word could be read.", the singular sentence, or "The n words … were
// kept."
QString wordsLoaded(int n) {
    return n == 0   ? QStringLiteral("No word could be read.")
           : n == 1 ? QStringLiteral("The 1 word that could be read was kept.")
                    : QStringLiteral("The %1 words that could be read were kept.").arg(n);
}

} // namespace

// Hunspell takes and gives words in its dictionary's encoding.
class DictionaryText {
public:
    // For an empty name or UTF-8, both descriptors stay -1, which makes every conversion a
    // pass-through. Otherwise the name is uppercased and a leading "MICROSOFT-" is dropped, so
    // "microsoft-cp1251" becomes "CP1251". If either direction cannot be opened, nullptr comes
    // back with `error` set, and the destructor closes whichever descriptor did open.
    static std::unique_ptr<DictionaryText> forEncoding(const std::string& name, QString* error) {
        auto text = std::unique_ptr<DictionaryText>(new DictionaryText);
        QByteArray upper = QByteArray::fromStdString(name).trimmed().toUpper();
        if (upper.isEmpty() || upper == "UTF-8" || upper == "UTF8") return text;
        // Hunspell's names for the Windows code pages.
        if (upper.startsWith("MICROSOFT-")) upper = upper.mid(10);
        text->to_ = iconv_open(upper.constData(), "UTF-8");
        text->from_ = iconv_open("UTF-8", upper.constData());
        if (text->to_ == iconv_t(-1) || text->from_ == iconv_t(-1)) {
            *error = QStringLiteral("the dictionary's encoding %1 is not supported")
                         .arg(QString::fromStdString(name));
            return nullptr;
        }
        return text;
    }
    ~DictionaryText() {
        if (to_ != iconv_t(-1)) iconv_close(to_);
        if (from_ != iconv_t(-1)) iconv_close(from_);
    }
    // Empty when the encoding cannot spell the word.
    std::optional<std::string> toDictionary(const QString& word) const {
        const QByteArray utf8 = word.toUtf8();
        // With no converter the word is passed on as UTF-8.
        if (to_ == iconv_t(-1)) return utf8.toStdString();
        std::optional<QByteArray> converted = convert(to_, utf8);
        if (!converted) return std::nullopt;
        return converted->toStdString();
    }
    QString fromDictionary(const std::string& word) const {
        const QByteArray bytes = QByteArray::fromStdString(word);
        if (from_ == iconv_t(-1)) return QString::fromUtf8(bytes);
        std::optional<QByteArray> converted = convert(from_, bytes);
        // A failed conversion gives an empty string, which suggestions skips.
        return converted ? QString::fromUtf8(*converted) : QString();
    }

private:
    DictionaryText() = default;
    // The first call resets the shift state, so a failure in one word cannot affect the next. The
    // output buffer is four times the input plus 16 bytes; a 3-byte word gets 28. The call with a
    // null input flushes any final shift sequence, and the buffer is then cut to the bytes
    // actually written.
    static std::optional<QByteArray> convert(iconv_t cd, const QByteArray& in) {
        iconv(cd, nullptr, nullptr, nullptr, nullptr); // a fresh start
        QByteArray out(in.size() * 4 + 16, Qt::Uninitialized);
        char* inPtr = const_cast<char*>(in.constData());
        size_t inLeft = size_t(in.size());
        char* outPtr = out.data();
        size_t outLeft = size_t(out.size());
        if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1)) return std::nullopt;
        if (iconv(cd, nullptr, nullptr, &outPtr, &outLeft) == size_t(-1)) return std::nullopt;
        out.truncate(int(out.size() - qsizetype(outLeft)));
        return out;
    }
    iconv_t to_ = iconv_t(-1);
    iconv_t from_ = iconv_t(-1);
};

// Order of search: each entry of DICPATH, then the user's data home plus "/hunspell", then two
// fixed system folders, then each XDG_DATA_DIRS entry plus "/hunspell". Relative paths are dropped
// and duplicates are removed after cleanPath. With XDG_DATA_DIRS unset, the default adds
// "/usr/local/share/hunspell" and skips "/usr/share/hunspell", which is already listed.
QStringList Speller::dictionaryFolders() {
    QStringList folders;
    auto addFolder = [&folders](const QString& folder) {
        if (folder.isEmpty() || !QDir::isAbsolutePath(folder)) return;
        const QString clean = QDir::cleanPath(folder);
        if (!folders.contains(clean)) folders.append(clean);
    };
    for (const QString& folder : qEnvironmentVariable("DICPATH").split(QLatin1Char(':')))
        addFolder(folder);
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative or unset XDG_DATA_HOME falls back to HOME plus "/.local/share", but only when
    // HOME is set.
    if (!QDir::isAbsolutePath(dataHome) && !qEnvironmentVariableIsEmpty("HOME"))
        dataHome = qEnvironmentVariable("HOME") + QStringLiteral("/.local/share");
    if (QDir::isAbsolutePath(dataHome)) addFolder(dataHome + QStringLiteral("/hunspell"));
    addFolder(QStringLiteral("/usr/share/hunspell"));
    addFolder(QStringLiteral("/usr/share/myspell/dicts"));
    QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dataDirs.isEmpty()) dataDirs = QStringLiteral("/usr/local/share:/usr/share");
    for (const QString& folder : dataDirs.split(QLatin1Char(':')))
        if (QDir::isAbsolutePath(folder)) addFolder(folder + QStringLiteral("/hunspell"));
    return folders;
}

std::shared_ptr<Speller> Speller::open(const QString& dataFolder, const QString& language,
                                       QString* error) {
    // A null `error` is sent to a local string, so the failure paths below can always write to it.
    QString dummy;
    if (!error) error = &dummy;
    error->clear();
    QString tag = language.trimmed();
    // "en-US" is accepted as "en_US".
    tag.replace(QLatin1Char('-'), QLatin1Char('_'));
    if (!isLanguageTag(tag)) {
        *error = QStringLiteral("\"%1\" is not a language name such as en_US.").arg(language);
        return nullptr;
    }
    QString aff;
    QString dic;
    const QStringList folders = dictionaryFolders();
    for (const QString& folder : folders) {
        const QString base = folder + QLatin1Char('/') + tag;
        if (QFileInfo(base + QStringLiteral(".aff")).isFile() &&
            QFileInfo(base + QStringLiteral(".dic")).isFile()) {
            aff = base + QStringLiteral(".aff");
            dic = base + QStringLiteral(".dic");
            break;
        }
    }
    // The message names every folder that was searched, in search order.
    if (dic.isEmpty()) {
        *error = QStringLiteral("No spelling dictionary for %1 (%1.aff and %1.dic) in %2.")
                     .arg(tag, folders.join(QStringLiteral(", ")));
        return nullptr;
    }
    std::shared_ptr<Speller> speller(new Speller);
    speller->hunspell_ = std::make_unique<Hunspell>(QFile::encodeName(aff).constData(),
                                                    QFile::encodeName(dic).constData());
    QString why;
    speller->text_ = DictionaryText::forEncoding(speller->hunspell_->get_dict_encoding(), &why);
    if (!speller->text_) {
        *error = QStringLiteral("The spelling dictionary %1 cannot be used: %2.").arg(dic, why);
        return nullptr;
    }
    speller->language_ = tag;
    speller->dicPath_ = dic;
    speller->listPath_ = folderOf(dataFolder) + kListName;
    // Runs before the Speller is shared, so no lock is taken, and it may post a notice.
    speller->loadPersonalList();
    return speller;
}

Speller::~Speller() = default;

// Every readable word is loaded, whatever the state. Missing and Sound stay quiet; only Unreadable
// and Damaged set listProblem_ and post a notice. Unreadable makes the list read-only for this
// session. Damaged moves the file aside through keepDamagedAside, whose empty result means the
// move failed.
void Speller::loadPersonalList() {
    ListRead read = readList(listPath_);
    for (const QString& word : read.words)
        rememberLocked(word);
    switch (read.state) {
    case ListRead::State::Missing:
    case ListRead::State::Sound:
        return;
    case ListRead::State::Unreadable:
        listWritable_ = false;
        listProblem_ =
            QStringLiteral("The personal word list %1 could not be read (%2). It is left "
                           "as it is, and words added now are kept for this session only.")
                .arg(listPath_, read.reason);
        break;
    case ListRead::State::Damaged: {
        const QString kept = keepDamagedAside(listPath_);
        if (kept.isEmpty()) {
            listWritable_ = false;
            listProblem_ =
                QStringLiteral("The personal word list %1 is damaged (%2) and could not be moved "
                               "aside. It is left as it is, and words added now are kept for this "
                               "session only.")
                    .arg(listPath_, read.reason);
            break;
        }
        listProblem_ = QStringLiteral("The personal word list %1 is damaged (%2). It was kept as "
                                      "%3. %4")
                           .arg(listPath_, read.reason, kept, wordsLoaded(int(read.words.size())));
        // The sound words go back under the list's name now, not only at the next addition.
        QString saveError;
        // The file was just moved aside, so saveListLocked's reread finds nothing and writes
        // personal_ alone. This is skipped when no word survived.
        if (!personal_.isEmpty() && !saveListLocked(QString(), &saveError))
            listProblem_ += QLatin1Char(' ') + saveError;
        break;
    }
    }
    notices::post(kProblemCaption, listProblem_);
}

// personalSet_ removes duplicates, and personal_ keeps the order for writing. A word the
// dictionary's encoding cannot spell is still kept in personalSet_, so isCorrect accepts it, but
// Hunspell never receives it.
void Speller::rememberLocked(const QString& word) {
    if (personalSet_.contains(word)) return;
    personal_.append(word);
    personalSet_.insert(word);
    if (auto bytes = text_->toDictionary(word)) hunspell_->add(*bytes);
}

// `error` must not be null. When the file is unreadable, or damaged and cannot be moved aside, the
// words that could be read, and `added`, are still merged into memory, but the file is left alone.
// Otherwise the whole list is written as UTF-8, one word per line in personal_ order, after its
// folder is made.
bool Speller::saveListLocked(const QString& added, QString* error) {
    // Another instance of the list (a second Speller on the same folder) may
    // have added words since it was read: take them in rather than drop them.
    ListRead now = readList(listPath_);
    QString refused;
    if (now.state == ListRead::State::Unreadable)
        refused = QStringLiteral("The personal word list %1 could not be read (%2); it is not "
                                 "overwritten.")
                      .arg(listPath_, now.reason);
    else if (now.state == ListRead::State::Damaged && keepDamagedAside(listPath_).isEmpty())
        refused = QStringLiteral("The personal word list %1 is damaged (%2) and could not be "
                                 "moved aside; it is not overwritten.")
                      .arg(listPath_, now.reason);
    for (const QString& word : now.words)
        rememberLocked(word);
    if (!added.isEmpty()) rememberLocked(added);
    if (!refused.isEmpty()) {
        *error = refused;
        return false;
    }
    QByteArray data;
    for (const QString& word : std::as_const(personal_))
        data += word.toUtf8() + '\n';
    const QString folder = QFileInfo(listPath_).absolutePath();
    if (const IoStatus made = makePrivateFolder(folder); !made.ok()) {
        *error = made.detail();
        return false;
    }
    if (const IoStatus saved = writeFileAtomically(listPath_, data); !saved.ok()) {
        *error = saved.detail();
        return false;
    }
    return true;
}

bool Speller::isCorrectLocked(const QString& word) const {
    // Apostrophes are made plain first, so both forms of an apostrophe in "don't" match the same
    // personal entry.
    const QString plain = plainApostrophes(word);
    if (plain.isEmpty() || personalSet_.contains(plain)) return true;
    std::optional<std::string> bytes = text_->toDictionary(plain);
    // A word the dictionary's encoding cannot spell is one it cannot judge.
    if (!bytes) return true;
    return hunspell_->spell(*bytes);
}

bool Speller::isCorrect(const QString& word) const {
    std::lock_guard lock(mutex_);
    return isCorrectLocked(word);
}

QList<TextSpan> Speller::misspelt(QStringView text) const {
    QList<TextSpan> wrong;
    const QList<TextSpan> words = checkableWords(text);
    // Word spans are found before locking, and the lock is taken only when there is a word to
    // check. Spans come back exactly as checkableWords gave them.
    if (words.isEmpty()) return wrong;
    std::lock_guard lock(mutex_);
    for (const TextSpan& word : words)
        if (!isCorrectLocked(text.mid(word.start, word.length).toString())) wrong.append(word);
    return wrong;
}

QStringList Speller::suggestions(const QString& word, int most) const {
    QStringList found;
    const QString plain = plainApostrophes(word);
    // A limit of zero or less gives no suggestions without consulting the dictionary.
    if (plain.isEmpty() || most <= 0) return found;
    std::lock_guard lock(mutex_);
    std::optional<std::string> bytes = text_->toDictionary(plain);
    if (!bytes) return found;
    for (const std::string& suggestion : hunspell_->suggest(*bytes)) {
        const QString text = text_->fromDictionary(suggestion);
        // Suggestions that fail to convert, and repeats, are skipped, and the loop stops once
        // `most` are found.
        if (text.isEmpty() || found.contains(text)) continue;
        found.append(text);
        if (found.size() >= most) break;
    }
    return found;
}

bool Speller::addWord(const QString& word) {
    const QString plain = plainApostrophes(word.trimmed());
    std::lock_guard lock(mutex_);
    lastError_.clear();
    // Whitespace inside the word is refused, so "two words" is not a single word, even though
    // isListWord would allow it.
    const bool blank =
        std::any_of(plain.cbegin(), plain.cend(), [](QChar c) { return c.isSpace(); });
    if (!isListWord(plain) || blank) {
        lastError_ = QStringLiteral("\"%1\" is not a single word.").arg(word);
        return false;
    }
    // When the list is read-only, the word still counts as correct for this session, but false
    // comes back with the list's problem as lastError.
    if (!listWritable_) {
        rememberLocked(plain); // for this session
        lastError_ = listProblem_;
        return false;
    }
    // The result and lastError_ both come from the rewrite of the list.
    return saveListLocked(plain, &lastError_);
}

QString Speller::listProblem() const {
    std::lock_guard lock(mutex_);
    return listProblem_;
}

QString Speller::lastError() const {
    std::lock_guard lock(mutex_);
    return lastError_;
}

} // namespace lorvanta
