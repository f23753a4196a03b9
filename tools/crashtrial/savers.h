#pragma once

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

    // Saves file `index` of savedFiles() as version `v`; false with `error`
    // set when the writer reported a failure.
    bool save(int index, Version v, QString& error);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Loads `dataFolder` through the program's readers, as the next start does,
// and checks that file `index` holds what version `v` saved (no lost
// keyword, setting, clip, line or index entry); empty when it does, else
// what is wrong.
QString verifyLoaded(const QString& dataFolder, int index, Version v);

} // namespace lorvanta::crashtrial
