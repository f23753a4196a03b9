/*
 * Runs the keyword transfer operations: export of all or of the selected keywords, import from a
 * file, an address or the application menu, and removal of invalid keywords. Each is refused while
 * busy_ is set. It fills the one SelectionPage, shows it in a modal SelectionDialog and acts on
 * the checked lines. Every path ends in finish, which clears the page, drops busy_ and emits
 * ended. The ui_ object asks the questions and shows the dialogs and messages, and closing() is
 * checked after the modal steps. Only import from an address waits for a download, holding busy_
 * until downloaded runs.
 */
#include "keywordtransfer.h"

#include "core/keywords/keywordstore.h"
#include "core/settings/setup.h"
#include "keywordprompts.h"
#include "keywords/keywordfile.h"
#include "keywords/menuimport.h"
#include "platform/linux/dialogcaption.h"
#include "selectiondialog.h"

#include <QFile>
#include <QMessageBox>
#include <QProcessEnvironment>

namespace lorvanta {

namespace {

const QString kImportCaption = QStringLiteral("Import Keywords");
const QString kExportCaption = QStringLiteral("Export Keywords");

// counted(1, "keyword", "keywords") gives "1 keyword"; a count of 3 gives "3 keywords".
QString counted(int n, const char* one, const char* many) {
    return QString::number(n) + u' ' + QString::fromLatin1(n == 1 ? one : many);
}

} // namespace

QString KeywordTransferUi::chooseExportFile(QWidget* parent) {
    return chooseKeywordFile(parent, true);
}

QString KeywordTransferUi::chooseImportFile(QWidget* parent) {
    return chooseKeywordFile(parent, false);
}

std::optional<QString> KeywordTransferUi::askImportUrl(QWidget* parent) {
    return lorvanta::askImportUrl(parent);
}

bool KeywordTransferUi::runPage(SelectionDialog& dialog) {
    return dialog.exec() == QDialog::Accepted;
}

MergeAnswer KeywordTransferUi::askReplace(QWidget* parent, const QString& question) {
    TExeWord none;
    // The box does not read either keyword, so one empty TExeWord fills both places.
    return MessageBoxMergePrompt(parent).askReplace(question, none, none);
}

void KeywordTransferUi::message(QWidget* parent, const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Information, caption, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    platform::keepCaptionWhole(box);
    box.exec();
}

// The merge's questions through the user interface; once the program ends
// every further conflict is left out unasked.
class KeywordTransfer::Prompt final : public MergePrompt {
public:
    explicit Prompt(KeywordTransfer& t) : t_(t) {}
    MergeAnswer askReplace(const QString& question, const TExeWord&, const TExeWord&) override {
        // Closing is checked both before and after the modal question. NoToAll then answers this
        // conflict and every later one without asking.
        if (t_.closing()) return MergeAnswer::NoToAll;
        const MergeAnswer answer = t_.ui_->askReplace(t_.parent_, question);
        return t_.closing() ? MergeAnswer::NoToAll : answer;
    }

private:
    KeywordTransfer& t_;
};

KeywordTransfer::KeywordTransfer(KeywordTransferContext context, QWidget* parent)
    : QObject(parent), context_(std::move(context)), parent_(parent) {}

KeywordTransfer::~KeywordTransfer() {
    // A download still running is cancelled when the transfer goes.
    if (download_) download_->cancel();
}

bool KeywordTransfer::refuseWhileBusy() {
    if (!busy_) return false;
    // While a page is open it is brought to the front; otherwise a short notice says an operation
    // is still running. Callers return true in both cases.
    if (dialog_) {
        dialog_->raise();
        dialog_->activateWindow();
    } else if (context_.toast) {
        context_.toast(QStringLiteral("A keyword import is still running"));
    }
    return true;
}

void KeywordTransfer::finish() {
    // Clearing the page drops every record the user did not take.
    page_.clear();
    busy_ = false;
    Q_EMIT ended();
}

bool KeywordTransfer::runPage(KeywordExportOptions* options) {
    SelectionDialog dialog(page_, *context_.store, parent_);
    // Set while the dialog runs so refuseWhileBusy can raise it, and reset before the local dialog
    // is destroyed.
    dialog_ = &dialog;
    const bool before = context_.setup->importautohide;
    const bool ok = ui_->runPage(dialog) && !closing();
    dialog_ = nullptr;
    if (ok && options) *options = dialog.exportOptions();
    // The check is a setting: kept whether the page was confirmed or not.
    if (page_.mode() == SelectionMode::Import && page_.alwaysHideExisting() != before &&
        !closing()) {
        context_.setup->importautohide = page_.alwaysHideExisting();
        // After a cancelled page nothing else saves, so the changed setting is saved here.
        if (!ok) context_.save(QStringLiteral("The import setting changed but was not saved"));
    }
    return ok;
}

bool KeywordTransfer::exportAll() {
    if (refuseWhileBusy()) return true;
    busy_ = true;
    page_.showExport(*context_.store);
    runExport();
    return true;
}

bool KeywordTransfer::exportSelected(std::span<const TExeWord* const> selected) {
    if (refuseWhileBusy()) return true;
    busy_ = true;
    page_.showExportSelected(*context_.store, selected);
    runExport();
    return true;
}

void KeywordTransfer::runExport() {
    KeywordExportOptions options;
    if (!runPage(&options)) {
        finish();
        return;
    }
    // The user is asked for a file only once at least one checked keyword remains.
    const std::vector<const TExeWord*> words = page_.checkedKeywords(*context_.store);
    if (words.empty()) {
        context_.toast(QStringLiteral("No keywords checked: nothing exported"));
        finish();
        return;
    }
    const QString file = ui_->chooseExportFile(parent_);
    if (file.isEmpty() || closing()) {
        finish();
        return;
    }
    const IoStatus written = lorvanta::exportKeywords(file, words, options);
    if (written.ok())
        context_.toast(QStringLiteral("Exported ") +
                       counted(int(words.size()), "keyword", "keywords") + QStringLiteral(" to ") +
                       file);
    else
        ui_->message(parent_, kExportCaption, written.detail());
    finish();
}

bool KeywordTransfer::importFromFile() {
    if (refuseWhileBusy()) return true;
    const QString file = ui_->chooseImportFile(parent_);
    // busy_ is not set while the file dialog runs; importFile sets it.
    if (file.isEmpty() || closing()) return true;
    return importFile(file);
}

bool KeywordTransfer::importFile(const QString& fileName) {
    if (refuseWhileBusy()) return true;
    busy_ = true;
    importRead(readKeywordFile(fileName));
    return true;
}

void KeywordTransfer::importRead(KeywordFileRead&& read) {
    if (!read.ok()) {
        // Nothing of a file that does not read whole is taken.
        ui_->message(parent_, kImportCaption, read.status.detail());
        finish();
        return;
    }
    page_.showImport(std::move(read), *context_.store, context_.setup->importautohide);
    if (!runPage()) {
        finish();
        return;
    }
    mergeRecords();
}

void KeywordTransfer::mergeRecords() {
    std::vector<std::unique_ptr<TExeWord>> records = page_.takeCheckedRecords();
    Prompt prompt(*this);
    const MergeReport report = mergeImported(std::move(records), *context_.store, prompt,
                                             hotkeys_ ? *hotkeys_ : noHotkeys_);
    if (context_.changed) context_.changed();
    // Added and replaced keywords count as imported, skipped ones do not. For example, 2 added, 1
    // replaced and 1 skipped gives "Imported 3 keywords, 1 replaced, 1 left out".
    const int taken = int(report.added.size() + report.replaced.size());
    if (taken == 0) {
        if (!closing()) context_.toast(QStringLiteral("No keywords imported"));
        finish();
        return;
    }
    QString text = QStringLiteral("Imported ") + counted(taken, "keyword", "keywords");
    if (!report.replaced.isEmpty())
        text += QStringLiteral(", ") + QString::number(report.replaced.size()) +
                QStringLiteral(" replaced");
    if (!report.skipped.isEmpty())
        text += QStringLiteral(", ") + QString::number(report.skipped.size()) +
                QStringLiteral(" left out");
    // Kept in memory when the save fails; the next save writes them.
    if (closing() || context_.save(text + QStringLiteral(" but not saved"))) {
        // While closing, this path neither saves nor shows a notice.
        if (!closing()) context_.toast(text);
    }
    finish();
}

bool KeywordTransfer::importFromUrl(const QString& typed) {
    if (refuseWhileBusy()) return true;
    QString text = typed.trimmed();
    if (text.isEmpty()) {
        const std::optional<QString> answer = ui_->askImportUrl(parent_);
        if (!answer || closing()) return true;
        text = answer->trimmed();
    }
    if (text.isEmpty()) return true;
    busy_ = true;
    auto* download = new KeywordDownload(this);
    download_ = download;
    connect(download, &KeywordDownload::finished, this, &KeywordTransfer::downloaded,
            Qt::QueuedConnection);
    const QUrl url = keywordFileAddress(text);
    if (download->start(url, context_.dataFolder + QString::fromUtf16(kUrlImportWorkFile)))
        context_.toast(QStringLiteral("Downloading ") + url.toDisplayString());
    return true;
}

void KeywordTransfer::downloaded(const DownloadResult& result) {
    // The download is deleted later rather than at once. download_ is cleared so the destructor
    // does not cancel a finished download.
    if (download_) download_->deleteLater();
    download_ = nullptr;
    // The work file goes whatever the page does with what was read.
    const WorkFile work(context_.dataFolder + QString::fromUtf16(kUrlImportWorkFile));
    if (closing()) {
        finish();
        return;
    }
    if (!result.ok) {
        ui_->message(parent_, kImportCaption, result.message);
        finish();
        return;
    }
    KeywordFileRead read = readKeywordFile(work.path());
    // Messages name the address the user gave, not the work file.
    if (!read.ok()) {
        QString detail = read.status.detail();
        // The work file's path is replaced in the message by the address the user typed.
        detail.replace(work.path(), result.url.toDisplayString());
        read.status = IoStatus::failure(read.status.code(), detail);
    }
    importRead(std::move(read));
}

bool KeywordTransfer::importFromMenu() {
    if (refuseWhileBusy()) return true;
    busy_ = true;
    std::vector<MenuImportEntry> entries =
        collectMenuEntries(menuImportPlan(QProcessEnvironment::systemEnvironment()));
    markExistingMenuEntries(entries, *context_.store);
    page_.showImportFromMenu();
    for (MenuImportEntry& e : entries)
        page_.addEntry(toSelectionEntry(std::move(e)));
    if (!runPage()) {
        finish();
        return true;
    }
    mergeRecords();
    return true;
}

bool KeywordTransfer::scanInvalid() {
    if (refuseWhileBusy()) return true;
    busy_ = true;
    const std::vector<const TExeWord*> invalid =
        findInvalidKeywords(*context_.store, context_.lookup());
    if (invalid.empty()) {
        ui_->message(parent_, QStringLiteral("Invalid keywords"), kNoInvalidKeywords);
        finish();
        return true;
    }
    page_.showInvalid(invalid);
    if (!runPage()) {
        finish();
        return true;
    }
    // Keywords that were checked but have since gone from the store are skipped by
    // checkedKeywords.
    const std::vector<const TExeWord*> doomed = page_.checkedKeywords(*context_.store);
    const int removed = removeKeywords(doomed, *context_.store, hotkeys_ ? *hotkeys_ : noHotkeys_);
    if (context_.changed) context_.changed();
    if (removed > 0) {
        const QString text = QStringLiteral("Removed ") + counted(removed, "keyword", "keywords");
        // The save and the notice happen only when something was removed, and the notice is shown
        // only if the save succeeds.
        if (context_.save(text + QStringLiteral(" but not saved"))) context_.toast(text);
    }
    finish();
    return true;
}

} // namespace lorvanta
