// Short runs of the crash trials' full-disk and damaged-file modes as the
// test command runs them (fixed seeds, so a failure can be repeated), and
// proof that the full-disk check sees a file a careless writer lost.

#include "testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

using lorvanta::test::s;

namespace {

// Exit status of tools/crashtrial.sh when it cannot mount its tmpfs.
constexpr int kCannotMount = 77;

struct ScriptRun {
    int code = -1;
    QString out;
    QString summary; // the summary line, whatever the mode
};

ScriptRun runScript(const QStringList& args) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The script finds the tool under $LORVANTA_BUILD_DIR/bin.
    env.insert(s("LORVANTA_BUILD_DIR"),
               QFileInfo(s(LORVANTA_CRASHTRIAL)).absoluteDir().absolutePath() + s("/.."));
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setProcessEnvironment(env);
    p.start(s("bash"), QStringList{s(LORVANTA_SOURCE_DIR "/tools/crashtrial.sh")} + args);
    EXPECT_TRUE(p.waitForFinished(110000));
    ScriptRun r;
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAll());
    for (const QString& line : r.out.split(u'\n'))
        if (line.contains(s("-summary: "))) r.summary = line;
    return r;
}

int field(const QString& line, const char* name) {
    const QRegularExpression re(s(" %1=(\\d+)").arg(QString::fromLatin1(name)));
    const QRegularExpressionMatch m = re.match(line);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QStringList linesStarting(const QString& out, const QString& prefix) {
    QStringList found;
    for (const QString& line : out.split(u'\n'))
        if (line.startsWith(prefix)) found << line;
    return found;
}

TEST(CrashTrialFullDisk, EverySaveOnAFullDiskTellsTheTruthAndLosesNothing) {
    const ScriptRun r = runScript({s("--full-disk"), s("20"), s("--seed"), s("26")});
    if (r.code == kCannotMount)
        GTEST_SKIP() << "mounting a tmpfs is not permitted here: " << r.out.toStdString();
    EXPECT_EQ(r.code, 0) << r.out.toStdString();
    EXPECT_TRUE(r.summary.startsWith(s("fulldisk-summary: trials=20 "))) << r.summary.toStdString();
    EXPECT_TRUE(r.summary.endsWith(s(" result=ok"))) << r.out.toStdString();
    EXPECT_EQ(field(r.summary, "went_wrong"), 0) << r.summary.toStdString();
    EXPECT_EQ(field(r.summary, "unclear"), 0) << r.summary.toStdString();
    // A run where no save ran out of room, or none had room, proves little.
    EXPECT_GT(field(r.summary, "trials_all_failed"), 0) << r.summary.toStdString();
    EXPECT_GT(field(r.summary, "trials_some_failed"), 0) << r.summary.toStdString();
    const QStringList files = linesStarting(r.out, s("fulldisk-file: "));
    EXPECT_EQ(files.size(), 5) << r.out.toStdString();
    for (const QString& line : files) {
        EXPECT_GT(field(line, "saved"), 0) << line.toStdString();
        EXPECT_GT(field(line, "failed"), 0) << line.toStdString();
    }
}

TEST(CrashTrialFullDisk, AFileRewrittenInPlaceIsSeenLost) {
    const ScriptRun r =
        runScript({s("--full-disk"), s("20"), s("--seed"), s("26"), s("--in-place")});
    if (r.code == kCannotMount)
        GTEST_SKIP() << "mounting a tmpfs is not permitted here: " << r.out.toStdString();
    EXPECT_EQ(r.code, 1) << r.out.toStdString();
    EXPECT_TRUE(r.summary.endsWith(s(" result=FAILED"))) << r.summary.toStdString();
    EXPECT_TRUE(r.out.contains(s(": holds neither version"))) << r.out.toStdString();
    // The evidence stays for a closer look; this test has no more use for it.
    const QRegularExpressionMatch kept =
        QRegularExpression(s("the work folder is kept in (\\S+)")).match(r.out);
    ASSERT_TRUE(kept.hasMatch()) << r.out.toStdString();
    EXPECT_TRUE(QDir(kept.captured(1)).removeRecursively());
}

TEST(CrashTrialDamaged, NoDamagedFileIsLostOrKeptAsideUntold) {
    const ScriptRun r = runScript({s("--damaged"), s("20"), s("--seed"), s("26")});
    // What went wrong, per file and kind of damage, in the failure message.
    EXPECT_EQ(r.code, 0) << linesStarting(r.out, s("damage-why: ")).join(u'\n').toStdString()
                         << "\n"
                         << r.summary.toStdString();
    EXPECT_TRUE(r.summary.startsWith(s("damage-summary: files=5 cases=100 ")))
        << r.summary.toStdString();
    EXPECT_TRUE(r.summary.contains(s(" failed=0 "))) << r.summary.toStdString();
    // Every file met every kind of damage.
    EXPECT_EQ(linesStarting(r.out, s("damage-row: ")).size(), 5 * 9) << r.out.toStdString();
    if (r.code != 0) {
        const QRegularExpressionMatch kept =
            QRegularExpression(s("the work folder is kept in (\\S+)")).match(r.out);
        if (kept.hasMatch()) QDir(kept.captured(1)).removeRecursively();
    }
}

} // namespace
