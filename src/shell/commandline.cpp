/*
 * Turns the program's arguments into a CommandLine describing what a first start does, what a
 * second start sends to the running instance, and which requests are answered by printing.
 * parseCommandLine reads only the first argument as a switch. readCommandLine builds the list from
 * main's argv and adds the activation token from the environment. answerByItself then prints help,
 * the version or an unknown-switch error and returns the exit code, or nothing when the start goes
 * ahead.
 */
#include "commandline.h"

#include <QDir>
#include <QTextStream>
#include <QUrl>

namespace lorvanta {

namespace {

QString tailAfterSwitch(const QStringList& args) {
    // {"-r", "ls", "-la"} gives "ls -la"; with only the switch the text is empty.
    return args.mid(1).join(u' ');
}

bool secondArgumentHasText(const QStringList& args) {
    // A blank second argument such as "  " counts as no text.
    return args.size() > 1 && !args[1].trimmed().isEmpty();
}

// File managers may hand over file:// addresses; the receiver wants a path.
QString absolutePath(const QString& arg, const QString& workingFolder) {
    QString path = arg;
    if (arg.startsWith(u"file://", Qt::CaseInsensitive)) path = QUrl(arg).toLocalFile();
    // Relative paths resolve against the working folder, and cleanPath drops "." and "..": "../x"
    // in "/home/u/docs" gives "/home/u/x".
    return QDir::cleanPath(QDir(workingFolder).absoluteFilePath(path));
}

void sendPath(CommandLine& c, const QString& arg, const QString& workingFolder) {
    // A blank argument sends nothing, so the second start stays a plain Open.
    if (arg.trimmed().isEmpty()) return;
    const QString path = absolutePath(arg, workingFolder);
    c.first.sentPath = path;
    // The first start keeps the path for itself, and a second start sends it with SendTo.
    c.second = {message::SendTo, path, {}};
}

// "-r", "-i" and "-I" with the text after them.
void textSwitch(CommandLine& c, const QStringList& args) {
    const QString& sw = args[0];
    const QString text = tailAfterSwitch(args);
    const bool hasText = secondArgumentHasText(args);
    if (sw == u"-r") {
        // Without text there is nothing to run, at start or in the instance.
        if (hasText) {
            c.first.textAction = FirstStart::Text::Execute;
            c.first.text = text;
            c.second = {message::Command, text, {}};
        }
        return;
    }
    // At start even an empty text is placed: it empties the input box.
    const bool select = sw == u"-I";
    // "-i" and "-I" differ only in the action and the message number.
    c.first.textAction = select ? FirstStart::Text::InputSelectAll : FirstStart::Text::Input;
    c.first.text = text;
    // A second start with an empty "-i" or "-I" keeps the default Open message, which only brings
    // the instance forward.
    if (hasText) c.second = {select ? message::InputSelect : message::Input, text, {}};
}

} // namespace

CommandLine parseCommandLine(const QStringList& args, const QString& workingFolder) {
    using R = CommandLine::Request;
    CommandLine c;
    // No arguments: a Start request whose second start sends Open.
    if (args.isEmpty()) return c;
    const QString& first = args[0];
    // The lowered copy is compared only for "-safemode" and "-wizard".
    const QString lower = first.toLower();

    if (first == u"--") {
        // "--" alone leaves every default.
        if (args.size() > 1) sendPath(c, args[1], workingFolder);
    } else if (first == u"-exit") {
        c.first.exitAtOnce = true;
        c.second.number = message::Close;
    } else if (first == u"-toggle") {
        // A first start with it is a normal, shown start.
        c.second.number = message::Toggle;
    } else if (first == u"-r" || first == u"-i" || first == u"-I") {
        textSwitch(c, args);
    } else if (first == u"-s") {
        c.first.silent = true;
    } else if (lower == u"-safemode") {
        c.first.safeMode = true;
    } else if (lower == u"-wizard") {
        c.first.wizard = true;
        // The running launcher opens its wizard as the minus command does.
        c.second = {message::Command, QStringLiteral("-wizard"), {}};
    } else if (first == u"-h" || first == u"--help") {
        c.request = R::Help;
    } else if (first == u"--version") {
        c.request = R::Version;
    } else if (first.startsWith(u'-')) {
        c.request = R::Unknown;
        c.unknownSwitch = first;
    } else {
        // A first argument without a leading dash is a path.
        sendPath(c, first, workingFolder);
    }
    return c;
}

CommandLine readCommandLine(int argc, char** argv) {
    QStringList args;
    // Starts at 1 to skip the program's own name.
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    CommandLine cl = parseCommandLine(args, QDir::currentPath());
    cl.second.activation = activationFromEnvironment();
    return cl;
}

QString activationFromEnvironment() {
    const QString token = qEnvironmentVariable("XDG_ACTIVATION_TOKEN");
    // The Wayland token wins; the X11 startup id is read only when there is no Wayland token.
    return token.isEmpty() ? qEnvironmentVariable("DESKTOP_STARTUP_ID") : token;
}

quint32 activationTimestamp(const QString& activation) {
    // "_TIME" has five characters, so "id_TIME12345" gives 12345; a tail that is not a number, or
    // one above 32 bits, gives 0.
    const qsizetype at = activation.lastIndexOf(u"_TIME");
    if (at < 0) return 0;
    bool ok = false;
    const qulonglong time = activation.mid(at + 5).toULongLong(&ok);
    return ok && time <= 0xFFFFFFFFu ? quint32(time) : 0;
}

QString commandLineUsage() {
    return QStringLiteral(
        "usage: lorvanta [SWITCH | [--] PATH]\n"
        "Starts the launcher, or hands the request to the launcher already running.\n"
        "\n"
        "  (nothing)      start, or bring the running launcher to the front\n"
        "  PATH           make a new keyword of a file or folder\n"
        "  -- PATH        the same for a path that begins with \"-\"\n"
        "  -r TEXT...     run TEXT as if it were typed and entered\n"
        "  -i TEXT...     put TEXT into the input box\n"
        "  -I TEXT...     put TEXT into the input box, selected\n"
        "  -s             start hidden when auto-hide is on\n"
        "  -safemode      start without network use and without the start-up keywords\n"
        "  -wizard        open the first-run wizard\n"
        "  -toggle        hide the running launcher when it is in front, show it\n"
        "                 otherwise; start it if it is not running (for a shortcut)\n"
        "  -exit          close the running launcher; start nothing\n"
        "  -h, --help     print this help and end\n"
        "  --version      print the version and end\n"
        "\n"
        "Only the first argument is read as a switch.\n");
}

std::optional<int> answerByItself(const CommandLine& cl, const QString& version) {
    // Only Start leads on to looking for an instance; every other request ends the program with
    // the returned code.
    switch (cl.request) {
    case CommandLine::Request::Start:
        return std::nullopt;
    case CommandLine::Request::Help:
        QTextStream(stdout) << commandLineUsage();
        return 0;
    case CommandLine::Request::Version:
        QTextStream(stdout) << "lorvanta " << version << "\n";
        return 0;
    case CommandLine::Request::Unknown:
        QTextStream(stderr) << "lorvanta: unknown switch: " << cl.unknownSwitch << "\n"
                            << commandLineUsage();
        return 2;
    }
    // Reached only for a value outside the listed enumerators.
    return std::nullopt;
}

} // namespace lorvanta
