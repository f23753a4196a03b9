// Command-line expansion on any keyword command and any typed parameters:
// the input is "<template>\0<parameters>" (no NUL: all template). Everything
// runs over the fake platform and recording services, so markers that act
// (sounds, minimising, the clipboard) only leave records.

#include "core/exec/recording.h"
#include "core/expand/expansion.h"
#include "core/keywords/keywordstore.h"
#include "core/settings/setup.h"
#include "core/text/argsplit.h"
#include "core/util/seams.h"
#include "fuzzsupport.h"
#include "platform/fake/fakeplatform.h"

using namespace lorvanta;
using namespace lorvanta::fuzz;

namespace {

constexpr size_t kMaxInput = 16 * 1024;

struct World {
    World() {
        fake.programFolder = scratchFolder() + QStringLiteral("/program/");
        fake.homeFolder = scratchFolder() + QStringLiteral("/home");
        fake.variables.insert(QStringLiteral("EDITOR"), QStringLiteral("vim"));
        // A variable that names itself and one that names another must not loop.
        fake.variables.insert(QStringLiteral("SELF"), QStringLiteral("%SELF%"));
        fake.variables.insert(QStringLiteral("PING"), QStringLiteral("%PONG%x"));
        fake.variables.insert(QStringLiteral("PONG"), QStringLiteral("%PING%y"));
        auto w = std::make_unique<TExeWord>();
        w->keywords = QStringLiteral("g,google");
        w->command = QStringLiteral("https://www.google.com/search?q=$P$");
        store.append(std::move(w));
    }
    platform::FakePlatform fake;
    Setup setup;
    KeywordStore store;
    RecordingExpansionServices services;
    FixedClock clock{QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58))};
    SequenceRandom random{{7, 3, 11, 5, 2, 13}};
    Expander expander{setup, store, fake.platform().environment, fake.platform().system, services,
                      clock, random};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) return 0;
    static World world;
    Expander& x = world.expander;
    const QString input = text(data, size);
    const qsizetype nul = input.indexOf(QChar(0));
    const QString tmpl = nul < 0 ? input : input.left(nul);
    const QString params = nul < 0 ? QString() : input.mid(nul + 1);

    x.ExpandBasic(tmpl, false);
    const QString basic = x.ExpandBasic(tmpl, true);
    x.CommandPath(tmpl, params);
    Expander::ApplyDefaultBlock(basic, params);
    x.SubstituteParameters(basic, params, false);
    QString full = x.SubstituteParameters(basic, params, true);
    full = x.ApplyInlineMarkers(full, nul < 0);
    x.InjectNotes(full);
    x.ExpandInfoLine(tmpl);
    Expander::enrichLazyUrl(params);

    // Typed text is data: in a command line, inside the keyword's quotes, it
    // is one argument exactly as typed, and the keyword's own words stay.
    x.SubstituteParameters(basic, params, true, Expander::ParameterPlace::CommandLine);
    if (!params.contains(QChar(0xFDD0))) {
        for (const QString& quoted :
             {QStringLiteral("p \"$P$\" end"), QStringLiteral("p '$p$' end")}) {
            const QString line =
                x.SubstituteParameters(quoted, params, true, Expander::ParameterPlace::CommandLine);
            if (splitCommandLine(line) !=
                QStringList{QStringLiteral("p"), params, QStringLiteral("end")})
                std::abort();
        }
    }

    QString rest = tmpl;
    const int wait = Expander::TakeWaitMarkers(rest);
    if (wait < 0 || wait > 86400000) std::abort();
    int kind = 0;
    Expander::TakeTypingMarkers(rest, kind);
    Expander::TakeBlock(rest, QStringLiteral("$SOUND$"));

    world.services.calls.clear();
    world.services.clipboard.clear();
    world.fake.clearCalls();
    return 0;
}
