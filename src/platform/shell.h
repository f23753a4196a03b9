#pragma once

#include <QFileInfo>
#include <QList>
#include <QString>

namespace lorvanta::platform {

// Hands documents and folders to the desktop.
class Shell {
public:
    // An application that can open a file.
    struct Application {
        QString id;   // its desktop entry's id ("org.gnome.gedit.desktop")
        QString name; // what menus show
        QString icon; // the entry's Icon value
        bool isDefault = false;
    };

    virtual ~Shell() = default;

    // Opens a folder in the user's file manager; false when nothing could be started.
    virtual bool openFolder(const QString& path) = 0;
    // Shows a file in its folder, selected where the file manager can.
    virtual bool showItem(const QString& path);
    // The applications that open `path` by its type, the user's default first.
    virtual QList<Application> applicationsFor(const QString& path) = 0;
    // Opens `path` with the application of desktop entry `id`.
    virtual bool openWith(const QString& id, const QString& path) = 0;
    // Moves a file or folder to the user's trash.
    virtual bool moveToTrash(const QString& path) = 0;
    // Whether the file manager can show an item's properties, and showing them.
    virtual bool offersProperties() = 0;
    virtual bool showProperties(const QString& path) = 0;
};

// Without a file manager that selects, the folder opens.
inline bool Shell::showItem(const QString& path) {
    return openFolder(QFileInfo(path).absolutePath());
}

} // namespace lorvanta::platform
