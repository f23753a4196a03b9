#pragma once

#include "appearance/skins/design.h"
#include "commands/minus/minustargets.h"
#include "core/describe/iconref.h"
#include "core/exec/executionhost.h"
#include "core/input/inputassist.h"
#include "core/input/inputbox.h"
#include "core/input/inputcontroller.h"
#include "core/list/displaymodel.h"
#include "keywordhotkeys.h"
#include "previouswindow.h"
#include "subsystems.h"

#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

namespace lorvanta {

struct Engine;
struct CoreState;
struct ListSources;
class ResultPane;
class ShowHide;
class DataFolder;
class ExpansionServices;
class Scheduler;
class Clock;
class Random;
class ElementPanel;
class InputIcon;
class ArrowButton;
class TitleLine;
class ToastPanel;
class StateBadge;
class HintTip;
class KeywordTransfer;
class SettingsWindows;
class AssistPicker;
class Speller;
namespace platform {
struct Platform;
class Shell;
} // namespace platform

// The input box: a line edit that hands its keys to input handling first.
class WordEdit final : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
    InputController* controller = nullptr;
    class LauncherWindow* window = nullptr;
    int caretRight() const { return cursorRect().right(); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// The launcher window: the input box and the result pane under it (above it
// when the screen has no room below), one top-level window that grows and
// shrinks with the pane, so that window managers and Wayland compositors
// see one floating window and the keys stay where the user types; and the
// host that execution and the commands report to.
class LauncherWindow final : public QWidget,
                             public ExecutionHost,
                             public InputView,
                             public MinusTargets {
    Q_OBJECT
public:
    // The window builds the engine it hosts.
    LauncherWindow(CoreState& core, const DataFolder& folder, platform::Platform& platform,
                   ExpansionServices& expansion, ExecutionServices& services, Scheduler& scheduler,
                   const Clock& clock, Random& random, const ListSources& sources);
    ~LauncherWindow() override;

    WordEdit& input() { return *edit_; }
    Engine& engine() { return engine_; }
    ResultPane& pane() { return *pane_; }
    InputController& controller() { return *controller_; }
    PreviousWindow& previousWindow() { return previous_; }
    // Shows and focuses the window (a second start, the first start),
    // remembering the window that had the focus; through the show/hide logic
    // when one is set.
    void showAndFocus();
    // The logic that decides about showing and hiding; nullptr: the window
    // shows and hides itself.
    void setShowHide(ShowHide* showHide) { showHide_ = showHide; }
    // Lays the window out again for a dragged `customwidth`.
    void applyWidth() { applyDesign(); }
    // Sets the input without the change handling: no completion, no list.
    void setInputQuietly(const QString& text);
    // Text from another program: put into the box (selected when asked), or run.
    void externalInput(const QString& text, bool execute, bool selectAll);
    void setClosing() { closing_ = true; }
    // A file or folder dropped on the window, or handed over by a second
    // start, becomes a keyword; until the keyword editor exists it is added
    // with its derived name and saved.
    void addDroppedPath(const QString& path);

    // ExecutionHost
    QString inputText() const override;
    void setNewWord(const QString& text) override;
    void setFailColour(bool failed) override;
    bool showsFailColour() const override { return failed_; }
    void selectInput(bool selected) override;
    void putBackInput(const QString& text) override;
    void setInputText(const QString& text) override;
    void toast(const QString& text) override;
    void messageBox(const QString& caption, const QString& text) override;
    void inputDialog(const QString& caption, const QString& prompt, const QString& value) override;
    void showInfoText(const QString& text, bool focus) override;
    void bringToFront() override { showAndFocus(); }
    void openEditText() override { openExpandedEdit(); }
    void showListForInput() override;
    void refreshListQuietly(const QString& sender) override;
    bool takeFirstCandidate(bool force) override;
    void hideListPane() override;
    void stopListTimer() override;
    void hideWindow() override;
    void closeProgram() override;
    bool closing() const override { return closing_; }

    // InputView
    void showList(ListFocus focus) override;
    void hideList() override;
    bool listVisible() const override;
    void takeNumberedRow(int number) override;
    void activatePreviousWindow() override;
    void dismissCustomElements() override;
    bool customElementShown() const override;
    void openExpandedEdit() override;
    void scheduleListRefresh(int ms) override;
    void focusInput() override { edit_->setFocus(); }
    bool inputFocused() const override { return edit_->hasFocus(); }

    // The toast shown last, whether or not it is still on screen.
    const QString& lastToast() const { return lastToast_; }
    // What the input previews (a calculation's result); the title line
    // shows it.
    QString titleText() const { return calcTitle_; }

    // The look. The design is applied at construction and whenever a design
    // setting changes, the dragged width included: `newSkin` names a skin
    // being chosen (empty: the current one again).
    // What choosing a skin said beyond the settings, when one was chosen.
    std::optional<SkinChoice> applyDesign(const QString& newSkin = {});
    const Design& design() const { return design_; }
    // The scale of the design: the screen's, unless one was set (a screen
    // whose dots per inch Qt does not know; tests).
    double designScale() const;
    void setDesignScale(double scale) { scale_ = scale; }
    // The compositor decides between a translucent and a shaped window;
    // asked once at start.
    void setCompositor(bool runs) { compositor_ = runs; }
    // The letters of the lasting modes, after one of them changed.
    void updateStateLetters();
    // The icon's badges, after a reminder or the running page changed.
    void updateBadges();
    // The arrow and, with `onewindow`, the window's outline follow whether
    // the list shows.
    void updateShape();
    TitleLine& titleLine() { return *title_; }
    ToastPanel& toastPanel() { return *toast_; }
    StateBadge& stateBadge() { return *badge_; }
    HintTip& hintTip() { return *hintTip_; }
    InputIcon& inputIcon() { return *icon_; }
    // Looks up what the list will ask about a command text, so that its
    // icon and type are known before a row shows it; any thread.
    std::function<void(const QString&)> iconWarmer();

    // MinusTargets: what the window itself offers ("-m").
    bool openContextMenu() override;
    bool addNoteFromInput(const QString& text) override;
    bool openNotes(const QString& text) override;
    bool reloadPlugins() override;
    // keywordwiring.cpp: keyword import and export, each page a dialog of
    // its own until the settings dialog hosts them. Of the settings pages
    // only the URL import is there.
    bool openSettings(Page page, const QString& parameter) override;
    bool openImportFromFile() override;
    bool openStartMenuImporter() override;
    bool openExporter() override;
    // The scan for keywords that can only fail, and the page to remove them.
    void scanInvalidKeywords();
    KeywordTransfer& keywordTransfer() { return *keywords_; }
    // settingswiring.cpp: the settings dialog, its keyword editor, the
    // wizard and the about box, once the shell exists (null: none, and
    // their entries say so).
    void setSettingsWindows(SettingsWindows* settings) { settings_ = settings; }
    bool openKeywordEditor() override;
    bool editNewKeyword(TExeWord& record) override;
    bool openAbout() override;
    bool openWizard() override;
    // The shell's hotkey registry for what import and removal change.
    ManagerHotkeyHooks& keywordHotkeys() { return keywordHotkeys_; }

    // Sizes the launcher as the show/hide logic allows (its minimum width,
    // the list below it) and puts its top-left corner at the frame's.
    void placeLauncher(const QRect& frame);
    // The input part of the window (without the pane) on the screen: what
    // placement calls the launcher.
    QRect inputFrame() const;
    // Moves the window so that its input part's top-left corner is there.
    void moveInputTo(QPoint topLeft);
    // The place of a launcher without a stored position: centred
    // horizontally in the upper third of the screen with the mouse (the
    // first screen where the mouse is unknown).
    void placeDefault();
    // Hides the pane and gives its room back; the rows stay for the next show.
    void collapsePane();
    // Empties the input and the search.
    void resetSearch() { controller_->ResetCurrentSearch(true); }

    // The subsystems around the window: notes, the clipboard history, the
    // text sender, plugins; their rows' menus, the row descriptions and the
    // minus commands reach them.
    void attach(const Extensions& extensions);
    // Keywords, tags or plugins changed: texts are described afresh.
    void forgetDescriptions();
    void reapplyDesign() override { applyDesign(); }
    // A skin of the data folder's or the program's "skins" folder by name.
    bool chooseSkin(const QString& name) override;
    // The skin in that file, applied and saved; false when it could not be
    // loaded (the user was told why).
    bool chooseSkinFile(const QString& path);

    // The menu actions of the input window that the launcher core owns.
    void copyFullPath(bool intoInput) override;
    void openFolderOfItem();
    void browseFiles();
    void pinItem();
    void deleteCurrentFromHistory() override;
    void openCurrentKeywordInEditor();
    // Ctrl+K and Ctrl+S: the editor or the settings, or why not.
    void openKeywordsOrSay();
    void openSettingsOrSay();
    // Ctrl+N and "Notes": the notes window.
    void openNotesWindow();
    void addKeyword();
    // The menu's shortcuts typed in the input box that input handling does
    // not take, and the keys of parts still to come; true when the key was
    // one of them.
    bool handleMenuKey(QKeyEvent* event);
    // The input window's menu.
    class QMenu& menu();
    // The menu of the input's text and item, as F9 shows it: null for an
    // empty input or an item with a menu of its own part.
    std::unique_ptr<class QMenu> inputItemMenu();

    // --- Input assist (assistwiring.cpp) ---
    // The keyword picker for the input box, or (`fromEditor`) for the
    // expanded editor, opened at once; Ctrl+Space defers it by 25 ms
    // itself. Nothing happens while incognito option "i" applies.
    void openInputAssist(bool fromEditor);
    // Ctrl+Space in the input box or the editor: the picker 25 ms later,
    // once the key event is done.
    void requestInputAssist(bool fromEditor);
    // Closes the picker (hiding the launcher does).
    void closeInputAssist();
    // The picker while it exists (tests), and its logic.
    AssistPicker* assistPicker() const { return picker_; }
    bool inputAssistOpen() const;
    // --- end of input assist ---

    // --- Multi-line editor (editorwiring.cpp) ---
    // The spell checker the editor and the notes window share, opened at its
    // first use on the data folder's word list in `notesspelllanguage`
    // (empty: "en_US"); null when there is no dictionary.
    std::shared_ptr<Speller> speller();
    // --- end of multi-line editor ---

Q_SIGNALS:
    void closeRequested();
    // The candidate list was shown with rows.
    void listShown();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    // A skin may follow the desktop palette: a new palette is a new design.
    void changeEvent(QEvent* event) override;
    // The design follows the screen the window is on and its dots per inch.
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    // Dragging the right edge sets the width.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void buildMenu();
    void connectPane();
    // listwiring.cpp: descriptions and icons of the rows, the list's look,
    // its file menu and its command keys.
    struct Describing;
    void connectList(platform::Platform& platform);
    void listCommand(int command, int row);
    std::optional<QString> keywordTarget(const QString& text) const;
    void applyListLook();
    Describing* describing() const;
    void connectInput();
    void notAvailable(const QString& feature);
    void buildKeywordTransfer();
    class Box;
    class InputArea;
    void applyLook();
    // The window's size, the input part's and the pane's places, and the
    // outline, for the pane shown (`paneHeight_` high) or not.
    void layoutWindow(bool withPane);
    // Takes the list's row into the input box and leaves the list; then,
    // as the keys ask, opens the editor or runs the input.
    void getListWord(int row, bool isarrow, bool forceExpand, Qt::KeyboardModifiers modifiers);
    // Leaves the list: no row selected, the pane kept as `autodropdown`
    // says, the input box focused.
    void removeListFocus();
    void buildLook();
    void placeWindow();
    void placePane(bool callerIsList, int minimumHeight = 0);
    void takeRowAsInput(int row);
    // editorwiring.cpp: back from the editor, the list rebuilt unless
    // `noRefresh`.
    void closeExpandedEdit(int caret, bool noRefresh = false);
    void updateTitle();
    void showInputIcon();
    // The menu of the input's item (F9, "Windows Context Menu").
    void showInputItemMenu();
    // A clip, window, note or plugin row's own menu.
    void showOwnItemMenu(const TListObject* item, QPoint globalPos);
    std::unique_ptr<class QMenu> noteMenu(const TMyNoteItem& item);
    std::unique_ptr<class QMenu> clipMenu(const TMyClipItem& item);
    // Delete on a clip row removes that clip from the history.
    bool deleteClipRow(int row);
    std::unique_ptr<class QMenu> windowMenu(const TMyWindowItem& item);
    void runWindowAction(int action, const TMyWindowItem& item);
    bool windowRowAction(int row, bool kill);
    // Shows the hint of the input at once ("Show Hint").
    void showHintNow();
    void followScreen(class QScreen* screen);

    CoreState& core_;
    std::unique_ptr<Engine> enginePtr_;
    Engine& engine_;
    WordEdit* edit_;
    InputArea* inputArea_;
    ElementPanel* panel_;
    InputIcon* icon_;
    ArrowButton* arrow_;
    TitleLine* title_;
    ToastPanel* toast_;
    StateBadge* badge_;
    HintTip* hintTip_; // the hint where the skin shows no title line
    Design design_;
    std::unique_ptr<Describing> describing_;
    std::optional<double> scale_;
    bool compositor_ = false;
    QString programFolder_;
    QString dataFolder_;
    QString calcTitle_;
    IconRef inputIcon_; // of the input's keyword or item; none: the skin's
    Extensions extensions_;
    platform::Shell* fileShell_ = nullptr; // the file menus' Open With, trash...
    bool screenFollowed_ = false;
    QMetaObject::Connection screenDpi_;
    ResultPane* pane_ = nullptr;
    int paneHeight_ = 0;
    bool paneAbove_ = false;
    std::unique_ptr<Box> box_;
    std::unique_ptr<InputController> controller_;
    ListDisplayModel display_;
    PreviousWindow previous_;
    ShowHide* showHide_ = nullptr;
    bool resizing_ = false;
    QTimer listTimer_;
    bool failed_ = false;
    bool closing_ = false;
    QString lastToast_;
    class QMenu* menu_ = nullptr;
    ManagerHotkeyHooks keywordHotkeys_;
    std::unique_ptr<KeywordTransfer> keywords_;
    SettingsWindows* settings_ = nullptr;

    // --- Multi-line editor (editorwiring.cpp) ---
    void connectEditor();
    void runEditor(const QString& text, Qt::KeyboardModifiers held);
    void mirrorEditor(const QString& text, int caret);
    // The input box (and with `diminput` the title) dimmed while the editor
    // has the focus, or back to their colours.
    void dimInput(bool dim);
    std::shared_ptr<Speller> speller_;
    bool spellerOpened_ = false;
    // --- end of multi-line editor ---

    // --- Input assist (assistwiring.cpp) ---
    void buildAssist(bool isUpdate);
    void chooseAssistRow(const QString& row, bool soft);
    AssistContext assistContext() const;
    void placeAssist();
    std::unique_ptr<InputAssist> assist_;
    AssistPicker* picker_ = nullptr;
    QPointer<QWidget> assistAnchor_; // the editor's text area, when it opened the picker
    bool assistGrew_ = false;        // the window was made taller for the picker
    // --- end of input assist ---
};

} // namespace lorvanta
