#pragma once

namespace lorvanta::platform {

// The door of the first optical drive. There are no drive letters here, so
// every request means the first drive the system knows.
class OpticalDrive {
public:
    enum class Result {
        Done,
        NoDrive, // the machine has no optical drive
        Failed,  // the drive refused (busy, no motor, no permission)
    };
    virtual ~OpticalDrive() = default;

    virtual Result open() = 0;
    virtual Result close() = 0;
};

} // namespace lorvanta::platform
