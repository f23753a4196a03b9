#pragma once

// A small disk of a test's own: a tmpfs mounted on a folder for the test's
// lifetime, which the test fills up or turns read-only to see what a save
// does then. Mounting needs root (the test command runs as root); where it
// is refused, mounted() is false and whyNot() says why, for GTEST_SKIP.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace lorvanta::test {

class SmallDisk {
public:
    explicit SmallDisk(const QString& folder, int kilobytes = 256)
        : folder_(QFile::encodeName(folder)) {
        const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0755";
        if (::mount("tmpfs", folder_.constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                    options.constData()) == 0)
            mounted_ = true;
        else
            whyNot_ = QString::fromLocal8Bit(std::strerror(errno));
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(folder_.constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    QString whyNot() const {
        return QStringLiteral("cannot mount a tmpfs here (needs root): ") + whyNot_;
    }

    // Takes every free block with one file; true when the disk is full.
    bool fill() {
        const int fd =
            ::open(fillerName().constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0) return false;
        const QByteArray block(4096, 'f');
        bool full = false;
        while (!full) {
            const ssize_t n = ::write(fd, block.constData(), size_t(block.size()));
            full = n < 0 && errno == ENOSPC;
            if (n < 0 && !full && errno != EINTR) break;
        }
        ::close(fd);
        return full;
    }
    // Gives back what fill() took.
    void free() { ::unlink(fillerName().constData()); }

    bool setReadOnly(bool readOnly) {
        const unsigned long flags = MS_REMOUNT | MS_NOSUID | MS_NODEV | (readOnly ? MS_RDONLY : 0);
        return ::mount(nullptr, folder_.constData(), nullptr, flags, nullptr) == 0;
    }

private:
    QByteArray fillerName() const { return folder_ + "/.filler"; }

    QByteArray folder_;
    bool mounted_ = false;
    QString whyNot_;
};

} // namespace lorvanta::test
