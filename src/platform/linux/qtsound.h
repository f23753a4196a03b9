#pragma once

#include "platform/sound.h"

#include <memory>

namespace lorvanta::platform {

// Sound files through Qt Multimedia, one at a time: a new sound replaces
// the one playing. The player is made on first use, so a launcher that
// never plays a sound never loads the multimedia back end.
class QtSound final : public Sound {
public:
    // `alarmFile`: the program's own alarm sound, played by beep().
    explicit QtSound(QString alarmFile);
    ~QtSound() override;
    void play(const QString& path) override;
    void beep() override;

private:
    struct Player;
    QString alarmFile_;
    std::unique_ptr<Player> player_;
};

} // namespace lorvanta::platform
