#pragma once

#include "core/describe/iconref.h"
#include "core/list/displaymodel.h"
#include "itemmenu.h"
#include "listlook.h"

#include <QListWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QMenu;

namespace lorvanta {

class IconCache;
class TListObject;
namespace platform {
class Shell;
}

// The candidate list of the result pane: rows drawn by the list itself (icon,
// text, subtitle, quick-launch number, headers that are never selected), the
// keys and the mouse while it has the focus, and the menu of a row's item.
// What the keys ask of the rest of the launcher leaves by signals.
class ResultList final : public QListWidget {
    Q_OBJECT
public:
    // Keys of the list that the window carries out.
    enum class Command {
        Help,              // F1
        ToggleBrowser,     // F2
        RemoveBrowser,     // Shift+F2
        CopyPath,          // F8: take the row, copy its item's path, reset the search
        CopyPathOnly,      // Shift+F8
        CenterOnMonitor,   // F11
        CenterOnPrimary,   // Shift+F11
        FitAndCenter,      // Ctrl+F11
        ForceFitAndCenter, // Ctrl+Shift+F11
        Expand,            // Ctrl+E: take the row, then list its folder or tag
        AddKeyword,        // Ctrl+Alt+K
        Keywords,          // Ctrl+K, Ctrl+O
        Settings,          // Ctrl+S
        KillProcess,       // Shift+Delete on a window row
        Pin,               // Ctrl+P, and the menus' pin entries
        EditKeyword,       // the row menu's "Edit keyword"
    };
    Q_ENUM(Command)

    // The icon of a row (text and item), large or small; must answer from
    // memory, since it is asked while the row is drawn.
    using IconSource =
        std::function<IconRef(const QString& text, const TListObject* item, bool large)>;
    // A row's place among the pinned entries (-1: not pinned) and their count.
    using PinnedPlace = std::function<std::pair<int, int>(int row)>;

    explicit ResultList(QWidget* parent = nullptr);
    ~ResultList() override;

    void setRows(const ListDisplayModel& model);
    // The next row in `step` direction that is no header, from `from`.
    int selectableFrom(int from, int step) const;
    // The description drawn beside a row.
    QString subtitle(int row) const;
    // The row's text as drawn (a long folder's path shortened).
    QString shownText(int row) const;
    const TListObject* rowItem(int row) const;
    bool isHeader(int row) const;

    void setLook(const ListLook& look);
    const ListLook& look() const { return look_; }
    const RowMetrics& metrics() const { return metrics_; }
    void setIcons(IconCache* cache, IconSource source);
    void setShell(platform::Shell* shell) { shell_ = shell; }
    void setPinnedPlace(PinnedPlace place) { pinnedPlace_ = std::move(place); }
    // What a text names as a keyword: the row menu's "Edit keyword", or the
    // file menu of the file or folder the keyword starts.
    void setKeywordTarget(KeywordTarget target) { keyword_ = std::move(target); }
    // Folder paths longer than this many characters are shortened (0: never).
    void setFolderPathLimit(int characters);
    // The folder whose contents the rows are (its path as the rows begin
    // with it); empty for any other list, whose texts are never shortened.
    void setListedFolder(const QString& folder);

    // The menu of a row; null when the row's item has a menu of its own part
    // (itemMenuRequested was emitted then) or the row is a header.
    std::unique_ptr<QMenu> itemMenu(int row, QPoint globalPos = {});
    void showItemMenu(int row, QPoint globalPos);

Q_SIGNALS:
    void activated(int row);                         // Enter, F5, Tab, a double click: take the row
    void moved(int row);                             // the selection moved by a key
    void escape();                                   // back to the input box
    void deleteRow(int row);                         // Delete
    void movePinned(int row, bool up, int position); // Ctrl(+Shift)+Up/Down
    // Taking a row in another way: `isarrow` leaves the caret at the end,
    // `forceExpand` opens the editor; the modifiers held (Ctrl+Enter opens
    // the editor, Alt forces the browser, Shift runs elevated).
    void rowTaken(int row, bool isarrow, bool forceExpand, Qt::KeyboardModifiers modifiers);
    void command(lorvanta::ResultList::Command command, int row);
    void openRow(int row, bool elevated); // the menus' "Open"
    // A clip, window, note or plugin row asks for its own part's menu.
    void itemMenuRequested(int row, QPoint globalPos);
    void itemTrashed(const QString& path);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool focusNextPrevChild(bool next) override;

private:
    class Delegate;
    friend class Delegate;
    void paintRow(QPainter& p, const QRect& rect, int row, bool selected);
    QPixmap iconOf(int row);
    void iconsArrived(const QStringList& keys);
    bool navigate(QKeyEvent* event, int row);
    bool commandKey(QKeyEvent* event, int row);
    bool quickLaunch(QKeyEvent* event);
    void take(int row, Qt::KeyboardModifiers modifiers);
    std::pair<int, int> pinnedPlace(int row) const;
    void applyScrollBars();

    ListLook look_;
    RowMetrics metrics_;
    IconCache* icons_ = nullptr;
    IconSource iconSource_;
    platform::Shell* shell_ = nullptr;
    PinnedPlace pinnedPlace_;
    KeywordTarget keyword_;
    int folderLimit_ = 0;
    QString listedFolder_;
    std::vector<std::unique_ptr<TListObject>> items_;
    std::vector<std::optional<IconRef>> rowIcons_; // looked up once per row
    int keepRow_ = -1;  // after Delete: the row selected in the next rows
    int wheelRest_ = 0; // wheel delta not yet turned into rows
};

} // namespace lorvanta
