/*
 * Edits the index folder list that Setup keeps as text in `scandirs`. IndexFoldersPage parses that
 * text into `folders_` with readScanDirs and shows it in a table. Each add, replace, remove or
 * move first checks inSync, then changes `folders_`, writes the text back in store and refills the
 * table. `seen_` holds the text last read or written, so a change made elsewhere is caught before
 * an edit acts on a stale row. IndexFolderEditor edits one folder; its accepted signal feeds
 * addFolder or replaceFolder, which validate again with indexFolderProblem. Both classes test-scan
 * the expanded path with Setup's excludes.
 */
#include "indexfolderspage.h"

#include "index/scanitems.h"
#include "index/testscan.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace lorvanta {

namespace {

// The page lists this many found paths; the count says how many there were.
constexpr int kShownLines = 20;
// While the countText hook is set, the count label is refreshed once a second by `countTimer_`.
constexpr int kCountRefreshMs = 1000;

// Column indexes of the table; cellEdited treats PathColumn and ExtensionsColumn by name and any
// other column as the depth.
enum Column { PathColumn, ExtensionsColumn, LevelColumn };

// Trims the path, runs the expand hook if there is one, then replaces a leading "~" with the home
// folder: "~/bin" becomes "/home/u/bin" when home is "/home/u", and "~" alone becomes the home
// folder. "~user" is left as it is, since it neither equals "~" nor starts with "~/".
QString expandedPath(const QString& path, const std::function<QString(const QString&)>& expand) {
    QString out = expand ? expand(path.trimmed()) : path.trimmed();
    if (out == u"~" || out.startsWith(QStringLiteral("~/"))) out = QDir::homePath() + out.mid(1);
    return out;
}

// Excludes reach the scan only when `excludetype` is 1; any other value gives an empty list.
// `excludelist` is split on ';' with blanks dropped and each entry trimmed, so "a; ;b;" gives
// ["a", "b"].
QStringList scanExcludes(const Setup& setup) {
    QStringList out;
    if (setup.excludetype != 1) return out;
    for (const QString& t : setup.excludelist.split(u';', Qt::SkipEmptyParts))
        if (!t.trimmed().isEmpty()) out.append(t.trimmed());
    return out;
}

// The folder as the scan takes it: the path trimmed, extensions and depth
// as the settings file reads them back.
TMyScanItem normalised(TMyScanItem folder) {
    // The path keeps its case; extensions and depth are also lower-cased, so "LNK;Exe" is stored
    // as "lnk;exe".
    folder.path = folder.path.trimmed();
    folder.extensions = folder.extensions.trimmed().toLower();
    folder.level = folder.level.trimmed().toLower();
    return folder;
}

// Auto-default is off so that none of these buttons becomes a default button that Enter would
// press; in the editor, Enter in a field starts a test scan instead.
QPushButton* button(const QString& text, const QString& accessible, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setAccessibleName(accessible);
    b->setAutoDefault(false);
    return b;
}

} // namespace

// The checks run in order and the first failing one gives the message. The "|" check and the
// message for a relative path use the text as typed; the other checks use the expanded path.
QString indexFolderProblem(const TMyScanItem& folder,
                           const std::function<QString(const QString&)>& expand) {
    const QString path = folder.path.trimmed();
    if (path.isEmpty()) return QStringLiteral("Give the folder to index.");
    if (path.contains(u'|') || folder.extensions.contains(u'|') || folder.level.contains(u'|'))
        return QStringLiteral("The fields cannot hold \"|\": the settings file ends an entry "
                              "with it.");
    const QString expanded = expandedPath(path, expand);
    // An expansion that does not start at the root is refused: "bin" fails, while "~/bin" passes
    // once "~" has become the home folder.
    if (!QDir::isAbsolutePath(expanded))
        return QStringLiteral("\"%1\" is not a full path; give the folder from \"/\" on.")
            .arg(path);
    if (!QFileInfo(expanded).isDir())
        return QStringLiteral("The folder \"%1\" does not exist.").arg(expanded);
    bool ok = false;
    // The depth is trimmed and must parse as an int: " 3 " gives 3, "" or "2.5" fails parsing, and
    // 65 is out of range. Extensions are not checked here beyond "|".
    const int level = folder.level.trimmed().toInt(&ok);
    if (!ok || level < 0 || level > kMaxIndexLevel)
        return QStringLiteral("The depth must be a whole number from 0 to %1 (0 = the folder's "
                              "own entries only).")
            .arg(kMaxIndexLevel);
    return {};
}

// ---------------------------------------------------------------------------

IndexFolderEditor::IndexFolderEditor(const TMyScanItem& folder, const Setup& setup,
                                     std::function<QString(const QString&)> expand, QWidget* parent)
    : QDialog(parent), setup_(setup), expand_(std::move(expand)) {
    setWindowTitle(QStringLiteral("Additional index path"));
    setAccessibleName(windowTitle());
    auto* layout = new QVBoxLayout(this);

    auto* pathLabel = new QLabel(QStringLiteral("Index &path:"), this);
    // The three fields start from the given folder's stored text, unexpanded.
    path_ = new QLineEdit(folder.path, this);
    path_->setAccessibleName(QStringLiteral("Index path"));
    pathLabel->setBuddy(path_);
    auto* browse =
        button(QStringLiteral("&Browse..."), QStringLiteral("Browse for the folder"), this);
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(path_, 1);
    pathRow->addWidget(browse);
    layout->addWidget(pathLabel);
    layout->addLayout(pathRow);

    auto* extLabel = new QLabel(
        QStringLiteral("File &extensions: (example lnk;exe). If folders should be added, add \\ "
                       "(example lnk;\\;exe). If all should be added leave this field empty."),
        this);
    extLabel->setWordWrap(true);
    extensions_ = new QLineEdit(folder.extensions, this);
    extensions_->setAccessibleName(QStringLiteral("File extensions"));
    extLabel->setBuddy(extensions_);
    layout->addWidget(extLabel);
    layout->addWidget(extensions_);

    auto* levelLabel = new QLabel(QStringLiteral("Max sub folder index &level depth: (number), 0 = "
                                                 "don't index sub folders."),
                                  this);
    levelLabel->setWordWrap(true);
    level_ = new QLineEdit(folder.level, this);
    level_->setAccessibleName(QStringLiteral("Max sub folder index level depth"));
    levelLabel->setBuddy(level_);
    layout->addWidget(levelLabel);
    layout->addWidget(level_);

    message_ = new QLabel(this);
    message_->setWordWrap(true);
    message_->setAccessibleName(QStringLiteral("Message"));
    layout->addWidget(message_);

    scanLabel_ = new QLabel(this);
    scanLabel_->setAccessibleName(QStringLiteral("Test scan result"));
    result_ = new QPlainTextEdit(this);
    result_->setReadOnly(true);
    result_->setAccessibleName(QStringLiteral("Items found"));
    scanLabel_->setBuddy(result_);
    // The result view gets the stretch, and the scan's label sits under it.
    layout->addWidget(result_, 1);
    layout->addWidget(scanLabel_);

    test_ = button(QStringLiteral("&Test"), QStringLiteral("Test scan"), this);
    ok_ = button(QStringLiteral("OK"), QStringLiteral("OK"), this);
    cancel_ = button(QStringLiteral("Cancel"), QStringLiteral("Cancel"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(test_);
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    layout->addLayout(buttons);

    scan_ = new IndexTestScan(nullptr, this);
    // The scan's running label is shown directly; finished restores the buttons through
    // scanFinished.
    connect(scan_, &IndexTestScan::labelChanged, scanLabel_, &QLabel::setText);
    connect(scan_, &IndexTestScan::finished, this, &IndexFolderEditor::scanFinished);
    connect(browse, &QPushButton::clicked, this, &IndexFolderEditor::browse);
    // The Test button also serves as Stop while a scan runs; test() changes its text.
    connect(test_, &QPushButton::clicked, this, [this] {
        if (scan_->running())
            scan_->stop();
        else
            test();
    });
    connect(ok_, &QPushButton::clicked, this, &IndexFolderEditor::accept);
    connect(cancel_, &QPushButton::clicked, this, &IndexFolderEditor::reject);
    // Enter in a field tries the folder out; OK is a deliberate choice.
    for (QLineEdit* e : {path_, extensions_, level_})
        connect(e, &QLineEdit::returnPressed, this, [this] {
            // Enter does nothing while a scan runs, so a running scan is never restarted from a
            // field.
            if (!scan_->running()) test();
        });
    resize(560, 480);
}

IndexFolderEditor::~IndexFolderEditor() = default;

// Returns the fields normalised but not expanded, so a "~" or a variable in the path is stored as
// typed; expansion is used only to validate and to scan.
TMyScanItem IndexFolderEditor::folder() const {
    TMyScanItem f;
    f.path = path_->text();
    f.extensions = extensions_->text();
    f.level = level_->text();
    return normalised(f);
}

void IndexFolderEditor::accept() {
    // Ignored while a test scan runs. Otherwise the fields are checked, and a problem keeps the
    // dialog open with its text in the message line.
    if (scan_->running()) return;
    const QString problem = indexFolderProblem(folder(), expand_);
    if (!problem.isEmpty()) {
        message_->setText(problem);
        return;
    }
    QDialog::accept();
}

void IndexFolderEditor::reject() {
    // The dialog stays open whenever the scan's canClose() returns false.
    if (!scan_->canClose()) return;
    QDialog::reject();
}

void IndexFolderEditor::browse() {
    // The chooser opens at the expanded current path when that is an existing folder, otherwise at
    // the home folder. A cancelled choice returns empty and leaves the field unchanged.
    const QString current = expandedPath(path_->text(), expand_);
    const QString start = QFileInfo(current).isDir() ? current : QDir::homePath();
    const QString chosen =
        QFileDialog::getExistingDirectory(this, QStringLiteral("Please select a folder"), start);
    if (!chosen.isEmpty()) path_->setText(QDir::toNativeSeparators(chosen));
}

void IndexFolderEditor::test() {
    // Each run clears or replaces the message. Only a valid folder reaches the scan, with its path
    // expanded; if start() fails, the buttons stay as they were. While a scan runs, OK and Cancel
    // are disabled and Test reads "Stop".
    const QString problem = indexFolderProblem(folder(), expand_);
    message_->setText(problem);
    if (!problem.isEmpty()) return;
    result_->clear();
    TMyScanItem f = folder();
    f.path = expandedPath(f.path, expand_);
    if (!scan_->start(f, {}, scanExcludes(setup_))) return;
    ok_->setEnabled(false);
    cancel_->setEnabled(false);
    test_->setText(QStringLiteral("&Stop"));
    test_->setAccessibleName(QStringLiteral("Stop the test scan"));
}

void IndexFolderEditor::scanFinished() {
    // Unlike the page, the editor shows every line the scan found.
    result_->setPlainText(scan_->lines().join(u'\n'));
    ok_->setEnabled(true);
    cancel_->setEnabled(true);
    test_->setText(QStringLiteral("&Test"));
    test_->setAccessibleName(QStringLiteral("Test scan"));
}

// ---------------------------------------------------------------------------

IndexFoldersPage::IndexFoldersPage(Setup& setup, IndexFoldersHooks hooks,
                                   std::function<void(const SetupKeyDef&)> applied, QWidget* parent)
    : QWidget(parent), setup_(setup), hooks_(std::move(hooks)), applied_(std::move(applied)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* tableLabel = new QLabel(QStringLiteral("Index &folders:"), this);
    // Starts with no rows and three columns in the order of Column; fillTable sets the row count.
    table_ = new QTableWidget(0, 3, this);
    table_->setAccessibleName(QStringLiteral("Index folders"));
    table_->setHorizontalHeaderLabels({QStringLiteral("Path to index"),
                                       QStringLiteral("Extensions (lnk;exe;\\;txt)"),
                                       QStringLiteral("Index depth")});
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells are edited with the edit key or a click on an already selected cell; a double click
    // opens the editor instead. Each commit reaches cellEdited.
    table_->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    table_->horizontalHeader()->setSectionResizeMode(PathColumn, QHeaderView::Stretch);
    table_->verticalHeader()->hide();
    // With tab navigation off, Tab leaves the table instead of moving between cells.
    table_->setTabKeyNavigation(false);
    tableLabel->setBuddy(table_);
    layout->addWidget(tableLabel);
    layout->addWidget(table_, 1);

    add_ = button(QStringLiteral("&Add..."), QStringLiteral("Add an index folder"), this);
    edit_ = button(QStringLiteral("&Edit..."), QStringLiteral("Edit the index folder"), this);
    remove_ = button(QStringLiteral("&Remove"), QStringLiteral("Remove the index folder"), this);
    up_ = button(QStringLiteral("Move &Up"), QStringLiteral("Move the index folder up"), this);
    down_ =
        button(QStringLiteral("Move Do&wn"), QStringLiteral("Move the index folder down"), this);
    test_ =
        button(QStringLiteral("&Test scan"), QStringLiteral("Test scan of the index folder"), this);
    indexNow_ = button(QStringLiteral("&Index now"), QStringLiteral("Index now"), this);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {add_, edit_, remove_, up_, down_, test_})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(indexNow_);
    layout->addLayout(buttons);

    message_ = new QLabel(this);
    message_->setWordWrap(true);
    message_->setAccessibleName(QStringLiteral("Message"));
    layout->addWidget(message_);

    scanLabel_ = new QLabel(this);
    scanLabel_->setAccessibleName(QStringLiteral("Test scan result"));
    result_ = new QPlainTextEdit(this);
    result_->setReadOnly(true);
    result_->setAccessibleName(QStringLiteral("Items the test scan found"));
    // kShownLines lines plus one for the "... and N more" line that scanFinished may add.
    result_->setMaximumBlockCount(kShownLines + 1);
    result_->setFixedHeight(result_->fontMetrics().lineSpacing() * 6);
    scanLabel_->setBuddy(result_);
    layout->addWidget(scanLabel_);
    layout->addWidget(result_);

    count_ = new QLabel(this);
    count_->setAccessibleName(QStringLiteral("Indexed items"));
    // Without a countText hook the label stays hidden, and the timer is never started.
    count_->setVisible(bool(hooks_.countText));
    layout->addWidget(count_);
    countTimer_ = new QTimer(this);
    countTimer_->setInterval(kCountRefreshMs);
    connect(countTimer_, &QTimer::timeout, this, &IndexFoldersPage::showCount);

    scan_ = new IndexTestScan(nullptr, this);
    connect(scan_, &IndexTestScan::labelChanged, scanLabel_, &QLabel::setText);
    connect(scan_, &IndexTestScan::finished, this, &IndexFoldersPage::scanFinished);

    // Row -1 makes openEditor add a new folder instead of replacing one.
    connect(add_, &QPushButton::clicked, this, [this] { openEditor(-1); });
    connect(edit_, &QPushButton::clicked, this, [this] { openEditor(selectedRow()); });
    connect(remove_, &QPushButton::clicked, this, &IndexFoldersPage::removeSelected);
    connect(up_, &QPushButton::clicked, this, [this] { moveSelected(-1); });
    connect(down_, &QPushButton::clicked, this, [this] { moveSelected(1); });
    connect(test_, &QPushButton::clicked, this, [this] {
        if (scan_->running())
            scan_->stop();
        else
            testSelected();
    });
    connect(indexNow_, &QPushButton::clicked, this, [this] {
        if (hooks_.indexNow) hooks_.indexNow();
        // The count is refreshed at once rather than waiting for the next timer tick.
        showCount();
    });
    // cellChanged also fires while fillTable sets items; `filling_` makes cellEdited ignore those.
    connect(table_, &QTableWidget::cellChanged, this, &IndexFoldersPage::cellEdited);
    connect(table_, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { openEditor(row); });
    connect(table_, &QTableWidget::itemSelectionChanged, this, &IndexFoldersPage::updateButtons);
    indexNow_->setEnabled(bool(hooks_.indexNow));

    // Fills the table before the first count, and the timer starts only when there is a count to
    // show.
    reload();
    if (hooks_.countText) {
        showCount();
        countTimer_->start();
    }
}

IndexFoldersPage::~IndexFoldersPage() = default;

void IndexFoldersPage::reload() {
    // `seen_` is set from the same text that is parsed, so inSync compares against exactly what
    // the table shows.
    seen_ = setup_.scandirs;
    folders_ = readScanDirs(seen_);
    fillTable();
}

void IndexFoldersPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // "Default settings" or another page may have replaced the value.
    if (setup_.scandirs != seen_) reload();
}

// Any difference from `seen_` counts as an outside change, even one that parses to the same
// folders. The list is read again and the caller drops its edit, so a row index taken from the old
// table never hits a different folder.
bool IndexFoldersPage::inSync() {
    if (setup_.scandirs == seen_) return true;
    reload();
    showMessage(QStringLiteral("The index folders were changed elsewhere and have been read "
                               "again; nothing was changed."));
    return false;
}

void IndexFoldersPage::fillTable() {
    // The selected row number, not the folder, is kept: after a reload that puts other folders in
    // the table, the same row number is selected again if it still exists.
    const int keep = selectedRow();
    filling_ = true;
    table_->setRowCount(int(folders_.size()));
    for (int row = 0; row < folders_.size(); ++row) {
        const TMyScanItem& f = folders_[row];
        table_->setItem(row, PathColumn, new QTableWidgetItem(f.path));
        table_->setItem(row, ExtensionsColumn, new QTableWidgetItem(f.extensions));
        table_->setItem(row, LevelColumn, new QTableWidgetItem(f.level));
    }
    filling_ = false;
    if (keep >= 0 && keep < table_->rowCount()) table_->selectRow(keep);
    updateButtons();
}

void IndexFoldersPage::store() {
    // `seen_` is updated along with `scandirs`, so the page's own writes never count as outside
    // changes. `applied_` is called only when the `scandirs` key definition is found.
    setup_.scandirs = writeScanDirs(folders_);
    seen_ = setup_.scandirs;
    if (applied_)
        if (const SetupKeyDef* key = findSetupKey(u"scandirs")) applied_(*key);
}

int IndexFoldersPage::selectedRow() const {
    const QList<QTableWidgetSelectionRange> ranges = table_->selectedRanges();
    // With single row selection there is at most one range; -1 means nothing is selected.
    return ranges.isEmpty() ? -1 : ranges.first().topRow();
}

void IndexFoldersPage::showMessage(const QString& text) {
    message_->setText(text);
}

void IndexFoldersPage::showCount() {
    if (hooks_.countText) count_->setText(hooks_.countText());
}

void IndexFoldersPage::updateButtons() {
    const int row = selectedRow();
    edit_->setEnabled(row >= 0);
    remove_->setEnabled(row >= 0);
    up_->setEnabled(row > 0);
    down_->setEnabled(row >= 0 && row + 1 < table_->rowCount());
    // Test stays enabled during a scan even with no selection, so the scan can still be stopped.
    test_->setEnabled(row >= 0 || scan_->running());
}

// The folder goes in after the selected row, or at the end with no selection: with three rows and
// row 1 selected it lands at index 2, with none selected at index 3. It is then selected. A
// refusal leaves `folders_` and Setup untouched, with the reason shown.
bool IndexFoldersPage::addFolder(const TMyScanItem& folder) {
    if (!inSync()) return false;
    const TMyScanItem f = normalised(folder);
    const QString problem = indexFolderProblem(f, hooks_.expand);
    showMessage(problem);
    if (!problem.isEmpty()) return false;
    const int at = selectedRow() < 0 ? int(folders_.size()) : selectedRow() + 1;
    folders_.insert(at, f);
    store();
    fillTable();
    table_->selectRow(at);
    return true;
}

bool IndexFoldersPage::replaceFolder(int row, const TMyScanItem& folder) {
    // A row out of range is refused without a message. A refused folder still refills the table,
    // which puts back the stored values over a bad cell edit.
    if (!inSync() || row < 0 || row >= folders_.size()) return false;
    const TMyScanItem f = normalised(folder);
    const QString problem = indexFolderProblem(f, hooks_.expand);
    showMessage(problem);
    if (problem.isEmpty()) {
        folders_[row] = f;
        store();
    }
    // Either way the row shows what is stored.
    fillTable();
    table_->selectRow(row);
    return problem.isEmpty();
}

void IndexFoldersPage::cellEdited(int row, int column) {
    // Builds a copy of the stored folder with only the edited column replaced, and leaves
    // validation and storing to replaceFolder.
    if (filling_ || row < 0 || row >= folders_.size()) return;
    TMyScanItem f = folders_[row];
    const QString text = table_->item(row, column)->text();
    if (column == PathColumn)
        f.path = text;
    else if (column == ExtensionsColumn)
        f.extensions = text;
    else
        f.level = text;
    // The table must not be rebuilt while its editor is still closing.
    QMetaObject::invokeMethod(
        this, [this, row, f] { replaceFolder(row, f); }, Qt::QueuedConnection);
}

// The selection moves to the same index, or to the new last row: removing row 2 of three selects
// row 1.
void IndexFoldersPage::removeSelected() {
    const int row = selectedRow();
    if (row < 0 || !inSync()) return;
    folders_.removeAt(row);
    store();
    showMessage({});
    fillTable();
    if (table_->rowCount() > 0) table_->selectRow(qMin(row, table_->rowCount() - 1));
}

// `delta` is -1 or 1 from the buttons: moving row 0 up gives to = -1 and does nothing, while
// moving row 1 down in three rows swaps it with row 2.
void IndexFoldersPage::moveSelected(int delta) {
    const int row = selectedRow();
    const int to = row + delta;
    if (row < 0 || to < 0 || to >= folders_.size() || !inSync()) return;
    folders_.move(row, to);
    store();
    fillTable();
    table_->selectRow(to);
}

// A row out of range opens an empty "New path" folder that will be added. open() returns at once
// and the result comes through accepted; addFolder and replaceFolder check inSync again then, so a
// `scandirs` change while the dialog was open drops the edit with a message.
void IndexFoldersPage::openEditor(int row) {
    if (!inSync()) return;
    TMyScanItem start;
    if (row >= 0 && row < folders_.size()) {
        start = folders_[row];
    } else {
        row = -1;
        start.path = QStringLiteral("New path");
        start.extensions = QStringLiteral("lnk");
        start.level = QStringLiteral("0");
    }
    auto* editor = new IndexFolderEditor(start, setup_, hooks_.expand, this);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    connect(editor, &QDialog::accepted, this, [this, editor, row] {
        if (row < 0)
            addFolder(editor->folder());
        else
            replaceFolder(row, editor->folder());
    });
    editor->open();
    Q_EMIT editorOpened(editor);
}

// The stored folder is checked again because the check reads the disk: a folder that existed when
// it was added may be gone. Only the scan gets the expanded path.
bool IndexFoldersPage::testSelected() {
    const int row = selectedRow();
    if (row < 0 || scan_->running()) return false;
    TMyScanItem f = folders_[row];
    const QString problem = indexFolderProblem(f, hooks_.expand);
    showMessage(problem);
    if (!problem.isEmpty()) return false;
    f.path = expandedPath(f.path, hooks_.expand);
    result_->clear();
    if (!scan_->start(f, {}, scanExcludes(setup_))) return false;
    test_->setText(QStringLiteral("S&top test scan"));
    test_->setAccessibleName(QStringLiteral("Stop the test scan"));
    updateButtons();
    return true;
}

// At most kShownLines lines are shown: 25 found lines show the first 20 and "... and 5 more".
void IndexFoldersPage::scanFinished() {
    const QStringList lines = scan_->lines();
    QStringList shown = lines.mid(0, kShownLines);
    if (lines.size() > kShownLines)
        shown << QStringLiteral("... and %1 more").arg(lines.size() - kShownLines);
    result_->setPlainText(shown.join(u'\n'));
    test_->setText(QStringLiteral("&Test scan"));
    test_->setAccessibleName(QStringLiteral("Test scan of the index folder"));
    updateButtons();
}

} // namespace lorvanta
