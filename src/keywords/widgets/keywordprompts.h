#pragma once

// The questions of keyword import and export as the user sees them: the
// merge's "replace it?" box with its five answers, the box for an import
// address, and the file dialogs for keyword files.

#include "keywords/keywordmerge.h"

#include <QString>
#include <memory>
#include <optional>

class QFileDialog;
class QMessageBox;
class QWidget;

namespace lorvanta {

// The merge's question box: `question` (its line breaks as the box shows
// them) with Yes, No, Ignore, No to All and Yes to All. No is the default
// and what Escape and closing the box answer: nothing is replaced unasked.
std::unique_ptr<QMessageBox> mergeQuestionBox(const QString& question, QWidget* parent);
// The answer the box was given (No when it was closed).
MergeAnswer mergeAnswerOf(const QMessageBox& box);

// Runs the box on its own event loop.
class MessageBoxMergePrompt final : public MergePrompt {
public:
    explicit MessageBoxMergePrompt(QWidget* parent) : parent_(parent) {}
    MergeAnswer askReplace(const QString& question, const TExeWord& imported,
                           const TExeWord& existing) override;

private:
    QWidget* parent_;
};

inline const QString kImportUrlCaption = QStringLiteral("Import keywords from url");
inline const QString kImportUrlPrompt = QStringLiteral("Enter import url:");

// The address to import from, as typed; nothing when cancelled.
std::optional<QString> askImportUrl(QWidget* parent);

// A file dialog for keyword files: the "*.exc" filter, "exc" added to a
// name typed without it, starting in the user's home folder; `save` for
// an export (asking before it overwrites), otherwise an existing file.
void prepareKeywordFileDialog(QFileDialog& dialog, bool save);
// The chosen file, or empty when cancelled.
QString chooseKeywordFile(QWidget* parent, bool save);

} // namespace lorvanta
