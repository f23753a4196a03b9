/*
 * Carries out the launcher's commands on other programs' windows by asking the platform Windows
 * object for window and process facts, then calling its close, minimize, setFrame and other
 * primitives, with focus going through WindowFocus. The private other() filter guards most
 * operations: a zero handle, a vanished window or a window of the launcher's own pid becomes an
 * empty result, so those calls answer false without touching anything. Frame-changing operations
 * compute a rectangle with the layout helpers from the window's current frame and the monitor
 * list, then go through place(). Text builders format the facts into lines for info displays and
 * for the "$APPS$" rows.
 */
#include "windowops.h"

#include <QFileInfo>

namespace lorvanta::windows {

namespace {

const QString kNewLine = QStringLiteral("\n");

QString baseName(const QString& file) {
    return QFileInfo(file).fileName();
}

// A window spec of the find commands: its prefixes taken off.
struct FindSpec {
    // The flags record which prefixes were found; text is what remains after them.
    bool byClass = false, byFile = false, substring = false, all = false;
    QString text;
};

FindSpec parseFindSpec(const QString& spec) {
    FindSpec f;
    f.text = spec;
    // Strips a prefix only when it stands at the start of what is left, ignoring case, and reports
    // whether it did.
    const auto take = [&f](const char16_t* prefix) {
        const QString p = QString::fromUtf16(prefix);
        if (!f.text.startsWith(p, Qt::CaseInsensitive)) return false;
        f.text.remove(0, p.size());
        return true;
    };
    // Prefixes are taken in this fixed order, so they must be typed in it: "class,sub,foo" sets
    // byClass and substring with text "foo", while "sub,class,foo" sets only substring and
    // searches for "class,foo".
    f.byClass = take(u"class,");
    f.byFile = take(u"file,");
    f.substring = take(u"sub,");
    f.all = take(u"all,");
    return f;
}

// A prefix match by default: text "fire" matches the title "Firefox" but not "My Firefox"; with
// "sub," both match.
bool matches(const QString& candidate, const FindSpec& f) {
    return f.substring ? candidate.contains(f.text, Qt::CaseInsensitive)
                       : candidate.startsWith(f.text, Qt::CaseInsensitive);
}

} // namespace

WindowOperations::WindowOperations(platform::Windows& windows, platform::WindowFocus& focus,
                                   qint64 ownPid)
    : windows_(windows), focus_(focus), ownPid_(ownPid) {}

// A window that is gone has no facts and counts as not own.
bool WindowOperations::isOwn(WindowHandle window) {
    const auto facts = windows_.facts(window);
    return facts && facts->pid == ownPid_;
}

// A zero handle is turned away before the platform is asked.
std::optional<WindowFacts> WindowOperations::other(WindowHandle window) {
    if (window == 0) return std::nullopt;
    auto facts = windows_.facts(window);
    if (!facts || facts->pid == ownPid_) return std::nullopt;
    return facts;
}

// Minimised windows count even though they are not visible; owned and tool windows never count.
bool WindowOperations::isApplicationWindow(const WindowFacts& facts) {
    return (facts.visible || facts.minimized) && !facts.owned && !facts.tool;
}

bool WindowOperations::activate(WindowHandle window) {
    // Unlike other(), this accepts the launcher's own windows; only a zero handle or a vanished
    // window gives false.
    const auto facts = window ? windows_.facts(window) : std::nullopt;
    if (!facts) return false;
    // Activation brings a minimised window back as it was (maximised ones
    // stay maximised): the window manager de-iconifies what it activates.
    return focus_.activate(window);
}

bool WindowOperations::close(WindowHandle window) {
    return other(window) && windows_.close(window);
}

// Unlike close and kill, minimize, maximize and restore only reject a zero handle, so they reach
// the launcher's own windows too.
bool WindowOperations::minimize(WindowHandle window) {
    return window && windows_.minimize(window);
}

bool WindowOperations::maximize(WindowHandle window) {
    return window && windows_.maximize(window);
}

bool WindowOperations::restore(WindowHandle window) {
    return window && windows_.restore(window);
}

bool WindowOperations::kill(WindowHandle window) {
    const auto facts = other(window);
    // A pid of zero or less answers false before terminate is asked.
    return facts && facts->pid > 0 && windows_.terminate(facts->pid);
}

// Restore runs whatever the window's state and its answer is ignored; only setFrame's answer
// decides the result.
bool WindowOperations::place(WindowHandle window, const QRect& frame) {
    windows_.restore(window);
    return windows_.setFrame(window, frame);
}

bool WindowOperations::arrange(WindowHandle window, const QString& typed,
                               const QString& keywordText) {
    const auto layout = parseLayout(typed, keywordText);
    const auto facts = other(window);
    if (!layout || !facts) return false;
    // True means the layout text parsed and the window belongs to another process; the frame is
    // set only when arrangedFrame yields one, and place()'s answer does not change the result.
    if (const auto frame = arrangedFrame(*layout, *facts, windows_.monitors()))
        place(window, *frame);
    return true;
}

QString WindowOperations::geometryText(WindowHandle window) {
    // Unlike the arranging operations, this also answers for the launcher's own windows.
    const auto facts = window ? windows_.facts(window) : std::nullopt;
    return facts ? windows::geometryText(*facts, windows_.monitors()) : QString();
}

bool WindowOperations::center(WindowHandle window, int number) {
    const auto facts = other(window);
    if (!facts) return false;
    // When centredFrame yields no frame, nothing moves and the answer is false.
    const auto frame = centredFrame(facts->frame, windows_.monitors(), number);
    return frame && place(window, *frame);
}

bool WindowOperations::span(WindowHandle window, bool vertical) {
    const auto facts = other(window);
    return facts && place(window, spannedFrame(vertical, facts->frame, windows_.monitors()));
}

bool WindowOperations::snap(WindowHandle window, Side side, const QString& typed,
                            const QString& keywordText) {
    const auto facts = other(window);
    if (!facts) return false;
    // Only the text after the keyword, as commandArgument takes it, decides the side's size.
    const QRect frame =
        snappedFrame(side, commandArgument(typed, keywordText), facts->frame, windows_.monitors());
    return place(window, frame);
}

bool WindowOperations::adjust(WindowHandle window, const QString& typed,
                              const QString& keywordText) {
    const auto facts = other(window);
    if (!facts) return false;
    const auto frame =
        adjustedFrame(commandArgument(typed, keywordText), facts->frame, windows_.monitors());
    return frame && place(window, *frame);
}

bool WindowOperations::findWindows(const QString& spec, bool close) {
    const FindSpec f = parseFindSpec(spec);
    bool found = false;
    // Walks every window in the platform's order, skipping the launcher's own and those with pid
    // 0.
    for (const WindowFacts& w : windows_.all()) {
        const WindowHandle window = w.handle;
        const auto facts = w.pid == ownPid_ ? std::nullopt : std::optional(w);
        if (!facts || facts->pid == 0) continue;
        QString candidate;
        // By file, the candidate is the process's program file and windows whose process cannot be
        // read are skipped; otherwise it is the title, where blank titles are skipped, or the
        // class.
        if (f.byFile) {
            const auto process = windows_.process(facts->pid);
            if (!process || process->file.isEmpty()) continue;
            candidate = process->file;
        } else {
            candidate = f.byClass ? facts->className : facts->title;
            if (!f.byClass && candidate.isEmpty()) continue;
        }
        if (!matches(candidate, f)) continue;
        found = true;
        if (close)
            windows_.close(window);
        else
            activate(window);
        // Without "all," the first match in list order ends the search.
        if (!f.all) break;
    }
    return found;
}

QString WindowOperations::processInfoText(qint64 pid) {
    // The pid line always appears; base name and file follow only when the process and its file
    // can be read.
    QString text = QStringLiteral("Process id: %1").arg(pid);
    const auto process = pid > 0 ? windows_.process(pid) : std::nullopt;
    if (process && !process->file.isEmpty())
        text += kNewLine + QStringLiteral("BaseName: ") + baseName(process->file) + kNewLine +
                QStringLiteral("Filename: ") + process->file;
    return text;
}

QString WindowOperations::windowInfoText(WindowHandle window) {
    // A zero handle or a vanished window gives a single message line instead of the fact list.
    if (window == 0) return QStringLiteral("No previous window detected.");
    const auto facts = windows_.facts(window);
    if (!facts) return QStringLiteral("No such window (WindowHandle: %1).").arg(window);
    QStringList lines{QStringLiteral("WindowHandle: %1").arg(window),
                      QStringLiteral("WindowTitle: ") + facts->title,
                      QStringLiteral("WindowClass: ") + facts->className,
                      QStringLiteral("WindowInfo(width,height,x,y,screen-num): ") +
                          windows::geometryText(*facts, windows_.monitors())};
    const auto process = facts->pid > 0 ? windows_.process(facts->pid) : std::nullopt;
    if (process) {
        lines << QStringLiteral("ProcessID: %1").arg(facts->pid);
        if (!process->file.isEmpty())
            lines << QStringLiteral("BaseName: ") + baseName(process->file)
                  << QStringLiteral("FileName: ") + process->file;
        else
            lines << QStringLiteral("ProcessID: %1").arg(facts->pid);
        lines << QString() << QStringLiteral("All windows of process:");
        // Lists each window of the same process that has a class, the asked-for window included;
        // titles are cut to 256 characters.
        for (const WindowFacts& s : windows_.all()) {
            if (s.pid != facts->pid || s.className.isEmpty()) continue;
            lines << QStringLiteral("HANDLE: %1 - TITLE: %2 CLASS: %3")
                         .arg(s.handle)
                         .arg(s.title.left(256), s.className);
        }
    }
    return lines.join(kNewLine);
}

std::vector<TMyWindowItem> WindowOperations::applicationWindows() {
    std::vector<TMyWindowItem> items;
    for (const WindowFacts& facts : windows_.all()) {
        // Titles of only spaces count as empty, so such windows stay off the list.
        if (facts.pid == ownPid_ || !isApplicationWindow(facts) || facts.title.trimmed().isEmpty())
            continue;
        TMyWindowItem item;
        item.hand = facts.handle;
        item.name = facts.title;
        // windowProgram later reads the program file back from this text's "Filename: " line.
        item.moreinfo = processInfoText(facts.pid);
        items.push_back(std::move(item));
    }
    return items;
}

bool WindowOperations::findRunningProgram(const QString& name, bool activate) {
    const QString wanted = name.trimmed();
    if (wanted.isEmpty()) return false;
    // Any slash makes the name a path rather than a program name.
    const bool path = wanted.contains(u'/');
    // A typed path may be a link to the program ("/usr/bin/python3").
    const QString resolved = path ? QFileInfo(wanted).canonicalFilePath() : QString();
    qint64 found = 0;
    for (const platform::ProcessFacts& p : windows_.processes()) {
        if (p.pid == ownPid_) continue;
        // A path matches the process file whole, ignoring case, or exactly its canonical target,
        // so "/usr/bin/python3" pointing at python3.12 hits that process; a plain name "python3"
        // matches the base name of the file or of argZero.
        const bool hit = path ? p.file.compare(wanted, Qt::CaseInsensitive) == 0 ||
                                    (!resolved.isEmpty() && p.file == resolved)
                              : baseName(p.file).compare(wanted, Qt::CaseInsensitive) == 0 ||
                                    baseName(p.argZero).compare(wanted, Qt::CaseInsensitive) == 0;
        if (hit) {
            found = p.pid;
            // Only the first matching process, in processes() order, is used.
            break;
        }
    }
    if (!found) return false;
    // True once a process matched, even when it has no application window to bring forward.
    if (activate) {
        for (const WindowFacts& facts : windows_.all()) {
            if (facts.pid == found && isApplicationWindow(facts)) {
                this->activate(facts.handle);
                break;
            }
        }
    }
    return true;
}

} // namespace lorvanta::windows
