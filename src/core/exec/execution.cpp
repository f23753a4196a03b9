/*
 * Turns one input line, or a forced keyword, into an action and reports success as a bool.
 * DoExecute calls executeLine, which does several things in turn. It parks top-level lines that
 * arrive while a multi-command runs, hands separator lines to runMultiCommand, resolves a keyword
 * (following forwarding) and lets the current list row decide. After that, runByText tries a
 * prefixed calculation, a URL, a file path, a keyword launch, an automatic calculation and finally
 * the first word as a program. Most outcomes end in launchSucceeded, keywordDone, failed or
 * runCalculation, which add history, run Aftercommand and call the finished handler only for
 * top-level lines; pieces (`ischild`) just report.
 */
#include "execution.h"

#include "calculator.h"
#include "core/expand/expansion.h"
#include "core/history/history.h"
#include "core/ini/savefailure.h"
#include "core/keywords/keywordstore.h"
#include "core/list/candidatelist.h"
#include "core/settings/settingsfile.h"
#include "core/settings/setup.h"
#include "core/text/argsplit.h"
#include "core/text/textkinds.h"
#include "core/util/seams.h"
#include "platform/platform.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace lorvanta {

using platform::ShowCommand;

namespace {

// Markers of the list views: a keyword whose command holds one shows the list instead of launching
// anything (see showKeywordList).
const char16_t* const kListCommands[] = {
    u"$RECENT$",  u"$GROUPS$",    u"$TAGS$",     u"$CLIPBOARD$",  u"$APPS$",
    u"$HISTORY$", u"$KWHISTORY$", u"$NOTELIST$", u"$NOTESEARCH$", u"$PLUGINS$"};
// The words that open a page (the dispatcher passes them on and keeps the window).
const char16_t* const kPaneWords[] = {u"$B$",       u"$BN$",      u"$BROWSER$", u"$BROWSERNOFOCUS$",
                                      u"$BNEWWIN$", u"$BNEWFULL$"};
// Markers that tie a command to the browser: with a pane, a piece holding one keeps the window,
// and typing is never started after such a command.
const char16_t* const kBrowserMarkers[] = {
    u"$B$",         u"$BN$",        u"$BROWSER$",     u"$BROWSERNOFOCUS$",
    u"$STARTPAGE$", u"$BSETFOCUS$", u"$BROWSERBACK$", u"$BROWSERFORWARD$"};

// Case-insensitive substring test against each word in turn; true at the first hit, false for an
// empty list.
bool containsAny(const QString& text, std::span<const char16_t* const> words) {
    for (const char16_t* w : words)
        if (text.contains(QStringView(w), Qt::CaseInsensitive)) return true;
    return false;
}

// An address ("https://...", "mailto:...", "ddg:..."): one word, never split.
bool isAddress(const QString& text) {
    // A scheme is a letter, then letters, digits, '+', '.' or '-', then ':' and a non-space:
    // "mailto:a" matches, "note: a" does not.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:\\S"));
    return isUrl(text) || scheme.match(text).hasMatch();
}

// Maps the keyword's `open` value: 1 minimized, 2 maximized, 3 hidden, and any other value, 0
// included, normal.
ShowCommand showFromOpen(int open) {
    switch (open) {
    case 1:
        return ShowCommand::Minimized;
    case 2:
        return ShowCommand::Maximized;
    case 3:
        return ShowCommand::Hidden;
    default:
        return ShowCommand::Normal;
    }
}

} // namespace

// Only references are kept, so every collaborator must outlive this object; `settings` may be
// null, which skips the save in Aftercommand.
Execution::Execution(const Setup& setup, const KeywordStore& store, History& history,
                     CandidateList& list, Expander& expander, BuiltinDispatch& dispatch,
                     platform::Platform& platform, ExecutionHost& host, ExecutionServices& services,
                     Scheduler& scheduler, SettingsFile* settings)
    : setup_(setup), store_(store), history_(history), list_(list), expander_(expander),
      dispatch_(dispatch), platform_(platform), host_(host), services_(services),
      scheduler_(scheduler), settings_(settings) {}

// ------------------------------------------------------------------ DoExecute

bool Execution::DoExecute(const QString& mycmdline, const ExecuteFlags& flags) {
    const bool done = executeLine(mycmdline, flags);
    // The after-top-level hook runs for every top-level call, whether the line was queued,
    // refused, failed or succeeded.
    if (!flags.ischild && afterTopLevel_) afterTopLevel_();
    return done;
}

bool Execution::executeLine(const QString& mycmdline, const ExecuteFlags& flagsIn) {
    // Copied because beginExecution may change asyncpause and forcasync for this run only.
    ExecuteFlags flags = flagsIn;
    // A top-level line that arrives while a multi-command runs is stored in queued_ and counted as
    // done for now.
    if (queueBehindRun(mycmdline, flags)) return true;
    if (!beginExecution(mycmdline, flags)) return false;
    const bool top = !flags.ischild;
    // Minus commands see only top-level lines, before any separator split; a line one of them
    // takes returns false.
    if (top && minus_ && minus_(mycmdline)) return false;
    // A separator in the raw line makes a multi-command before any keyword lookup; pieces never
    // split again, since `top` is false for them.
    if (top && holdsSeparator(mycmdline)) {
        runMultiCommand(mycmdline, nullptr, mycmdline, flags);
        return true;
    }
    // $SKIP$ in a piece makes that piece a no-op that still counts as success.
    if (flags.ischild && mycmdline.contains(u"$SKIP$", Qt::CaseInsensitive)) return true;

    Target t;
    // Inline markers are applied once; historyInput is copied after this but before forwarding, so
    // history keeps the keyword that was typed.
    t.input = expander_.ApplyInlineMarkers(mycmdline, false);
    t.keyword = resolveKeyword(t.input, flags);
    t.historyInput = t.input;
    // Forwarding is only for a keyword whose command is not itself a multi-command; it may replace
    // t.keyword and rewrite t.input.
    if (t.keyword && !holdsSeparator(t.keyword->command)) {
        bool skip = false;
        forward(t.keyword, t.input, skip);
        if (skip) return true;
    }
    // A keyword whose command holds the separator runs its pieces with the input as caller line;
    // as a piece it falls through to a normal launch.
    if (t.keyword && top && holdsSeparator(t.keyword->command)) {
        runMultiCommand(t.keyword->command, t.keyword, t.input, flags);
        return true;
    }
    // Taken after forwarding, so these are the parameters the target keyword receives.
    t.parameters = parameterText(t.input);

    // A line that is only a tag name shows the list for the input instead of running; a forced
    // keyword bypasses this.
    if (!flags.forcedexeword && store_.isTagName(t.input.trimmed())) {
        host_.showListForInput();
        return true;
    }
    // A plugin gets Enter only when the line is what the box shows and the current row is not a
    // script row, which runCurrentItem handles.
    if (top && !flags.forcedexeword && !dynamic_cast<const TMyScriptItem*>(list_.currentItem()) &&
        t.input.trimmed() == host_.inputText().trimmed() && services_.pluginEnter(t.input))
        return true;
    // A current row of a known kind wins over the text; nullopt means the text decides.
    if (const std::optional<bool> done = runCurrentItem(flags)) return *done;
    return runByText(t, flags);
}

bool Execution::queueBehindRun(const QString& line, const ExecuteFlags& flags) {
    // Tags started by a piece go at once, as they would from inside a busy run.
    if (flags.ischild || running_ == 0 || flags.tagDepth > 0) return false;
    // The flags are kept with the line, so it can later run exactly as it arrived.
    queued_.append({line, flags});
    return true;
}

// False for an input that is not to run ("->...").
bool Execution::beginExecution(const QString& line, ExecuteFlags& flags) {
    const bool top = !flags.ischild;
    // Every execution, piece or not, stops the list timer and clears the extra wait an earlier
    // typing asked for.
    host_.stopListTimer();
    childExtraWait_ = 0;
    // The parent keyword belongs to one top-level run, so each new top-level line starts without
    // one.
    if (top) parentKeyword_ = nullptr;
    if (line.startsWith(u"->")) return false;
    // A piece keeps its pause only when it runs asynchronously; a synchronous piece gets 0.
    if (!top && !flags.forcasync) flags.asyncpause = 0;
    // `dontwait` makes every top-level launch asynchronous.
    if (top && setup_.dontwait) flags.forcasync = true;
    // forceSilent leaves the box's colour and selection as they are.
    if (top && !flags.forceSilent) {
        host_.setFailColour(false);
        host_.selectInput(true);
    }
    return true;
}

bool Execution::holdsSeparator(const QString& text) const {
    // An empty separator setting means no line is a multi-command.
    return !setup_.separator.isEmpty() && text.contains(setup_.separator);
}

bool Execution::fuzzyPickStands(const QString& line) const {
    // A fuzzy row stands only with autofuzz or autoshort on, when the launcher does not recognise
    // the line itself and the pick check, if set, agrees.
    const bool fuzzyOn = setup_.autofuzz > 0 || setup_.autoshort > 0;
    return fuzzyOn && dynamic_cast<const TMyFuzzyItem*>(list_.currentItem()) &&
           !list_.isRecognised(line, false, true) && (!pickCheck_ || pickCheck_(line));
}

const TExeWord* Execution::resolveKeyword(QString& input, const ExecuteFlags& flags) {
    // A forced keyword is used as given; the list and the text are not consulted.
    if (flags.forcedexeword) return flags.forcedexeword;
    const TExeWord* exw = nullptr;
    // The chosen row decided the input only; a piece is the keyword's own text.
    if (!flags.ischild)
        if (const auto* fuzzy = dynamic_cast<const TMyFuzzyItem*>(list_.currentItem());
            fuzzy && fuzzyPickStands(input)) {
            // The input becomes the fuzzy row's name, so every later step sees the suggestion
            // rather than the typed fragment.
            input = fuzzy->name;
            // A keyword behind the row is looked up again by its default keyword; any other object
            // becomes the current row for runCurrentItem to open.
            if (const auto* w = dynamic_cast<const TExeWord*>(fuzzy->obj.get()))
                exw = store_.FindKeyword(w->DefaultKeyword(), true);
            else if (fuzzy->obj)
                list_.setCurrentItem(fuzzy->obj->Clone());
        }
    // Otherwise the first word of the input, possibly replaced above, names the keyword; null when
    // none matches.
    return exw ? exw : store_.FindKeyword(firstWord(input), true);
}

// The current item decides before the text does; nothing when it does not.
std::optional<bool> Execution::runCurrentItem(const ExecuteFlags& flags) {
    // Forced and piece executions ignore the list's current row.
    const TListObject* cur = flags.forcedexeword || flags.ischild ? nullptr : list_.currentItem();
    if (!cur) return std::nullopt;
    if (const auto* clip = dynamic_cast<const TMyClipItem*>(cur)) {
        if (!services_.useClip(*clip))
            host_.toast(QStringLiteral("The clipboard history is not available yet"));
        // Clip and window rows are cleared after use; script, note and shell rows stay current.
        list_.clearCurrentItem();
        host_.selectInput(true);
        return true;
    }
    if (const auto* script = dynamic_cast<const TMyScriptItem*>(cur)) {
        const TMyScriptItem copy = *script;
        if (!services_.runScriptItem(copy, 0))
            host_.toast(QStringLiteral("Plugins are not available yet"));
        return true;
    }
    if (const auto* note = dynamic_cast<const TMyNoteItem*>(cur)) {
        if (!services_.openNote(*note))
            host_.toast(QStringLiteral("Note not found: ") + note->filename);
        return true;
    }
    if (const auto* win = dynamic_cast<const TMyWindowItem*>(cur)) {
        if (!services_.activateWindow(*win))
            host_.toast(QStringLiteral("The window list is not available yet"));
        // Done with: the next line runs as what it says.
        list_.clearCurrentItem();
        return true;
    }
    if (const auto* shell = dynamic_cast<const TMyShellItem*>(cur))
        return openCurrentFile(TMyShellItem(*shell), flags);
    return std::nullopt;
}

// Only a top-level input has a chosen row to open.
bool Execution::openCurrentFile(const TMyShellItem& item, const ExecuteFlags& flags) {
    // Codes of 32 or below count as failure, as everywhere in this file; reportFailure gets the
    // path to word its message.
    if (reportFailure(OpenShellItem(item, flags.forcerunas), item.path) <= 32) {
        failed(flags);
        return false;
    }
    // History keeps a copy of the shell row itself, unless noindexhist or forcenohist says not to.
    if (!setup_.noindexhist && !flags.forcenohist)
        history_.AddToHistory(item.name, std::make_unique<TMyShellItem>(item), false, setup_);
    Aftercommand(flags.forcenosound);
    // This path is reached only for top-level lines, so it always finishes the run.
    finishTopLevel(true);
    return true;
}

bool Execution::runByText(const Target& t, const ExecuteFlags& flags) {
    // The prefix test looks at the raw input, so leading spaces hide the prefix, while the URL and
    // path tests use the trimmed text.
    const bool typed = !flags.forcedexeword; // no keyword forced: the text decides
    const QString trimmed = t.input.trimmed();
    if (typed && t.input.startsWith(calcPrefix(setup_)))
        return runCalculation(t.input, true, flags);
    // A URL launches whole, without parameters, maximized when urlmaxed is set.
    if (typed && isUrl(trimmed)) {
        const int r =
            LaunchCommand(trimmed, {}, {}, nullptr, flags.forcerunas, false, flags.forcasync,
                          setup_.urlmaxed ? ShowCommand::Maximized : ShowCommand::Normal,
                          flags.asyncpause, flags.forcebrowser);
        return launchSucceeded(r, t.historyInput, flags);
    }
    const QString expanded = expander_.ExpandBasic(trimmed, false);
    // The path test sees the text after basic expansion, and the launch uses that expanded text.
    if (typed && looksLikeFilePath(expanded)) {
        const int r =
            LaunchCommand(expanded, {}, {}, nullptr, flags.forcerunas, false, flags.forcasync,
                          ShowCommand::Normal, flags.asyncpause, flags.forcebrowser);
        return launchSucceeded(r, t.historyInput, flags);
    }
    // A keyword wins over an automatic calculation, so a keyword that looks like arithmetic still
    // launches.
    if (t.keyword) return keywordLaunch(t, flags);
    if (isAutomaticCalculation(t.input, flags)) return runCalculation(t.input, false, flags);
    return launchUnknown(t, flags);
}

bool Execution::launchUnknown(const Target& t, const ExecuteFlags& flags) {
    // A piece of a multi-command may name an indexed item.
    if (flags.ischild && resolvesInIndex())
        if (const auto item = ResolveInIndex(t.input))
            return reportFailure(OpenShellItem(*item, flags.forcerunas), item->path) > 32;
    // The first word, expanded, runs as the program with the rest as parameters; this is the only
    // call in this file that lets LaunchCommand retry as a domain.
    const int r = LaunchCommand(expander_.ExpandBasic(firstWord(t.input), false).trimmed(),
                                t.parameters, {}, nullptr, flags.forcerunas, true, flags.forcasync,
                                ShowCommand::Normal, flags.asyncpause, flags.forcebrowser);
    return launchSucceeded(r, t.historyInput, flags);
}

bool Execution::launchSucceeded(int result, const QString& historyInput,
                                const ExecuteFlags& flags) {
    // A code of 32 or below is a failure; failed decides whether anything is shown.
    if (result <= 32) {
        failed(flags);
        return false;
    }
    // Pieces only report success; history, Aftercommand and finishing belong to top-level lines.
    if (!flags.ischild) {
        if (!flags.forcenohist) history_.AddToHistory(historyInput, nullptr, false, setup_);
        // A page opened in the browser pane skips Aftercommand, so the window is not hidden or
        // closed over it.
        if (result != platform::result::InBrowser) Aftercommand(flags.forcenosound);
        finishTopLevel(true);
    }
    return true;
}

void Execution::failed(const ExecuteFlags& flags) {
    // Failures of pieces and silent runs leave the box and the sound alone and do not finish the
    // run.
    if (flags.ischild || flags.forceSilent) return;
    host_.setFailColour(true);
    host_.selectInput(false);
    if (!flags.forcenosound) PlayEventSound(0);
    finishTopLevel(false);
}

void Execution::finishTopLevel(bool success) {
    if (finished_) finished_(success);
}

bool Execution::isAutomaticCalculation(const QString& input, const ExecuteFlags& flags) const {
    // Automatic calculation is never tried for pieces, and is off without a calculator.
    return !flags.ischild && calculator_ && calculator_->IsCalculation(input);
}

bool Execution::runCalculation(const QString& input, bool prefixed, const ExecuteFlags& flags) {
    if (!calculator_) {
        host_.toast(QStringLiteral("The calculator is not available yet"));
        failed(flags);
        return false;
    }
    // The prefix is recognised by its first character, so that is what goes.
    const CalcResult r = calculator_->Calculate(prefixed ? input.mid(1) : input, 0);
    // With result text "5" for "2+3", style 1 sets the box to "#5" when the prefix is '#', style 2
    // to "2+3 = 5", and any other style opens a dialog.
    if (setup_.calcdisplaystyle == 1)
        host_.setInputText(calcPrefix(setup_) + r.text);
    else if (setup_.calcdisplaystyle == 2)
        host_.setInputText(host_.inputText() + QStringLiteral(" = ") + r.text);
    else
        host_.inputDialog(QStringLiteral("Lorvanta - Calculation result"),
                          QStringLiteral("Result: "), r.text);
    // An error or a fault is shown as any failure is, after its text.
    if (!r.hasValue()) {
        failed(flags);
        return false;
    }
    // History stores the calculation with its prefix, adding one for an automatic calculation, so
    // running the entry again takes the prefix branch.
    if (setup_.addcalculationtohistory && !flags.ischild && !flags.forcenohist)
        history_.AddToHistory(prefixed ? input : calcPrefix(setup_) + input, nullptr, false,
                              setup_);
    finishTopLevel(true);
    return true;
}

// ------------------------------------------------------------- forwarding

// Keyword forwarding: a keyword whose command names another keyword runs
// that one, with the parameters the command gives it.
void Execution::forward(const TExeWord*& exw, QString& input, bool& skip) {
    // `c` is the caller's command and `p` the typed parameters; `t` is the command expanded with
    // its default block filled from `p`, and its first word names the target.
    const QString c = exw->command;
    const QString p = parameterText(input);
    const QString t =
        leftTrimmed(Expander::ApplyDefaultBlock(expander_.ExpandBasic(c, true).trimmed(), p));
    const TExeWord* w = store_.FindKeyword(firstWord(t), true);
    // A command that does not begin with another keyword, or that names the caller itself, is no
    // forwarding and changes nothing.
    if (!w || w == exw) return;
    // $SKIP$ in a forwarding command makes executeLine drop the whole line as done.
    if (c.contains(u"$SKIP$", Qt::CaseInsensitive)) {
        skip = true;
        return;
    }
    // An empty input takes the target's default keyword, so firstWord(input) has a word to keep.
    if (input.isEmpty()) input = w->DefaultKeyword();
    const auto expanded = [this](const QString& text, const QString& parameters) {
        return leftTrimmed(
            expander_.SubstituteParameters(expander_.ExpandBasic(text, false), parameters, true));
    };
    const auto withParameters = [&input](const QString& parameters) {
        // Keeps the input's first word and replaces everything after it with the given parameters.
        input = firstWord(input) + u' ' + parameters;
    };

    bool forwarded = false, triedOwn = false;
    // With forwardlogic on and no $i$ in the command or the input, the target's parameters come
    // from the command's rest first, then from the keyword's own parameters.
    const bool stepThree = setup_.forwardlogic > 0 && !c.contains(u"$i$", Qt::CaseInsensitive) &&
                           !input.contains(u"$i$", Qt::CaseInsensitive);
    const QString tRest = parameterText(t);
    if (stepThree) {
        // The command's rest is expanded with the typed text after the first space; an empty
        // result counts as not forwarded.
        const QString fp = tRest.isEmpty() ? QString() : expanded(tRest, afterFirstSpace(input));
        if ((forwarded = !fp.isEmpty())) withParameters(fp);
        if (!forwarded && !exw->parameters.isEmpty()) {
            // Remembered so the last fallback does not add the command's rest after the own
            // parameters were already tried.
            triedOwn = true;
            const QString own = expanded(exw->parameters, p);
            if ((forwarded = !own.isEmpty())) withParameters(own);
        }
    }
    if (!forwarded) {
        // The fallbacks run only while the input has no parameters: first the keyword's own
        // parameters with nothing typed, then the command's rest.
        if (parameterText(input).isEmpty() && (tRest.isEmpty() || !stepThree))
            input = rightTrimmed(input) + u' ' + expanded(exw->parameters, QString());
        const QString cRest = parameterText(c);
        if (parameterText(input).isEmpty() && !cRest.isEmpty() && !triedOwn)
            input = rightTrimmed(input) + u' ' + expanded(cRest, QString());
    }
    // The caller goes on with the target keyword and the rewritten input.
    exw = w;
}

// ---------------------------------------------------------- keyword launch

// The keyword's command as the launch works on it, and what the dispatcher
// and the launch made of it.
struct Execution::KeywordRun {
    QString command; // without its wait markers
    ShowCommand show = ShowCommand::Normal;
    // The typing wait and its kind come from the typing markers removed from the command; a wait
    // of 0 means no typing.
    int typingWait = 0, typingKind = 0;
    bool noaddhistory = false, noaftercommand = false;
    // Stays 0 until the dispatcher or the launch sets it: 0 means not yet launched, above 32
    // success.
    int result = 0;
};

LaunchPlan Execution::keywordPlan(const TExeWord& exw, const QString& command, const QString& p,
                                  bool appendTyped) {
    using Place = Expander::ParameterPlace;
    LaunchPlan plan;
    // The command and the parameters are split into arguments later: the
    // typed text goes in as data, quoted for where it stands. An address
    // is used as written, and so is the folder.
    const QString file = expander_.ExpandBasic(command, false);
    // An address keeps its text as written, while anything else is substituted as a command line.
    const Place filePlace = isAddress(file.trimmed()) ? Place::Text : Place::CommandLine;
    plan.file = expander_.SubstituteParameters(file, p, true, filePlace).trimmed();
    plan.folder = expander_.SubstituteParameters(expander_.ExpandBasic(exw.path, false), p, true);
    plan.parameters = expander_.SubstituteParameters(expander_.ExpandBasic(exw.parameters, false),
                                                     p, true, Place::CommandLine);
    // The typed text is appended unless a marker in the keyword placed it.
    const auto marked = [&](const QString& field) {
        // A field holds a place for the typed text when substituting a probe parameter changes it.
        return expander_.SubstituteParameters(field, QStringLiteral("\x01"), false) != field;
    };
    const bool placed = marked(exw.parameters) || marked(command) || marked(exw.path);
    // Typed text is appended only when no field placed it, quoted for the quote state at the end
    // of the parameters so far.
    if (appendTyped && !placed)
        plan.parameters +=
            quoteForCommandLine(p, quoteStateAt(plan.parameters, plan.parameters.size()));
    return plan;
}

std::optional<LaunchPlan> Execution::planKeywordLaunch(const QString& line) {
    QString input = expander_.ApplyInlineMarkers(line, false);
    // Follows the keyword path of executeLine without the current row, the separator, the
    // dispatcher or any launch.
    const TExeWord* exw = store_.FindKeyword(firstWord(input), true);
    if (!exw) return std::nullopt;
    bool skip = false;
    forward(exw, input, skip);
    QString command = exw->command;
    Expander::TakeWaitMarkers(command);
    return keywordPlan(*exw, command, parameterText(input), true);
}

bool Execution::keywordLaunch(const Target& t, const ExecuteFlags& flags) {
    const TExeWord& exw = *t.keyword;
    // $SKIP$ makes the keyword a successful no-op.
    if (exw.command.contains(u"$SKIP$", Qt::CaseInsensitive)) return true;
    // A keyword that stands for a calculation ("calc" with "#$P$")
    // calculates its line; the shell has nothing to start for it.
    if (!flags.ischild && exw.command.startsWith(calcPrefix(setup_)))
        return runCalculation(
            expander_
                .SubstituteParameters(expander_.ExpandBasic(exw.command, false), t.parameters, true)
                .trimmed(),
            true, flags);
    KeywordRun run;
    run.show = showFromOpen(exw.open);
    run.command = exw.command;
    // Wait markers come off before the typing markers; TakeTypingMarkers returns the wait and
    // writes the kind.
    Expander::TakeWaitMarkers(run.command);
    run.typingWait = Expander::TakeTypingMarkers(run.command, run.typingKind);
    // The list test sees the command with its default block applied to the parameters.
    if (containsAny(Expander::ApplyDefaultBlock(run.command, t.parameters), kListCommands))
        return showKeywordList(t, flags);
    // A piece holding $NOHIDE$, or a marker the pane keeps, sets childKeep_ for the multi-command
    // running it.
    if (flags.ischild &&
        (run.command.contains(u"$NOHIDE$", Qt::CaseInsensitive) || keepsForPane(run.command)))
        childKeep_ = true;
    // False only when a bad number aborted the line; otherwise run.result may now hold the
    // dispatcher's outcome.
    if (!offerToDispatcher(exw, t.parameters, flags, run)) return false;
    // 0 means the dispatcher did not take the command, so the shell launch follows.
    if (run.result == 0) {
        // Without the pane a browser line is launched like any other line.
        if (!services_.hasBrowserPane() && containsAny(run.command, kPaneWords))
            run.noaftercommand = false;
        launchKeyword(exw, t.parameters, flags, run);
    }
    // The dispatcher's pending after-command is scheduled after each keyword line, launched or
    // handled.
    startAfterTimer();
    return keywordDone(t, flags, run);
}

bool Execution::showKeywordList(const Target& t, const ExecuteFlags& flags) {
    host_.showListForInput();
    // When the host takes the first candidate, the box's new text runs as a fresh line without the
    // forced keyword.
    if (!t.parameters.isEmpty() && host_.takeFirstCandidate(true)) {
        ExecuteFlags again = flags;
        again.forcedexeword = nullptr;
        return DoExecute(host_.inputText(), again);
    }
    // inputfocusedworkflow 1 with an empty input puts the box text back, trimmed and followed by
    // one space.
    if (setup_.inputfocusedworkflow == 1 && t.input.trimmed().isEmpty())
        host_.putBackInput(host_.inputText().trimmed() + u' ');
    return true;
}

// False when the line aborted on a bad number. A piece of a multi-command
// passes that on: the whole multi-command stops.
bool Execution::offerToDispatcher(const TExeWord& exw, const QString& p, const ExecuteFlags& flags,
                                  KeywordRun& run) {
    try {
        // The dispatcher learns how many tag launches led here before it looks at the command.
        dispatch_.setTagDepth(flags.tagDepth);
        if (dispatch_.CheckDoInternalCMD(run.command, p, run.noaddhistory, run.noaftercommand,
                                         flags.iskeydown, &exw, false))
            run.result =
                dispatch_.lastLineFailed() ? platform::result::Failed : platform::result::Handled;
        return true;
    } catch (const InvalidInteger& e) {
        if (flags.ischild) throw;
        host_.messageBox(QStringLiteral("Lorvanta"), e.message());
        // A top-level abort finishes the run as failed after the message box.
        finishTopLevel(false);
        return false;
    }
}

void Execution::launchKeyword(const TExeWord& exw, const QString& p, const ExecuteFlags& flags,
                              KeywordRun& run) {
    // A forced keyword gets no typed text appended to its parameters.
    const bool forced = flags.forcedexeword != nullptr;
    const LaunchPlan plan = keywordPlan(exw, run.command, p, !forced);
    // The expansion did all there was to do (put a selection into the box,
    // found nothing to run): the launch is done, and the box stays as it is.
    if (plan.file == kNothingToRun) {
        // Handled keeps keywordDone from treating this as a failure.
        run.result = platform::result::Handled;
        run.noaftercommand = run.noaddhistory = true;
        return;
    }
    // A forced keyword (a hotkey, a start-up entry) runs synchronously,
    // without the browser, and without the typed text appended.
    run.result =
        LaunchCommand(plan.file, plan.parameters, plan.folder, &exw, exw.runas || flags.forcerunas,
                      false, !forced && flags.forcasync, run.show, forced ? 0 : flags.asyncpause,
                      !forced && flags.forcebrowser, exw.onlyone);
    // The message box appears only for a failed forced keyword that also had forcenohist.
    if (forced && run.result <= 32 && flags.forcenohist)
        host_.messageBox(QStringLiteral("Lorvanta"), QStringLiteral("Seems broken.."));
}

bool Execution::keywordDone(const Target& t, const ExecuteFlags& flags, const KeywordRun& run) {
    const bool top = !flags.ischild;
    if (run.result <= 32) {
        failed(flags);
        return false;
    }
    // A forced keyword adds no history and starts no typing, but it still finishes a top-level
    // run.
    if (flags.forcedexeword) {
        if (top) finishTopLevel(true);
        return true;
    }
    // History keeps the input as typed, before any forwarding.
    const QString typed = parameterText(t.historyInput);
    // For history input "g cats" the entry is "g cats", and "g" alone when nothing follows the
    // keyword; only keywords with addtohistory are recorded.
    if (top && !run.noaddhistory && t.keyword->addtohistory && !flags.forcenohist)
        history_.AddToHistory(typed.isEmpty() ? firstWord(t.historyInput)
                                              : QString(firstWord(t.historyInput) + u' ' + typed),
                              nullptr, false, setup_);
    // Aftercommand and typing are both skipped when the dispatcher or the expansion asked for no
    // after-command, or the line went to the browser pane.
    if (!run.noaftercommand && run.result != platform::result::InBrowser) {
        if (top) Aftercommand(flags.forcenosound);
        // Typing needs a wait, typed parameters and a command without browser markers.
        if (run.typingWait > 0 && !t.parameters.isEmpty() && !hasBrowserMarker(run.command))
            startTyping(*t.keyword, t.parameters, flags, run);
    }
    if (top) finishTopLevel(true);
    return true;
}

void Execution::startTyping(const TExeWord& exw, const QString& p, const ExecuteFlags& flags,
                            const KeywordRun& run) {
    const int kind = run.typingKind, wait = run.typingWait;
    // The extra wait is the typing's own; a piece's pause only delays its start.
    childExtraWait_ =
        kind >= 2 ? wait + 870 : std::max(wait + 1111, wait + 20 * int(p.size()) + 75);
    // The keyword is copied: it may be edited or removed before the typing.
    scheduler_.after(wait + flags.asyncpause, [this, p, kind, word = exw] {
        // Kind 1 sends the text with {BR} appended; the kind >= 2 test is passed on to the
        // template expansion.
        const TextTemplate t = expander_.ExpandTextTemplate(
            kind == 1 ? p + QStringLiteral("{BR}") : p, &word, kind >= 2);
        if (!services_.sendText(t.text, kind, t.richFile))
            host_.toast(
                QStringLiteral("Typing into other windows is not available on this desktop"));
    });
}

bool Execution::hasBrowserMarker(const QString& text) {
    return containsAny(text, kBrowserMarkers);
}

bool Execution::keepsForPane(const QString& text) const {
    // A browser marker keeps the window only when a pane exists.
    return services_.hasBrowserPane() && hasBrowserMarker(text);
}

void Execution::startAfterTimer() {
    // A power command of a multi-command waits until all its pieces ran.
    if (running_ > 0 || dispatch_.PendingAfterCommand().isEmpty() || afterTimerRunning_) return;
    afterTimerRunning_ = true;
    // 210 ms later the dispatcher runs its pending command, unless the program is closing by then.
    scheduler_.after(210, [this] {
        afterTimerRunning_ = false;
        if (!host_.closing()) dispatch_.runPending();
    });
}

// ------------------------------------------------------------ after-command

void Execution::Aftercommand(bool forcenosound) {
    // The order is: success sound, hide the list or the window, save the settings, maybe close,
    // then refresh the list.
    if (!forcenosound) PlayEventSound(1);
    if (setup_.autodropdown && setup_.listbehaveslikedropdown) host_.hideListPane();
    if (setup_.hide) host_.hideWindow();
    // The window may be hidden by now: a failure goes out as a notice.
    if (settings_) reportSave(settings_->WriteSettings(false));
    if (setup_.close) host_.closeProgram();
    if (setup_.autodropdown && !setup_.listbehaveslikedropdown)
        host_.refreshListQuietly(QStringLiteral("aftercommand"));
}

void Execution::PlayEventSound(int kind) {
    // Kind 0 picks the failure sound, 1 the success sound, and any other kind the alarm sound.
    const QString& file = kind == 0   ? setup_.failsound
                          : kind == 1 ? setup_.successsound
                                      : setup_.alarmsound;
    // usesound mutes only the failure and success sounds; a set alarm sound plays without it.
    if (file.isEmpty() || (kind < 2 && !setup_.usesound)) return;
    QString path = expander_.ExpandBasic(file, true);
    // A relative sound file is taken from the program's folder.
    if (QFileInfo(path).isRelative()) path = platform_.environment.programFolder() + path;
    // A sound file that does not exist is skipped without notice.
    if (QFileInfo::exists(path)) platform_.sound.play(path);
}

} // namespace lorvanta
