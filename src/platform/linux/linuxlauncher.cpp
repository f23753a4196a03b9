/*
 * Starts files, URLs, programs and desktop entries the way a file manager would, gathers a
 * program's output, and fetches web text. shellExecute runs execute, which resolves the request to
 * a path or URL and hands it on. It goes to launchEntry, openWithDefault, startTerminal or
 * startDetached. Each of these appends the pids it starts to one list, which StartedWindows
 * watches when the request asks for a non-normal window. runAndCapture and fetchUrlText run later
 * on context_'s thread, through Capture and the lazily made network manager, and answer through
 * their callbacks.
 */
#include "linuxlauncher.h"

#include "core/ini/textcodec.h"
#include "core/util/childenv.h"
#include "desktopfile.h"
#include "mimeapps.h"
#include "startedwindows.h"
#include "x11desktop.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace lorvanta::platform {

namespace {

// Links that point at links stop here rather than loop.
constexpr int kMaxLinkDepth = 4;
// How long a stopped capture's processes get between SIGTERM and SIGKILL.
constexpr int kGraceMs = 1000;

// A scheme followed by "://", or a mailto: prefix, counts as a URL; "file.txt" or "/tmp/x" do not.
bool isUrl(const QString& text) {
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    return scheme.match(text).hasMatch() || text.startsWith(u"mailto:", Qt::CaseInsensitive);
}

// Empty keeps the launcher's own folder; one that does not exist gives the home folder.
// Programs started without a folder of their own start in the home folder,
// as they would from a new terminal, not wherever the launcher was started.
QString workingFolder(const QString& folder) {
    if (folder.isEmpty()) return QDir::homePath();
    // "~" is expanded before the check, so "~/src" is used when that folder exists; an empty
    // folder also gives the home folder here.
    const QString path = expandTilde(folder);
    return QFileInfo(path).isDir() ? path : QDir::homePath();
}

// The result code for a path that cannot be used, or 0 when it exists.
int pathProblem(const QString& path) {
    struct stat st;
    // stat follows links, so a link whose target is gone reports ENOENT like a missing file.
    if (::stat(QFile::encodeName(path).constData(), &st) == 0) return 0;
    switch (errno) {
    case EACCES:
        return result::AccessDenied;
    case ENOTDIR:
        return result::PathNotFound;
    case ENOENT:
        // A missing file in an existing folder is FileNotFound, a missing folder PathNotFound:
        // "/tmp/none" gives FileNotFound, "/none/x" PathNotFound.
        return QFileInfo(QFileInfo(path).absolutePath()).isDir() ? result::FileNotFound
                                                                 : result::PathNotFound;
    default:
        return result::FileNotFound;
    }
}

// A compiled program or library without its run bit: no application opens
// those, and running them needs a permission the user lacks.
bool isBinaryProgram(const QString& path) {
    // Detection goes through the MIME database; types that also inherit text/plain are excluded,
    // so they are still handed to an application.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    return (type.inherits(QStringLiteral("application/x-executable")) ||
            type.inherits(QStringLiteral("application/x-sharedlib"))) &&
           !type.inherits(QStringLiteral("text/plain"));
}

// The processes one launch started, so that their windows can be found.
using StartedProcesses = QList<pid_t>;

int startDetached(QStringList argv, const QString& folder, bool elevated,
                  StartedProcesses& started) {
    // Elevation puts pkexec in front, making the real program its first argument; without pkexec
    // nothing starts and AccessDenied is returned.
    if (elevated) {
        const QString pkexec = QStandardPaths::findExecutable(QStringLiteral("pkexec"));
        if (pkexec.isEmpty()) return result::AccessDenied;
        argv.prepend(pkexec);
    }
    const QString program = argv.takeFirst();
    qint64 pid = 0;
    // The pid is recorded only when startChild reports success, so only processes that began are
    // watched for windows.
    if (!startChild(program, argv, folder, &pid)) return result::Failed;
    started.append(pid_t(pid));
    return result::Started;
}

// A terminal program, and what comes before a command it is to run.
struct Terminal {
    QStringList argv;
    QStringList runFlag;
};

// The user's terminal: $TERMINAL, then the generic names, then the common
// terminals, each with its own way of taking a command.
std::optional<Terminal> findTerminal() {
    // $TERMINAL may carry its own arguments; only its first word is resolved, and "-e" is assumed
    // as its run flag. When it cannot be found the list below is tried.
    QStringList chosen = splitCommandLine(qEnvironmentVariable("TERMINAL"));
    if (!chosen.isEmpty()) {
        chosen.first() = findProgram(chosen.first());
        if (!chosen.first().isEmpty()) return Terminal{chosen, {QStringLiteral("-e")}};
    }
    // Tried in order; the first one found on $PATH wins. An empty run flag means the command
    // follows the terminal's arguments directly.
    static const struct {
        const char* name;
        const char* runFlag;
    } kTerminals[] = {{"xdg-terminal-exec", ""},
                      {"x-terminal-emulator", "-e"},
                      {"gnome-terminal", "--"},
                      {"konsole", "-e"},
                      {"xfce4-terminal", "-x"},
                      {"kitty", ""},
                      {"alacritty", "-e"},
                      {"foot", ""},
                      {"xterm", "-e"}};
    for (const auto& t : kTerminals) {
        const QString program = QStandardPaths::findExecutable(QString::fromLatin1(t.name));
        if (program.isEmpty()) continue;
        Terminal found{{program}, {}};
        // *t.runFlag is false for "", so no empty argument is added.
        if (*t.runFlag) found.runFlag.append(QString::fromLatin1(t.runFlag));
        return found;
    }
    return std::nullopt;
}

// The terminal itself; a command after "-e" is given to it its own way.
int startTerminal(const LaunchRequest& request, StartedProcesses& started) {
    const auto terminal = findTerminal();
    if (!terminal) return result::NoTerminal;
    QStringList args = splitCommandLine(request.parameters);
    // Only a leading "-e" is translated: parameters "-e top" give terminal -- top for a "--" flag,
    // and terminal top for an empty one.
    if (!args.isEmpty() && args.first() == u"-e") args = terminal->runFlag + args.mid(1);
    return startDetached(terminal->argv + args, workingFolder(request.folder), request.elevated,
                         started);
}

int execute(const LaunchRequest& request, int depth, StartedProcesses& started);

int launchEntry(const DesktopFile& entry, const QStringList& items, const LaunchRequest& request,
                int depth, StartedProcesses& started) {
    // A Link entry re-enters execute with its URL and no parameters; once depth reaches
    // kMaxLinkDepth the chain ends as NoApplication.
    if (entry.type == u"Link") {
        if (entry.url.isEmpty() || depth >= kMaxLinkDepth) return result::NoApplication;
        LaunchRequest link = request;
        link.file = entry.url;
        link.parameters.clear();
        return execute(link, depth + 1, started);
    }
    // An entry without a Type is treated as an Application.
    if (!entry.type.isEmpty() && entry.type != u"Application") return result::NoApplication;
    // TryExec only has to name a program that exists; a missing one means FileNotFound before
    // anything runs.
    if (!entry.tryExec.isEmpty() && findProgram(entry.tryExec).isEmpty())
        return result::FileNotFound;
    QList<QStringList> commands = execCommands(entry, items);
    if (commands.isEmpty()) return result::NoApplication;
    // Every program is found before any starts, so that a failure starts nothing.
    for (QStringList& argv : commands) {
        argv.first() = findProgram(argv.first());
        if (argv.first().isEmpty()) return result::FileNotFound;
    }
    QStringList prefix;
    // Hidden runs a console program without any window, so without its terminal.
    if (entry.terminal && request.show != ShowCommand::Hidden) {
        const auto terminal = findTerminal();
        if (!terminal) return result::NoTerminal;
        // The terminal and its run flag go in front of every command, also when there is one
        // command per item.
        prefix = terminal->argv + terminal->runFlag;
    }
    const QString path = expandTilde(entry.path);
    // The entry's own Path wins when it names a folder; otherwise the request's folder, then the
    // home folder.
    const QString folder =
        !path.isEmpty() && QFileInfo(path).isDir() ? path : workingFolder(request.folder);
    for (const QStringList& argv : std::as_const(commands)) {
        const int code = startDetached(prefix + argv, folder, request.elevated, started);
        // A failure stops the remaining commands; those already started keep running and stay in
        // started.
        if (code != result::Started) return code;
    }
    return result::Started;
}

int openWithDefault(const QString& target, const QList<QStringList>& types,
                    const LaunchRequest& request, int depth, StartedProcesses& started) {
    // A default application opens the target as its single item; xdg-open is the fallback when
    // none is registered.
    if (const auto app = defaultApplication(types))
        return launchEntry(*app, {target}, request, depth, started);
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (xdgOpen.isEmpty()) return result::NoApplication;
    return startDetached({xdgOpen, target}, workingFolder(request.folder), request.elevated,
                         started);
}

int execute(const LaunchRequest& request, int depth, StartedProcesses& started) {
    QString file = request.file;
    if (file.isEmpty()) return result::FileNotFound;
    if (isUrl(file)) {
        const QUrl url(file);
        if (!url.isLocalFile()) {
            const QString type = QStringLiteral("x-scheme-handler/") + url.scheme().toLower();
            return openWithDefault(file, {{type}}, request, depth, started);
        }
        file = url.toLocalFile();
    }

    QString path = expandTilde(file);
    // Checked before the $PATH lookup, so this name starts the user's terminal rather than a
    // program of the same name.
    if (path == kTerminalName) return startTerminal(request, started);
    if (!path.contains(u'/')) {
        // A bare name: a program on $PATH, else a file in the working folder,
        // else the id of an installed desktop entry.
        const QString inFolder = QDir(expandTilde(request.folder)).filePath(path);
        if (const QString program = QStandardPaths::findExecutable(path); !program.isEmpty())
            path = program;
        else if (!request.folder.isEmpty() && QFileInfo::exists(inFolder))
            path = inFolder;
        else if (const QString entry =
                     path.endsWith(u".desktop") ? findDesktopEntry(path) : QString();
                 !entry.isEmpty())
            path = entry;
        else
            return result::FileNotFound;
    } else if (QDir::isRelativePath(path)) {
        // A relative path with a slash resolves against the request folder, or the launcher's
        // current folder when none is given: "bin/tool" with folder "~/x" becomes the home folder
        // plus "/x/bin/tool".
        const QString base =
            request.folder.isEmpty() ? QDir::currentPath() : expandTilde(request.folder);
        path = QDir(base).absoluteFilePath(path);
    }

    // From here on the path exists and stat could reach it.
    if (const int problem = pathProblem(path)) return problem;
    const QFileInfo info(path);
    if (info.isDir())
        return openWithDefault(path, {{QStringLiteral("inode/directory")}}, request, depth,
                               started);
    // Entry files are recognised by name in any case, before the executable check, so an
    // executable .desktop file is still read as an entry.
    if (path.endsWith(u".desktop", Qt::CaseInsensitive)) {
        auto entry = readDesktopFile(path);
        if (!entry) return result::NoApplication;
        if (!request.action.isEmpty()) {
            // An action runs its own command, with the entry's folder and terminal.
            const DesktopAction* action = findDesktopAction(*entry, request.action);
            if (!action || action->exec.trimmed().isEmpty()) return result::NoApplication;
            entry->exec = action->exec;
        }
        // An entry is never elevated: its own Exec line says how it runs.
        LaunchRequest asUser = request;
        asUser.elevated = false;
        // The request's parameters, split as a command line, become the entry's items.
        return launchEntry(*entry, splitCommandLine(request.parameters), asUser, depth, started);
    }
    // An executable file runs directly, with the parameters split into its arguments.
    if (info.isExecutable())
        return startDetached(QStringList{path} + splitCommandLine(request.parameters),
                             workingFolder(request.folder), request.elevated, started);
    // An unreadable file, or a compiled binary without its run bit, is refused rather than handed
    // to an application.
    if (!info.isReadable() || isBinaryProgram(path)) return result::AccessDenied;
    // Anything else opens with the default application for its MIME types.
    return openWithDefault(path, mimeTypesForFile(path), request, depth, started);
}

// One program whose output is gathered. It runs in its own process group so
// that a time limit ends everything it started, not just the program.
class Capture final : public QObject {
public:
    Capture(QObject* parent, int timeoutMs, std::function<void(const QString&)> done)
        : QObject(parent), timeoutMs_(timeoutMs), done_(std::move(done)) {
        // Merged channels put stderr into the same captured text, in the order the program wrote
        // it.
        process_.setProcessChannelMode(QProcess::MergedChannels);
        // With no input a program that reads stdin gets end of file instead of waiting until the
        // time limit.
        process_.setStandardInputFile(QProcess::nullDevice());
        // Runs in the child before exec; setpgid(0, 0) makes the child lead a new group whose id
        // is its pid, which group_ takes on started.
        process_.setChildProcessModifier([] { ::setpgid(0, 0); });
        connect(&process_, &QProcess::started, this,
                [this] { group_ = pid_t(process_.processId()); });
        connect(&process_, &QProcess::readyReadStandardOutput, this, [this] { read(); });
        connect(&process_, &QProcess::finished, this, [this] { exited(); });
        // Only a failed start delivers "Error"; a crash still goes through finished and reports
        // what was read.
        connect(&process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart) deliver(QStringLiteral("Error"));
        });
        limit_.setSingleShot(true);
        grace_.setSingleShot(true);
        connect(&limit_, &QTimer::timeout, this, [this] { stop(); });
        connect(&grace_, &QTimer::timeout, this, [this] { kill(); });
    }

    // Disconnecting first keeps finished from reporting while the object is destroyed; a group
    // still running is killed outright.
    ~Capture() override {
        disconnect(&process_, nullptr, this, nullptr);
        if (process_.state() != QProcess::NotRunning) signalGroup(SIGKILL);
    }

    void start(const QString& program, const QStringList& arguments, const QString& folder) {
        if (program.isEmpty()) {
            deliver(QStringLiteral("Error"));
            return;
        }
        process_.setProgram(program);
        process_.setArguments(arguments);
        process_.setWorkingDirectory(folder);
        process_.setProcessEnvironment(childEnvironment());
        process_.start();
        if (timeoutMs_ > 0) limit_.start(timeoutMs_);
    }

private:
    void read() {
        const QByteArray chunk = process_.readAllStandardOutput();
        // kCaptureLimit caps the total: with 10 bytes of room a 25-byte chunk keeps 10 and sets
        // cut_, and later chunks find room 0 and keep nothing.
        const qsizetype room = LinuxLauncher::kCaptureLimit - output_.size();
        if (chunk.size() > room) {
            output_ += QByteArrayView(chunk).first(room);
            cut_ = true; // the rest is read and dropped, so the program is not blocked
        } else {
            output_ += chunk;
        }
    }

    void exited() {
        read();
        // Children that outlive the program after SIGTERM get their grace period.
        if (stopping_ && !killed_ && group_ > 0 && ::kill(-group_, 0) == 0) return;
        report();
    }

    void stop() {
        stopping_ = true;
        signalGroup(SIGTERM);
        grace_.start(kGraceMs);
    }

    void kill() {
        killed_ = true;
        signalGroup(SIGKILL);
        // If the program has already exited, exited() was waiting for this; otherwise finished
        // calls exited(), which now reports because killed_ is set.
        if (process_.state() == QProcess::NotRunning) report();
    }

    void signalGroup(int signal) {
        if (group_ <= 0) return;
        // When the group cannot be signalled, the program's own pid is tried while it still runs.
        if (::kill(-group_, signal) != 0 && process_.state() != QProcess::NotRunning)
            ::kill(group_, signal);
    }

    void report() {
        limit_.stop();
        grace_.stop();
        QString text = decodeText(output_);
        const auto addLine = [&text](const QString& line) {
            if (!text.isEmpty() && !text.endsWith(u'\n')) text += u'\n';
            text += line + u'\n';
        };
        if (cut_) addLine(QStringLiteral("[output cut at 16 MiB]"));
        if (stopping_) {
            // The C locale keeps a dot, and whole seconds lose their decimal: 5000 ms reads "5",
            // 2500 ms "2.5".
            QString seconds = QLocale::c().toString(timeoutMs_ / 1000.0, 'f', 1);
            if (seconds.endsWith(u".0")) seconds.chop(2);
            addLine(QStringLiteral("[stopped after %1 s]").arg(seconds));
        }
        deliver(text);
    }

    // Always later, from the event loop, and only once.
    void deliver(const QString& text) {
        // delivered_ lets only the first of an error or a finish answer.
        if (delivered_) return;
        delivered_ = true;
        QMetaObject::invokeMethod(
            this,
            [this, text] {
                done_(text);
                // The capture deletes itself after the callback; its parent context_ keeps it
                // until then.
                deleteLater();
            },
            Qt::QueuedConnection);
    }

    const int timeoutMs_;
    std::function<void(const QString&)> done_;
    QProcess process_;
    QTimer limit_, grace_;
    QByteArray output_;
    pid_t group_ = 0;
    bool cut_ = false, stopping_ = false, killed_ = false, delivered_ = false;
};

// The desktop's proxy settings, as web access elsewhere on the system uses them.
class SystemProxies final : public QNetworkProxyFactory {
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override {
        // systemProxyForQuery is Qt's lookup of the system's proxy settings.
        return systemProxyForQuery(query);
    }
};

} // namespace

// desktop_ is shared with StartedWindows; context_ parents StartedWindows, the captures and the
// network manager.
LinuxLauncher::LinuxLauncher()
    : desktop_(std::make_unique<X11Desktop>()), context_(std::make_unique<QObject>()) {
    // Callbacks run on the thread of the application object.
    if (const QCoreApplication* app = QCoreApplication::instance())
        context_->moveToThread(app->thread());
    // A child of context_, so it lives on the same thread and is deleted with it.
    startedWindows_ = new StartedWindows(*desktop_, context_.get());
}

LinuxLauncher::~LinuxLauncher() = default;

int LinuxLauncher::shellExecute(const LaunchRequest& request) {
    // beforeStart comes before execute, and every pid started is watched afterwards with the
    // requested show command.
    const bool watch = request.show != ShowCommand::Normal;
    if (watch) startedWindows_->beforeStart();
    StartedProcesses started;
    const int code = execute(request, 0, started);
    if (watch)
        for (pid_t pid : std::as_const(started))
            startedWindows_->watch(pid, request.show);
    return code;
}

QString LinuxLauncher::defaultBrowserEntry() {
    // The default browser is whatever opens http URLs; this gives its entry file, or empty when
    // there is none.
    const auto browser = defaultApplication({{QStringLiteral("x-scheme-handler/http")}});
    return browser ? browser->file : QString();
}

void LinuxLauncher::runAndCapture(const QString& file, const QString& parameters,
                                  const QString& folder, int timeoutMs,
                                  std::function<void(const QString&)> done) {
    // Queued onto context_'s thread: the caller returns at once, and the Capture's process and
    // timers live on that thread.
    QMetaObject::invokeMethod(
        context_.get(),
        [this, file, parameters, folder, timeoutMs, done] {
            QString program = expandTilde(file);
            // Only a relative path with a slash is joined to the folder; a bare name is left for
            // findProgram's $PATH lookup.
            if (program.contains(u'/') && QDir::isRelativePath(program) && !folder.isEmpty())
                program = QDir(expandTilde(folder)).absoluteFilePath(program);
            auto* capture = new Capture(context_.get(), timeoutMs, done);
            // When findProgram finds nothing, start delivers "Error".
            capture->start(findProgram(program), splitCommandLine(parameters),
                           workingFolder(folder));
        },
        Qt::QueuedConnection);
}

QNetworkAccessManager* LinuxLauncher::network() {
    if (!network_) {
        // Made on first use, from inside the queued lambdas, so it belongs to context_'s thread.
        network_ = new QNetworkAccessManager(context_.get());
        // QNetworkAccessManager takes ownership of the factory.
        network_->setProxyFactory(new SystemProxies);
    }
    return network_;
}

void LinuxLauncher::fetchUrlText(const QString& url, int timeoutMs,
                                 std::function<void(const QString&)> done) {
    QMetaObject::invokeMethod(
        context_.get(),
        [this, url, timeoutMs, done] {
            const QUrl target(url, QUrl::StrictMode);
            const QString scheme = target.scheme().toLower();
            // Only valid http and https URLs are fetched; anything else answers at once with an
            // empty string.
            if (!target.isValid() || (scheme != u"http" && scheme != u"https")) {
                done(QString());
                return;
            }
            QNetworkRequest request(target);
            // Always from the network and never cached, so each fetch sees current content.
            request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                                 QNetworkRequest::AlwaysNetwork);
            request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
            // Redirects are followed except from https down to http.
            request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                 QNetworkRequest::NoLessSafeRedirectPolicy);
            request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Lorvanta"));

            QNetworkReply* reply = network()->get(request);
            struct State {
                QByteArray body;
                bool tooLong = false;
                bool delivered = false;
            };
            auto state = std::make_shared<State>();
            QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, state] {
                state->body += reply->readAll();
                // Past kFetchLimit the reply is aborted; it then finishes with an error and
                // tooLong set, so done gets empty text.
                if (state->body.size() > kFetchLimit) {
                    state->tooLong = true;
                    reply->abort();
                }
            });
            QObject::connect(reply, &QNetworkReply::finished, reply, [reply, state, done] {
                // Handles finished only once.
                if (state->delivered) return;
                state->delivered = true;
                const int status =
                    reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                // Only status 200 counts; any other status, error, abort or overflow gives empty
                // text.
                const bool ok =
                    !state->tooLong && reply->error() == QNetworkReply::NoError && status == 200;
                // Picks up bytes that readyRead had not yet taken.
                if (ok) state->body += reply->readAll();
                reply->deleteLater();
                done(ok ? decodeText(state->body) : QString());
            });
            // A whole-request limit: the transfer timeout alone restarts with every byte.
            if (timeoutMs > 0) QTimer::singleShot(timeoutMs, reply, [reply] { reply->abort(); });
        },
        Qt::QueuedConnection);
}

} // namespace lorvanta::platform
