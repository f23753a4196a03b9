/*
 * Ejects the tray of the first optical drive or closes it: device picks the lowest-numbered sr*
 * entry in sysBlock_ and names it in devFolder_, and request opens that device and sends one cdrom
 * ioctl.
 */
#include "opticaldrive.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace lorvanta::platform {

QString LinuxOpticalDrive::device() const {
    QStringList names =
        QDir(sysBlock_).entryList({QStringLiteral("sr*")}, QDir::AllEntries | QDir::System);
    if (names.isEmpty()) return {};
    // sr2 before sr10.
    const auto number = [](const QString& name) { return name.mid(2).toInt(); };
    std::sort(names.begin(), names.end(),
              [&](const QString& a, const QString& b) { return number(a) < number(b); });
    return devFolder_ + u'/' + names.first();
}

OpticalDrive::Result LinuxOpticalDrive::request(unsigned long code) {
    const QString path = device();
    if (path.isEmpty()) return Result::NoDrive;
    // Without O_NONBLOCK the open waits for a disc, and fails on an empty drive.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return Result::Failed;
    // The descriptor is closed before the result is judged; only a zero return is Done.
    const int r = ::ioctl(fd, code, 0);
    ::close(fd);
    return r == 0 ? Result::Done : Result::Failed;
}

OpticalDrive::Result LinuxOpticalDrive::open() {
    return request(CDROMEJECT);
}

OpticalDrive::Result LinuxOpticalDrive::close() {
    return request(CDROMCLOSETRAY);
}

} // namespace lorvanta::platform
