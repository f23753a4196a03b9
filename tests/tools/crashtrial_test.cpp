// The crash trials as CI runs them: a short run of the harness script, and
// proof that its check sees a torn file, so a sound run means something.

#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

using lorvanta::test::s;

namespace {

// code is the child's exit code, or -1 when it crashed or did not end normally; out holds standard
// output and standard error together.
struct ToolRun {
    int code = -1;
    QString out;
};

// With an empty env the child keeps this process's environment. Merged channels put the tool's
// error lines into out as well, so a failing expectation prints them. The wait allows 110 seconds.
ToolRun run(const QString& program, const QStringList& args, const QProcessEnvironment& env = {}) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (!env.isEmpty()) p.setProcessEnvironment(env);
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(110000)) << program.toStdString();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAll())};
}

// Runs the crash-trial tool directly rather than the harness script, with a subcommand such as
// prepare or check.
ToolRun trialTool(const QStringList& args) {
    return run(s(LORVANTA_CRASHTRIAL), args);
}

TEST(CrashTrial, ShortRunLeavesEveryFileWhole) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The script finds the tool under $LORVANTA_BUILD_DIR/bin.
    env.insert(s("LORVANTA_BUILD_DIR"),
               QFileInfo(s(LORVANTA_CRASHTRIAL)).absoluteDir().absolutePath() + s("/.."));
    const ToolRun r = run(s("bash"), {s(LORVANTA_SOURCE_DIR "/tools/crashtrial.sh"), s("50")}, env);
    EXPECT_EQ(r.code, 0) << r.out.toStdString();
    // trimmed drops the final line break, so last() is the summary line and not an empty string.
    const QString summary = r.out.trimmed().split(u'\n').last();
    EXPECT_TRUE(summary.startsWith(s("crashtrial-summary: trials=50 kills_during_write=")))
        << summary.toStdString();
    EXPECT_TRUE(summary.endsWith(s(" damaged=0 result=ok"))) << summary.toStdString();
    // Kills that never landed inside a writer would prove nothing.
    EXPECT_FALSE(summary.contains(s("kills_during_write=0 "))) << summary.toStdString();
}

// prepare builds a data folder that check must pass first. Each of five files is then cut short
// and removed in turn, and each of those states must make check exit 1 and name that file.
TEST(CrashTrial, CheckReportsATornOrMissingFile) {
    QTemporaryDir work;
    ASSERT_EQ(trialTool({s("prepare"), work.path()}).code, 0);
    ASSERT_EQ(trialTool({s("check"), work.path()}).code, 0);
    const QString data = work.path() + s("/data/");
    for (const char* name :
         {"lorvanta.ini", "c.dat", "notes.txt", "notes/journal.txt", "scancache.dat"}) {
        SCOPED_TRACE(name);
        const QString file = data + s(name);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray whole = f.readAll();
        f.close();
        // A 10-byte file, for example, is cut to 0, 5 and 9 bytes: empty, half, and short by one.
        for (const qsizetype keep : {qsizetype(0), whole.size() / 2, whole.size() - 1}) {
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(whole.left(keep));
            f.close();
            const ToolRun torn = trialTool({s("check"), work.path()});
            EXPECT_EQ(torn.code, 1) << keep;
            EXPECT_TRUE(torn.out.contains(s("damaged: ") + s(name))) << torn.out.toStdString();
        }
        ASSERT_TRUE(QFile::remove(file));
        EXPECT_EQ(trialTool({s("check"), work.path()}).code, 1);
        // The original bytes go back before the next name, so each check sees one damaged file
        // only. The check after the loop shows that all five were restored.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(whole);
        f.close();
    }
    EXPECT_EQ(trialTool({s("check"), work.path()}).code, 0);

    // A killed save's temporary files: the next start removes them.
    for (const char* name : {"c.dat.saving", "notes/journal.txt.saving"}) {
        // These leftovers are not damaged data: check still exits 0, and it deletes them.
        QFile stale(data + s(name));
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("half a save");
    }
    EXPECT_EQ(trialTool({s("check"), work.path()}).code, 0);
    EXPECT_FALSE(QFileInfo::exists(data + s("c.dat.saving")));
    EXPECT_FALSE(QFileInfo::exists(data + s("notes/journal.txt.saving")));
}

} // namespace
