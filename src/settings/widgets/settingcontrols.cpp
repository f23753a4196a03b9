/*
 * Builds one editing widget per setting definition, and converts colours between QColor and the
 * 0x00BBGGRR integers settings store. createSettingControl picks the widget: kept or legacy keys
 * get a read-only text field, then the limits kind picks choice, colour, path or font widgets, and
 * otherwise the type picks a check box, a spin box or a text field. Each control takes its text
 * through setValue, returns it through value and reports a user change as the string to store
 * through edited. Loading never echoes back as an edit, because setValue either blocks the inner
 * widget's signals or sets text in a way that emits nothing, and text and font controls emit only
 * on commit and only when the text differs from what setValue last showed.
 */
#include "settingcontrols.h"

#include "platform/linux/dialogcaption.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <climits>

namespace lorvanta {

namespace {

// The caption is held as UTF-16 data.
QString caption(const SetupKeyDef& key) {
    return QString::fromUtf16(key.caption);
}

// A caption shown on a check box or button: "&" stands for itself.
QString literal(QString text) {
    // E.g. "A&B" becomes "A&&B", shown as "A&B" instead of "AB" with B as a mnemonic.
    return text.replace(u'&', QStringLiteral("&&"));
}

// No margins, so the control lines up with plain widgets beside it.
QHBoxLayout* bareRow(QWidget* owner) {
    auto* row = new QHBoxLayout(owner);
    row->setContentsMargins(0, 0, 0, 0);
    return row;
}

class BoolControl final : public SettingControl {
public:
    BoolControl(const SetupKeyDef& key, QWidget* parent)
        : SettingControl(key, parent), box_(new QCheckBox(literal(caption(key)), this)) {
        auto* row = bareRow(this);
        row->addWidget(box_);
        row->addStretch(1);
        setFocusTarget(box_);
        // Each toggle by the user is stored as "1" or "0"; setValue's QSignalBlocker keeps loading
        // from emitting.
        connect(box_, &QCheckBox::toggled, this,
                [this](bool on) { Q_EMIT edited(on ? QStringLiteral("1") : QStringLiteral("0")); });
    }
    QString value() const override {
        return box_->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    }
    void setValue(const QString& text) override {
        const QSignalBlocker quiet(box_);
        // Any trimmed text but "0" and empty checks the box: "1", "2" and "yes" are on, " 0 " is
        // off.
        box_->setChecked(text.trimmed() != u"0" && !text.trimmed().isEmpty());
    }
    // The check box shows the caption itself.
    bool showsCaption() const override { return true; }

private:
    QCheckBox* box_;
};

class NumberControl final : public SettingControl {
public:
    NumberControl(const SetupKeyDef& key, QWidget* parent)
        : SettingControl(key, parent), spin_(new QSpinBox(this)) {
        auto* row = bareRow(this);
        row->addWidget(spin_);
        row->addStretch(1);
        // Range limits bound the spin box; any other kind gets the whole int range.
        if (key.limits.kind == SetupLimitKind::Range)
            spin_->setRange(key.limits.min, key.limits.max);
        else
            spin_->setRange(INT_MIN, INT_MAX);
        // A value is stored when typing ends, not at each digit of "150".
        spin_->setKeyboardTracking(false);
        // Twelve digit widths fit the longest int, "-2147483648" (11 characters), with room to
        // spare.
        spin_->setMinimumWidth(spin_->fontMetrics().horizontalAdvance(u'0') * 12);
        setFocusTarget(spin_);
        // With keyboard tracking off, each valueChanged is a finished value, so the typed flag is
        // reset.
        connect(spin_, &QSpinBox::valueChanged, this, [this](int v) {
            typed_ = false;
            Q_EMIT edited(QString::number(v));
        });
        // Only the user types into the field (textEdited); a value set from
        // the settings does not count as typing.
        if (auto* field = spin_->findChild<QLineEdit*>())
            connect(field, &QLineEdit::textEdited, this, [this] { typed_ = true; });
    }
    QString value() const override { return QString::number(spin_->value()); }
    void setValue(const QString& text) override {
        const QSignalBlocker quiet(spin_);
        // A non-numeric text gives 0; a value outside the range is shown clamped by the spin box.
        spin_->setValue(text.toInt());
        typed_ = false;
    }
    void commit() override {
        // Only digits the user typed: a file value outside the bounds shows
        // clamped, and must not be stored clamped just because the dialog closed.
        if (typed_) spin_->interpretText();
        // Reset so that a later commit without new typing does not interpret the text again.
        typed_ = false;
    }

private:
    QSpinBox* spin_;
    bool typed_ = false;
};

class ChoiceControl final : public SettingControl {
public:
    ChoiceControl(const SetupKeyDef& key, QWidget* parent)
        : SettingControl(key, parent), combo_(new QComboBox(this)) {
        auto* row = bareRow(this);
        row->addWidget(combo_);
        row->addStretch(1);
        // Items carry the stored value as data; listed_ counts them, so setValue can tell its own
        // unlisted entry from the choices.
        for (const SetupChoice& c : setupChoices(key))
            combo_->addItem(c.label, c.value);
        listed_ = combo_->count();
        combo_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        setFocusTarget(combo_);
        connect(combo_, &QComboBox::currentIndexChanged, this,
                [this](int i) { Q_EMIT edited(combo_->itemData(i).toString()); });
    }
    QString value() const override { return combo_->currentData().toString(); }
    void setValue(const QString& text) override {
        const QSignalBlocker quiet(combo_);
        // Drops an unlisted entry a previous setValue added, so at most one is ever present.
        while (combo_->count() > listed_)
            combo_->removeItem(combo_->count() - 1);
        int at = -1;
        for (int i = 0; i < listed_ && at < 0; ++i) {
            const QString v = combo_->itemData(i).toString();
            // Matches without case, and for Int keys also by number: "07" matches a choice stored
            // as "7", and a non-numeric text compares as "0".
            if (v.compare(text.trimmed(), Qt::CaseInsensitive) == 0 ||
                (key().type == SetupType::Int && v == QString::number(text.toInt())))
                at = i;
        }
        if (at < 0) {
            // A value from the file that is no listed choice stays visible
            // (and stored) until the user picks another.
            combo_->addItem(QStringLiteral("%1 (not a listed choice)").arg(text), text);
            // The entry's data is the raw text, so value() returns what the file held: "9" shows
            // as "9 (not a listed choice)" and value() stays "9".
            at = combo_->count() - 1;
        }
        // Signals are blocked, so this index change emits nothing.
        combo_->setCurrentIndex(at);
    }

private:
    QComboBox* combo_;
    int listed_ = 0;
};

// One-line text fields: plain texts, paths (with "Browse..."), and what
// cannot be edited here (shown read-only).
class TextControl : public SettingControl {
public:
    // A read-only field connects nothing, so commit is never run from it.
    TextControl(const SetupKeyDef& key, QWidget* parent, bool readOnly = false)
        : SettingControl(key, parent), edit_(new QLineEdit(this)), readOnly_(readOnly) {
        row_ = bareRow(this);
        row_->addWidget(edit_, 1);
        edit_->setReadOnly(readOnly);
        edit_->setMinimumWidth(edit_->fontMetrics().horizontalAdvance(u'M') * 16);
        setFocusTarget(edit_);
        // editingFinished comes on Enter and on focus loss, each running commit.
        if (!readOnly) connect(edit_, &QLineEdit::editingFinished, this, [this] { commit(); });
    }
    QString value() const override { return edit_->text(); }
    void setValue(const QString& text) override {
        // shown_ is what commit compares against; setText emits no editingFinished.
        shown_ = text;
        edit_->setText(text);
        // Cursor at 0 shows the start of a long path rather than its end.
        edit_->setCursorPosition(0);
    }
    void commit() override {
        // Emits only text that differs from what setValue last showed; a read-only field never
        // emits.
        if (!readOnly_ && edit_->text() != shown_) Q_EMIT edited(edit_->text());
    }
    bool editable() const override { return !readOnly_; }

protected:
    QLineEdit* edit_;
    QHBoxLayout* row_;

private:
    QString shown_;
    bool readOnly_;
};

class PathControl final : public TextControl {
public:
    PathControl(const SetupKeyDef& key, QWidget* parent) : TextControl(key, parent) {
        auto* browse = new QPushButton(QStringLiteral("Browse..."), this);
        browse->setAccessibleName(QStringLiteral("Browse for %1").arg(caption(key)));
        // row_ comes from TextControl, so Browse sits right of the field.
        row_->addWidget(browse);
        connect(browse, &QPushButton::clicked, this, [this] { chooseFile(); });
    }

private:
    void chooseFile() {
        QFileDialog dialog(this, caption(key()));
        // AnyFile accepts a name that does not exist yet.
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        const QFileInfo current(edit_->text());
        // Opens in the folder of the current text when that folder exists, else in the home
        // folder; a relative text is resolved against the working folder.
        dialog.setDirectory(!edit_->text().isEmpty() && current.absoluteDir().exists()
                                ? current.absolutePath()
                                : QDir::homePath());
        // A file is preselected only when it exists.
        if (current.exists()) dialog.selectFile(current.absoluteFilePath());
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
        // Stored with native separators; commit then emits if this differs from what setValue
        // showed.
        edit_->setText(QDir::toNativeSeparators(dialog.selectedFiles().first()));
        commit();
        edit_->setFocus();
    }
};

class FontControl final : public SettingControl {
public:
    FontControl(const SetupKeyDef& key, QWidget* parent)
        : SettingControl(key, parent), combo_(new QFontComboBox(this)) {
        bareRow(this)->addWidget(combo_);
        // A family this system lacks (settings brought from elsewhere) stays
        // as written rather than being swapped for a look-alike.
        combo_->setEditable(true);
        // NoInsert keeps a typed family out of the list.
        combo_->setInsertPolicy(QComboBox::NoInsert);
        setFocusTarget(combo_);
        // Picking from the list and finishing the typed text both commit; commit emits only a
        // family different from the shown one.
        connect(combo_, &QComboBox::textActivated, this, [this] { commit(); });
        connect(combo_->lineEdit(), &QLineEdit::editingFinished, this, [this] { commit(); });
    }
    QString value() const override { return combo_->currentText(); }
    void setValue(const QString& text) override {
        // Blocked so setEditText fires no signal that could commit.
        const QSignalBlocker quiet(combo_);
        shown_ = text;
        combo_->setEditText(text);
    }
    void commit() override {
        if (combo_->currentText() != shown_) Q_EMIT edited(combo_->currentText());
    }

private:
    QFontComboBox* combo_;
    QString shown_;
};

// A colour button for 0x00BBGGRR numbers and for "RRGGBB" texts; a text
// colour may also be cleared ("not set").
class ColourControl final : public SettingControl {
public:
    ColourControl(const SetupKeyDef& key, QWidget* parent)
        : SettingControl(key, parent), button_(new QPushButton(this)),
          asText_(key.limits.kind == SetupLimitKind::ColourText) {
        auto* row = bareRow(this);
        row->addWidget(button_);
        setFocusTarget(button_);
        connect(button_, &QPushButton::clicked, this, [this] { choose(); });
        if (asText_) {
            auto* clear = new QPushButton(QStringLiteral("Clear"), this);
            clear->setAccessibleName(QStringLiteral("Clear %1").arg(caption(key)));
            row->addWidget(clear);
            connect(clear, &QPushButton::clicked, this, [this] {
                // Emits an empty text only when the stored text is not already empty.
                if (!value_.isEmpty()) Q_EMIT edited(QString());
            });
        }
        row->addStretch(1);
    }
    QString value() const override { return value_; }
    void setValue(const QString& text) override {
        value_ = text;
        const QColor c = colour();
        // An icon-size swatch filled with the colour and framed in the button's text colour; an
        // invalid colour gives a transparent swatch, no frame and "Not set".
        QPixmap swatch(button_->iconSize());
        swatch.fill(c.isValid() ? c : QColor(Qt::transparent));
        if (c.isValid()) {
            QPainter p(&swatch);
            p.setPen(button_->palette().color(QPalette::ButtonText));
            p.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
        }
        button_->setIcon(QIcon(swatch));
        // E.g. "#FF8000".
        button_->setText(c.isValid() ? c.name(QColor::HexRgb).toUpper()
                                     : QStringLiteral("Not set"));
    }

private:
    QColor colour() const {
        // Integer form: a non-numeric text gives 0, which is black.
        if (!asText_) return colourFromSetting(value_.toInt());
        QString hex = value_.trimmed();
        if (hex.startsWith(u'#')) hex.remove(0, 1);
        // "ff8000" and "#ff8000" are read; any other length, such as "F80", or non-hex digits give
        // an invalid colour, shown as "Not set".
        return hex.size() == 6 ? QColor(u'#' + hex) : QColor();
    }
    void choose() {
        // Starts at white when no valid colour is set.
        QColorDialog dialog(colour().isValid() ? colour() : QColor(Qt::white), this);
        dialog.setWindowTitle(caption(key()));
        platform::keepCaptionWhole(dialog);
        if (dialog.exec() != QDialog::Accepted) return;
        const QColor c = dialog.selectedColor();
        if (!c.isValid()) return;
        // Text keys store six hex digits without '#', e.g. "FF8000"; integer keys store
        // colourToSetting's value, e.g. (255,128,0) gives 255 | 128<<8 = 33023.
        Q_EMIT edited(asText_ ? c.name(QColor::HexRgb).mid(1).toUpper()
                              : QString::number(colourToSetting(c)));
    }

    QPushButton* button_;
    bool asText_;
    QString value_;
};

} // namespace

SettingControl::SettingControl(const SetupKeyDef& key, QWidget* parent)
    : QWidget(parent), key_(key) {
    // The object name is the key's name.
    setObjectName(QString::fromUtf16(key.name));
}

// The inner widget gets the caption as accessible name and the help as description; setFocusProxy
// passes focus given to this control, such as from a label buddy, on to it.
void SettingControl::setFocusTarget(QWidget* target) {
    focusTarget_ = target;
    target->setAccessibleName(caption(key_));
    target->setAccessibleDescription(QString::fromUtf16(key_.help));
    setFocusProxy(target);
}

SettingControl* createSettingControl(const SetupKeyDef& key, QWidget* parent) {
    // Kept and Legacy keys are always read-only, whatever their kind or type.
    if (key.apply == SetupApply::Kept || key.flag == SetupFlag::Legacy)
        return new TextControl(key, parent, true);
    switch (key.limits.kind) {
    case SetupLimitKind::Choices:
        return new ChoiceControl(key, parent);
    case SetupLimitKind::Colour:
    case SetupLimitKind::ColourText:
        return new ColourControl(key, parent);
    case SetupLimitKind::Path:
        return new PathControl(key, parent);
    case SetupLimitKind::Font:
        return new FontControl(key, parent);
    case SetupLimitKind::Range:
    case SetupLimitKind::Plain:
    case SetupLimitKind::NonEmpty:
        // These kinds fall through to the type; a Range Int becomes a spin box with those bounds.
        break;
    }
    switch (key.type) {
    case SetupType::Bool:
        return new BoolControl(key, parent);
    case SetupType::Int:
        return new NumberControl(key, parent);
    case SetupType::Float:
    case SetupType::String:
        break;
    }
    // Float and String keys end here as editable text fields.
    return new TextControl(key, parent);
}

QColor colourFromSetting(int bgr) {
    // The low byte is red: 0x0080FF gives red 0xFF, green 0x80, blue 0x00.
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

int colourToSetting(const QColor& colour) {
    // The inverse of colourFromSetting; alpha is dropped and the top byte stays 0.
    return colour.red() | (colour.green() << 8) | (colour.blue() << 16);
}

} // namespace lorvanta
