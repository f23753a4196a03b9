#include "commands.h"

#include "commands/calc/calculate.h"
#include "commands/engine.h"
#include "core/exec/recording.h"
#include "core/input/inputcontroller.h"
#include "core/text/textkinds.h"
#include "core/util/seams.h"
#include "drylaunch.h"
#include "indexsource.h"
#include "loaded.h"

#include <QFile>
#include <algorithm>
#include <memory>
#include <optional>

namespace lorvanta::cli {

// Written to standard error by `usage` whenever a command's arguments do not parse.
const char kUsage[] =
    "usage: lorvanta-cli [--data DIR] COMMAND [OPTIONS] ARGUMENTS...\n"
    "Answers what the launcher would do with an input, on a data folder it only reads;\n"
    "exports keywords from it and imports keywords into it.\n"
    "\n"
    "  list [--caret N] [--all] [--reverse] TEXT...\n"
    "      the rows of the candidate list once TEXT was typed: with its inline\n"
    "      completion, or the fuzzy suggestions that stand for it, as the window\n"
    "      works them out (then the caret at N; --all lists every entry,\n"
    "      --reverse matches anywhere in a name; \"--\" ends the options);\n"
    "      its indexed items come from the index that `index` prints, its clips\n"
    "      from the clip store, its notes from the notes folder; an enabled\n"
    "      plugin the text addresses is asked and awaited within its time limit\n"
    "  fuzzy [--items FILE] QUERY...\n"
    "      the fuzzy suggestions for each QUERY, a blank line between them; FILE\n"
    "      holds names standing for indexed items, one a line\n"
    "  run --dry-run TEXT...\n"
    "      what Enter on TEXT would start and record; nothing starts, and a\n"
    "      program, file or folder that is not there makes the launch fail\n"
    "  expand TEXT...\n"
    "      the file, parameters and folder a keyword line launches\n"
    "  calc TEXT...\n"
    "      the calculator's result for TEXT (without the calculation character),\n"
    "      with the folder's result format and \".\" as the decimal separator; exit\n"
    "      status 1 when it gives no result\n"
    "  index [--rebuild]\n"
    "      the index, one entry a line as NAME<TAB>TITLE<TAB>PATH in index order:\n"
    "      from scancache.dat when it exists, else (or with\n"
    "      --rebuild) from a scan in memory; nothing is written. A tab, line break\n"
    "      or backslash in a value is printed as \\t, \\n, \\r or \\\\\n"
    "  index --test FOLDER [--ext EXTENSIONS] [--level N]\n"
    "      the index folder editor's test scan: the paths FOLDER gives to the index\n"
    "      (EXTENSIONS as \"exe;lnk\", \"\\\" for folders, none for every file;\n"
    "      N levels of sub-folders, 0 by default), then the count\n"
    "  export [--only NAME...] [--description TEXT] [--no-tags] [--no-hotkeys]\n"
    "         [--no-icons] FILE\n"
    "      writes the folder's keywords, in their order, to the keyword file FILE\n"
    "      (\".exc\", as the launcher's export writes it); --only takes the keywords\n"
    "      one of whose names (or whose whole name list) is a NAME, ignoring case,\n"
    "      and fails when a NAME matches none; the --no- options leave out tags,\n"
    "      hotkeys and icons. Reads lorvanta.ini as last saved\n"
    "  import [--dry-run] [--replace] FILE|URL\n"
    "      adds the keywords of a keyword file, or of one downloaded from an http\n"
    "      or https URL, to lorvanta.ini, in the file's order and all or nothing: a\n"
    "      file that does not read changes nothing and names the failing line.\n"
    "      An imported keyword that shares a name with an existing one is left\n"
    "      out and the existing keyword left alone, unless --replace is given:\n"
    "      then it replaces every field of the existing keyword. Prints \"add\",\n"
    "      \"replace\" and \"keep\" lines, then the counts. --dry-run prints the\n"
    "      same and changes nothing (also while Lorvanta runs). Without it the\n"
    "      import is refused while a running Lorvanta holds the data folder\n"
    "      (it would save its own keywords over it), and when the folder has no\n"
    "      sound lorvanta.ini yet (start Lorvanta once first)\n"
    "  --help, -h\n"
    "      print this help\n"
    "\n"
    "  --data DIR   the data folder (before or after the command); without it the\n"
    "               launcher's own rules choose it\n";

namespace {

// Puts the help on standard error and returns exit status 2.
int usage(Output& o) {
    o.err = kUsage;
    return Usage;
}

} // namespace

namespace {

// Execution on the loaded folder against recording stand-ins: nothing
// starts, nothing is written, and waits pass in virtual time.
struct DryEngine {
    // `sources` are what its list reads; by default the recent documents only.
    DryEngine(Loaded& l, const QString& input, std::optional<ListSources> sources = {})
        : engine(
              l.core, l.folder, l.platform, host, expansion, services, scheduler, clock, random,
              sources.value_or(ListSources{nullptr, nullptr, nullptr, nullptr, nullptr, &l.recent}),
              false) {
        // The recording host answers the engine's questions about the input with the whole text
        // that was given.
        host.input = input;
        // The launcher takes the minus commands ("-s", "-x" ...) before
        // anything else; the dry run only names the one it would take.
        engine.execution.setMinusCommands([this](const QString& line) {
            // Non-minus lines return false, so execution goes on with them as usual.
            if (!MinusCommands::isMinusCommand(line)) return false;
            // Records the command in lower case, for example "-X foo" gives "-x". Returning true
            // tells execution the line was taken, so nothing more is started.
            taken = firstWord(line).toLower();
            return true;
        });
    }
    RecordingHost host;
    RecordingExpansionServices expansion;
    ExecutionServices services;
    // Stays empty unless a minus command was seen; `runDry` prints it when set.
    QString taken;
    // Queued waits stay here until `runDry` calls `run`, which lets them pass without real time
    // going by.
    ManualScheduler scheduler;
    SystemClock clock;
    SystemRandom random;
    // Declared last because its constructor is handed every member above; built earlier, it would
    // receive members not yet constructed.
    Engine engine;
};

// The input box as a plain line of text with a caret and a selection, the
// way the launcher's line edit holds it.
class PlainBox final : public InputBox {
public:
    QString text() const override { return text_; }
    // Like the line edit after typing, the caret goes to the end and any selection is dropped.
    void setText(const QString& t) override {
        text_ = t;
        caret_ = int(t.size());
        selStart_ = -1;
        selLength_ = 0;
    }
    int cursorPosition() const override { return caret_; }
    void setCursorPosition(int p) override {
        // An out-of-range caret is pulled inside the text: for "abc", 9 becomes 3 and -2 becomes
        // 0.
        caret_ = std::clamp(p, 0, int(text_.size()));
        selStart_ = -1;
        selLength_ = 0;
    }
    void setSelection(int start, int length) override {
        // A length of zero or less means no selection (start -1, length 0). The caret lands at the
        // selection's end, so start 2 with length 3 puts it at 5.
        selStart_ = length > 0 ? start : -1;
        selLength_ = std::max(0, length);
        caret_ = start + selLength_;
    }
    int selectionStart() const override { return selStart_; }
    int selectionLength() const override { return selLength_; }

private:
    QString text_;
    int caret_ = 0, selStart_ = -1, selLength_ = 0;
};

// Nothing of a window: the list is printed, not shown.
class NoView final : public InputView {
public:
    // Only the list's visibility is kept, so `listVisible` reflects the last show or hide. Every
    // other window call does nothing.
    void showList(ListFocus) override { shown_ = true; }
    void hideList() override { shown_ = false; }
    bool listVisible() const override { return shown_; }
    void takeNumberedRow(int) override {}
    void hideWindow() override {}
    void closeProgram() override {}
    bool closing() const override { return false; }
    // The input line always counts as focused, as there is no other widget to hold the focus.
    bool inputFocused() const override { return true; }
    void activatePreviousWindow() override {}
    void dismissCustomElements() override {}
    bool customElementShown() const override { return false; }
    void openExpandedEdit() override {}
    void focusInput() override {}
    void copyFullPath(bool) override {}
    void deleteCurrentFromHistory() override {}
    void setFailColour(bool) override {}
    void scheduleListRefresh(int) override {}
    void toast(const QString&) override {}

private:
    bool shown_ = false;
};

} // namespace

int runList(const QString& data, const QStringList& args, Output& o) {
    // -1 means no `--caret` was given, and the caret stays where `setText` and completion left it.
    int caret = -1;
    bool all = false, reverse = false;
    QStringList words;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == u"--caret") {
            bool ok = false;
            // A missing value, a non-number or a negative number all make the command a usage
            // error.
            caret = i + 1 < args.size() ? args[++i].toInt(&ok) : -1;
            if (!ok || caret < 0) return usage(o);
        } else if (a == u"--all") {
            all = true;
        } else if (a == u"--reverse") {
            reverse = true;
        } else if (a == u"--") {
            // Everything after "--" is text as it stands, so "-- --all x" lists the input "--all
            // x".
            words += args.mid(i + 1);
            break;
        } else {
            words.append(a);
        }
    }
    if (words.isEmpty()) return usage(o);
    const QString text = words.join(u' ');
    // The caret is checked against the joined text: "ab cd" has 5 characters, so `--caret 6` is
    // refused.
    if (caret > text.size()) return usage(o);

    Loaded loaded(data);
    // Held in a `unique_ptr` for the whole run, because the list sources and the input controller
    // keep only the raw pointer.
    const std::unique_ptr<FileIndex> index = listIndex(loaded);
    DryEngine dry(loaded, text, loaded.sources(index.get()));
    PlainBox box;
    NoView view;
    InputController input(loaded.core.setup, loaded.core.store, loaded.core.history,
                          dry.engine.list, dry.engine.execution, dry.engine.environment, box, view);
    input.setIndex(index.get());
    // The box as typing the text leaves it: its inline completion, else the
    // fuzzy suggestion that stands for it (which the list shows in place of
    // the indexed items when they cover them).
    box.setText(text);
    input.completeTypedText();
    // Set after the text and its completion, since `setText` moves the caret to the end.
    if (caret >= 0) box.setCursorPosition(caret);
    // Then the list request the options name, as the window makes it.
    if (reverse) input.ProcessInput(5);
    if (all)
        input.ProcessInput(2);
    else if (!reverse)
        input.ProcessInput(4);
    // The rows the list holds after the last request, printed in list order.
    for (const ListRow& row : dry.engine.list.rows().rows())
        o.line(row.text);
    return Ok;
}

int runFuzzy(const QString& data, const QStringList& args, Output& o) {
    QString itemsFile;
    QStringList queries;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == u"--items") {
            if (i + 1 >= args.size()) return usage(o);
            // Given twice, the later `--items` wins.
            itemsFile = args[++i];
        } else {
            queries.append(args[i]);
        }
    }
    if (queries.isEmpty()) return usage(o);

    // The list is mapped rather than read: no copy, and the pages come from
    // the file cache. The index keeps pointing into it, so `f` outlives it.
    QFile f(itemsFile);
    // Stays empty without `--items`, so the index then has no names.
    QByteArray lines;
    if (!itemsFile.isEmpty()) {
        if (!f.open(QIODevice::ReadOnly)) {
            o.err = "lorvanta-cli: cannot read " + QFile::encodeName(itemsFile) + ": " +
                    f.errorString().toUtf8() + "\n";
            return Failed;
        }
        // An empty file is not mapped. An empty file, or a map that fails, falls back to reading
        // the file into memory.
        const uchar* mapped = f.size() > 0 ? f.map(0, f.size()) : nullptr;
        // `fromRawData` points into the mapping without copying it. The mapping lasts while `f`
        // does, and `f` is declared before `lines` and `index`, so it is destroyed after them.
        lines = mapped ? QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), f.size())
                       : f.readAll();
    }
    const NameListIndex index(lines);
    Loaded loaded(data);
    CandidateList list = loaded.makeList(&index);
    for (int q = 0; q < queries.size(); ++q) {
        // A blank line goes before every query but the first, so the groups stay apart.
        if (q > 0) o.line(QString());
        list.FuzzySearch(queries[q], 0, false, 0);
        for (const ListRow& row : list.suggestions().rows())
            o.line(row.text);
    }
    return Ok;
}

namespace {

QString joinedText(const QStringList& args) {
    return args.join(u' ');
}

} // namespace

int runDry(const QString& data, const QStringList& args, Output& o) {
    // Requires "--dry-run" first and at least one word of text after it.
    if (args.size() < 2 || args.first() != u"--dry-run") return usage(o);
    const QString text = joinedText(args.mid(1));
    Loaded loaded(data);
    // Each launch is answered by `dryLaunchResult`, which checks that the target exists instead of
    // starting it. `loaded` is captured by reference and outlives every call.
    loaded.fake.launchJudge = [&loaded](const platform::LaunchRequest& r) {
        return dryLaunchResult(r, loaded.env);
    };
    DryEngine dry(loaded, text);
    // The newest history entry and the count are noted, so that a line is printed only when this
    // run changed the history.
    const QString before = loaded.core.history.empty() ? QString() : loaded.core.history.at(0).text;
    const int countBefore = loaded.core.history.size();
    bool result = false, finished = false;
    // Execution that goes through scheduled waits reports its outcome here, not through the return
    // value of `DoExecute`.
    dry.engine.execution.setFinishedHandler([&](bool ok) {
        result = ok;
        finished = true;
    });
    const bool direct = dry.engine.execution.DoExecute(text);
    dry.scheduler.run();
    // When the handler never ran, the direct return value is the result.
    if (!finished) result = direct;
    if (!dry.taken.isEmpty()) o.line(QStringLiteral("minus command: ") + dry.taken);
    for (const QString& call : loaded.fake.calls())
        o.line(call);
    const auto& h = loaded.core.history;
    // A history line is printed when the count changed or the newest text differs. When the same
    // text is already on top and the count is unchanged, nothing is printed.
    if (!h.empty() && (h.size() != countBefore || h.at(0).text != before))
        o.line(QStringLiteral("history: ") + h.at(0).text);
    o.line(QStringLiteral("result: ") +
           (result ? QStringLiteral("true") : QStringLiteral("false")));
    // Exits 0 whether or not the launch succeeded; the "result:" line carries that outcome.
    return Ok;
}

int runExpand(const QString& data, const QStringList& args, Output& o) {
    if (args.isEmpty()) return usage(o);
    Loaded loaded(data);
    DryEngine dry(loaded, joinedText(args));
    const std::optional<LaunchPlan> plan = dry.engine.execution.planKeywordLaunch(joinedText(args));
    if (!plan) {
        // Only the first word is named: for "foo bar baz" the message reads "no keyword: foo".
        o.err = "lorvanta-cli: no keyword: " + joinedText(args).section(u' ', 0, 0).toUtf8() + "\n";
        return Failed;
    }
    o.line(QStringLiteral("file: ") + plan->file);
    o.line(QStringLiteral("parameters: ") + plan->parameters);
    o.line(QStringLiteral("folder: ") + plan->folder);
    return Ok;
}

int runCalc(const QString& data, const QStringList& args, Output& o) {
    // The calculator has no options; "--" only keeps a leading "-" from
    // looking like one.
    const QStringList words = !args.isEmpty() && args.first() == u"--" ? args.mid(1) : args;
    if (words.isEmpty()) return usage(o);
    Loaded loaded(data);
    // In the C locale, "." is the decimal separator whatever the system's locale is.
    const MicroCalculator calc(loaded.core.setup, QLocale::c());
    // What execution does with a calculation: X is 0.
    const CalcResult r = calc.Calculate(joinedText(words), 0);
    o.line(r.text);
    // The result text is printed either way; exit status 1 marks input that gave no value.
    return r.hasValue() ? Ok : Failed;
}

} // namespace lorvanta::cli
