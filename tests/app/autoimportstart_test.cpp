// The automatic keyword import of the real program: the file `importurl`
// names is merged once the launcher runs, before or after its window as
// `importurlfast` says, and saved at once.

#include "core/corestate.h"
#include "core/keywords/keywordstore.h"
#include "keywords/keywordfile.h"
#include "markkeyword.h"
#include "testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <unistd.h>

using namespace lorvanta;
using lorvanta::test::readFile;
using lorvanta::test::s;
using lorvanta::test::TempDataFolder;
using lorvanta::test::waitUntil;

namespace {

// Runs the real program with its own data folder and runtime directory, then reads its saved
// keywords back.
struct Launch {
    TempDataFolder dir;
    QString marks = dir.root() + s("/marks.txt");
    QString runtime = dir.root() + s("/runtime");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QProcess launcher;

    Launch() {
        QDir().mkpath(runtime);
        // The runtime directory is owner-only, as the XDG base directory rules require of
        // XDG_RUNTIME_DIR.
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner);
        env.insert(s("LORVANTA_HOME"), dir.path());
        env.insert(s("XDG_RUNTIME_DIR"), runtime);
        // Removed so the child does not inherit the test's platform choice.
        env.remove(s("QT_QPA_PLATFORM"));
    }
    ~Launch() {
        // A launcher still running after a failed test is killed and awaited.
        if (launcher.state() != QProcess::NotRunning) {
            launcher.kill();
            launcher.waitForFinished();
        }
    }
    void start(const QStringList& args) {
        launcher.setProcessEnvironment(env);
        launcher.setStandardErrorFile(dir.root() + s("/launcher.err"));
        launcher.start(s(LORVANTA_BIN), args);
        ASSERT_TRUE(launcher.waitForStarted());
        // The file LorvantaMB followed by the user id in the runtime directory is taken as the
        // sign that the program is up.
        ASSERT_TRUE(waitUntil([&] {
            return QFile::exists(runtime + s("/LorvantaMB") + QString::number(::getuid()));
        }));
    }
    void exit() {
        QProcess p;
        p.setProcessEnvironment(env);
        // A second instance with -exit ends the first, and both must finish within 20 s.
        p.start(s(LORVANTA_BIN), {s("-exit")});
        ASSERT_TRUE(p.waitForFinished(20000));
        ASSERT_TRUE(launcher.waitForFinished(20000));
    }
    QStringList keywords() {
        // A fresh CoreState reads the saved settings, so only what reached the disk is seen, as
        // "keyword=command" lines.
        CoreState core(DataFolder::at(dir.path()), dir.fake.platform());
        core.file.ReadSettings(false);
        QStringList out;
        for (const TExeWord* w : core.store.all())
            out << w->keywords + u'=' + w->command;
        return out;
    }
};

// The keyword file replaces "mark" (the setting is the user's consent) and
// adds "fresh".
void writeImportFile(const QString& path) {
    TExeWord mark, fresh;
    mark.keywords = s("mark");
    mark.command = s("/imported/mark");
    fresh.keywords = s("fresh");
    fresh.command = s("/imported/fresh");
    const TExeWord* words[] = {&mark, &fresh};
    // Both words are exported to the file with an empty second argument.
    ASSERT_TRUE(exportKeywords(path, words, {}).ok());
}

TEST(AutoImportAtStart, MergesAndSavesBeforeOrAfterTheWindow) {
    // Each value of importurlfast gets a fresh Launch and data folder.
    for (const bool fast : {false, true}) {
        Launch l;
        const QString file = l.dir.root() + s("/team.exc");
        writeImportFile(file);
        test::writeMarkSettings(l.dir, l.marks, [&](CoreState& core) {
            core.setup.importurl = file;
            core.setup.importurlfast = fast;
        });
        l.start({});
        // Saved as soon as it is merged, without waiting for the exit.
        EXPECT_TRUE(waitUntil([&] {
            return readFile(l.dir.file(s("lorvanta.ini"))).contains("/imported/fresh");
        })) << "fast "
            << fast;
        l.exit();
        QStringList kept = l.keywords();
        // Sorted, so the order of the store does not matter.
        kept.sort();
        EXPECT_EQ(kept, (QStringList{s("fresh=/imported/fresh"), s("mark=/imported/mark")}))
            << "fast " << fast;
        // No leftover importing.tmp may stay in the data folder.
        EXPECT_FALSE(QFile::exists(l.dir.file(s("importing.tmp"))));
    }
}

} // namespace
