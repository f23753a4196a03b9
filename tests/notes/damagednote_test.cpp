// A note whose bytes are no text is kept aside before a change writes it
// back, never overwritten; a note in UTF-16 without byte order mark is text.

#include "core/settings/setup.h"
#include "core/util/notices.h"
#include "core/util/seams.h"
#include "notes/store/notefiles.h"
#include "notes/store/notestore.h"
#include "testsupport.h"

#include <QFile>
#include <QFileInfo>
#include <random>

namespace lorvanta {
namespace {

using test::readFile;
using test::s;
using test::writeFile;

// Every note the store rewrites starts with these three bytes, as the expected contents below
// show.
const QByteArray kBom("\xEF\xBB\xBF");

// Writes each UTF-16 unit low byte first and adds no byte order mark, so 'f' (0x66) becomes the
// two bytes 0x66 0x00.
QByteArray utf16le(const QString& text) {
    QByteArray out;
    for (const QChar c : text)
        out.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    return out;
}

QByteArray randomBytes(qsizetype size) {
    // A fixed seed makes every call return the same bytes, so the check after the second damage
    // can rebuild the first kept copy by calling again.
    std::mt19937 gen(42);
    QByteArray out(size, Qt::Uninitialized);
    for (char& c : out)
        c = char(gen() & 0xFF);
    return out;
}

// Members are built in declaration order, so dir, setup and clock exist before the store that
// takes them; the fixed clock makes any time the store uses the same on every run.
struct DamagedNoteTest : ::testing::Test {
    // The default note sits at the top of the data folder; named notes sit in its notes
    // sub-folder.
    QString defaultNote() const { return dir.file(s("notes.txt")); }
    QString journal() const { return dir.path() + s("notes/Journal.txt"); }

    test::TempDataFolder dir;
    lorvanta::Setup setup;
    FixedClock clock{QDateTime(QDate(2026, 3, 9), QTime(14, 5))};
    NoteStore store{setup, dir.path(), dir.fake.platform().shell, clock};
};

TEST_F(DamagedNoteTest, ADamagedNoteIsKeptAsideAndTheLineStartsANewOne) {
    // 18 bytes per repeat times 50 gives 900 bytes; the next line zeroes offsets 300 to 555, so
    // the note still starts and ends with readable lines.
    QByteArray zeroed = QByteArray("day one\r\nday two\r\n").repeated(50);
    zeroed.replace(300, 256, QByteArray(256, '\0'));
    struct Case {
        const char* what;
        bool named;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"random bytes in the default note", false, randomBytes(64 * 1024)},
        {"a zeroed block in a named note", true, zeroed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = c.named ? journal() : defaultNote();
        writeFile(file, c.bytes);
        // Clears notices left by earlier steps, so the count below covers only this add.
        notices::takePending();

        const NoteStore::AddResult r = store.AddToNote(c.named ? s("journal: new") : s("new"));
        EXPECT_TRUE(r.added) << r.error.toStdString();
        // The damaged bytes are gone from the note, which now holds only the mark and the new
        // line.
        EXPECT_EQ(readFile(file), kBom + "new\r\n");
        EXPECT_EQ(readFile(file + s(".damaged")), c.bytes) << "kept byte for byte";
        const QList<notices::Notice> told = notices::takePending();
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told[0].text.contains(file + s(" is damaged"))) << told[0].text.toStdString();
        EXPECT_TRUE(told[0].text.contains(s("kept as ") + file + s(".damaged")))
            << told[0].text.toStdString();
    }

    // A second damage keeps the first copy.
    const QByteArray again = QByteArray(1000, '\0');
    // The default note's .damaged still holds the first case's bytes, so this copy has to take
    // .damaged.2.
    writeFile(defaultNote(), again);
    EXPECT_TRUE(store.AddToNote(s("newer")).added);
    EXPECT_EQ(readFile(defaultNote() + s(".damaged")), randomBytes(64 * 1024));
    EXPECT_EQ(readFile(defaultNote() + s(".damaged.2")), again);
    notices::takePending();
}

TEST_F(DamagedNoteTest, Utf16WithoutByteOrderMarkIsText) {
    writeFile(journal(), utf16le(s("first line\r\nsecond line\r\n")));
    notices::takePending();
    EXPECT_TRUE(store.AddToNote(s("journal: new")).added);
    // The UTF-16 text comes back as UTF-8 after the mark, with the new line above the old ones.
    EXPECT_EQ(readFile(journal()), kBom + "new\r\nfirst line\r\nsecond line\r\n");
    EXPECT_FALSE(QFileInfo::exists(journal() + s(".damaged")));
    EXPECT_TRUE(notices::takePending().isEmpty());
}

TEST_F(DamagedNoteTest, ADamagedNoteThatCannotBeMovedIsLeftAlone) {
    const QByteArray damaged = QByteArray("text\r\n") + QByteArray(100, '\0');
    writeFile(defaultNote(), damaged);
    writeFile(defaultNote() + s(".damaged"), "");
    // With .damaged and every .damaged.N from 2 to 9999 taken, none of these names is free;
    // opening a file WriteOnly creates it empty.
    for (int n = 2; n < 10000; ++n) {
        QFile f(defaultNote() + s(".damaged.") + QString::number(n));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    notices::takePending();
    const NoteStore::AddResult r = store.AddToNote(s("new"));
    EXPECT_FALSE(r.added);
    EXPECT_FALSE(r.error.isEmpty());
    // The note was not moved aside, so it was not rewritten either and keeps its damaged bytes.
    EXPECT_EQ(readFile(defaultNote()), damaged);
    const QList<notices::Notice> told = notices::takePending();
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].text.contains(s("could not be moved aside"))) << told[0].text.toStdString();
}

} // namespace
} // namespace lorvanta
