#pragma once

#include "core/list/listitems.h"
#include "core/settings/setup.h"

#include <QDialog>
#include <QVector>
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTimer;

namespace lorvanta {

class IndexTestScan;

struct IndexFoldersHooks {
    // "Index now": rebuilds the index (the caller applies the index settings first).
    std::function<void()> indexNow;
    // Expands the command-line variables of a folder's path; without it
    // paths are taken as typed (a leading "~" is the home folder either way).
    std::function<QString(const QString&)> expand;
    // The index label's text: "Indexed items: N", "Indexed items: None" or
    // "Indexed items: indexing.." while a rebuild runs; without it the page
    // shows no count.
    std::function<QString()> countText;
};

// The deepest sub-folder level an index folder may ask for: the scan never
// goes deeper than this.
inline constexpr int kMaxIndexLevel = 64;

// Why `folder` cannot be an index folder (the path must name an existing
// folder once expanded, the depth must be a whole number 0..kMaxIndexLevel,
// no field may hold "|", which the settings file uses to end an entry);
// empty when it can.
QString indexFolderProblem(const TMyScanItem& folder,
                           const std::function<QString(const QString&)>& expand = {});

// The folder editor ("Additional index path"): path, extensions and depth,
// with a folder chooser and a test scan of what the fields describe. OK
// keeps the dialog open with a message while the fields are not acceptable.
class IndexFolderEditor : public QDialog {
    Q_OBJECT
public:
    IndexFolderEditor(const TMyScanItem& folder, const Setup& setup,
                      std::function<QString(const QString&)> expand, QWidget* parent = nullptr);
    ~IndexFolderEditor() override;

    TMyScanItem folder() const;
    QLineEdit& pathEdit() { return *path_; }
    QLineEdit& extensionsEdit() { return *extensions_; }
    QLineEdit& levelEdit() { return *level_; }
    QLabel& messageLabel() { return *message_; }
    QPlainTextEdit& resultView() { return *result_; }
    IndexTestScan& testScan() { return *scan_; }

    void accept() override;
    // Refused while a test scan counts; the scan is asked to stop.
    void reject() override;

private:
    void browse();
    void test();
    void scanFinished();

    const Setup& setup_;
    std::function<QString(const QString&)> expand_;
    QLineEdit* path_;
    QLineEdit* extensions_;
    QLineEdit* level_;
    QPushButton* test_;
    QPushButton* ok_;
    QPushButton* cancel_;
    QLabel* scanLabel_;
    QLabel* message_;
    QPlainTextEdit* result_;
    IndexTestScan* scan_;
};

// The index folders page: the `scandirs` folders in a table (path,
// extensions, depth) with add, edit, remove and reordering, a test scan of
// the selected folder and "Index now". Every change is stored in Setup at
// once and announced through `applied`; a refused change leaves Setup as it
// was and says why.
class IndexFoldersPage : public QWidget {
    Q_OBJECT
public:
    IndexFoldersPage(Setup& setup, IndexFoldersHooks hooks,
                     std::function<void(const SetupKeyDef&)> applied, QWidget* parent = nullptr);
    ~IndexFoldersPage() override;

    // Reads the folders from Setup again (after "Default settings").
    void reload();

    // Adds `folder` after the selection (or at the end) unless it is refused.
    bool addFolder(const TMyScanItem& folder);
    // Replaces the folder in `row` unless the new one is refused.
    bool replaceFolder(int row, const TMyScanItem& folder);
    void removeSelected();
    void moveSelected(int delta);
    // Starts the test scan of the selected folder; false when none started.
    bool testSelected();

    QTableWidget& table() { return *table_; }
    QLabel& messageLabel() { return *message_; }
    QLabel& scanLabel() { return *scanLabel_; }
    QPlainTextEdit& resultView() { return *result_; }
    IndexTestScan& testScan() { return *scan_; }
    QVector<TMyScanItem> folders() const { return folders_; }

Q_SIGNALS:
    // Shown to the user for the editor, so that tests can drive it.
    void editorOpened(IndexFolderEditor* editor);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // False (the list read again, with a message) when `scandirs` was changed
    // from outside since the table was filled: the selected row may no
    // longer be the folder the user meant.
    bool inSync();
    void fillTable();
    void store();
    void cellEdited(int row, int column);
    void openEditor(int row);
    void scanFinished();
    void updateButtons();
    void showMessage(const QString& text);
    void showCount();
    int selectedRow() const;

    Setup& setup_;
    IndexFoldersHooks hooks_;
    std::function<void(const SetupKeyDef&)> applied_;
    QVector<TMyScanItem> folders_;
    // `scandirs` as the table was last filled from or stored to.
    QString seen_;
    bool filling_ = false;
    QTableWidget* table_;
    QPushButton* add_;
    QPushButton* edit_;
    QPushButton* remove_;
    QPushButton* up_;
    QPushButton* down_;
    QPushButton* test_;
    QPushButton* indexNow_;
    QLabel* message_;
    QLabel* scanLabel_;
    QLabel* count_;
    QPlainTextEdit* result_;
    IndexTestScan* scan_;
    QTimer* countTimer_;
};

} // namespace lorvanta
