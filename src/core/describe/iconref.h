#pragma once

#include <QString>
#include <QStringList>

namespace lorvanta {

// Which icon a row or the input shows, as the launcher's logic decides it.
// It names the icon without loading it: the core links no Gui, and pictures
// are made at the size and screen scale of the place that draws them (the
// list's icon cache).
struct IconRef {
    enum class Kind {
        None,    // no icon
        Default, // the program's own icon (kDefaultIconNames, then a drawn one)
        Theme,   // `names` from the icon theme, most specific first
        File,    // the picture in `file` (number `index` of a file that holds several)
        Window,  // the icon an application window publishes (X11 _NET_WM_ICON)
    };
    Kind kind = Kind::None;
    QStringList names;  // Theme: icon names; others: names to fall back on
    QString file;       // File: an image file (.png, .svg, .ico, .xpm ...)
    int index = 0;      // File: the image number within it
    quint64 window = 0; // Window: the window id; Theme and File: a window to fall back on

    bool isNull() const { return kind == Kind::None; }
    // A text that tells refs apart, for caches and for the repaint signal.
    QString key() const {
        return QString::number(int(kind)) + u'|' + names.join(u',') + u'|' + file + u'#' +
               QString::number(index) + u'@' + QString::number(window);
    }
    friend bool operator==(const IconRef&, const IconRef&) = default;

    static IconRef none() { return {}; }
    static IconRef defaultIcon() { return {Kind::Default, {}, {}, 0, 0}; }
    static IconRef theme(QStringList names) { return {Kind::Theme, std::move(names), {}, 0, 0}; }
    static IconRef fromFile(QString file, int index = 0) {
        return {Kind::File, {}, std::move(file), index, 0};
    }
    static IconRef fromWindow(quint64 window) { return {Kind::Window, {}, {}, 0, window}; }
};

// The theme names of the program's own icon: its application id, then the
// icon its desktop entry names.
inline const QStringList kDefaultIconNames = {QStringLiteral("io.github.lorvanta.Lorvanta"),
                                              QStringLiteral("system-search")};

} // namespace lorvanta
