// Saves on a disk that is full or read-only: the old file stays, what was
// changed stays in memory and the next save writes it, and the user hears
// which file failed and why, once per failure rather than after every save.

#include "core/corestate.h"
#include "core/ini/savefailure.h"
#include "core/util/notices.h"
#include "smalldisk.h"
#include "testsupport.h"

#include <QDir>

using namespace lorvanta;
using lorvanta::test::readFile;
using lorvanta::test::s;
using lorvanta::test::SmallDisk;
using lorvanta::test::TempDataFolder;
using lorvanta::test::writeFile;

namespace {

QStringList noticeTexts() {
    QStringList texts;
    for (const notices::Notice& n : notices::takePending()) {
        EXPECT_EQ(n.caption, saveFailedCaption());
        texts << n.text;
    }
    return texts;
}

// The two ways a disk refuses a save, each with the way back.
struct Fault {
    const char* what;
    bool (*make)(SmallDisk&);
    void (*mend)(SmallDisk&);
    const char* reason;
};
const Fault kFaults[] = {
    {"full disk", [](SmallDisk& d) { return d.fill(); }, [](SmallDisk& d) { d.free(); },
     "No space left on device"},
    {"read-only folder", [](SmallDisk& d) { return d.setReadOnly(true); },
     [](SmallDisk& d) { d.setReadOnly(false); }, "Read-only file system"},
};

void addKeyword(KeywordStore& store, const char* name) {
    auto w = std::make_unique<TExeWord>();
    w->keywords = s(name);
    w->command = s("cmd-") + s(name);
    store.append(std::move(w));
}

} // namespace

// Notices of failed saves are told once per failure until a save goes
// through; a toast always tells.
// covers: saves | a failing clip store was told again after every good save of another file
TEST(ReportSave, EachFailureIsToldOnceUntilASaveGoesThrough) {
    notices::takePending();
    const IoStatus full = IoStatus::failure(IoStatus::Code::WriteFailed,
                                            s("/d/lorvanta.ini: No space left on device"));
    const IoStatus ro =
        IoStatus::failure(IoStatus::Code::OpenFailed, s("/d/c.dat.saving: Read-only file system"));
    const struct {
        IoStatus status;
        bool told;
    } steps[] = {{full, true}, {full, false}, {ro, true},   {full, false},
                 {{}, false},  {full, true},  {full, false}};
    int step = 0;
    for (const auto& c : steps) {
        SCOPED_TRACE(step++);
        EXPECT_EQ(reportSave(c.status), c.status.ok());
        EXPECT_EQ(noticeTexts(),
                  c.told ? QStringList{s("Could not save ") + c.status.detail()} : QStringList{});
    }

    // Failures of a named file are remembered per file: settings that still
    // save on a nearly full disk do not make a failing clip store told again.
    const IoStatus clips =
        IoStatus::failure(IoStatus::Code::WriteFailed, s("/d/c.dat: No space left on device"))
            .aboutFile(s("/d/c.dat"));
    const IoStatus settingsSaved = IoStatus().aboutFile(s("/d/lorvanta.ini"));
    const IoStatus clipsSaved = IoStatus().aboutFile(s("/d/c.dat"));
    const struct {
        IoStatus status;
        bool told;
    } perFile[] = {{clips, true},       {settingsSaved, false}, {clips, false},
                   {clipsSaved, false}, {clips, true},          {clips, false}};
    for (const auto& c : perFile) {
        SCOPED_TRACE(step++);
        EXPECT_EQ(reportSave(c.status), c.status.ok());
        EXPECT_EQ(noticeTexts(),
                  c.told ? QStringList{s("Could not save ") + c.status.detail()} : QStringList{});
    }
    reportSave(IoStatus());

    QStringList toasts;
    const auto toast = [&](const QString& text) { toasts << text; };
    EXPECT_FALSE(reportSave(full, toast, s("Keyword g added but not saved")));
    EXPECT_FALSE(reportSave(full, toast));
    EXPECT_TRUE(reportSave(IoStatus(), toast));
    EXPECT_EQ(toasts, (QStringList{s("Keyword g added but not saved: ") + full.detail(),
                                   s("Could not save ") + full.detail()}));
    EXPECT_TRUE(noticeTexts().isEmpty());
}

// The settings on a disk that refuses them: the file on disk stays as it
// was, the new keyword stays in memory, the status names lorvanta.ini and
// the reason, and the save after the disk is mended writes it.
TEST(SaveFailure, SettingsStayInMemoryAndTheNextSaveWritesThem) {
    for (const Fault& fault : kFaults) {
        SCOPED_TRACE(fault.what);
        TempDataFolder dir;
        SmallDisk disk(dir.path());
        if (!disk.mounted()) GTEST_SKIP() << disk.whyNot().toStdString();
        const DataFolder folder = DataFolder::at(dir.path());
        CoreState core(folder, dir.fake.platform());
        core.file.ReadSettings(false);
        addKeyword(core.store, "kept");
        ASSERT_TRUE(core.file.WriteSettings(false).ok());
        const QByteArray before = readFile(dir.file(s("lorvanta.ini")));

        ASSERT_TRUE(fault.make(disk));
        addKeyword(core.store, "fresh");
        const IoStatus failed = core.file.WriteSettings(false);
        EXPECT_FALSE(failed.ok());
        EXPECT_TRUE(failed.detail().startsWith(dir.file(s("lorvanta.ini"))))
            << failed.detail().toStdString();
        EXPECT_TRUE(failed.detail().endsWith(s(": ") + s(fault.reason)))
            << failed.detail().toStdString();
        EXPECT_EQ(readFile(dir.file(s("lorvanta.ini"))), before);
        EXPECT_FALSE(QFile::exists(dir.file(s("lorvanta.ini.saving"))));
        EXPECT_EQ(core.store.size(), 2);

        fault.mend(disk);
        ASSERT_TRUE(core.file.WriteSettings(false).ok());
        EXPECT_TRUE(readFile(dir.file(s("lorvanta.ini"))).contains("keywords=fresh"));
    }
}

// A backup that cannot be made leaves the older one and is told, naming the
// backup and the reason.
TEST(SaveFailure, AFailedBackupIsTold) {
    for (const Fault& fault : kFaults) {
        SCOPED_TRACE(fault.what);
        notices::takePending();
        reportSave(IoStatus()); // earlier tests' failures are not this one's
        TempDataFolder dir;
        SmallDisk disk(dir.path());
        if (!disk.mounted()) GTEST_SKIP() << disk.whyNot().toStdString();
        const DataFolder folder = DataFolder::at(dir.path());
        CoreState core(folder, dir.fake.platform());
        core.file.ReadSettings(false);
        ASSERT_TRUE(core.file.WriteSettings(false).ok());
        writeFile(dir.file(s("notes.txt")), "note");

        ASSERT_TRUE(fault.make(disk));
        core.file.BackupDataFiles(true);
        const QStringList told = noticeTexts();
        ASSERT_EQ(told.size(), 2) << told.join(u'\n').toStdString();
        for (const char* bak : {"lorvanta.ini.bak", "notes.txt.bak"}) {
            EXPECT_TRUE(told.filter(dir.file(s(bak))).size() == 1) << bak;
            EXPECT_FALSE(QFile::exists(dir.file(s(bak))));
        }
        EXPECT_EQ(told.filter(s(fault.reason)).size(), 2);
        fault.mend(disk);
    }
}

// A failed exit save may be tried again; the exit still counts once.
TEST(SaveFailure, AnExitSaveTriedAgainCountsOneExit) {
    TempDataFolder dir;
    SmallDisk disk(dir.path());
    if (!disk.mounted()) GTEST_SKIP() << disk.whyNot().toStdString();
    const DataFolder folder = DataFolder::at(dir.path());
    CoreState core(folder, dir.fake.platform());
    core.file.ReadSettings(false);
    ASSERT_TRUE(disk.setReadOnly(true));
    EXPECT_FALSE(core.file.saveAtExit().ok());
    ASSERT_TRUE(disk.setReadOnly(false));
    ASSERT_TRUE(core.file.saveAtExit().ok());
    EXPECT_EQ(core.setup.shutdowns, 1);
    EXPECT_TRUE(readFile(dir.file(s("lorvanta.ini"))).contains("shutdowns=1"));
    notices::takePending();
}
