/*
 * Tracks incognito mode and removes the data folder's "incognito" subfolder once the mode is off,
 * on a worker thread with retries. setIncognitoMode saves the setting, refreshes the view and
 * marks the folder dirty, and ClearIncognitoFolder starts the worker only when incognito is off,
 * the folder exists, no clear is running, and the folder is dirty or it is start-up. The worker's
 * pauses wait on a condition the destructor can wake. Its result is posted to receiver_, so
 * cleared resets clearing_ and dirty_ on the main thread.
 */
#include "incognito.h"

#include "core/history/entrylist.h"
#include "core/ini/savefailure.h"
#include "core/settings/settingsfile.h"
#include "core/settings/setup.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <filesystem>

namespace lorvanta {

namespace fs = std::filesystem;

namespace {

// With 500 ms between tries, a clear at start-up pauses 9 times (4.5 s) at most, any other clear
// 10 times (5 s).
constexpr int kAttempts = 10;
constexpr int kRetryMs = 500;

fs::path incognitoPath(const QString& dataFolder) {
    return fs::path(QFile::encodeName(dataFolder).toStdString()) / "incognito";
}

bool entryExists(const fs::path& path) {
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link counts as existing; a read error
    // counts as absent.
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

// A real folder named "incognito" whose resolved path is directly inside the
// resolved data folder (a folder or link further up cannot lead elsewhere).
bool insideDataFolder(const fs::path& path, const QString& dataFolder) {
    std::error_code ec;
    const fs::path folder = fs::canonical(QFile::encodeName(dataFolder).toStdString(), ec);
    if (ec) return false;
    const fs::path resolved = fs::canonical(path, ec);
    return !ec && resolved.parent_path() == folder && resolved.filename() == "incognito";
}

} // namespace

bool incognitoFolderExists(const QString& dataFolder) {
    return entryExists(incognitoPath(dataFolder));
}

bool removeIncognitoFolder(const QString& dataFolder) {
    // Without a data folder of its own, "incognito" would name a folder
    // relative to wherever the program runs.
    if (dataFolder.isEmpty() || !QDir::isAbsolutePath(dataFolder)) return false;
    const fs::path path = incognitoPath(dataFolder);
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(path, ec);
    if (ec || status.type() == fs::file_type::not_found) return true;
    if (fs::is_symlink(status) || !fs::is_directory(status)) {
        fs::remove(path, ec); // the link itself; its target stays
    } else if (insideDataFolder(path, dataFolder)) {
        // remove_all unlinks symbolic links inside the tree without
        // following them.
        fs::remove_all(path, ec);
    }
    // Success is judged by checking the entry again, not by ec; a directory that resolves outside
    // the data folder is left in place and yields false.
    return !entryExists(path);
}

Incognito::Incognito(Setup& setup, SettingsFile& settings, QString dataFolder, IncognitoView& view)
    : setup_(setup), settings_(settings), dataFolder_(std::move(dataFolder)), view_(view) {}

Incognito::~Incognito() {
    if (!worker_) return;
    {
        const QMutexLocker lock(&cancelMutex_);
        // Set under the mutex and woken, so a worker sleeping in pause wakes at once and its loop
        // stops before another try.
        cancel_ = true;
        cancelled_.wakeAll();
    }
    worker_->wait();
    delete worker_;
}

void Incognito::pause(int ms) {
    // The wait_ hook replaces the timed wait and does not look at cancel_.
    if (wait_) return wait_(ms);
    const QMutexLocker lock(&cancelMutex_);
    // Checked under the mutex, so a cancel set just before this wait is not missed.
    if (!cancel_) cancelled_.wait(&cancelMutex_, QDeadlineTimer(ms));
}

bool Incognito::cancelled() {
    const QMutexLocker lock(&cancelMutex_);
    return cancel_;
}

bool Incognito::IncognitoApplies(QStringView letter, bool ignoreMode) const {
    // With ignoreMode the letter's configuration is asked regardless of whether incognito is on
    // now.
    return ignoreMode ? incognitoConfigured(setup_, letter) : incognitoSuppresses(setup_, letter);
}

void Incognito::setIncognitoMode(bool state, bool toast) {
    setup_.incognito = state;
    const IoStatus saved = settings_.WriteSettings(false);
    view_.updateStateLetters();
    view_.reapplyInput();
    const QString done = state ? QStringLiteral("Incognito mode: enabled")
                               : QStringLiteral("Incognito mode: disabled");
    // With a toast, a save failure is shown as a toast and the "done" toast appears only when
    // reportSave returns true.
    if (!toast)
        reportSave(saved);
    else if (reportSave(
                 saved, [this](const QString& text) { view_.showToast(text); },
                 done + QStringLiteral(", but not saved")))
        view_.showToast(done);
    const bool browserLetter = IncognitoApplies(u"b", true);
    const bool folderExists = incognitoFolderExists(dataFolder_);
    if (browserLetter) dirty_ = state || folderExists;
    // Turning the mode on, or having no folder, stops here.
    if (state || !folderExists) return;
    dirty_ = true;
    if (browserLetter) view_.endIncognitoBrowser();
    ClearIncognitoFolder(false);
}

void Incognito::ClearIncognitoFolder(bool atStart) {
    // clearing_ blocks a second worker until cleared has run.
    if (setup_.incognito || !(atStart || dirty_) || clearing_) return;
    if (!incognitoFolderExists(dataFolder_)) return;
    if (worker_) {
        worker_->wait(); // finished: its result is already queued
        delete worker_;
    }
    // Marked here, on the main thread, so that two requests in a row can
    // never start two workers.
    clearing_ = true;
    worker_ = QThread::create([this, folder = dataFolder_, atStart] {
        bool gone = false;
        for (int attempt = 0; attempt < kAttempts && !gone && !cancelled(); ++attempt) {
            // The first try at start-up runs at once; every other try waits kRetryMs first.
            if (attempt > 0 || !atStart) pause(kRetryMs);
            gone = removeIncognitoFolder(folder);
        }
        // Queued to receiver_, so cleared runs on the receiver's thread rather than on the worker.
        QMetaObject::invokeMethod(
            &receiver_, [this, gone] { cleared(gone); }, Qt::QueuedConnection);
    });
    worker_->start();
}

void Incognito::cleared(bool gone) {
    // After a failure dirty_ stays set, so a later request tries again.
    if (gone) dirty_ = false;
    clearing_ = false;
}

} // namespace lorvanta
