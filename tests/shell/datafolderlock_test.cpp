// The data folder's lock on real files: one holder at a time (flock between
// open files conflicts in one process as between two), a record that later
// starts read, nothing left behind by a holder that ended, no lock kept by a
// program the holder started, and the hand-over to the holder's socket.

#include "shell/datafolderlock.h"
#include "shell/instance.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <thread>
#include <unistd.h>

using namespace lorvanta;
using lorvanta::test::readFile;
using lorvanta::test::s;
using lorvanta::test::waitUntil;
using lorvanta::test::writeFile;

namespace {

struct Folders {
    QTemporaryDir root;
    QString data = root.filePath(s("data"));
    QString runtime = root.filePath(s("runtime"));
    Folders() {
        QDir().mkpath(data);
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner);
    }
};

TEST(DataFolderLock, OneHolderAtATimeWhoseRecordNamesItsProcessAndRuntimeFolder) {
    Folders f;
    auto holder = std::make_unique<DataFolderLock>();
    ASSERT_EQ(holder->take(f.data, f.runtime), DataFolderLock::Result::Held)
        << holder->errorString().toStdString();
    const QString path = DataFolderLock::lockPath(f.data);
    EXPECT_EQ(readFile(path),
              QByteArray::number(::getpid()) + '\n' + QFile::encodeName(f.runtime) + '\n');
    EXPECT_EQ(QFileInfo(path).permissions() & 0x0077, 0) << "the user's alone";

    DataFolderLock second;
    EXPECT_EQ(second.take(f.data, f.root.filePath(s("other"))),
              DataFolderLock::Result::HeldElsewhere);
    EXPECT_FALSE(second.held());
    EXPECT_EQ(second.holderProcess(), ::getpid());
    EXPECT_EQ(readFile(path).split('\n').value(1), QFile::encodeName(f.runtime))
        << "the record stays the holder's";

    holder.reset();
    EXPECT_EQ(second.take(f.data, f.root.filePath(s("other"))), DataFolderLock::Result::Held)
        << "gone with its holder";
}

// A program the launcher starts outlives it: it must not keep the folder.
TEST(DataFolderLock, AProgramTheHolderStartedDoesNotKeepTheLock) {
    Folders f;
    auto holder = std::make_unique<DataFolderLock>();
    ASSERT_EQ(holder->take(f.data, f.runtime), DataFolderLock::Result::Held);
    QProcess child;
    child.start(s("sleep"), {s("30")});
    ASSERT_TRUE(child.waitForStarted());
    holder.reset();
    DataFolderLock next;
    EXPECT_EQ(next.take(f.data, f.runtime), DataFolderLock::Result::Held);
    child.kill();
    child.waitForFinished();
}

TEST(DataFolderLock, AFolderThatCannotHoldTheFileIsNoLockAndSaysWhy) {
    Folders f;
    DataFolderLock lock;
    const QString missing = f.root.filePath(s("missing"));
    EXPECT_EQ(lock.take(missing, f.runtime), DataFolderLock::Result::Unavailable);
    EXPECT_TRUE(lock.errorString().startsWith(DataFolderLock::lockPath(missing)))
        << lock.errorString().toStdString();
    EXPECT_FALSE(QFile::exists(missing));
}

TEST(DataFolderLock, AStartHandsOverThroughTheHoldersSocketOrSaysWhyNot) {
    Folders f;
    SingleInstance instance(f.runtime);
    ASSERT_TRUE(instance.tryBecomePrimary()) << instance.errorString().toStdString();
    std::vector<InstanceMessage> received;
    QObject::connect(&instance, &SingleInstance::messageReceived,
                     [&](int number, const QString& text) {
                         received.push_back({number, text});
                     });
    DataFolderLock holder;
    ASSERT_EQ(holder.take(f.data, f.runtime), DataFolderLock::Result::Held);

    DataFolderLock start;
    ASSERT_EQ(start.take(f.data, f.root.filePath(s("other"))),
              DataFolderLock::Result::HeldElsewhere);
    bool delivered = false;
    // The instance reads on this thread's event loop; the start waits for its receipt.
    std::thread second([&] { delivered = start.handOver({message::Command, s("mark one")}); });
    EXPECT_TRUE(waitUntil([&] { return !received.empty(); }, 10000));
    second.join();
    EXPECT_TRUE(delivered) << start.errorString().toStdString();
    EXPECT_EQ(received, (std::vector<InstanceMessage>{{message::Command, s("mark one")}}));

    // Records that lead nowhere: the hand-over gives up in time and says why.
    const struct {
        const char* what;
        QByteArray record;
        const char* why;
    } cases[] = {
        {"no record", "", "left no address"},
        {"a folder open to others", "1\n/tmp\n", "not a private folder"},
        {"nobody listens there", "1\n" + QFile::encodeName(f.root.path()) + "\n", "LorvantaMB"},
    };
    QFile::setPermissions(f.root.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(DataFolderLock::lockPath(f.data), c.record);
        EXPECT_FALSE(start.handOver({message::Close}, 300));
        EXPECT_TRUE(start.errorString().contains(s(c.why))) << start.errorString().toStdString();
    }
    EXPECT_EQ(received.size(), 1u);
}

} // namespace
