/*
 * Shows and edits one keyword's fields in a group box. The owner passes values, a name check, the
 * known tags and the word to fill; a null word disables the whole group. fill sets only values
 * that differ, through calls that do not raise the user-edit signals, so edited fires only for
 * what the user does. fields() reads everything back, including the permission and disabled flags
 * that fill stored. Apply and enable only emit requests, and `tagsBefore_` keeps the typed tag
 * text so that a tag picked from the list is appended to it rather than replacing it.
 */
#include "keywordeditgroup.h"

#include "commandhighlighter.h"
#include "core/keywords/exeword.h"
#include "core/settings/setup.h"
#include "hotkeyedit.h"
#include "instantbutton.h"
#include "settings/editor/keywordcolumns.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

namespace lorvanta {

namespace {

// The label's mnemonic letter moves focus to `buddy`.
QLabel* buddyLabel(const QString& text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

QLineEdit* textField(const QString& name, const QString& objectName, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setAccessibleName(name);
    field->setObjectName(objectName);
    field->setClearButtonEnabled(false);
    return field;
}

} // namespace

KeywordEditGroup::KeywordEditGroup(const Setup& setup, QWidget* parent)
    : QGroupBox(QStringLiteral("Selected keyword"), parent), setup_(setup) {
    names_ = textField(QStringLiteral("Keywords"), QStringLiteral("namesField"), this);
    names_->setAccessibleDescription(
        QStringLiteral("The names the keyword is typed by, separated by commas, without spaces."));
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("nameStatus"));
    status_->setAccessibleName(QStringLiteral("Name check"));
    // The name check's text is always red; only the names field switches colour, in showNameCheck.
    QPalette red = status_->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    status_->setPalette(red);

    command_ = textField(QStringLiteral("Command"), QStringLiteral("commandField"), this);
    commandHint_ = new QLabel(this);
    commandHint_->setObjectName(QStringLiteral("commandHint"));
    commandHint_->setAccessibleName(QStringLiteral("Command hint"));
    parameters_ = textField(QStringLiteral("Parameters"), QStringLiteral("parametersField"), this);
    path_ = textField(QStringLiteral("Start in"), QStringLiteral("pathField"), this);
    browse_ = new QPushButton(QStringLiteral("&Browse..."), this);
    browse_->setAccessibleName(QStringLiteral("Browse for the start-in folder"));
    comment_ = textField(QStringLiteral("Comment"), QStringLiteral("commentField"), this);

    tags_ = new QComboBox(this);
    tags_->setObjectName(QStringLiteral("tagsField"));
    tags_->setEditable(true);
    // NoInsert keeps Enter from adding typed text as a list item, so the list comes only from
    // fill.
    tags_->setInsertPolicy(QComboBox::NoInsert);
    tags_->setAccessibleName(QStringLiteral("Tags"));
    tags_->lineEdit()->setAccessibleName(QStringLiteral("Tags"));
    tags_->setAccessibleDescription(
        QStringLiteral("Tags separated by spaces; the list adds a tag the keywords already use."));

    openAs_ = new QComboBox(this);
    openAs_->setObjectName(QStringLiteral("openAsBox"));
    // The index of the chosen item is what fields() returns as `open`.
    openAs_->addItems(openAsItems());
    openAs_->setAccessibleName(QStringLiteral("Open as"));

    runas_ = new QCheckBox(QStringLiteral("&Elevate (run as admin)."), this);
    runas_->setObjectName(QStringLiteral("runAsBox"));
    runas_->setAccessibleName(QStringLiteral("Elevate (run as admin)."));
    history_ = new QCheckBox(QStringLiteral("Allow add to &history."), this);
    history_->setObjectName(QStringLiteral("historyBox"));
    history_->setAccessibleName(QStringLiteral("Allow add to history."));
    onlyone_ = new QCheckBox(QStringLiteral("Only one &instance."), this);
    onlyone_->setObjectName(QStringLiteral("onlyOneBox"));
    onlyone_->setAccessibleName(QStringLiteral("Only one instance."));

    hotkey_ = new HotkeyEdit(this);
    hotkey_->setObjectName(QStringLiteral("hotkeyField"));

    removePermission_ = new QPushButton(QStringLiteral("Remo&ve connect permissions"), this);
    removePermission_->setObjectName(QStringLiteral("removePermission"));
    removePermission_->setAccessibleName(QStringLiteral("Remove connect permissions"));
    enable_ = new QPushButton(QStringLiteral("Disabled, click to enable"), this);
    enable_->setObjectName(QStringLiteral("enableButton"));
    enable_->setAccessibleName(QStringLiteral("Disabled, click to enable"));
    icon_ = new QLabel(this);
    icon_->setObjectName(QStringLiteral("keywordIcon"));
    icon_->setAccessibleName(QStringLiteral("Keyword icon"));
    icon_->setFixedSize(32, 32);
    icon_->setAlignment(Qt::AlignCenter);

    // An InstantButton, so Alt+A clicks at once, before the next typed key is read.
    apply_ = new InstantButton(QStringLiteral("&Apply"), this);
    apply_->setObjectName(QStringLiteral("applyButton"));
    apply_->setAccessibleName(QStringLiteral("Apply"));

    // The grid has four columns: labels in 0, wide fields in 1, and columns 2 and 3 for the name
    // check, the folder button, "Open as" and the check boxes.
    auto* grid = new QGridLayout(this);
    int row = 0;
    grid->addWidget(buddyLabel(QStringLiteral("&Keywords:"), names_, this), row, 0);
    grid->addWidget(names_, row, 1);
    grid->addWidget(status_, row, 2, 1, 2);
    ++row;
    grid->addWidget(buddyLabel(QStringLiteral("&Command:"), command_, this), row, 0);
    grid->addWidget(command_, row, 1, 1, 3);
    ++row;
    grid->addWidget(commandHint_, row, 1, 1, 3);
    ++row;
    grid->addWidget(buddyLabel(QStringLiteral("&Parameters:"), parameters_, this), row, 0);
    grid->addWidget(parameters_, row, 1, 1, 3);
    ++row;
    grid->addWidget(buddyLabel(QStringLiteral("&Start in:"), path_, this), row, 0);
    grid->addWidget(path_, row, 1, 1, 2);
    grid->addWidget(browse_, row, 3);
    ++row;
    grid->addWidget(buddyLabel(QStringLiteral("Co&mment:"), comment_, this), row, 0);
    grid->addWidget(comment_, row, 1, 1, 3);
    ++row;
    grid->addWidget(buddyLabel(QStringLiteral("&Tags:"), tags_, this), row, 0);
    grid->addWidget(tags_, row, 1);
    grid->addWidget(buddyLabel(QStringLiteral("&Open as:"), openAs_, this), row, 2);
    grid->addWidget(openAs_, row, 3);
    ++row;
    grid->addWidget(buddyLabel(QStringLiteral("Hotke&y:"), hotkey_, this), row, 0);
    grid->addWidget(hotkey_, row, 1);
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(runas_);
    boxes->addWidget(history_);
    boxes->addWidget(onlyone_);
    boxes->addStretch();
    grid->addLayout(boxes, row, 2, 1, 2);
    ++row;
    auto* notes = new QHBoxLayout;
    notes->addWidget(icon_);
    notes->addWidget(removePermission_);
    notes->addWidget(enable_);
    notes->addStretch();
    notes->addWidget(apply_);
    grid->addLayout(notes, row, 0, 1, 4);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(3, 1);

    // An explicit chain in reading order, from the names field to Apply; firstControl and
    // lastControl return its two ends.
    setTabOrder(names_, command_);
    setTabOrder(command_, parameters_);
    setTabOrder(parameters_, path_);
    setTabOrder(path_, browse_);
    setTabOrder(browse_, comment_);
    setTabOrder(comment_, tags_);
    setTabOrder(tags_, openAs_);
    setTabOrder(openAs_, hotkey_);
    setTabOrder(hotkey_, runas_);
    setTabOrder(runas_, history_);
    setTabOrder(history_, onlyone_);
    setTabOrder(onlyone_, removePermission_);
    setTabOrder(removePermission_, enable_);
    setTabOrder(enable_, apply_);

    // Only what the user does counts as an edit: filling the group sets
    // texts and indexes without these signals.
    for (QLineEdit* field : {names_, command_, parameters_, path_, comment_})
        connect(field, &QLineEdit::textEdited, this, &KeywordEditGroup::edited);
    // The typed text is kept as the base that a later pick from the list adds to.
    connect(tags_->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        tagsBefore_ = text;
        Q_EMIT edited();
    });
    connect(tags_, &QComboBox::textActivated, this, &KeywordEditGroup::tagChosen);
    // activated fires only for a choice the user makes, not for setCurrentIndex in fill.
    connect(openAs_, &QComboBox::activated, this, &KeywordEditGroup::edited);
    for (QCheckBox* box : {runas_, history_, onlyone_})
        connect(box, &QCheckBox::clicked, this, &KeywordEditGroup::edited);
    connect(hotkey_, &HotkeyEdit::hotkeyChanged, this, &KeywordEditGroup::edited);
    for (QLineEdit* field : {command_, parameters_, path_})
        connect(field, &QLineEdit::textChanged, this, [this, field] { recolour(*field); });
    connect(browse_, &QPushButton::clicked, this, &KeywordEditGroup::chooseFolder);
    connect(removePermission_, &QPushButton::clicked, this, [this] {
        // The permission goes with the commit; until then "Apply" can still
        // take it away or another row drop the change.
        permissionShown_ = false;
        removePermission_->setVisible(false);
        Q_EMIT edited();
    });
    connect(enable_, &QPushButton::clicked, this, &KeywordEditGroup::enableRequested);
    connect(apply_, &QPushButton::clicked, this, &KeywordEditGroup::applyRequested);

    // An empty fill with no word: empty fields and the whole group disabled until the owner fills
    // it.
    fill({}, {}, {}, nullptr, QString());
}

QWidget* KeywordEditGroup::firstControl() const {
    return names_;
}

QWidget* KeywordEditGroup::lastControl() const {
    return apply_;
}

void KeywordEditGroup::fill(const KeywordEditFields& f, const NameCheck& check,
                            const QStringList& tags, const TExeWord* word,
                            const QString& commandHint) {
    // setText would move the caret to the end of a field being typed in;
    // only a changed value is set.
    auto set = [](QLineEdit* field, const QString& text) {
        if (field->text() != text) field->setText(text);
    };
    set(names_, f.keywords);
    set(command_, f.command);
    set(parameters_, f.parameters);
    set(path_, f.path);
    set(comment_, f.comment);
    {
        // The list is rebuilt only when the count or any item text differs. Index -1 then selects
        // no item, so the line edit shows `f.tags` rather than a list entry.
        const QSignalBlocker block(tags_);
        if (tags_->count() != tags.size() || [&] {
                for (int i = 0; i < tags.size(); ++i)
                    if (tags_->itemText(i) != tags[i]) return true;
                return false;
            }()) {
            tags_->clear();
            tags_->addItems(tags);
        }
        tags_->setCurrentIndex(-1);
        set(tags_->lineEdit(), f.tags);
    }
    // A later pick from the list adds to the filled tags, not to text from an earlier keyword.
    tagsBefore_ = f.tags;
    // An out-of-range value is pulled to the nearest item: with four items, 7 gives 3 and -2 gives
    // 0.
    openAs_->setCurrentIndex(std::clamp(f.open, 0, openAs_->count() - 1));
    runas_->setChecked(f.runas);
    history_->setChecked(f.addtohistory);
    onlyone_->setChecked(f.onlyone);
    // A field that shows the same hotkey is left alone: it may be capturing.
    const int key = f.key <= 0 ? -1 : f.key;
    // Keys of 0 or less count as none (-1). Modifiers are compared only when a key is set, so a
    // field showing no key is left alone for f.key 0 whatever `keymod` says.
    if (hotkey_->key() != key || (key != -1 && hotkey_->modifiers() != f.keymod))
        hotkey_->setHotkey(f.key, f.keymod);

    permissionShown_ = f.permissionShown;
    permissionlevel_ = f.permissionlevel;
    disabledShown_ = f.disabledShown;
    // Both buttons show only when there is a word and its flag is set. The permission hint doubles
    // as the accessible description.
    removePermission_->setVisible(word && f.permissionShown);
    removePermission_->setToolTip(f.permissionShown ? permissionHint(f.permissionlevel)
                                                    : QString());
    removePermission_->setAccessibleDescription(removePermission_->toolTip());
    enable_->setVisible(word && f.disabledShown);
    commandHint_->setText(commandHint);

    if (word) {
        // An icon path naming an existing file is used as the icon. Otherwise a standard icon is
        // shown: the file icon when the command contains "/", the command-link icon when it does
        // not.
        const QString expanded = word->iconpath.trimmed();
        const bool exists = !expanded.isEmpty() && QFileInfo::exists(expanded);
        const QIcon icon =
            exists ? QIcon(expanded)
                   : style()->standardIcon(word->command.contains(u'/') ? QStyle::SP_FileIcon
                                                                        : QStyle::SP_CommandLink);
        icon_->setPixmap(icon.pixmap(24, 24));
        icon_->setToolTip(iconHint(*word, exists));
    } else {
        icon_->clear();
        icon_->setToolTip(QString());
    }
    icon_->setAccessibleDescription(icon_->toolTip());

    showNameCheck(check);
    // A null word disables every control in the group, including Apply.
    setEnabled(word != nullptr);
}

KeywordEditFields KeywordEditGroup::fields() const {
    KeywordEditFields f;
    f.keywords = names_->text();
    f.command = command_->text();
    f.parameters = parameters_->text();
    f.path = path_->text();
    f.comment = comment_->text();
    f.tags = tags_->currentText();
    f.open = openAs_->currentIndex();
    f.runas = runas_->isChecked();
    f.addtohistory = history_->isChecked();
    f.onlyone = onlyone_->isChecked();
    f.key = hotkey_->key();
    // With no key the modifiers are reported as -1, whatever the field holds.
    f.keymod = hotkey_->key() == -1 ? -1 : hotkey_->modifiers();
    f.permissionShown = permissionShown_;
    f.permissionlevel = permissionlevel_;
    f.disabledShown = disabledShown_;
    return f;
}

void KeywordEditGroup::showNameCheck(const NameCheck& check) {
    status_->setText(check.status);
    // Red is set only for the Active and Inactive groups; a fresh QPalette drops the red again.
    if (!check.namesFieldRed()) {
        names_->setPalette(QPalette()); // the inherited colours again
        return;
    }
    QPalette p = names_->palette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive})
        p.setColor(g, QPalette::Text, Qt::red);
    names_->setPalette(p);
}

void KeywordEditGroup::recolour(QLineEdit& field) {
    // Colouring follows Setup's separator and its syntax-highlight setting.
    colourCommandField(field, setup_.separator, setup_.syntaxhighlight);
}

void KeywordEditGroup::chooseFolder() {
    // The chooser opens at the current text. A cancel returns empty and changes nothing. setText
    // raises no textEdited, so edited is emitted by hand.
    const QString folder = QFileDialog::getExistingDirectory(
        this, QStringLiteral("Start in"), path_->text(), QFileDialog::ShowDirsOnly);
    if (folder.isEmpty()) return;
    path_->setText(folder);
    Q_EMIT edited();
}

// By now the line edit may show only the chosen item, so the text from before (`tagsBefore_`) is
// the base. With "work tools", picking "Tools" leaves it unchanged (case is ignored), and picking
// "daily" gives "work tools daily".
void KeywordEditGroup::tagChosen(const QString& tag) {
    // Picking a tag adds it to those the keyword has, once.
    QStringList have = tagsBefore_.split(u' ', Qt::SkipEmptyParts);
    if (!tag.isEmpty() && !have.contains(tag, Qt::CaseInsensitive)) have.append(tag);
    const QString text = have.join(u' ');
    {
        const QSignalBlocker block(tags_);
        tags_->setCurrentIndex(-1);
        tags_->lineEdit()->setText(text);
    }
    tagsBefore_ = text;
    Q_EMIT edited();
}

} // namespace lorvanta
