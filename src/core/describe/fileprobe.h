#pragma once

#include "core/text/desktopentry.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace lorvanta {

// Every question that row descriptions and icons ask of the file system, in
// one place. The lookups above it (FileIcons) cache every answer, so that a
// list drawn again reads nothing from the disk; tests wrap a probe to count
// its calls and prove that.
class FileProbe {
public:
    struct PathFacts {
        bool exists = false;
        bool isDir = false;
        bool executable = false; // a file with its run bit
        QString canonical;       // symbolic links resolved
        QString mimeType;        // by name and content; empty when it does not exist
    };
    // One application desktop entry: its id ("org.gnome.Nautilus"), its
    // file, its Icon value and the programs its Exec and TryExec start.
    struct Application {
        QString id;
        QString file;
        QString icon;
        QString program;
        QString tryProgram;
    };

    virtual ~FileProbe() = default;
    virtual PathFacts stat(const QString& path) = 0;
    // The full path of a program on the search path; empty when none.
    virtual QString findProgram(const QString& name) = 0;
    // The application entries of every applications folder that are not
    // Hidden (deleted), the first folder's first; an id occurs once.
    virtual std::vector<Application> applications() = 0;
    virtual std::optional<DesktopEntry> desktopEntry(const QString& file) = 0;
};

// The real file system, the program search path and applications folders
// it is given (platform::Environment::searchPath, xdgApplicationFolders).
// Safe to call from several threads.
class SystemFileProbe final : public FileProbe {
public:
    SystemFileProbe(QStringList searchPath, QStringList applicationFolders)
        : searchPath_(std::move(searchPath)), applicationFolders_(std::move(applicationFolders)) {}

    PathFacts stat(const QString& path) override;
    QString findProgram(const QString& name) override;
    std::vector<Application> applications() override;
    std::optional<DesktopEntry> desktopEntry(const QString& file) override;

private:
    QStringList searchPath_;
    QStringList applicationFolders_;
};

} // namespace lorvanta
