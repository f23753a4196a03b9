#pragma once

#include "platform/opticaldrive.h"

#include <QString>

namespace lorvanta::platform {

// The door of the first optical drive through the CDROMEJECT and
// CDROMCLOSETRAY requests. The drive is the first "sr" device the kernel
// lists under `sysBlock` (/sys/block), opened as /dev/<name>.
class LinuxOpticalDrive final : public OpticalDrive {
public:
    explicit LinuxOpticalDrive(QString sysBlock = QStringLiteral("/sys/block"),
                               QString devFolder = QStringLiteral("/dev"))
        : sysBlock_(std::move(sysBlock)), devFolder_(std::move(devFolder)) {}

    Result open() override;
    Result close() override;

    // The device file of the first optical drive; empty when there is none.
    QString device() const;

private:
    Result request(unsigned long code);
    QString sysBlock_;
    QString devFolder_;
};

} // namespace lorvanta::platform
