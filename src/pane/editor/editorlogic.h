#pragma once

// What the pane's multi-line editor decides without a widget: the
// regular-expression entries of its menu, its zoom steps, the key table
// and the colour the input box is dimmed to while the editor has the focus.

#include "core/keywords/keywordstore.h"

#include <QColor>
#include <QString>
#include <Qt>
#include <vector>

namespace lorvanta {

// One "RegEx: " entry of the editor's menu (regexKeywords of the keyword store).
using RegexEntry = RegexKeyword;

// Zoom in percent: 10 % steps between 10 % and 500 %; a step that would
// leave that range does nothing.
inline constexpr int kZoomMin = 10;
inline constexpr int kZoomMax = 500;
inline constexpr int kZoomStep = 10;
int zoomIn(int percent);
int zoomOut(int percent);

// `from` blended toward `to` by `amount` (clamped to 0..1), each of red,
// green and blue rounded to the nearest integer, halves to even.
QColor blendColour(const QColor& from, const QColor& to, double amount);
// The dimmed colour of `dimamount` percent.
inline QColor dimColour(const QColor& text, const QColor& back, int dimamount) {
    return blendColour(text, back, dimamount / 100.0);
}

// The caption of the editor's strip: the keys spelled out where the pane is
// wide enough (more than 440 scaled pixels), a short one otherwise.
QString editorCaption(bool wide, bool f4Toggle);

// What a key in the editor does; modifiers are compared exactly (the keypad
// flag aside).
enum class EditorKey {
    None, // not the editor's: offered to the menu's shortcuts, then typed
    Close,
    Placement,     // F11 variants: see placementShift/Ctrl
    ToggleBrowser, // F2
    RemoveBrowser, // Shift+F2
    FocusInput,    // F3
    KeywordEditor, // Ctrl+K, Ctrl+O
    Settings,      // Ctrl+S
    InputAssist,   // Ctrl+Space
    Menu,          // the context-menu key
    Execute,       // Enter with exactly Ctrl, Alt or Shift, text not empty
};
EditorKey editorKey(int key, Qt::KeyboardModifiers modifiers, bool textEmpty, bool expandf4);

} // namespace lorvanta
