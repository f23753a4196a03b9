/*
 * Builds the first-start wizard from five pages whose widgets write each choice into the shared
 * Setup as soon as it changes. Plain keys go through store(), which checks the text with
 * applySettingValue() and tells the applied hook about each stored change. The skin, the hotkey
 * and the autostart entry go through their own hooks instead. Page ids are the Step values, so the
 * wizard shows the pages in that order. The ready page is filled each time it is entered, so it
 * names the hotkey chosen just before, and done() asks the writeSettings hook to write once,
 * however the wizard ends.
 */
#include "firstrunwizard.h"

#include "instantbutton.h"
#include "platform/keys/hotkeytext.h"
#include "settings/pages/settingsmodel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <array>

namespace lorvanta {

namespace {

// One choice of the keep-time box: the hour count, kept as the combo item's data, and the label
// shown for it.
struct ClipKeep {
    int hours;
    const char* label;
};

// How long clips are kept, as `clipboardhours` counts it.
constexpr std::array kClipKeeps{
    ClipKeep{0, "Until Lorvanta quits (never saved to disk)"},
    ClipKeep{24, "One day, saved on disk"},
    ClipKeep{168, "One week, saved on disk"},
    ClipKeep{720, "30 days, saved on disk"},
};

// Creates an unparented page; setPage() in the constructor hands it to the wizard, which then owns
// it.
QWizardPage* newPage(const QString& title, const QString& subTitle) {
    auto* page = new QWizardPage;
    page->setTitle(title);
    page->setSubTitle(subTitle);
    return page;
}

// The settings text of a check box state, in the form store() compares with and stores for the
// boolean keys.
QString checkedText(bool on) {
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

FirstRunWizard::FirstRunWizard(Setup& setup, FirstRunWizardHooks hooks, QWidget* parent)
    : QWizard(parent), setup_(setup), hooks_(std::move(hooks)) {
    setWindowTitle(QStringLiteral("Welcome to Lorvanta"));
    setAccessibleName(QStringLiteral("Welcome to Lorvanta"));
    setOption(QWizard::NoBackButtonOnStartPage, true);
    // Every choice is already kept: leaving early cancels nothing.
    setButtonText(QWizard::CancelButton, QStringLiteral("Close"));
    // Alt+N, Alt+B and Alt+F act before the next key is read.
    setButton(QWizard::NextButton, new InstantButton(QStringLiteral("&Next >"), this));
    setButton(QWizard::BackButton, new InstantButton(QStringLiteral("< &Back"), this));
    setButton(QWizard::FinishButton, new InstantButton(QStringLiteral("&Finish"), this));
    // The Step values are the page ids, and QWizard goes from each id to the next higher one, so
    // the pages come in enum order and currentId() can be compared with a Step.
    setPage(SkinStep, skinStep());
    setPage(HotkeyStep, hotkeyStep());
    setPage(StartStep, startStep());
    setPage(ClipboardStep, clipboardStep());
    setPage(ReadyStep, readyStep());
    connect(this, &QWizard::currentIdChanged, this, [this](int id) {
        // Enter on the hotkey field would start a capture: keyboard users
        // passing through go on with Enter, and reach the field by Alt+M.
        if (id == HotkeyStep) button(QWizard::NextButton)->setFocus();
        // Filled on each entry rather than at construction, so the text names the hotkey as it
        // stands now, even after going back to the hotkey step and changing it.
        if (id == ReadyStep) showReady();
    });
}

QWizardPage* FirstRunWizard::skinStep() {
    auto* page =
        newPage(QStringLiteral("Welcome to Lorvanta"),
                QStringLiteral("Pick how the launcher looks. Each choice here is kept at once, and "
                               "everything can be changed later in the settings."));
    auto* layout = new QVBoxLayout(page);
    picker_ = new SkinPicker(setup_, hooks_.skins, page);
    picker_->setObjectName(QStringLiteral("skinPicker"));
    // A fallback name is set only when the picker has not named itself.
    if (picker_->accessibleName().isEmpty()) picker_->setAccessibleName(QStringLiteral("Skin"));
    layout->addWidget(picker_);
    return page;
}

QWizardPage* FirstRunWizard::hotkeyStep() {
    auto* page = newPage(QStringLiteral("The hotkey"),
                         hooks_.hotkey.waylandSession
                             ? QStringLiteral("The key combination that shows Lorvanta from "
                                              "anywhere; on Wayland the desktop provides it.")
                             : QStringLiteral("The key combination that shows Lorvanta from "
                                              "anywhere."));
    auto* layout = new QVBoxLayout(page);
    // The page shares setup_ and the hotkey hooks, so a hotkey pressed here is registered and
    // stored by the page itself, not through store().
    auto* hotkeys = new HotkeysPage(setup_, hooks_.hotkey, page);
    hotkeys->setObjectName(QStringLiteral("hotkeysPage"));
    layout->addWidget(hotkeys);
    return page;
}

QWizardPage* FirstRunWizard::startStep() {
    auto* page = newPage(QStringLiteral("Start and hide"),
                         QStringLiteral("When Lorvanta runs and when it gets out of the way."));
    auto* layout = new QVBoxLayout(page);

    autostart_ = new QCheckBox(QStringLiteral("&Start Lorvanta when I log in"), page);
    autostart_->setObjectName(QStringLiteral("autostart"));
    autostart_->setAccessibleName(QStringLiteral("Start Lorvanta when I log in"));
    // When the hook is given, it reports whether the login entry really exists; Setup's flag is
    // used only without it.
    autostart_->setChecked(hooks_.autostartOn ? hooks_.autostartOn() : setup_.autostart);
    connect(autostart_, &QCheckBox::toggled, this, &FirstRunWizard::setAutostart);
    layout->addWidget(autostart_);

    const SetupKeyDef* hideKey = findSetupKey(u"hide");
    auto* hide = new QCheckBox(QStringLiteral("Auto-&hide: hide Lorvanta when it loses the "
                                              "focus and after a successful command"),
                               page);
    hide->setObjectName(QStringLiteral("hide"));
    hide->setAccessibleName(QStringLiteral("Auto-hide"));
    // findSetupKey() may find no such key, and the box then simply has no description.
    if (hideKey) hide->setAccessibleDescription(QString::fromUtf16(hideKey->help));
    hide->setChecked(setup_.hide);
    connect(hide, &QCheckBox::toggled, this, [this](bool on) { store(u"hide", checkedText(on)); });
    layout->addWidget(hide);
    layout->addStretch(1);
    return page;
}

QWizardPage* FirstRunWizard::clipboardStep() {
    auto* page = newPage(QStringLiteral("Clipboard history"),
                         QStringLiteral("Lorvanta can remember the texts you copy; type "
                                        "\"clipboard\" to list them and pick one again."));
    auto* layout = new QVBoxLayout(page);

    auto* record = new QCheckBox(QStringLiteral("Keep a &history of copied text"), page);
    record->setObjectName(QStringLiteral("clipboardsniffer"));
    record->setAccessibleName(QStringLiteral("Keep a history of copied text"));
    record->setChecked(setup_.clipboardsniffer);
    layout->addWidget(record);

    auto* form = new QFormLayout;
    clipHours_ = new QComboBox(page);
    clipHours_->setObjectName(QStringLiteral("clipboardhours"));
    clipHours_->setAccessibleName(QStringLiteral("How long clips are kept"));
    bool listed = false;
    for (const ClipKeep& keep : kClipKeeps) {
        clipHours_->addItem(QString::fromLatin1(keep.label), keep.hours);
        // Notes whether the stored hour count equals one of the presets.
        listed = listed || keep.hours == setup_.clipboardhours;
    }
    if (!listed) {
        // A value set by hand stays offered as it is.
        clipHours_->addItem(QStringLiteral("%1 hours, saved on disk").arg(setup_.clipboardhours),
                            setup_.clipboardhours);
    }
    // Because of the extra item, findData() finds the stored value in every case; for example, 48
    // hours selects the added "48 hours, saved on disk". This runs before currentIndexChanged is
    // connected below, so choosing the start index stores nothing.
    clipHours_->setCurrentIndex(clipHours_->findData(setup_.clipboardhours));
    // A keep time means nothing without the history, so the box is enabled only while recording is
    // on, here and in the toggled handler below.
    clipHours_->setEnabled(setup_.clipboardsniffer);
    auto* keepLabel = new QLabel(QStringLiteral("&Keep clips:"), page);
    keepLabel->setBuddy(clipHours_);
    form->addRow(keepLabel, clipHours_);
    layout->addLayout(form);
    layout->addStretch(1);

    connect(record, &QCheckBox::toggled, this, [this](bool on) {
        clipHours_->setEnabled(on);
        store(u"clipboardsniffer", checkedText(on));
    });
    connect(clipHours_, &QComboBox::currentIndexChanged, this, &FirstRunWizard::chooseClipHours);
    return page;
}

QWizardPage* FirstRunWizard::readyStep() {
    auto* page = newPage(QStringLiteral("Ready"), QStringLiteral("Three things to try."));
    page->setFinalPage(true);
    auto* layout = new QVBoxLayout(page);
    ready_ = new QLabel(page);
    ready_->setObjectName(QStringLiteral("ready"));
    ready_->setWordWrap(true);
    // Rich text, because showReady() fills it with bold and code markup.
    ready_->setTextFormat(Qt::RichText);
    ready_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    ready_->setAccessibleName(QStringLiteral("Things to try"));
    layout->addWidget(ready_);
    layout->addStretch(1);
    return page;
}

void FirstRunWizard::showReady() {
    QString show;
    if (hooks_.hotkey.waylandSession) {
        // Values put into the rich text are HTML-escaped, so characters such as < or & in the
        // command or the key name show as typed.
        show =
            QStringLiteral("Show Lorvanta with its hotkey, or the key you bound to <code>%1</code>")
                .arg(hooks_.hotkey.toggleCommand.toHtmlEscaped());
    } else if (setup_.hotkey > 0) {
        show = QStringLiteral("Press <b>%1</b> to show Lorvanta")
                   .arg(HotkeyText(setup_.hotkeyadd, setup_.hotkey).toHtmlEscaped());
    } else {
        show = QStringLiteral("Show Lorvanta from its tray icon");
    }
    ready_->setText(
        QStringLiteral("<p>%1, then type:</p>"
                       "<p><b><code>g weather oslo</code></b> and Enter: searches the web "
                       "(<code>g</code> is the Google keyword).</p>"
                       "<p><b><code>2*(3+4)</code></b>: the calculator shows the result as you "
                       "type; Enter shows it for copying.</p>"
                       "<p><b><code>-s</code></b> and Enter, or <b>Ctrl+S</b>: the settings, "
                       "where the keywords and everything chosen here can be changed.</p>")
            .arg(show));
}

void FirstRunWizard::setAutostart(bool on) {
    if (hooks_.setAutostart && !hooks_.setAutostart(on)) {
        // The hook said why; the box shows what is really there.
        const QSignalBlocker block(autostart_);
        // Signals are blocked so that putting the box back does not emit toggled and call this
        // method again with the opposite value; Setup keeps its old value.
        autostart_->setChecked(!on);
        return;
    }
    // The entry is the hook's work; Setup only records it for the next write.
    setup_.autostart = on;
}

void FirstRunWizard::chooseClipHours(int index) {
    // A combo box reports -1 when it has no current item, and there is then no hour count to
    // store.
    if (index < 0) return;
    // The stored text is the item's hour count; for example, the one-week item stores "168".
    store(u"clipboardhours", QString::number(clipHours_->itemData(index).toInt()));
}

void FirstRunWizard::store(QStringView name, const QString& text) {
    const SetupKeyDef* key = findSetupKey(name);
    // Unknown names are ignored, and so is text equal to what Setup already holds, so setting a
    // box back to its stored state neither applies nor reports anything.
    if (!key || setupValueText(setup_, *key) == text) return;
    // A refused value leaves Setup untouched, and the applied hook hears only about values that
    // were stored.
    if (applySettingValue(setup_, *key, text).ok && hooks_.applied) hooks_.applied(*key);
}

bool FirstRunWizard::validateCurrentPage() {
    // Only the skin step needs a check; every other step keeps its choices the moment they are
    // made.
    if (currentId() == SkinStep) {
        const QString selected = picker_->selectedSkin();
        // A skin that cannot be loaded keeps the step (the hook said why).
        if (!selected.isEmpty() && selected != picker_->currentSkin() && hooks_.skins.choose &&
            !hooks_.skins.choose(selected))
            return false;
    }
    return QWizard::validateCurrentPage();
}

void FirstRunWizard::done(int result) {
    // One write for the whole wizard, whichever way it is left.
    if (!written_) {
        // The flag is set before the hook runs, so any later call to done() writes nothing more.
        written_ = true;
        if (hooks_.writeSettings) hooks_.writeSettings();
    }
    QWizard::done(result);
}

} // namespace lorvanta
