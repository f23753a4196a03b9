/*
 * Lists the skin files found in the hook's folders, marks the one the setup names as in use, and
 * previews the selected one beside the list. The constructor builds the widgets, then fill()
 * populates the list and selects a row, which runs showSelected() through the currentRowChanged
 * connection to show either a rendering or a problem line and to enable or disable the use button.
 * Enter, a double click or the button all go through chooseSelected(), which asks the choose hook
 * and, only when the hook succeeds, moves the mark and emits skinChosen. The mark lives in
 * current_ and is independent of the list's current row.
 */
#include "skinpicker.h"

#include "appearance/skins/skinfile.h"
#include "core/settings/setup.h"
#include "skinpreview.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace lorvanta {

namespace {

// Each item keeps its file path and its plain name in these roles, because the shown text may
// carry an " (in use)" suffix and cannot be read back as the name.
constexpr int kPathRole = Qt::UserRole;
constexpr int kNameRole = Qt::UserRole + 1;

// The row of the skin `skinname` names: its file, else a listed skin of the
// same name (the launcher falls back on the shipped skin of that name).
int rowOfSkin(const QList<SkinEntry>& skins, const QString& skinname,
              const QString& programFolder) {
    // First match by file: the setup's name is resolved to a path and compared by canonical path,
    // so two spellings of one file still find the same row.
    if (const QString resolved = resolveSkinPath(skinname, programFolder); !resolved.isEmpty()) {
        const QString wanted = QFileInfo(resolved).canonicalFilePath();
        for (int i = 0; i < skins.size(); ++i)
            if (QFileInfo(skins[i].path).canonicalFilePath() == wanted) return i;
    }
    // Otherwise match by base name, ignoring case: "/old/place/Dark.skn" gives "Dark" and finds a
    // listed skin named "dark"; completeBaseName keeps inner dots, so "a.b.skn" gives "a.b".
    const QString name = QFileInfo(skinname.trimmed()).completeBaseName();
    // A blank skinname matches no row; -1 means nothing gets marked.
    if (name.isEmpty()) return -1;
    for (int i = 0; i < skins.size(); ++i)
        if (skins[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

} // namespace

// The preview and the problem line share a stacked widget, so only one of them is visible at a
// time; the notes label stays hidden until a rendering has notes.
SkinPicker::SkinPicker(const Setup& setup, SkinPickerHooks hooks, QWidget* parent)
    : QWidget(parent), setup_(setup), hooks_(std::move(hooks)) {
    setObjectName(QStringLiteral("SkinPicker"));

    auto* listLabel = new QLabel(QStringLiteral("&Skins:"), this);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("SkinList"));
    list_->setAccessibleName(QStringLiteral("Skins"));
    list_->setAccessibleDescription(
        QStringLiteral("Moving through the list previews a skin; Enter uses it"));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    // Lets eventFilter take Enter on the list before anything else sees it.
    list_->installEventFilter(this);
    listLabel->setBuddy(list_);

    use_ = new QPushButton(QStringLiteral("&Use this skin"), this);
    use_->setObjectName(QStringLiteral("UseSkin"));
    use_->setAccessibleName(QStringLiteral("Use this skin"));
    // Not auto-default, so that inside a dialog the button does not become the default one.
    use_->setAutoDefault(false);

    auto* previewLabel = new QLabel(QStringLiteral("Preview:"), this);
    preview_ = new SkinPreview(this);
    preview_->setAccessibleName(QStringLiteral("Skin preview"));
    problem_ = new QLabel(this);
    problem_->setObjectName(QStringLiteral("SkinProblem"));
    problem_->setAccessibleName(QStringLiteral("Skin problem"));
    problem_->setWordWrap(true);
    problem_->setAlignment(Qt::AlignCenter);
    // Plain text, so a file name or reason containing "<" or "&" shows exactly as written.
    problem_->setTextFormat(Qt::PlainText);
    problem_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    stack_ = new QStackedWidget(this);
    stack_->addWidget(preview_);
    stack_->addWidget(problem_);
    previewLabel->setBuddy(stack_);
    notes_ = new QLabel(this);
    notes_->setObjectName(QStringLiteral("SkinNotes"));
    notes_->setAccessibleName(QStringLiteral("Skin notes"));
    notes_->setWordWrap(true);
    notes_->setTextFormat(Qt::PlainText);
    notes_->hide();

    auto* left = new QVBoxLayout;
    left->addWidget(listLabel);
    left->addWidget(list_, 1);
    left->addWidget(use_);
    auto* right = new QVBoxLayout;
    right->addWidget(previewLabel);
    right->addWidget(stack_, 1);
    right->addWidget(notes_);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(left, 1);
    // Stretch factors 1 and 3 give the preview side three quarters of the width.
    layout->addLayout(right, 3);

    // Every change of the current row re-renders the preview; fill() relies on this for the first
    // preview.
    connect(list_, &QListWidget::currentRowChanged, this, [this] { showSelected(); });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { chooseSelected(); });
    connect(use_, &QPushButton::clicked, this, [this] { chooseSelected(); });
    // Runs last because it needs every widget above and may trigger showSelected through the
    // connection.
    fill();
}

QString SkinPicker::programFolder() const {
    // The last folder is the program's "skins" folder.
    if (hooks_.folders.isEmpty()) return {};
    // The parent of the last folder when that folder is named exactly "skins": "/opt/app/skins"
    // gives "/opt/app"; any other name gives an empty program folder.
    const QFileInfo last(hooks_.folders.last());
    return last.fileName() == u"skins" ? last.absolutePath() : QString();
}

void SkinPicker::fill() {
    const QList<SkinEntry> skins = listSkins(hooks_.folders);
    for (const SkinEntry& skin : skins) {
        auto* item = new QListWidgetItem(skin.name, list_);
        item->setData(kPathRole, skin.path);
        item->setData(kNameRole, skin.name);
        item->setToolTip(QDir::toNativeSeparators(skin.path));
    }
    // Marking happens before the empty check, so current_ is -1 when nothing matches or nothing is
    // listed.
    const int current = rowOfSkin(skins, setup_.skinname, programFolder());
    mark(current);
    // With no skins, the problem line names every searched folder and choosing stays off; no row
    // is selected, so showSelected does not run from here.
    if (skins.isEmpty()) {
        QStringList folders;
        for (const QString& folder : hooks_.folders)
            folders << QDir::toNativeSeparators(folder);
        problem_->setText(QStringLiteral("No skins (.skn files) were found in: %1.")
                              .arg(folders.join(QStringLiteral(", "))));
        stack_->setCurrentWidget(problem_);
        use_->setEnabled(false);
        return;
    }
    // Selects the in-use row, or the first row when the setup names no listed skin.
    list_->setCurrentRow(current >= 0 ? current : 0);
}

void SkinPicker::mark(int row) {
    // list_->item returns null for -1 or an out-of-range row, so with no earlier mark only the new
    // row is touched.
    if (QListWidgetItem* old = list_->item(current_)) {
        old->setText(old->data(kNameRole).toString());
        QFont font = old->font();
        font.setBold(false);
        old->setFont(font);
    }
    current_ = row;
    if (QListWidgetItem* item = list_->item(row)) {
        item->setText(item->data(kNameRole).toString() + QStringLiteral(" (in use)"));
        QFont font = item->font();
        font.setBold(true);
        item->setFont(font);
    }
}

void SkinPicker::showSelected() {
    const QListWidgetItem* item = list_->currentItem();
    if (!item) return;
    const QString name = item->data(kNameRole).toString();
    // Renders with this widget's palette and device pixel ratio, so the preview matches the
    // current colours and stays sharp on dense screens.
    const SkinRendering r = renderSkinPreview(item->data(kPathRole).toString(), setup_, palette(),
                                              programFolder(), hooks_.folders, devicePixelRatioF());
    QStringList notes;
    if (!r.designNotice.isEmpty()) notes << r.designNotice;
    if (!r.ignoredKeys.isEmpty())
        notes << QStringLiteral("Values not understood, left as they were: %1.")
                     .arg(r.ignoredKeys.join(QStringLiteral(", ")));
    notes_->setText(notes.join(u'\n'));
    notes_->setVisible(!notes.isEmpty());
    // A null picture means the file cannot be used: the reason replaces the preview, the old
    // picture is dropped, and the disabled button also blocks chooseSelected.
    if (r.picture.isNull()) {
        problem_->setText(r.problem);
        stack_->setCurrentWidget(problem_);
        preview_->setPicture({});
        use_->setEnabled(false);
        return;
    }
    preview_->setPicture(r.picture);
    preview_->setAccessibleDescription(
        QStringLiteral("The launcher in the skin %1, with a keyword typed").arg(name));
    stack_->setCurrentWidget(preview_);
    use_->setEnabled(true);
}

void SkinPicker::chooseSelected() {
    const QListWidgetItem* item = list_->currentItem();
    // A file that cannot be used stays unchosen; the line in place of the preview says why.
    if (!item || !use_->isEnabled() || !hooks_.choose) return;
    const QString file = item->data(kPathRole).toString();
    // A failing hook has already told the user why, so nothing is marked or emitted.
    if (!hooks_.choose(file)) return;
    mark(list_->currentRow());
    Q_EMIT skinChosen(file);
}

QString SkinPicker::currentSkin() const {
    // Reads the marked row, not the selected one, so it keeps naming the in-use skin while the
    // user browses.
    const QListWidgetItem* item = list_->item(current_);
    return item ? item->data(kPathRole).toString() : QString();
}

QString SkinPicker::selectedSkin() const {
    const QListWidgetItem* item = list_->currentItem();
    return item ? item->data(kPathRole).toString() : QString();
}

void SkinPicker::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Skins may take their colours from the desktop's palette.
    if (event->type() == QEvent::PaletteChange) showSelected();
}

bool SkinPicker::eventFilter(QObject* watched, QEvent* event) {
    // Enter chooses; taken here so that it never reaches a dialog's default button.
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Keypad Enter carries the keypad modifier, which is masked off so both Enter keys count,
        // while Enter together with Shift, Ctrl or Alt passes on untouched.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            chooseSelected();
            // Returning true consumes the key press.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace lorvanta
