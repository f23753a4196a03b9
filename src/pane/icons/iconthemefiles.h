#pragma once

#include <QHash>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace lorvanta {

// Finds the file of a named icon in the freedesktop icon themes: the theme,
// the themes it inherits, then "hicolor", then the unthemed folders; in each
// theme the folder whose size fits best. It reads index.theme files and
// folder listings once and keeps them, and uses nothing of Qt's own theme
// engine, so any thread may ask (one at a time; calls are serialised).
class IconThemeFiles {
public:
    // `searchPaths` hold theme folders ("/usr/share/icons"), `unthemed`
    // loose icon files ("/usr/share/pixmaps").
    IconThemeFiles(QString theme, QStringList searchPaths, QStringList unthemed);
    ~IconThemeFiles();
    IconThemeFiles(const IconThemeFiles&) = delete;
    IconThemeFiles& operator=(const IconThemeFiles&) = delete;

    // The theme and folders QIcon uses in this application. Main thread.
    static std::unique_ptr<IconThemeFiles> fromApplication();
    // Without a desktop that names an icon theme (a bare window manager),
    // Qt knows only "hicolor", which lacks the generic icons of file types
    // and places: then the first installed of the common full themes
    // becomes QIcon's theme too. Main thread, at start.
    static void chooseThemeWhenNoneIsSet();

    // The file of icon `name` nearest to `pixels` square; empty when no
    // theme has it.
    QString find(const QString& name, int pixels);
    // Icon files came or went (an application was installed): the themes
    // and folder listings are read again when next needed.
    void forgetFolders();

private:
    struct Folder {
        QString path; // relative to the theme's folders
        int size = 0, minSize = 0, maxSize = 0, threshold = 2, scale = 1;
        enum class Type { Fixed, Scalable, Threshold } type = Type::Threshold;
        int distance(int pixels) const;
    };
    struct Theme {
        QStringList roots; // every search path's folder of the theme
        std::vector<Folder> folders;
        QStringList inherits;
    };
    const Theme* theme(const QString& name);
    QString findIn(const Theme& theme, const QString& name, int pixels);
    bool holds(const QString& folder, const QString& file);

    QString theme_;
    QStringList searchPaths_;
    QStringList unthemed_;
    QMutex mutex_;
    QHash<QString, std::shared_ptr<Theme>> themes_; // null: no such theme
    QHash<QString, QSet<QString>> listings_;
};

} // namespace lorvanta
