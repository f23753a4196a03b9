#pragma once

// Keyword import and export as the launcher runs them without a settings
// dialog: each opens the selection page as a dialog of its own, and what
// the user confirms goes into the store (the merge with its questions, the
// removal of invalid keywords) or into a file, after which the settings are
// saved. Hotkeys follow through the hooks.

#include "keywords/download.h"
#include "keywords/hotkeyhooks.h"
#include "keywords/invalidscan.h"
#include "keywords/keywordfile.h"
#include "keywords/keywordmerge.h"
#include "keywords/selectionpage.h"
#include "selectiondialog.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <span>

class QWidget;

namespace lorvanta {

class KeywordStore;
struct Setup;

// What the transfer asks the user. The dialogs by default; tests script it.
class KeywordTransferUi {
public:
    virtual ~KeywordTransferUi() = default;
    // A keyword file to write or to read; empty when cancelled.
    virtual QString chooseExportFile(QWidget* parent);
    virtual QString chooseImportFile(QWidget* parent);
    virtual std::optional<QString> askImportUrl(QWidget* parent);
    // Shows the page; true when the user pressed OK.
    virtual bool runPage(SelectionDialog& dialog);
    virtual MergeAnswer askReplace(QWidget* parent, const QString& question);
    virtual void message(QWidget* parent, const QString& caption, const QString& text);
};

struct KeywordTransferContext {
    KeywordStore* store = nullptr;
    Setup* setup = nullptr;
    QString dataFolder; // for the download's work file, ending with "/"
    std::function<void(const QString&)> toast;
    // Writes the settings; a failure is told in the caller's words `what`.
    // True when saved.
    std::function<bool(const QString& what)> save;
    // What the invalid-keyword scan knows of the system.
    std::function<CommandLookup()> lookup;
    // The keywords changed: rows are described afresh.
    std::function<void()> changed;
    // The program is ending: nothing more is asked or changed.
    std::function<bool()> closing;
};

class KeywordTransfer final : public QObject {
    Q_OBJECT
public:
    // `parent` is the window the dialogs belong to.
    KeywordTransfer(KeywordTransferContext context, QWidget* parent);
    ~KeywordTransfer() override;

    // nullptr: the dialogs.
    void setUi(KeywordTransferUi* ui) { ui_ = ui ? ui : &dialogs_; }
    // nullptr: none (hotkeys are then registered at the next start).
    void setHotkeys(KeywordHotkeyHooks* hooks) { hotkeys_ = hooks; }

    // Each answers true: the operation started (and may have ended at once,
    // cancelled or refused with a message). While a page or a download is
    // open another operation only brings it forward.
    bool exportAll();
    // The keywords selected in a keyword list (all, unchecked, when none).
    bool exportSelected(std::span<const TExeWord* const> selected);
    // Asks for the file first.
    bool importFromFile();
    bool importFile(const QString& fileName);
    // `typed` empty: asks for the address first.
    bool importFromUrl(const QString& typed);
    bool importFromMenu();
    bool scanInvalid();

    bool busy() const { return busy_; }
    // The page open now, or null.
    SelectionDialog* openDialog() const { return dialog_; }
    const SelectionPage& page() const { return page_; }

Q_SIGNALS:
    // An operation ended, whatever its outcome (a download's end included).
    void ended();

private:
    class Prompt;
    bool refuseWhileBusy();
    // Runs the page; true on OK, with the export choices in `options` when
    // given. Keeps "Always hide existing keywords on open" as the setting.
    bool runPage(KeywordExportOptions* options = nullptr);
    void runExport();
    void importRead(KeywordFileRead&& read);
    void mergeRecords();
    void downloaded(const DownloadResult& result);
    void finish();
    bool closing() const { return context_.closing && context_.closing(); }

    KeywordTransferContext context_;
    QWidget* parent_;
    KeywordTransferUi dialogs_;
    KeywordTransferUi* ui_ = &dialogs_;
    NoHotkeyHooks noHotkeys_;
    KeywordHotkeyHooks* hotkeys_ = nullptr;
    SelectionPage page_;
    QPointer<SelectionDialog> dialog_;
    QPointer<KeywordDownload> download_;
    bool busy_ = false;
};

} // namespace lorvanta
