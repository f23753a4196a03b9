// Desktop entries as the launcher reads them from the application folders,
// and their Exec lines: split into arguments, and built for files and URLs.
// The input also gives an argument list (arguments separated by NUL) that is
// quoted as the launcher writes its own entries (autostart, "Open with"),
// written into an entry, read back and split: the same arguments must come out.

#include "core/text/desktopentry.h"
#include "fuzzsupport.h"
#include "platform/linux/desktopfile.h"
#include "shell/desktopfiles.h"

#include <QFile>

using namespace lorvanta;
using namespace lorvanta::fuzz;

namespace {

constexpr size_t kMaxInput = 16 * 1024;
constexpr int kMaxArguments = 32;

std::optional<DesktopEntry> readBytes(const QString& name, const QByteArray& data) {
    const QString path = scratchFolder() + u'/' + name;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
    f.write(data);
    f.close();
    return readDesktopEntry(path);
}

void readAnyEntry(const QByteArray& data) {
    const auto entry = readBytes(QStringLiteral("any.desktop"), data);
    if (!entry) return;
    execArguments(entry->exec);
    platform::splitCommandLine(entry->exec);
    platform::execCommands(*entry, {});
    platform::execCommands(
        *entry, {QStringLiteral("/tmp/a b.txt"), QStringLiteral("https://example.org/?q=%20")});
}

void checkQuotingRoundTrip(const QString& input) {
    QStringList args = input.split(QChar(0));
    if (args.size() > kMaxArguments) return;
    QStringList quoted;
    for (const QString& a : args)
        quoted << quoteExecArgument(a);
    const QByteArray file =
        "[Desktop Entry]\nType=Application\nExec=" + quoted.join(u' ').toUtf8() + "\n";
    const auto entry = readBytes(QStringLiteral("quoted.desktop"), file);
    if (!entry) std::abort();
    expectSame("quoteExecArgument, then the entry read and its Exec split",
               args.join(QStringLiteral("\u241f")),
               execArguments(entry->exec).join(QStringLiteral("\u241f")));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) return 0;
    readAnyEntry(bytes(data, size));
    checkQuotingRoundTrip(text(data, size));
    return 0;
}
