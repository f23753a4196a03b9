#pragma once

#include "editorlogic.h"

#include <QElapsedTimer>
#include <QFont>
#include <QPlainTextEdit>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QPushButton;

namespace lorvanta {

class Speller;
class SpellHighlighter;

// What the editor needs from the launcher around it; the window fills it.
// An empty hook leaves its key or entry without effect.
struct MultiEditHooks {
    std::function<void()> openKeywordEditor;             // Ctrl+K, Ctrl+O
    std::function<void()> openSettings;                  // Ctrl+S
    std::function<void()> focusInput;                    // F3
    std::function<void(const QString& text)> addToNotes; // "Add to Notes"
    // The keywords' "$TEXTREGEX..." rules, asked at every opening of the menu.
    std::function<std::vector<RegexEntry>()> regexEntries;
    // Rewrites `text` with `rules`; nothing, with `error` set, when a rule
    // is bad (the text then stays as it is).
    std::function<std::optional<QString>(const QString& rules, const QString& text, QString* error)>
        rewrite;
    std::function<void()> inputAssist; // Ctrl+Space, called 25 ms after the key
    // The user turned spelling on or off (stored in `spellcheckedit`).
    std::function<void(bool on)> spellingChanged;
    // The shared spell checker, opened at its first use; null when there is
    // no dictionary (spelling then says it is not available).
    std::function<std::shared_ptr<Speller>()> speller;
    std::function<void(bool shift, bool ctrl)> placement; // the F11 variants
    std::function<void(bool remove)> browser;             // F2 (toggle), Shift+F2 (remove)
    std::function<void(const QString& message)> toast;
};

// The text box of the editor: its keys go to the editor first.
class MultiEditBox final : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit MultiEditBox(class MultiEdit& owner, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    MultiEdit& owner_;
    // A context-menu request of the mouse since the right button went down:
    // its release opens the menu where it is.
    bool menuAsked_ = false;
};

// The pane's multi-line editor: a strip with the caption, "X" and "Execute"
// over a text box, and the text box's menu (files, notes, clipboard,
// spelling, zoom and the keywords' regular-expression rewrites).
class MultiEdit final : public QWidget {
    Q_OBJECT
public:
    explicit MultiEdit(QWidget* parent = nullptr);
    ~MultiEdit() override;

    void setHooks(MultiEditHooks hooks) { hooks_ = std::move(hooks); }
    QPlainTextEdit& box();
    // The text, caret -2 at its end, nothing selected.
    void setText(const QString& text, int caret);
    QString text() const;
    int caret() const;
    void setCaption(const QString& caption);
    QString caption() const;
    void setColours(const QColor& back, const QColor& text);
    // The font at 100 %; the zoom scales it.
    void setBaseFont(const QFont& font);
    // F4 closes the editor too.
    void setExpandF4(bool on) { expandf4_ = on; }

    // The "Execute" button: as Ctrl+Enter.
    void execute();
    int zoom() const { return zoom_; }
    void setZoom(int percent);
    // Spelling as `spellcheckedit` says; no dictionary leaves it off.
    void setSpellChecking(bool on);
    bool spellChecking() const;
    SpellHighlighter* spellHighlighter() const { return highlighter_; }
    // The menu, its regular-expression entries and the spelling entries of
    // the misspelt word at `position` of the text (-1: none) rebuilt.
    QMenu& menu();
    void prepareMenu(int position);
    void popupMenu(QPoint global, int position);
    bool plainTextOnly() const;
    // The file dialogs' own work, also for what drops a file in.
    bool loadFile(const QString& path, QString* error);
    bool saveFile(const QString& path, QString* error) const;

Q_SIGNALS:
    void closeRequested();
    // Enter with exactly one of Ctrl, Alt, Shift (the one held), or the button.
    void executeRequested(Qt::KeyboardModifiers held);
    // Typed or loaded while the editor has the focus: the input box follows.
    void textEdited(const QString& text, int caret);
    void focusGained();

private:
    friend class MultiEditBox;
    // True when the key was the editor's (consumed).
    bool handleKey(QKeyEvent* event);
    bool clickShortcut(QMenu& menu, const QKeyCombination& key);
    void buildMenu();
    void applyZoom();
    void toggleSpelling(bool on);
    void openFile();
    void saveAs();
    void stripFormatting();
    void applyRegex(const QString& rules);
    void say(const QString& message);
    void showError(const QString& caption, const QString& text);

    MultiEditHooks hooks_;
    QLabel* caption_;
    QPushButton* close_;
    QPushButton* submit_;
    MultiEditBox* box_;
    QMenu* menu_ = nullptr;
    QAction* spellAction_ = nullptr;
    QAction* zoomInAction_ = nullptr;
    QAction* zoomOutAction_ = nullptr;
    std::vector<QAction*> added_; // the regular-expression and spelling entries
    QFont baseFont_;
    int zoom_ = 100;
    bool expandf4_ = false;
    std::shared_ptr<Speller> speller_;
    SpellHighlighter* highlighter_ = nullptr;
};

} // namespace lorvanta
