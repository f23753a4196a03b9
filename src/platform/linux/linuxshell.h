#pragma once

#include "platform/shell.h"

namespace lorvanta::platform {

// The desktop's file actions: xdg-open for folders, the MIME applications
// for "Open With", the freedesktop trash, and the file manager's
// properties window and the selected file over D-Bus
// (org.freedesktop.FileManager1).
class LinuxShell final : public Shell {
public:
    bool openFolder(const QString& path) override;
    bool showItem(const QString& path) override;
    QList<Application> applicationsFor(const QString& path) override;
    bool openWith(const QString& id, const QString& path) override;
    bool moveToTrash(const QString& path) override;
    bool offersProperties() override;
    bool showProperties(const QString& path) override;
};

} // namespace lorvanta::platform
