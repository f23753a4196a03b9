#pragma once

#include <QString>

namespace lorvanta::platform {

enum class MediaAction { PlayPause, Stop, Next, Previous, Raise };

// The media players of the session (MPRIS on D-Bus). An action goes to the
// active player: the one that plays, else one that is paused, else any.
class MediaPlayers {
public:
    virtual ~MediaPlayers() = default;

    // False when no player answered; the caller may then fall back to the
    // desktop's media keys.
    virtual bool control(MediaAction action) = 0;
    // The bus name of the player an action would go to; empty when none.
    virtual QString activePlayer() = 0;
};

} // namespace lorvanta::platform
