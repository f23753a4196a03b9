// Typed parameters are data: whatever they hold ("$", quotes, apostrophes),
// a keyword's program gets them as arguments exactly where the keyword puts
// them, and they never change how the keyword's own command line is split.
// The launches are real: a recording program writes the arguments it got.

#include "enginefixture.h"
#include "platform/linux/linuxlauncher.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lorvanta;
using lorvanta::test::readFile;
using lorvanta::test::s;
using lorvanta::test::waitUntil;
using lorvanta::test::writeFile;

namespace {

class TypedParametersTest : public ::testing::Test {
protected:
    TypedParametersTest()
        : platform{fake.environment, fake.dialogs, fake.shell,     fake.process,
                   launcher,         fake.system,  fake.focus,     fake.hotkeys,
                   fake.keys,        fake.sound,   fake.keySender, fake.mixer,
                   fake.media,       fake.pointer, fake.drive,     fake.windows},
          engine(f.core, f.folder, platform, f.host, f.expansion, f.services, f.scheduler, f.clock,
                 f.random) {
        // A program that writes each argument on a line of its own (a line
        // break in an argument would show as two; none of the cases has one).
        writeFile(recorder, "#!/bin/sh\n{ for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '" +
                                QFile::encodeName(output) + ".tmp' && mv '" +
                                QFile::encodeName(output) + ".tmp' '" + QFile::encodeName(output) +
                                "'\n");
        QFile::setPermissions(recorder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }

    // Runs `input` as Enter does; the arguments the program got, or nothing
    // when it never ran.
    std::optional<QStringList> run(const QString& input) {
        QFile::remove(output);
        f.host.input = input;
        const bool launched = engine.execution.DoExecute(input);
        f.scheduler.run();
        if (!launched || !waitUntil([this] { return QFileInfo::exists(output); })) return {};
        QStringList args = QString::fromUtf8(readFile(output)).split(u'\n');
        args.removeLast(); // after the last line end
        return args;
    }

    test::EngineFixture f;
    QTemporaryDir tmp;
    const QString recorder = tmp.path() + QStringLiteral("/record-args");
    const QString output = tmp.path() + QStringLiteral("/args");
    platform::LinuxLauncher launcher;
    platform::Platform& fake = f.dir.fake.platform();
    platform::Platform platform;
    Engine engine;
};

// covers: parameters | a "$" in a parameter ran nothing, and a quote in one escaped the keyword's
// quotes
TEST_F(TypedParametersTest, AParameterIsOneArgumentWhereTheKeywordQuotesIt) {
    const char* const parameters[] = {"a$b", "$P$", "\"quoted\"", "it's", "x\" y", "back\\"};
    // Where the keyword puts the text: in double quotes, in single quotes,
    // inside a quoted option of its parameters field, and inside quotes
    // after a quoted program. "%p" stands for the parameter.
    const struct {
        const char* command;
        const char* parametersField;
        QStringList args;
    } places[] = {
        {"%R \"$P$\"", "", {s("%p")}},
        {"%R '$P$' end", "", {s("%p"), s("end")}},
        {"%R", "--value=\"$P$\" \"tail\"", {s("--value=%p"), s("tail")}},
        {"\"%R\" -x \"<$p$>\"", "", {s("-x"), s("<%p>")}},
    };
    int n = 0;
    for (const auto& place : places) {
        QString command = s(place.command);
        command.replace(s("%R"), recorder);
        const QString name = s("k") + QString::number(++n);
        f.keyword(qPrintable(name), qPrintable(command), place.parametersField);
        for (const char* p : parameters) {
            const std::optional<QStringList> args = run(name + u' ' + s(p));
            ASSERT_TRUE(args) << place.command << " with " << p << ": nothing ran";
            QStringList expected = place.args;
            expected.replaceInStrings(s("%p"), s(p));
            EXPECT_EQ(*args, expected) << place.command << place.parametersField << " with " << p;
        }
    }
}

// Outside quotes typed words stay the user's: their own quotes group and
// their blanks separate, as on a command line, but a quote they leave open
// takes nothing of the keyword's with it, and a "$" is a character.
TEST_F(TypedParametersTest, UnquotedParametersSplitAsTypedAndNoFurther) {
    const struct {
        const char* command;
        const char* typed;
        QStringList args;
    } cases[] = {
        {"%R $P$", "a$b", {s("a$b")}},
        {"%R $P$", "$P$", {s("$P$")}},
        {"%R $P$", "\"two words\" it's", {s("two words"), s("it's")}},
        {"%R $P$ \"end\"", "x\" y", {s("x\""), s("y"), s("end")}},
        {"%R $P$ \"end\"", "back\\", {s("back\\"), s("end")}},
        {"%R --one=$P1$ --two=$P2$", "\"a b\" c$d", {s("--one=a b"), s("--two=c$d")}},
        {"%R", "typed $HOME \"and quoted\"", {s("typed"), s("$HOME"), s("and quoted")}},
    };
    int n = 0;
    for (const auto& c : cases) {
        QString command = s(c.command);
        command.replace(s("%R"), recorder);
        const QString name = s("u") + QString::number(++n);
        f.keyword(qPrintable(name), qPrintable(command));
        const std::optional<QStringList> args = run(name + u' ' + s(c.typed));
        ASSERT_TRUE(args) << c.command << " with " << c.typed << ": nothing ran";
        EXPECT_EQ(*args, c.args) << c.command << " with " << c.typed;
    }
}

} // namespace
