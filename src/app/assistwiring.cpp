// Input assist on the launcher window: the picker laid over the window below
// the input box (or inside the editor), its rows from the assist logic, and
// what choosing a row does to the input or the editor.

#include "app/launcherwindow.h"
#include "appearance/skins/colour.h"
#include "commands/engine.h"
#include "pane/assist/assistpicker.h"
#include "pane/resultpane.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QTimer>

namespace lorvanta {

namespace {

// How far below the editor's top the picker opens, unscaled.
constexpr int kEditorOffset = 25;
// How much the picker's background stands out from the input's.
constexpr int kShade = 23;

} // namespace

void LauncherWindow::requestInputAssist(bool fromEditor) {
    // Later, so that the key event is done before the picker takes the focus.
    QTimer::singleShot(25, this, [this, fromEditor] { openInputAssist(fromEditor); });
}

bool LauncherWindow::inputAssistOpen() const {
    return picker_ && picker_->isVisible();
}

AssistContext LauncherWindow::assistContext() const {
    AssistContext c;
    if (assist_ && assist_->sender() == AssistSender::Editor) {
        c.text = pane_->editText();
        c.caret = pane_->editCaret();
        return c;
    }
    c.text = edit_->text();
    c.caret = edit_->hasSelectedText() ? edit_->selectionStart() : edit_->cursorPosition();
    c.infoLine = controller_->infoLine();
    return c;
}

void LauncherWindow::openInputAssist(bool fromEditor) {
    if (!assist_) {
        InputAssist::Hooks hooks;
        hooks.expandBasic = [this](const QString& t) {
            return engine_.expander.ExpandBasic(t, true);
        };
        hooks.substituteParameters = [this](const QString& tmpl, const QString& params) {
            return engine_.expander.SubstituteParameters(tmpl, params, false);
        };
        hooks.home = QDir::homePath();
        assist_ = std::make_unique<InputAssist>(core_.setup, core_.store, core_.history,
                                                std::move(hooks));
    }
    // A hide may have come between the key and now.
    if (assist_->suppressed() || !isVisible()) return;
    if (fromEditor && !pane_->editShown()) return;
    // The editor's text area has the window's focus when Ctrl+Space came
    // from it.
    assistAnchor_ = fromEditor ? focusWidget() : nullptr;
    if (assistAnchor_ && !pane_->isAncestorOf(assistAnchor_)) assistAnchor_ = nullptr;
    if (!picker_) {
        picker_ = new AssistPicker(this);
        connect(picker_, &AssistPicker::chosen, this,
                [this](const QString& row, bool soft) { chooseAssistRow(row, soft); });
        connect(picker_, &AssistPicker::nextMode, this, [this] {
            QTimer::singleShot(25, this, [this] {
                if (inputAssistOpen()) buildAssist(true);
            });
        });
        connect(picker_, &AssistPicker::dismissed, this, [this] {
            const bool editor = assist_->sender() == AssistSender::Editor;
            closeInputAssist();
            if (editor)
                pane_->focusEditor();
            else
                edit_->setFocus();
        });
    }
    closeInputAssist();
    assist_->setSender(fromEditor ? AssistSender::Editor : AssistSender::Input);
    buildAssist(false);
}

void LauncherWindow::buildAssist(bool isUpdate) {
    const AssistRows rows = assist_->build(assistContext(), isUpdate);
    const int textColour = core_.setup.textcolor, back = core_.setup.textbackcolor;
    const bool light = colourFromStored(back).lightness() > 127;
    AssistPicker::Look look;
    look.text = colourFromStored(textColour);
    look.background = colourFromStored(shiftedColour(back, light ? -kShade : kShade));
    look.border = look.background;
    look.fontSize = core_.setup.assistfontsize;
    look.scale = designScale();
    picker_->setLook(look);
    picker_->setRows(rows.rows, rows.label, rows.message);
    placeAssist();
}

void LauncherWindow::placeAssist() {
    QPoint at;
    const QPoint editorOffset(0, int(kEditorOffset * designScale() + 0.5));
    if (assist_->sender() == AssistSender::Editor)
        at = (assistAnchor_ ? static_cast<QWidget*>(assistAnchor_) : pane_)
                 ->mapTo(this, editorOffset);
    else
        at = edit_->mapTo(this, QPoint(0, edit_->height()));
    // A child of the window: the window grows to hold it and gives the room
    // back when it closes.
    if (picker_->width() > width() - at.x()) picker_->resize(width() - at.x(), picker_->height());
    const int bottom = at.y() + picker_->height();
    if (bottom > height()) {
        setFixedSize(width(), bottom);
        assistGrew_ = true;
        updateShape();
    }
    picker_->open(at);
}

void LauncherWindow::closeInputAssist() {
    if (!picker_) return;
    const bool hadFocus = picker_->isAncestorOf(focusWidget());
    picker_->hide();
    if (assistGrew_) {
        assistGrew_ = false;
        layoutWindow(pane_ && !pane_->isHidden());
    }
    if (hadFocus && assist_ && assist_->sender() == AssistSender::Input) edit_->setFocus();
}

void LauncherWindow::chooseAssistRow(const QString& row, bool soft) {
    const AssistContext context = assistContext();
    const AssistChoice choice = assist_->select(row, soft, context);
    if (choice.action == AssistChoice::Action::None) return;
    const bool editor = assist_->sender() == AssistSender::Editor;
    closeInputAssist();
    if (!editor && controller_->infoLine()) controller_->SetNewWord({}, false, true);
    if (choice.action == AssistChoice::Action::RunSource) {
        ExecuteFlags f;
        f.forcenohist = true;
        f.iskeydown = true;
        f.forcerunas = QGuiApplication::keyboardModifiers() & Qt::ShiftModifier;
        engine_.execution.DoExecute(choice.text, f);
        return;
    }
    if (editor) {
        pane_->setEditText(choice.text, int(choice.text.size()));
        pane_->focusEditor();
        // The editor's own Execute runs what it holds.
        if (choice.run) Q_EMIT pane_->executeEdit(pane_->editText());
        return;
    }
    controller_->SetNewWord(choice.text, false, true);
    edit_->setFocus();
    if (choice.run) {
        ExecuteFlags f;
        f.iskeydown = true;
        engine_.execution.DoExecute(edit_->text(), f);
    }
}

} // namespace lorvanta
