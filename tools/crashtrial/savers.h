#pragma once

#include "core/ini/iostatus.h"

#include <QString>
#include <QStringList>
#include <memory>

// The files the crash trials kill the program over, each saved by the
// program's own writer in one of two versions of different size, so that a
// torn write can never look like a whole one.

namespace lorvanta::crashtrial {

enum class Version { A, B };

inline Version other(Version v) {
    return v == Version::A ? Version::B : Version::A;
}
inline char letter(Version v) {
    return v == Version::A ? 'A' : 'B';
}

// The saved files, relative to the data folder, in the order a save cycle
// writes them: the settings (keywords and [Setup]), the clip store, the
// default note, a named note and the index cache.
const QStringList& savedFiles();

// The program's state over one data folder, loaded as a start loads it, and
// its real writers. The default note and the named note reach version B by
// the note store's own "add a line" and go back to A by a rewrite, so the
// note must be at A before it is saved as B.
class Session {
public:
    explicit Session(const QString& dataFolder);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Saves file `index` of savedFiles() as version `v`, as its writer
    // reports it. The note store's "add a line" gives only a text: its
    // failures come as Code::WriteFailed.
    IoStatus save(int index, Version v);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// How the damaged-file trials judge a file: one people edit by hand (a
// change that leaves well-formed text cannot be told from an edit), one
// only the program writes, or a cache the program rebuilds.
enum class FileKind { Editable, Machine, Cache };
FileKind fileKind(int index);
bool isNote(int index);

// One start of the program over `dataFolder`, as the launcher starts: the
// sweep of stale ".saving" files, lorvanta.ini through
// SettingsFile::ReadSettings, the clip store through the clipboard history
// (keeping clips for thousands of years, so that no changed time drops one
// as expired), the notes through the note store, the index cache. With
// `save`, then what the program writes after a start: the settings, the
// clip store, the index cache (when it loaded), and, when `addToNote` is a
// note's index, a line added to that note through the note store.
struct StartReport {
    QStringList told; // notices and messages, "caption: text"
    bool noteAdded = false;
    QString noteError;
};
StartReport startProgram(const QString& dataFolder, bool save, int addToNote = -1);

// The bytes of a note file startProgram added its line to, as they were
// before that line; the bytes as they are when the line is not there.
QByteArray withoutAddedLine(const QByteArray& note);

// Loads `dataFolder` through the program's readers, as the next start does,
// and checks that file `index` holds what version `v` saved (no lost
// keyword, setting, clip, line or index entry); empty when it does, else
// what is wrong.
QString verifyLoaded(const QString& dataFolder, int index, Version v);

} // namespace lorvanta::crashtrial
