#pragma once

// The first page of the settings: the filter field, the keyword list with
// its menu, the count and the edit group of the current keyword. It shows
// the KeywordEditor's state and forwards what the user does to it; after
// every call it reads the rows, the selection and the fields again.

#include <QWidget>
#include <functional>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class QTreeView;

namespace lorvanta {

class KeywordEditGroup;
class KeywordEditor;
class KeywordListModel;
class TExeWord;

// The menu entries that lead out of the page: import, export and the
// invalid-keyword scan. The caller runs them and then calls refresh().
struct KeywordPageHooks {
    std::function<void()> importFromFile, importStartMenu, importFromUrl, exportAll, scanInvalid;
    std::function<void(const std::vector<TExeWord*>& words)> exportSelected;
};

class KeywordEditorPage : public QWidget {
    Q_OBJECT
public:
    KeywordEditorPage(KeywordEditor& editor, KeywordPageHooks hooks, QWidget* parent = nullptr);
    ~KeywordEditorPage() override;

    // Selects `word`'s row (ending a filter that hides it) and puts the
    // focus into the names field.
    void showKeyword(const TExeWord* word);
    // The store changed from outside (an import): the list is built again,
    // keeping the filter and, where it is still listed, the current keyword.
    void refresh();
    // What the edit group holds and the keyword does not yet (`autoapply`
    // off, no "Apply" yet) is committed: closing the dialog loses nothing.
    void commitPending();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QAction* listAction(const QString& text, const QKeySequence& key,
                        void (KeywordEditorPage::*slot)());
    void buildMenu();
    // Runs an editor operation and shows what it left.
    void run(const std::function<void()>& operation);
    // Everything from the editor: rows, selection, filter, count, group.
    void sync();
    void showSelection();
    void fillEditGroup();
    void updateActions();
    void viewSelectionChanged();
    void filterEdited(const QString& text);
    void showFilterMenu(const QPoint& at);
    void groupEdited();

    void add();
    void deleteSelected();
    void moveUp();
    void moveDown();
    void cut();
    void copy();
    void paste();
    void makeCopy();
    void toggleEnable();
    void sortAll();
    void exportSelected();

    KeywordEditor& editor_;
    KeywordPageHooks hooks_;
    KeywordListModel* model_;

    QLineEdit* filter_;
    QPushButton* clear_;
    QMenu* filterMenu_;
    QTreeView* list_;
    QLabel* count_;
    QPushButton* new_;
    QPushButton* delete_;
    QPushButton* up_;
    QPushButton* down_;
    QToolButton* more_;
    QMenu* menu_;
    KeywordEditGroup* group_;

    QAction* deleteAction_ = nullptr;
    QAction* upAction_ = nullptr;
    QAction* downAction_ = nullptr;
    QAction* cutAction_ = nullptr;
    QAction* copyAction_ = nullptr;
    QAction* pasteAction_ = nullptr;
    QAction* makeCopyAction_ = nullptr;
    QAction* enableAction_ = nullptr;
    QAction* exportSelectedAction_ = nullptr;

    // Set while the page itself changes the view's selection.
    bool syncing_ = false;
    // The id of the keyword the edit group shows (0: none).
    quint64 currentUid_ = 0;
};

} // namespace lorvanta
