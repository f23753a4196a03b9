/*
 * Turns the "Add Keyword..." input and the current list item into a plan for a new record, creates
 * and edits records in the store, and settles the store when the editor closes. planAddKeyword
 * only decides and touches nothing. AddNewKeyWord and keywordEditorClosed act on the store, in
 * that order.
 */
#include "addkeyword.h"

#include "core/text/programsearch.h"
#include "core/text/textkinds.h"
#include "keywordstore.h"
#include "platform/dialogs.h"
#include "platform/environment.h"

#include <QFileInfo>

namespace lorvanta {

AddKeywordPlan planAddKeyword(const QString& input, const std::optional<FileItemRef>& item,
                              const platform::Environment& env) {
    AddKeywordPlan plan;
    const QString trimmed = input.trimmed();
    // A path or URL keeps the untrimmed input as typed. Anything else becomes the program that
    // findProgram finds for its first word, which may be empty.
    if (looksLikeFilePath(trimmed) || isUrl(trimmed))
        plan.command = input;
    else
        plan.command = findProgram(trimmed.section(u' ', 0, 0), env.searchPath());

    // An item replaces whatever command the input gave. The bare-domain step below then applies
    // only when the item path is empty.
    if (item) {
        plan.command = item->path;
        plan.name = item->name.toLower().remove(u' ');
        if (QFileInfo::exists(expandTilde(item->path, env.homeFolder()))) {
            plan.action = AddKeywordPlan::Action::Drop;
            plan.dropPath = item->path;
        }
    }
    if (plan.command.isEmpty() && isBareDomain(trimmed))
        plan.command = QStringLiteral("https://") + trimmed;
    return plan;
}

TExeWord& AddNewKeyWord(KeywordStore& store, KeywordRecordEditor& editor, const QString& nam,
                        const QString& defcmd, const QString& param) {
    auto w = std::make_unique<TExeWord>();
    w->keywords = nam.isEmpty() ? QStringLiteral("new...") : nam;
    w->command = defcmd;
    w->parameters = param;
    TExeWord& record = store.append(std::move(w));
    editor.editKeyword(record);
    return record;
}

void keywordEditorClosed(KeywordStore& store, bool autosort, platform::Dialogs& dialogs) {
    if (store.finishEditing(autosort)) dialogs.message(QStringLiteral("Warning"), kNoNameWarning);
    store.rebuildTagList();
}

} // namespace lorvanta
