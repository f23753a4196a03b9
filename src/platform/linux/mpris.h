#pragma once

#include "platform/mediaplayers.h"

namespace lorvanta::platform {

// Media players through MPRIS: every "org.mpris.MediaPlayer2.*" name on the
// session bus (or the bus at `busAddress`) is a player. The active one is the
// first, in name order, that plays, else the first that is paused, else the
// first of all. Each question to the bus waits at most `timeoutMs`.
class MprisPlayers final : public MediaPlayers {
public:
    explicit MprisPlayers(QString busAddress = {}, int timeoutMs = 1000)
        : busAddress_(std::move(busAddress)), timeoutMs_(timeoutMs) {}

    bool control(MediaAction action) override;
    QString activePlayer() override;

private:
    QString busAddress_;
    int timeoutMs_;
};

} // namespace lorvanta::platform
