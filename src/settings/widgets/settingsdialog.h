#pragma once

#include "core/settings/setup.h"

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace lorvanta {

class SettingControl;

struct SettingsDialogHooks {
    // The settings write (lorvanta.ini: settings and keywords). True when it reached the disk;
    // on false the hook has already told the user why. What is in memory is never lost.
    std::function<bool()> writeSettings;
    // `key`'s value in the live Setup changed (already stored there): apply it now.
    std::function<void(const SetupKeyDef& key)> applied;
};

// "Lorvanta Settings": a page list on the left, the chosen page on the right,
// a search across all pages at the top. The pages are generated from the
// settings table (one control per key, in table order); pages that are more
// than table keys get their widget above the generated controls. Every
// change is stored in the live Setup at once; closing the dialog in any way
// writes the settings once.
class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    SettingsDialog(Setup& setup, SettingsDialogHooks hooks, QWidget* parent = nullptr);
    ~SettingsDialog() override;

    // The first page, "Keywords".
    void setKeywordsPage(QWidget* page);
    // Shown above the group's generated controls. Keys named in
    // `keysItEdits` are left to the widget (e.g. the main hotkey, which only
    // the hotkeys page can register): they get no generated control, and
    // finding one shows the widget.
    void setPageWidget(SetupGroup group, QWidget* widget, const QStringList& keysItEdits = {});
    // A button beside the control of `key` (e.g. "Test" beside the import
    // address); it sees the value as the control holds it now, stored first.
    QPushButton* addKeyButton(const QString& key, const QString& text,
                              std::function<void()> action);
    void showKeywords();
    void showPage(SetupGroup group);
    // Every generated control reads its value from Setup again.
    void reload();
    QLineEdit& searchBox();

Q_SIGNALS:
    // "Default settings" changed these keys; the page widgets show Setup again.
    void defaultsRestored();

protected:
    void done(int result) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What shows one key on its page.
    struct Row {
        QLabel* label = nullptr; // none for a check box, which carries its caption
        SettingControl* control = nullptr;
        QLabel* note = nullptr;
        QLabel* help = nullptr;
    };
    struct Page {
        SetupGroup group;
        QScrollArea* scroll = nullptr;
        QVBoxLayout* top = nullptr; // holds the page widget, above the controls
        QWidget* widget = nullptr;  // the page's own widget, if any
        bool hasKeys = false;
    };

    void buildPage(Page& page, const QList<const SetupKeyDef*>& keys);
    void addPageEntry(int at, const QString& caption, QWidget* content);
    Page* pageOf(SetupGroup group);
    void setControlsHidden(const QStringList& keys, bool hidden);
    void onEdited(SettingControl& control, const QString& text);
    void onSearch(const QString& text);
    void openResult(int row);
    void showSetting(const SetupKeyDef& key);
    void highlight(QWidget* widget);
    void restoreDefaults();
    void tell(const QString& message);

    Setup& setup_;
    SettingsDialogHooks hooks_;
    QLineEdit* search_ = nullptr;
    QListWidget* pageList_ = nullptr;
    QStackedWidget* view_ = nullptr;  // the pages, or the search results
    QStackedWidget* pages_ = nullptr; // one entry per page list row
    QListWidget* results_ = nullptr;
    QLabel* status_ = nullptr;
    QWidget* keywordsPage_ = nullptr;
    QList<Page> generated_;
    QHash<QString, Row> rows_;
    QHash<QString, SetupGroup> ownedKeys_; // keys a page widget edits
    QPointer<QWidget> highlighted_;
    bool written_ = false;
};

} // namespace lorvanta
