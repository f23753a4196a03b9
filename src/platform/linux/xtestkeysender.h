#pragma once

#include "platform/keysender.h"

#include <memory>

namespace lorvanta::platform {

// Key input through the XTest extension on an X connection of its own,
// opened at first use. Keys are found in the server's keyboard mapping (the
// first layout's plain and shifted levels); a keysym without a key gets one
// of the keycodes that carry no symbol at all, mapped to it until finish().
// Several spare keycodes are used in turn, so that a target still reading
// the previous character never sees its key change under it. Without an X
// server or XTest nothing is sent and available() is false.
class XTestKeySender final : public KeySender {
public:
    XTestKeySender();
    ~XTestKeySender() override;
    XTestKeySender(const XTestKeySender&) = delete;
    XTestKeySender& operator=(const XTestKeySender&) = delete;

    bool available() override;
    bool press(quint32 keysym) override;
    bool release(quint32 keysym) override;
    bool tap(quint32 keysym) override;
    bool typeCharacter(char32_t character) override;
    void finish() override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace lorvanta::platform
