/*
 * Builds the Qt dialogs of keyword import and export: the five-answer merge question, the address
 * prompt and the keyword file dialogs. Each modal run holds its dialog in a QPointer, so a dialog
 * deleted along with its parent during exec is noticed. Otherwise the code deletes the dialog
 * itself once it has read the result.
 */
#include "keywordprompts.h"

#include "platform/linux/dialogcaption.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace lorvanta {

std::unique_ptr<QMessageBox> mergeQuestionBox(const QString& question, QWidget* parent) {
    QString text = question;
    // Windows-style line breaks become plain ones. With the plain text format, the question's
    // characters are shown as given, not read as markup.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    auto box = std::make_unique<QMessageBox>(QMessageBox::Question, QStringLiteral("Confirm"), text,
                                             QMessageBox::NoButton, parent);
    box->setTextFormat(Qt::PlainText);
    // In the order the question explains them, each with a key of its own.
    box->addButton(QMessageBox::Yes)->setText(QStringLiteral("&Yes"));
    box->addButton(QMessageBox::No)->setText(QStringLiteral("&No"));
    box->addButton(QMessageBox::Ignore)->setText(QStringLiteral("&Ignore"));
    box->addButton(QMessageBox::NoToAll)->setText(QStringLiteral("N&o to All"));
    box->addButton(QMessageBox::YesToAll)->setText(QStringLiteral("Yes to &All"));
    box->setDefaultButton(QMessageBox::No);
    box->setEscapeButton(QMessageBox::No);
    platform::keepCaptionWhole(*box);
    return box;
}

MergeAnswer mergeAnswerOf(const QMessageBox& box) {
    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Yes:
        return MergeAnswer::Yes;
    case QMessageBox::Ignore:
        return MergeAnswer::Ignore;
    case QMessageBox::NoToAll:
        return MergeAnswer::NoToAll;
    case QMessageBox::YesToAll:
        return MergeAnswer::YesToAll;
    // Any other result counts as No, including no button at all.
    default:
        return MergeAnswer::No;
    }
}

MergeAnswer MessageBoxMergePrompt::askReplace(const QString& question, const TExeWord&,
                                              const TExeWord&) {
    // The parent may go while the box runs (the program ends).
    QPointer<QMessageBox> box = mergeQuestionBox(question, parent_).release();
    box->exec();
    if (!box) return MergeAnswer::No;
    const MergeAnswer answer = mergeAnswerOf(*box);
    delete box.data();
    return answer;
}

std::optional<QString> askImportUrl(QWidget* parent) {
    return platform::askText(parent, kImportUrlCaption, kImportUrlPrompt);
}

void prepareKeywordFileDialog(QFileDialog& dialog, bool save) {
    dialog.setNameFilter(QStringLiteral("*.exc"));
    dialog.setDefaultSuffix(QStringLiteral("exc"));
    dialog.setDirectory(QDir::homePath());
    if (save) {
        dialog.setWindowTitle(QStringLiteral("Export Keywords"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
    } else {
        dialog.setWindowTitle(QStringLiteral("Import Keywords"));
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
}

QString chooseKeywordFile(QWidget* parent, bool save) {
    QPointer<QFileDialog> dialog = new QFileDialog(parent);
    prepareKeywordFileDialog(*dialog, save);
    const int answer = dialog->exec();
    if (!dialog) return {};
    QString file;
    // Only the first selected file is used; a rejected dialog or an empty selection gives an empty
    // string.
    if (answer == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
        file = dialog->selectedFiles().constFirst();
    delete dialog.data();
    return file;
}

} // namespace lorvanta
