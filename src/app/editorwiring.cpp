// The pane's multi-line editor as the window connects it: opening and
// closing it, running its text, the input box following it, dimming, and
// what its keys and menu reach of the launcher (keywords, settings, notes,
// placement, input assist, spelling).

#include "app/launcherwindow.h"
#include "appearance/skins/colour.h"
#include "appearance/widgets/titlewidgets.h"
#include "commands/engine.h"
#include "commands/text/textrules.h"
#include "notes/notecommands.h"
#include "notes/spelling/speller.h"
#include "pane/editor/editorlogic.h"
#include "pane/resultpane.h"
#include "shell/showhide/showhide.h"

namespace lorvanta {

void LauncherWindow::connectEditor() {
    MultiEdit& editor = pane_->editor();
    MultiEditHooks hooks;
    hooks.openKeywordEditor = [this] { openKeywordsOrSay(); };
    hooks.openSettings = [this] { openSettingsOrSay(); };
    hooks.focusInput = [this] { edit_->setFocus(); };
    hooks.addToNotes = [this](const QString& text) {
        if (!extensions_.notes)
            notAvailable(QStringLiteral("Notes are"));
        else
            extensions_.notes->SaveAsNewNote(text);
    };
    hooks.regexEntries = [this] { return regexKeywords(core_.store); };
    hooks.rewrite = [](const QString& rules, const QString& text,
                       QString* error) -> std::optional<QString> {
        RewriteResult r = RegexTransform(rules, text);
        if (!r.ok) {
            *error = r.error;
            return std::nullopt;
        }
        return r.text;
    };
    // The editor waited the 25 ms already.
    hooks.inputAssist = [this] { openInputAssist(true); };
    hooks.spellingChanged = [this](bool on) {
        core_.setup.spellcheckedit = on;
        toast(QStringLiteral("Spell checking turned ") +
              (on ? QStringLiteral("on") : QStringLiteral("off")));
    };
    hooks.speller = [this] { return speller(); };
    hooks.placement = [this](bool shift, bool ctrl) {
        if (showHide_) showHide_->placer().f11(shift, ctrl);
    };
    hooks.browser = [this](bool) { notAvailable(QStringLiteral("The browser pane is")); };
    hooks.toast = [this](const QString& message) { toast(message); };
    editor.setHooks(std::move(hooks));
    connect(pane_, &ResultPane::editClosed, this, [this](int caret) { closeExpandedEdit(caret); });
    connect(pane_, &ResultPane::executeEdit, this,
            [this](const QString& text, Qt::KeyboardModifiers held) { runEditor(text, held); });
    connect(&editor, &MultiEdit::textEdited, this,
            [this](const QString& text, int caret) { mirrorEditor(text, caret); });
    connect(&editor, &MultiEdit::focusGained, this, [this] { dimInput(true); });
}

std::shared_ptr<Speller> LauncherWindow::speller() {
    if (spellerOpened_) return speller_;
    spellerOpened_ = true;
    const QString named = core_.setup.notesspelllanguage.trimmed();
    QString error;
    speller_ =
        Speller::open(dataFolder_, named.isEmpty() ? QStringLiteral("en_US") : named, &error);
    // A language without a dictionary here still gets English checked.
    if (!speller_ && !named.isEmpty())
        speller_ = Speller::open(dataFolder_, QStringLiteral("en_US"), &error);
    return speller_;
}

void LauncherWindow::openExpandedEdit() {
    placePane(false, 200);
    const Setup& s = core_.setup;
    QFont f = edit_->font();
    if (s.expandfontsize > 0)
        f.setPointSize(s.expandfontsize);
    else if (s.fontsize > 0 && f.pointSizeF() > 0)
        // The list's size, or the middle of the input's and the list's when
        // that is larger; the input font carries the design's scale.
        f.setPointSizeF(f.pointSizeF() *
                        std::max(double(s.listfontsize), (s.fontsize + s.listfontsize) / 2.0) /
                        s.fontsize);
    pane_->setFont(f);
    const std::optional<int> text = storedFromColourText(s.expandfontcolor);
    pane_->editor().setColours(design_.inputBack,
                               text ? colourFromStored(*text) : design_.inputText);
    pane_->editor().setSpellChecking(s.spellcheckedit);
    pane_->openExpandedEdit(edit_->text(), edit_->cursorPosition(), true, s.expandf4);
}

// Back from the editor: the box takes its caret, the focus and its colours,
// and the list follows the input again.
void LauncherWindow::closeExpandedEdit(int caret, bool noRefresh) {
    pane_->dismissCustomElements();
    edit_->setCursorPosition(caret);
    edit_->setFocus();
    dimInput(false);
    if (display_.rows().empty()) collapsePane(); // no empty list where the editor was
    if (core_.setup.autodropdown && !noRefresh) controller_->ProcessInput(4);
}

// Enter with Ctrl, Alt or Shift, or "Execute": the editor's whole text runs
// as one input line, Shift elevated, Alt in the browser.
void LauncherWindow::runEditor(const QString& text, Qt::KeyboardModifiers held) {
    if (edit_->text().startsWith(QStringLiteral("->"))) return;
    closeExpandedEdit(pane_->editCaret(), true);
    ExecuteFlags f;
    f.iskeydown = true;
    f.forcerunas = held & Qt::ShiftModifier;
    f.forcebrowser = held & Qt::AltModifier;
    engine_.execution.DoExecute(text, f);
}

// What reads the input (icon, title) sees the edited text; the box's own
// change handling stays out of it.
void LauncherWindow::mirrorEditor(const QString& text, int caret) {
    setInputQuietly(text);
    edit_->setCursorPosition(caret);
    updateTitle();
    if (core_.setup.diminput) {
        QPalette p = title_->palette();
        p.setColor(QPalette::WindowText, design_.titleText);
        title_->setPalette(p);
    }
}

void LauncherWindow::dimInput(bool dim) {
    const Setup& s = core_.setup;
    if (dim && !s.dimonexpand && !s.diminput) return;
    QPalette input = edit_->palette();
    QColor text = failed_ ? colourFromStored(s.failcolor) : design_.inputText;
    if (dim) text = dimColour(design_.inputText, design_.inputBack, s.dimamount);
    input.setColor(QPalette::Text, text);
    edit_->setPalette(input);
    QPalette title = title_->palette();
    title.setColor(QPalette::WindowText,
                   dim && s.diminput ? dimColour(design_.titleText, design_.inputBack, s.dimamount)
                                     : design_.titleText);
    title_->setPalette(title);
}

} // namespace lorvanta
