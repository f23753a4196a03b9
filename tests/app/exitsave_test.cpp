// The exit's save on a small disk of its own: a failure asks, "Retry" saves
// again once the user made room, "Quit" leaves, the exit counts once, and
// what the user is told afterwards is what still failed, nothing more.

#include "app/exitsave.h"
#include "core/corestate.h"
#include "core/util/notices.h"
#include "platform/dialogs.h"
#include "smalldisk.h"
#include "testsupport.h"

#include <functional>

using namespace lorvanta;
using lorvanta::test::readFile;
using lorvanta::test::s;
using lorvanta::test::SmallDisk;
using lorvanta::test::TempDataFolder;

namespace {

// The user in front of the question: does something, then answers.
struct User final : platform::Dialogs {
    std::function<int(int asked)> answer;
    QStringList asked;
    int question(const QString& caption, const QString& text, const QStringList& buttons) override {
        asked << caption + u'|' + text + u'|' + buttons.join(u'/');
        return answer(int(asked.size()));
    }
    void message(const QString&, const QString&) override {}
};

struct ExitSaveTest : ::testing::Test {
    TempDataFolder dir;
    SmallDisk disk{dir.path()};
    CoreState core{DataFolder::at(dir.path()), dir.fake.platform()};
    User user;

    void SetUp() override {
        // Skips the test, with the disk's own reason, where the small disk cannot be mounted:
        // every test here needs a disk that can be filled.
        if (!disk.mounted()) GTEST_SKIP() << disk.whyNot().toStdString();
        // Drains notices left by earlier tests, so that toldTexts() sees only what this test
        // posts.
        notices::takePending();
        core.file.ReadSettings(false);
        // With backups on, a save also writes lorvanta.ini.bak; the tests check that file's
        // existence and its failure notice.
        core.setup.backup = true;
        // Written once while the disk still has room, so that the file exists before fill(); the
        // Quit test compares against this content.
        ASSERT_TRUE(core.file.WriteSettings(false).ok());
    }
    void TearDown() override { notices::takePending(); }
    QByteArray settings() const { return readFile(dir.file(s("lorvanta.ini"))); }
    // Takes the pending notices rather than reading them, so a second call returns only what was
    // posted since the first.
    QStringList toldTexts() {
        QStringList texts;
        for (const notices::Notice& n : notices::takePending())
            texts << n.text;
        return texts;
    }
};

TEST_F(ExitSaveTest, RetryAfterTheUserMadeRoomSavesAndCountsTheExitOnce) {
    notices::post(s("Earlier"), s("told before the exit"));
    ASSERT_TRUE(disk.fill());
    // Frees the room inside the answer, so the save that "Retry" starts next finds space.
    user.answer = [&](int) {
        disk.free();
        return 0; // Retry
    };
    // The third argument says whether the user may be asked: true here, false in the last test,
    // where the failure comes back without a question.
    const IoStatus saved = saveSettingsAtExit(core.file, user, [] { return true; });
    EXPECT_TRUE(saved.ok()) << saved.detail().toStdString();
    ASSERT_EQ(user.asked.size(), 1);
    EXPECT_TRUE(user.asked[0].startsWith(exitSaveCaption() + u'|'));
    EXPECT_TRUE(user.asked[0].contains(dir.file(s("lorvanta.ini")) + s(": ")));
    EXPECT_TRUE(user.asked[0].contains(s("No space left on device")));
    EXPECT_TRUE(user.asked[0].endsWith(s("|Retry/Quit")));
    EXPECT_TRUE(settings().contains("shutdowns=1\r\n")) << "counted once";
    EXPECT_TRUE(QFile::exists(dir.file(s("lorvanta.ini.bak"))));
    EXPECT_EQ(toldTexts(), QStringList{s("told before the exit")})
        << "the failed attempt's backup is not told: the retry made it";
}

TEST_F(ExitSaveTest, QuitLeavesTheOldFileAndTellsWhatStillFailedOnce) {
    const QByteArray before = settings();
    ASSERT_TRUE(disk.fill());
    const struct {
        const char* what;
        int retries;
    } cases[] = {{"quit at once", 0}, {"retried in vain, then quit", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        user.asked.clear();
        // With retries 2 the answers are Retry, Retry, Quit (0, 0, 1): three questions, as the
        // next check counts.
        user.answer = [&](int asked) { return asked <= c.retries ? 0 : 1; };
        const IoStatus saved = saveSettingsAtExit(core.file, user, [] { return true; });
        EXPECT_FALSE(saved.ok());
        EXPECT_EQ(user.asked.size(), c.retries + 1);
        EXPECT_EQ(settings(), before);
        const QStringList told = toldTexts();
        // After two failed retries the backup's failure is still told exactly once.
        EXPECT_EQ(told.filter(s("lorvanta.ini.bak")).size(), 1) << told.join(u';').toStdString();
    }
}

TEST_F(ExitSaveTest, NothingIsAskedWhileTheSessionEnds) {
    ASSERT_TRUE(disk.fill());
    user.answer = [](int) { return 0; };
    const IoStatus saved = saveSettingsAtExit(core.file, user, [] { return false; });
    EXPECT_FALSE(saved.ok());
    EXPECT_TRUE(saved.detail().contains(dir.file(s("lorvanta.ini"))));
    EXPECT_TRUE(user.asked.isEmpty());
}

} // namespace
