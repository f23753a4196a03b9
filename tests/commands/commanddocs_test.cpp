// docs/commands.md quotes what the commands answer; the quotes must be the
// texts the commands give, or users look for messages that never come.

#include "commands/calc/calculate.h"
#include "core/expand/expansion.h"
#include "core/settings/setup.h"
#include "core/util/seams.h"
#include "testsupport.h"

using namespace lorvanta;
using lorvanta::test::readFile;
using lorvanta::test::s;

namespace {

// The document as one line: its sentences wrap anywhere.
QString commandsDoc() {
    return QString::fromUtf8(readFile(s(LORVANTA_SOURCE_DIR "/docs/commands.md"))).simplified();
}

} // namespace

TEST(CommandsDoc, QuotesThePasswordAndCalculatorMessages) {
    const QString doc = commandsDoc();
    ASSERT_FALSE(doc.isEmpty());
    SequenceRandom random({1});
    const lorvanta::Setup setup;
    const MicroCalculator calc(setup, QLocale::c());
    QStringList given = {generatePassword(3, true, random), generatePassword(4097, true, random)};
    for (const char* text : {"1/0", "sqrt(-4)", "10^5000", "(1+2", "1+2)"})
        given << calc.Calculate(s(text), 0).text;
    for (const QString& message : given)
        EXPECT_TRUE(doc.contains(u'"' + message + u'"')) << message.toStdString();
    // How a leading minus groups, as the document says it.
    EXPECT_EQ(calc.Calculate(s("-2^2"), 0).text, s("4"));
    EXPECT_EQ(calc.Calculate(s("-(2^2)"), 0).text, s("-4"));
    EXPECT_TRUE(doc.contains(s("#-2^2 is (-2)^2 = 4; write #-(2^2)")));
}
