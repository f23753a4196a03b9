/*
 * Carries out the commands typed into the input with a leading minus. CheckMinusCommand runs its
 * prefix tests on a lower-cased copy of the line and keeps the parameter text in the case it was
 * typed. The tests are separate ifs, so the result is true once any branch fires. Work owned by
 * other subsystems goes through targets_, which defaults to the base MinusTargets, whose calls
 * answer false; unavailable turns such a false answer into a toast. Setup changes are written
 * through the optional SettingsFile, and failures go to reportSave.
 */
#include "minuscommands.h"

#include "core/corestate.h"
#include "core/exec/executionhost.h"
#include "core/expand/expansion.h"
#include "core/ini/savefailure.h"
#include "core/keywords/addkeyword.h"
#include "core/list/sources.h"
#include "core/text/textkinds.h"
#include "core/util/seams.h"
#include "platform/platform.h"
#include "report.h"
#include "version.h"

#include <QDir>
#include <QFileInfo>

namespace lorvanta {

namespace {

const QString kPluginsCaption = QStringLiteral("Plugins folder");

// Records whether the keyword editor took the new keyword.
class EditorProbe final : public KeywordRecordEditor {
public:
    explicit EditorProbe(MinusTargets& t) : targets_(t) {}
    // opened stays false unless editKeyword runs and the target's editNewKeyword answers true;
    // addKeyword reads it after AddNewKeyWord.
    void editKeyword(TExeWord& record) override { opened = targets_.editNewKeyword(record); }
    bool opened = false;

private:
    MinusTargets& targets_;
};

} // namespace

MinusCommands::MinusCommands(CoreState& core, SettingsFile* settings, const DataFolder& folder,
                             platform::Platform& platform, ExecutionHost& host, Expander& expander,
                             const Clock& clock, Scheduler& scheduler)
    : core_(core), settings_(settings), folder_(folder), platform_(platform), host_(host),
      expander_(expander), clock_(clock), scheduler_(scheduler) {}

// On a 64-bit build QSysInfo::WordSize is 64, so the line is fileVersion, then " hdpi 64-bit Build
// date: ", then buildDate.
QString MinusCommands::versionLine() {
    // Qt 6 always scales for the screen, so the program is high-DPI aware.
    return fileVersion() + QStringLiteral(" hdpi %1-bit Build date: ").arg(QSysInfo::WordSize) +
           buildDate();
}

// Uses the same lower-casing and prefixes as CheckMinusCommand and must change with it; "-p" and
// "-pf" count only as a whole first word, so "-pfx" is not taken.
bool MinusCommands::isMinusCommand(const QString& mycmdline) {
    // The prefixes of every test below; the shorter ones cover their
    // longer chains ("-a" covers "-an" and "-ab").
    static const char16_t* const prefixes[] = {
        u"-s", u"-a", u"-k",      u"-edit", u"-i",     u"-export",    u"-x",
        u"-q", u"-v", u"-report", u"-f",    u"-ef",    u"-exefolder", u"-n",
        u"-h", u"-?", u"-m",      u"-c",    u"-wizard"};
    const QString l = mycmdline.toLower();
    for (const char16_t* p : prefixes)
        if (l.startsWith(QStringView(p))) return true;
    const QString first = firstWord(l);
    return first == u"-p" || first == u"-pf";
}

// done is a MinusTargets answer, and only false is reported, with feature as the subject: "Notes
// are" gives "Notes are not available yet".
void MinusCommands::unavailable(bool done, const char* feature) {
    if (done) return;
    // A command from a keyword or a second start may come while the window
    // is hidden; it comes forward to say what is missing.
    host_.bringToFront();
    host_.toast(QString::fromLatin1(feature) + QStringLiteral(" not available yet"));
}

bool MinusCommands::CheckMinusCommand(const QString& mycmdline) {
    const QString l = mycmdline.toLower();
    // A line without a leading minus is left alone; "-" by itself passes here but matches no test,
    // so it also returns false.
    if (!l.startsWith(u'-')) return false;
    const QString r = parameterText(mycmdline);
    const QString first = firstWord(l);
    const auto starts = [&l](const char16_t* p) { return l.startsWith(QStringView(p)); };
    using Page = MinusTargets::Page;
    bool matched = false;
    const auto settingsPage = [&](Page page, const QString& parameter, const char* feature) {
        host_.selectInput(true);
        unavailable(targets_->openSettings(page, parameter), feature);
    };

    // "-sk" comes first in an else pair because "-s" would also match "-skin"; the skin command
    // then never opens the general settings page.
    if (starts(u"-sk")) {
        matched = skin(r);
    } else if (starts(u"-s")) {
        settingsPage(Page::Settings, {}, "The settings dialog is");
        matched = true;
    }
    // Likewise "-an" and "-ab" are tried before "-a", which would read them as "-a name command".
    if (starts(u"-an")) {
        unavailable(targets_->addNoteFromInput(r), "Notes are");
        matched = true;
    } else if (starts(u"-ab")) {
        host_.selectInput(true);
        unavailable(targets_->openAbout(), "The about page is");
        matched = true;
    } else if (starts(u"-a")) {
        matched = addKeyword(r);
    }
    if (starts(u"-k")) {
        unavailable(targets_->openKeywordEditor(), "The keyword editor is");
        matched = true;
    }
    if (starts(u"-wizard")) {
        host_.selectInput(true);
        unavailable(targets_->openWizard(), "The first-run wizard is");
        matched = true;
    }
    if (starts(u"-edit")) {
        // The flag is set before closeProgram so the exit path can ask editSettingsAtExit and open
        // the settings file once it has been saved.
        editAtExit_ = true;
        host_.closeProgram();
        matched = true;
    }
    if (starts(u"-i")) matched = importer(l, r);
    if (starts(u"-export")) {
        host_.selectInput(true);
        unavailable(targets_->openExporter(), "Keyword export is");
        matched = true;
    }
    if (starts(u"-x") || starts(u"-q")) {
        host_.closeProgram();
        matched = true;
    }
    if (starts(u"-v")) {
        host_.setNewWord(versionLine());
        matched = true;
    }
    if (starts(u"-report")) matched = report();
    if (starts(u"-folder") || starts(u"-f")) matched = openFolder(folder_.path());
    if (starts(u"-exefolder") || starts(u"-ef"))
        matched = openFolder(platform_.environment.programFolder());
    if (starts(u"-n")) {
        unavailable(targets_->openNotes(r), "Notes are");
        matched = true;
    }
    // An exact first-word match keeps "-pf" and longer words out; the list is shown after the
    // reload whether or not plugins could load.
    if (first == u"-p") {
        unavailable(targets_->reloadPlugins(), "Plugins are");
        host_.showListForInput();
        matched = true;
    }
    if (first == u"-pf") matched = pluginsFolder();
    if (starts(u"-hi")) {
        unavailable(targets_->openHelp(QStringLiteral("/tips")), "The online help is");
        matched = true;
    } else if (starts(u"-?") || starts(u"-h")) {
        unavailable(targets_->openHelp(QStringLiteral("/docs")), "The online help is");
        matched = true;
    }
    if (starts(u"-m")) {
        // Later, so that the menu opens over a window that has finished with the key.
        scheduler_.after(25, [this] {
            // The lambda captures this and reads targets_ only when it fires, so the object must
            // outlive the 25 ms wait.
            unavailable(targets_->openContextMenu(), "Opening the menu from the input is");
        });
        matched = true;
    }
    if (starts(u"-c")) {
        host_.toast(QStringLiteral("Lorvanta has no update service here: updates come with "
                                   "your package manager"));
        matched = true;
    }
    return matched;
}

// word is the parameter lower-cased: "ow" toggles one-window mode, "of" opens the skins folder,
// anything else goes to chooseSkin or the Skin page. Every path returns true.
bool MinusCommands::skin(const QString& r) {
    const QString word = r.toLower();
    if (word == u"ow") {
        core_.setup.onewindow = !core_.setup.onewindow;
        host_.bringToFront();
        targets_->reapplyDesign();
        if (settings_) reportSave(settings_->WriteSettings(false), host_);
        return true;
    }
    if (word == u"of") {
        const QString skin = core_.setup.skinname.trimmed();
        // With no skin set, the folder is "skins" in the program folder; otherwise it is the
        // folder holding the expanded skin path.
        const QString folder = skin.isEmpty()
                                   ? platform_.environment.programFolder() + QStringLiteral("skins")
                                   : QFileInfo(expander_.ExpandBasic(skin, true)).absolutePath();
        if (!QFileInfo(folder).isDir())
            host_.toast(QStringLiteral("There is no skins folder: ") + folder);
        else
            openFolder(folder);
        return true;
    }
    host_.selectInput(true);
    // An empty name, or one chooseSkin does not take, falls through to the Skin page with r as
    // typed.
    if (!r.trimmed().isEmpty() && targets_->chooseSkin(r.trimmed())) return true;
    unavailable(targets_->openSettings(MinusTargets::Page::Skin, r), "The skin settings are");
    return true;
}

// Example: r "mail thunderbird -compose p:to=x" gives name "mail", command "thunderbird -compose"
// and parameters "to=x". The split needs a space before "p:", and the parameters are not trimmed,
// so "p: x" keeps a leading space.
bool MinusCommands::addKeyword(const QString& r) {
    const QString t = r.trimmed();
    const QString name = firstWord(t);
    QString command = parameterText(t), parameters;
    const qsizetype p = command.indexOf(QStringLiteral(" p:"));
    if (p >= 0) {
        parameters = command.mid(p + 3);
        command = command.left(p);
    }
    command = command.trimmed();
    EditorProbe editor(*targets_);
    // Without the editor to finish it, a keyword needs a name and a command.
    if (name.isEmpty() || command.isEmpty()) {
        // The editor gets the chance to collect the missing parts; only when there is no editor is
        // the usage shown.
        if (targets_->openKeywordEditor()) return true;
        host_.toast(QStringLiteral("Add a keyword: -a name command, p: parameters"));
        return true;
    }
    TExeWord& added = AddNewKeyWord(core_.store, editor, name, command, parameters);
    // When the editor opened on the new record, the tag rebuild, save and toast below are skipped.
    if (editor.opened) return true;
    core_.store.rebuildTagList();
    // A keyword that did not reach the disk stays in memory and goes with
    // the next save; the user hears which file failed and why.
    if (settings_ && !reportSave(settings_->WriteSettings(false), host_,
                                 QStringLiteral("Keyword ") + added.keywords +
                                     QStringLiteral(" added but not saved")))
        return true;
    // Reached when settings_ is null or the save succeeded; a false from reportSave skips this
    // toast.
    host_.toast(QStringLiteral("Keyword added: ") + added.keywords);
    return true;
}

// "-if" opens the file importer; "-is", or the words "start", "s" or "sm" after any "-i", open the
// start-menu importer; anything else, such as a URL, opens the URL page with r as typed.
bool MinusCommands::importer(const QString& l, const QString& r) {
    host_.selectInput(true);
    const QString word = r.toLower();
    bool done = false;
    if (l.startsWith(u"-if"))
        done = targets_->openImportFromFile();
    else if (l.startsWith(u"-is") || word == u"start" || word == u"s" || word == u"sm")
        done = targets_->openStartMenuImporter();
    else
        done = targets_->openSettings(MinusTargets::Page::ImportUrl, r);
    unavailable(done, "Keyword import is");
    return true;
}

// Fills ReportInput with counts only and writes the file into the data folder. On success it says
// where the file is and opens that folder.
bool MinusCommands::report() {
    ReportInput in;
    in.generated = clock_.now();
    in.dataFolder = folder_.path();
    in.facts = platform_.system.sessionFacts();
    const QFileInfo program(in.facts.programFile);
    // -1 marks a program file that is not a regular file; writeProgram turns it into "unknown".
    in.programSize = program.isFile() ? program.size() : -1;
    // indexedCount stays empty until setIndex has given an index, and the report then leaves out
    // IndexedCount.
    if (index_) in.indexedCount = qsizetype(index_->size());
    in.keywordCount = core_.store.size();
    in.historyCount = core_.history.size();
    in.pinnedCount = core_.pinned.size();
    in.tagsCount = core_.store.tagList().size();
    const QString path = folder_.file(kReportFileName);
    const IoStatus written = WriteReport(path, in, core_.setup);
    if (!written.ok()) {
        // Not in the original's silence: a report that is not there is no report.
        host_.toast(QStringLiteral("The report could not be written: ") + written.detail());
        return true;
    }
    platform_.dialogs.message(
        QStringLiteral("Report generated"),
        QStringLiteral("Report location: ") + path + QStringLiteral("\r\n\r\n") +
            QStringLiteral("For privacy reasons the report does NOT contain your keywords and "
                           "Lorvanta history.") +
            QStringLiteral("\r\n\r\n") +
            QStringLiteral("Folder containing \"lorvanta-report.txt\" will now be opened..."));
    openFolder(folder_.path());
    return true;
}

bool MinusCommands::pluginsFolder() {
    const QString path = folder_.file(QStringLiteral("plugins"));
    if (!QFileInfo(path).isDir()) {
        const QString text = QStringLiteral("The plugins folder doesn't exist yet:\r\n\r\n") +
                             path + QStringLiteral("\r\n\r\n") +
                             QStringLiteral("Create it now? Put plugin scripts in it, then type "
                                            "-p to load them.");
        const int answer = platform_.dialogs.question(
            kPluginsCaption, text, {QStringLiteral("Create"), QStringLiteral("Cancel")});
        // Answer 0 is the first button, "Create"; any other answer leaves without creating or
        // opening anything.
        if (answer != 0) return true;
        if (!QDir().mkpath(path)) {
            host_.toast(QStringLiteral("Could not create the plugins folder: ") + path);
            return true;
        }
    }
    openFolder(path);
    return true;
}

// Always true, so the line counts as handled even when the shell refuses; the refusal becomes a
// toast naming the path.
bool MinusCommands::openFolder(const QString& path) {
    if (!platform_.shell.openFolder(path))
        host_.toast(QStringLiteral("The folder could not be opened: ") + path);
    return true;
}

} // namespace lorvanta
