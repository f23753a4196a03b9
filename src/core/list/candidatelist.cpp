/*
 * Builds the candidate rows for the launcher input and resolves the path of the current item.
 * BuildListContent resets its per-build state and derives the search text from the command segment
 * at the caret. It may then stop early for pinned or tag keywords, or add plugin results, a
 * marker-selected special list, or a forced folder listing, before the standard sources. Special
 * lists are filled through Emitter and re-ranked by rerankSpecial when the input carries a
 * parameter. GetPathFromItem reads current_, unwrapping fuzzy wrappers, desktop entries and
 * keyword commands to a path.
 */
#include "candidatelist.h"

#include "core/expand/expansion.h"
#include "core/history/history.h"
#include "core/keywords/keywordstore.h"
#include "core/settings/setup.h"
#include "core/text/desktopentry.h"
#include "core/text/envexpand.h"
#include "core/text/programsearch.h"
#include "core/text/textkinds.h"
#include "emitter.h"
#include "folderlisting.h"
#include "platform/environment.h"

#include <QDir>
#include <QFileInfo>

namespace lorvanta {

CandidateList::CandidateList(const Setup& setup, const KeywordStore& store, const History& history,
                             const Pinned& pinned, const platform::Environment& env,
                             ListSources sources)
    : setup_(setup), store_(store), history_(history), pinned_(pinned), env_(env),
      sources_(sources) {}

CandidateList::~CandidateList() = default;

// A level of 1 turns on fuzzy keyword matching only. A level of 2 or more also turns on the fuzzy
// index, as tested below.
bool CandidateList::fuzzyKeywordsOn() const {
    return setup_.autofuzz > 0 || setup_.autoshort > 0;
}
bool CandidateList::fuzzyIndexOn() const {
    return setup_.autofuzz > 1 || setup_.autoshort > 1;
}

void CandidateList::BuildListContent(const InputState& in, bool matchall, bool reverse, bool,
                                     const QString& forceinput) {
    // Every field that describes the last build is reset here, so that no rows, folder or special
    // flag leak into the new list.
    rows_.clear();
    keptPrefix_.clear();
    listedFolder_.clear();
    special_ = pinnedRan_ = false;
    contains_ = reverse;
    const QString& input = in.text;
    // Only the command after the last separator is listed (unless the caret
    // stands in an earlier one), and a path typed as a parameter on its own.
    InputSegment segment = currentSegment(input, in.caretPos(), setup_.separator);
    keptPrefix_ = segment.kept;
    QString search = std::move(segment.text);
    int caret = segment.caret;
    // Precedence: forced input, then matchall (an empty search), then the segment text up to the
    // caret. For example, "notebook" with the caret at 4 searches "note".
    if (!forceinput.isEmpty())
        search = forceinput;
    else if (matchall)
        search.clear();
    else
        search = search.left(caret);

    // The tag test uses the whole input, not the segment. A tag name then replaces the search
    // text.
    const bool inputIsTag = store_.isTagName(input);
    if (inputIsTag) search = input.trimmed();
    search_ = search;

    // With nothing to search, the incognito settings either leave the list empty or reduce it to
    // the pinned items.
    if (search.isEmpty() && incognitoSuppresses(setup_, u"3")) return;
    if (search.isEmpty() && incognitoSuppresses(setup_, u"7")) {
        addPinned();
        return;
    }
    if (inputIsTag && setup_.listisolatetags) {
        addTagKeywords();
        return;
    }

    const QString word = firstWord(input);
    const TExeWord* w = store_.FindKeyword(word, true);
    // A plugin query needs no forced input and no selection, so a shown completion does not send
    // partial text to a plugin.
    const bool pluginQuery = sources_.plugins && forceinput.isEmpty() && in.selLength <= 0 &&
                             sources_.plugins->addressesPlugin(input);
    if (pluginQuery) {
        special_ = true;
        sources_.plugins->addResults(input, rows_);
    } else if (word == u"-p" || (w && w->command.contains(u"$PLUGINS$", Qt::CaseInsensitive))) {
        special_ = true;
        if (sources_.plugins) sources_.plugins->addManagement(rows_);
    } else if (w && forceinput.isEmpty()) {
        // While a completion of one or two typed letters is shown, the
        // keyword is not settled yet and its special list would flash up.
        const int pos = in.selLength > 0 ? in.selStart : in.caretPos();
        // Example: for input "notes" with "tes" selected after typing "no", pos is 2, which is
        // neither the end nor the whole text, so the special list waits. With the caret at 5, it
        // runs.
        const bool completing = pos <= 2 && pos != input.size() && in.selLength != input.size();
        if (!completing)
            if (const Special kind = specialFor(*w); kind != Special::None) runSpecial(kind, input);
    }
    // The forced folder listing is added on top of any plugin or special rows already built.
    if (!forceinput.isEmpty()) runFolderListing(forceinput, input);

    // A special list stands alone under specialsolo, unless a reverse build asked for contains
    // matching.
    if (special_ && setup_.specialsolo && !contains_) return;
    if (setup_.searchtype == 1) contains_ = true;
    runStandardSources(search.isEmpty());
}

// The first matching marker in this order wins. For example, a command holding both "$RECENT$" and
// "$HISTORY$" gives Recent.
CandidateList::Special CandidateList::specialFor(const TExeWord& w) const {
    const auto has = [&](QStringView marker) {
        return w.command.contains(marker, Qt::CaseInsensitive);
    };
    if (has(u"$RECENT$")) return Special::Recent;
    if (has(u"$TAGS$") || has(u"$GROUPS$")) return Special::Tags;
    if (has(u"$APPS$")) return Special::Apps;
    if (has(u"$CLIPBOARD$")) return Special::Clipboard;
    if (has(u"$NOTELIST$")) return Special::Notes;
    if (has(u"$NOTESEARCH$")) return Special::NoteSearch;
    if (has(u"$PLUGINS$")) return Special::Plugins;
    if (has(u"$KWHISTORY$")) return Special::KeywordHistory;
    if (has(u"$HISTORY$")) return Special::HistoryOnly;
    return Special::None;
}

void CandidateList::runSpecial(Special kind, const QString& input) {
    special_ = true;
    // The drophistory setting gates both history lists below.
    const bool historyOn = setup_.drophistory;
    const bool noParameter = parameterText(input).isEmpty();
    switch (kind) {
    case Special::Recent: {
        Emitter e(*this, headerRow(QStringLiteral("Recent docs")), false, false);
        if (sources_.recent)
            for (TMyShellItem& item : sources_.recent->recent()) {
                QString name = item.name;
                // The name is copied before the item is moved, because the move may empty
                // item.name.
                e.add(std::move(name), std::make_unique<TMyShellItem>(std::move(item)));
            }
        rerankSpecial(input, e.header);
        return;
    }
    case Special::Tags: {
        if (incognitoSuppresses(setup_, u"6")) return;
        Emitter e(*this, headerRow(QStringLiteral("Tags")), true, false);
        for (const QString& tag : store_.tagList())
            if (!e.add(tag)) break;
        rerankSpecial(input, e.header);
        return;
    }
    case Special::Apps: {
        Emitter e(*this, headerRow(QStringLiteral("Applications")), false, false);
        if (sources_.windows)
            for (TMyWindowItem& win : sources_.windows->windows())
                if (!win.name.isEmpty()) e.add(win.name, std::make_unique<TMyWindowItem>(win));
        rerankSpecial(input, e.header);
        return;
    }
    case Special::Clipboard: {
        Emitter e(*this, headerRow(QStringLiteral("Clipboard")), false, false);
        if (sources_.clips)
            for (TMyClipItem& clip : sources_.clips->clips())
                e.add(clip.clipb, std::make_unique<TMyClipItem>(clip));
        rerankSpecial(input, e.header);
        return;
    }
    case Special::Notes: {
        Emitter e(*this, headerRow(QStringLiteral("Notes")), false, false);
        if (sources_.notes)
            for (TMyNoteItem& note : sources_.notes->notes())
                e.add(note.name, std::make_unique<TMyNoteItem>(note));
        rerankSpecial(input, e.header);
        return;
    }
    case Special::NoteSearch: {
        // The header quotes the search text. The notes source does the filtering, so this case
        // skips rerankSpecial.
        const QString text = parameterText(input);
        Emitter e(*this,
                  text.isEmpty() ? headerRow(QStringLiteral("Notes"))
                                 : QStringLiteral("===== Notes containing \"") + text +
                                       QStringLiteral("\" ====="),
                  false, setup_.comboheaders);
        // Without search text every note is listed, as a note search of nothing.
        if (sources_.notes)
            for (TMyNoteItem& note : sources_.notes->search(text))
                e.add(note.name, std::make_unique<TMyNoteItem>(note));
        return;
    }
    case Special::Plugins:
        if (sources_.plugins) sources_.plugins->addManagement(rows_);
        return;
    case Special::KeywordHistory: {
        if (!historyOn) return;
        Emitter e(*this, headerRow(QStringLiteral("History")), false, false);
        // Keyword history keeps only entries whose first word is still an enabled keyword, by name
        // or by exact whole text.
        for (const HistoryEntry& h : history_.entries())
            if (store_.KeywordExistsEx(firstWord(h.text), true, true))
                e.add(h.text, h.item ? h.item->Clone() : nullptr);
        rerankSpecial(input, e.header);
        return;
    }
    case Special::HistoryOnly: {
        if (!historyOn || incognitoSuppresses(setup_, u"2") || incognitoSuppresses(setup_, u"4"))
            return;
        Emitter e(*this, headerRow(QStringLiteral("History")), noParameter, false);
        for (const HistoryEntry& h : history_.entries())
            if (!e.add(h.text, h.item ? h.item->Clone() : nullptr)) break;
        rerankSpecial(input, e.header);
        return;
    }
    case Special::None:
        return;
    }
}

void CandidateList::runFolderListing(const QString& folder, const QString& input) {
    special_ = true;
    QString shown = expandEnvironmentVariables(folder, env_);
    const QString resolved = resolveTypedPath(shown, env_.homeFolder());
    // When the resolved path is a file, its folder is listed. For example, "~/docs/a.txt" shows
    // "~/docs" and lists "~/docs/".
    if (QFileInfo(resolved).isFile()) shown = QFileInfo(shown).path();
    QString listed = shown;
    if (!listed.endsWith(u'/')) listed += u'/';
    listedFolder_ = listed;
    Emitter e(*this, headerRow(shown), false, false);
    for (FolderEntry& entry : listTypedPath(listed, env_.homeFolder(), setup_.ignorenetwork))
        e.add(std::move(entry.text), std::make_unique<TMyShellItem>(std::move(entry.item)));
    rerankSpecial(input, e.header);
}

void CandidateList::rerankSpecial(const QString& input, const QString& header) {
    const QString param = parameterText(input);
    if (!param.isEmpty()) {
        // With a parameter, for example "notes foo", the rows are replaced by the fuzzy ranking of
        // "foo" taken from suggestions_.
        FuzzySearch(param, 0, false, 1);
        rows_.clear();
        for (const ListRow& s : suggestions_.rows()) {
            // Plain texts were wrapped only for ranking.
            const bool plain = dynamic_cast<const TMySimpleItem*>(s.object.get()) != nullptr;
            rows_.append(s.text, plain ? nullptr : CloneListObject(s.object.get()));
        }
    }
    // The header goes in only after ranking and only when rows remain, so an empty result shows no
    // lone header.
    if (setup_.comboheaders && !rows_.empty()) rows_.insert(0, header);
}

// ------------------------------------------------------------------ paths

QString CandidateList::GetPathFromItem(const QString& input, bool inclfilename) const {
    const TListObject* cur = current_.get();
    const auto* fuzzy = dynamic_cast<const TMyFuzzyItem*>(cur);
    // A fuzzy match wraps the real object, and the path comes from the wrapped one.
    if (fuzzy) cur = fuzzy->obj.get();
    const QString home = env_.homeFolder();

    QString path;
    if (const auto* shell = dynamic_cast<const TMyShellItem*>(cur)) {
        path = expandEnvironmentVariables(shell->path, env_);
        // A desktop entry stands for the program it starts.
        if (path.endsWith(QStringLiteral(".desktop")))
            if (const auto entry = readDesktopEntry(path)) {
                // The first Exec argument is taken as a path when it contains '/', and is
                // otherwise looked up on the search path. If nothing is found, the .desktop path
                // stays.
                const QStringList args = execArguments(entry->exec);
                if (!args.isEmpty()) {
                    const QString program = args.first().contains(u'/')
                                                ? args.first()
                                                : findProgram(args.first(), env_.searchPath());
                    if (!program.isEmpty()) path = program;
                }
            }
    } else {
        const TExeWord* w = dynamic_cast<const TExeWord*>(cur);
        // Without a keyword object, the trimmed input is looked up as a keyword name, skipping
        // disabled ones.
        if (!w) w = store_.FindKeyword(input.trimmed(), true);
        if (w)
            path = expander_ ? expander_->CommandPath(w->command, parameterText(input))
                             : expandEnvironmentVariables(w->command, env_);
        // When the command gives no file path, the typed text with its variables expanded is tried
        // instead.
        if (!looksLikeFilePath(path)) path = expandEnvironmentVariables(input.trimmed(), env_);
    }
    // A fully quoted path loses its quotes. For example, "\"/a b/c\"" becomes "/a b/c".
    if (path.size() >= 2 && path.startsWith(u'"') && path.endsWith(u'"'))
        path = path.mid(1, path.size() - 2);
    if (!looksLikeFilePath(path)) return path;

    const QString local = resolveTypedPath(path, home);
    // Existing folders always end in '/', whether or not a file name was wanted.
    if (QFileInfo(local).isDir()) return path.endsWith(u'/') ? path : path + u'/';
    if (inclfilename) return path;
    // Only the folder part is kept, so "/usr/bin/foo" gives "/usr/bin/". A path without any '/'
    // gives an empty string.
    return path.left(path.lastIndexOf(u'/') + 1);
}

} // namespace lorvanta
