/*
 * Turns a stored hotkey into its shown text: key -1 gives "None" before any flag is read,
 * otherwise each set flag adds its prefix and the key's name ends it.
 */
#include "hotkeytext.h"

#include "platform/hotkeys.h"
#include "platform/keys/virtualkeys.h"

namespace lorvanta {

QString HotkeyText(int modifiers, int key) {
    if (key == -1) return QStringLiteral("None");
    using namespace platform;
    QString text;
    // The order comes from these checks, not the flag values, so kModWin (8) comes first.
    if (modifiers & kModWin) text += QLatin1String("WIN+");
    if (modifiers & kModAlt) text += QLatin1String("ALT+");
    if (modifiers & kModCtrl) text += QLatin1String("CTRL+");
    if (modifiers & kModShift) text += QLatin1String("SHIFT+");
    const QString name = virtualKeyName(key);
    return text + (name.isEmpty() ? QStringLiteral("Key %1").arg(key) : name);
}

} // namespace lorvanta
