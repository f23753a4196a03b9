/*
 * Widget-free helpers of the pane's editor: zoom stepping, colour blending, the strip caption, and
 * editorKey, the table that maps a key and its exact modifiers to the action the editor's key
 * handler carries out.
 */
#include "editorlogic.h"

#include "core/keywords/keywordstore.h"

#include <algorithm>
#include <cmath>

namespace lorvanta {

int zoomIn(int percent) {
    // 495 steps to 500, and 500 stays 500.
    return percent < kZoomMax ? std::min(kZoomMax, percent + kZoomStep) : percent;
}

int zoomOut(int percent) {
    // 15 steps down to 10, and 10 stays 10.
    return percent > kZoomMin ? std::max(kZoomMin, percent - kZoomStep) : percent;
}

namespace {

// The default rounding mode of the floating-point unit rounds halves to even.
int blendPart(int from, int to, double f) {
    // From 0 toward 255 at 0.5 gives 127.5, which rounds to the even 128; the result is kept
    // within 0..255.
    return std::clamp(int(std::nearbyint(from + (to - from) * f)), 0, 255);
}

} // namespace

QColor blendColour(const QColor& from, const QColor& to, double amount) {
    // An amount of 1.5 counts as 1, and -0.2 as 0.
    const double f = std::clamp(amount, 0.0, 1.0);
    return QColor(blendPart(from.red(), to.red(), f), blendPart(from.green(), to.green(), f),
                  blendPart(from.blue(), to.blue(), f));
}

QString editorCaption(bool wide, bool f4Toggle) {
    if (!wide) return QStringLiteral("Edit text");
    return QStringLiteral("Edit text - Ctrl+Enter = Execute, Esc = Close, ") +
           (f4Toggle ? QStringLiteral("F4") : QStringLiteral("F10")) + QStringLiteral(" = Toggle");
}

EditorKey editorKey(int key, Qt::KeyboardModifiers modifiers, bool textEmpty, bool expandf4) {
    // The keypad flag is dropped, so keypad Enter with Ctrl counts as Ctrl+Enter.
    const Qt::KeyboardModifiers m = modifiers & ~Qt::KeypadModifier;
    const bool none = m == Qt::NoModifier;
    const bool ctrlOnly = m == Qt::ControlModifier;
    switch (key) {
    case Qt::Key_Backspace:
        // Backspace closes only an empty editor, whatever the modifiers.
        return textEmpty ? EditorKey::Close : EditorKey::None;
    case Qt::Key_F11:
        // Any mix of Shift and Ctrl but nothing else; Alt+F11 gives None.
        return (m & ~(Qt::ShiftModifier | Qt::ControlModifier)) == Qt::NoModifier
                   ? EditorKey::Placement
                   : EditorKey::None;
    case Qt::Key_F2:
        return none                     ? EditorKey::ToggleBrowser
               : m == Qt::ShiftModifier ? EditorKey::RemoveBrowser
                                        : EditorKey::None;
    case Qt::Key_F3:
        return none ? EditorKey::FocusInput : EditorKey::None;
    case Qt::Key_F10:
        return none ? EditorKey::Close : EditorKey::None;
    case Qt::Key_F4:
        // F4 closes only when the caller passes expandf4.
        return none && expandf4 ? EditorKey::Close : EditorKey::None;
    case Qt::Key_Escape:
        return none ? EditorKey::Close : EditorKey::None;
    case Qt::Key_K:
    case Qt::Key_O:
        return ctrlOnly ? EditorKey::KeywordEditor : EditorKey::None;
    case Qt::Key_S:
        return ctrlOnly ? EditorKey::Settings : EditorKey::None;
    case Qt::Key_Space:
        return ctrlOnly ? EditorKey::InputAssist : EditorKey::None;
    case Qt::Key_Menu:
        return none ? EditorKey::Menu : EditorKey::None;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter on empty text does nothing here.
        if (textEmpty) return EditorKey::None;
        // Exactly one of Ctrl, Alt or Shift: plain Enter and Ctrl+Shift+Enter give None, so plain
        // Enter types a new line.
        return m == Qt::ControlModifier || m == Qt::AltModifier || m == Qt::ShiftModifier
                   ? EditorKey::Execute
                   : EditorKey::None;
    default:
        return EditorKey::None;
    }
}

} // namespace lorvanta
