// The rows that act on devices: volume, media keys, the optical drive, the
// mouse pointer and the launcher's position.

#include "core/exec/executionhost.h"
#include "platform/platform.h"
#include "systemrows.h"

#include <algorithm>
#include <cmath>

namespace lorvanta::system {

namespace {

using platform::MediaAction;
using platform::MouseButton;

// One press of a volume key moves the volume by two per cent.
constexpr double kKeyStep = 0.02;
// A coordinate that makes a pointer row do nothing.
constexpr int kNoCoordinate = -20000;

const QString kNoSoundServer = QStringLiteral("No sound server is running");
const QString kNoPointer = QStringLiteral("Mouse commands need an X server");

// Moves the volume by `delta` within 0 and 1 (a level the user amplified
// above 1 is not pulled down by a step up) and ends the muting, as the
// volume keys do.
RowResult stepVolume(Rows& rows, double delta) {
    platform::Mixer& mixer = rows.platform.mixer;
    const auto level = mixer.volume();
    if (!level) return rows.failed(kNoSoundServer);
    const double target =
        delta > 0 ? std::max(*level, std::min(1.0, *level + delta)) : std::max(0.0, *level + delta);
    if (target != *level && !mixer.setVolume(target)) return rows.failed(kNoSoundServer);
    if (mixer.muted().value_or(false)) mixer.setMuted(false);
    return {};
}

RowResult setVolume(Rows& rows, double level) {
    if (!rows.platform.mixer.setVolume(level)) return rows.failed(kNoSoundServer);
    return {};
}

// "$VOLUME$": nothing shows the level, "+N"/"-N" steps, "N" sets.
RowResult volumeRow(Rows& rows, const CommandCall& c) {
    QString a = c.para.trimmed();
    if (a.isEmpty()) a = c.secondArgument().toLower().trimmed();
    platform::Mixer& mixer = rows.platform.mixer;
    if (a.isEmpty()) {
        const auto level = mixer.volume();
        if (!level) return rows.failed(kNoSoundServer);
        // nearbyint rounds halves to even, as the level always was.
        rows.host.setNewWord(QStringLiteral("Volume: ") +
                             QString::number(qint64(std::nearbyint(*level * 100))));
        return {};
    }
    if (a.contains(u'+') || a.contains(u'-')) {
        const bool up = a.contains(u'+');
        const int n = integerOf(a.mid(1)).value_or(-1);
        if (n < 0 || n > 100) {
            rows.host.setNewWord(QStringLiteral("Volume step range is 0-100"));
            return {};
        }
        const auto level = mixer.volume();
        if (!level) return rows.failed(kNoSoundServer);
        return setVolume(rows, std::clamp(*level + (up ? n : -n) / 100.0, 0.0, 1.0));
    }
    const auto n = integerOf(a);
    if (!n || *n < 0 || *n > 100) {
        rows.host.setNewWord(QStringLiteral("Volume range is 0-100"));
        return {};
    }
    return setVolume(rows, *n / 100.0);
}

// A point written "x,y"; a further ",..." after y is ignored. With `strict`
// a part that is not a number aborts the line (InvalidInteger).
std::optional<QPoint> pointOf(const QString& a, bool strict) {
    const qsizetype comma = a.indexOf(u',');
    const QString xs = comma < 0 ? QString() : a.left(comma);
    QString ys = comma < 0 ? QString() : a.mid(comma + 1);
    if (const qsizetype next = ys.indexOf(u','); next >= 0) ys.truncate(next);
    if (strict) return QPoint(commandInteger(xs), commandInteger(ys));
    const auto x = integerOf(xs), y = integerOf(ys);
    if (!x || !y) return std::nullopt;
    return QPoint(*x, *y);
}

bool isNoCoordinate(QPoint p) {
    return p.x() == kNoCoordinate || p.y() == kNoCoordinate;
}

// The typed text lower-cased, else the keyword's parameters.
QString loweredArgument(const CommandCall& c) {
    const QString typed = c.para.toLower();
    return typed.isEmpty() ? c.secondArgument().toLower() : typed;
}

// Moves the pointer and clicks when the text is a usable point; text that
// is not one does nothing.
RowResult pointerRow(Rows& rows, const CommandCall& c, std::optional<MouseButton> button) {
    const auto point = pointOf(loweredArgument(c), false);
    if (!point || isNoCoordinate(*point)) return {};
    platform::Pointer& pointer = rows.platform.pointer;
    if (!pointer.moveTo(*point)) return rows.failed(kNoPointer);
    if (button && !pointer.click(*button)) return rows.failed(kNoPointer);
    return {};
}

QString colourText(const platform::ScreenColour& c) {
    const auto hex = [](int v) { return QString::number(v, 16).rightJustified(2, u'0').toUpper(); };
    return QStringLiteral("R=%1 G=%2 B=%3 - #%4%5%6")
        .arg(c.red)
        .arg(c.green)
        .arg(c.blue)
        .arg(hex(c.red), hex(c.green), hex(c.blue));
}

RowResult colourRow(Rows& rows, const CommandCall& c) {
    QString a = c.para;
    if (a.isEmpty()) a = c.secondArgument();
    platform::Pointer& pointer = rows.platform.pointer;
    std::optional<QPoint> point =
        a.trimmed().isEmpty() ? pointer.position() : pointOf(a.toLower(), true);
    if (!point) return rows.failed(kNoPointer);
    const auto colour = pointer.pixel(*point);
    if (!colour) {
        if (!pointer.position()) return rows.failed(kNoPointer);
        return rows.failed(QStringLiteral("No screen at %1,%2").arg(point->x()).arg(point->y()));
    }
    rows.host.setNewWord(colourText(*colour));
    return {};
}

} // namespace

void registerVolumeRows(const std::shared_ptr<Rows>& rows) {
    rows->add("$VOLUMEUP$", [r = rows](const CommandCall&) { return stepVolume(*r, kKeyStep); });
    rows->add("$VOLUMEDOWN$", [r = rows](const CommandCall&) { return stepVolume(*r, -kKeyStep); });
    rows->add("$MUTE$", [r = rows](const CommandCall&) {
        const auto muted = r->platform.mixer.muted();
        if (!muted || !r->platform.mixer.setMuted(!*muted)) return r->failed(kNoSoundServer);
        return RowResult{};
    });
    rows->add("$VOLUME$", [r = rows](const CommandCall& c) { return volumeRow(*r, c); });
}

void registerMediaRows(const std::shared_ptr<Rows>& rows) {
    // The player first; its key (XF86AudioPlay ...) where no player answers,
    // for desktops whose own key handling knows one.
    struct MediaRow {
        const char* name;
        MediaAction action;
        quint32 keysym;
    };
    static const MediaRow media[] = {
        {"$PAUSE$", MediaAction::PlayPause, 0x1008ff14},
        {"$PLAY$", MediaAction::PlayPause, 0x1008ff14},
        {"$STOP$", MediaAction::Stop, 0x1008ff15},
        {"$NEXT$", MediaAction::Next, 0x1008ff17},
        {"$PREV$", MediaAction::Previous, 0x1008ff16},
        {"$MEDIA$", MediaAction::Raise, 0x1008ff32},
    };
    for (const MediaRow& m : media)
        rows->add(m.name, [r = rows, m](const CommandCall&) {
            if (r->platform.media.control(m.action)) return RowResult{};
            platform::KeySender& keys = r->platform.keySender;
            if (keys.available() && keys.tap(m.keysym)) {
                keys.finish();
                // Sent, but nobody may be listening: say so.
                r->host.toast(QStringLiteral("No media player answered; the media key was sent"));
                return RowResult{};
            }
            return r->failed(QStringLiteral("No media player is running"));
        });
}

void registerEjectRow(const std::shared_ptr<Rows>& rows) {
    rows->add("$EJECT$", [r = rows](const CommandCall& c) {
        QString a = loweredArgument(c);
        a.remove(u':');
        const qsizetype space = a.indexOf(u' ');
        const QString drive = space < 0 ? a : a.left(space);
        // There are no drive letters: any names the first optical drive.
        if (drive.isEmpty()) return RowResult{};
        const bool close = space >= 0 && a.mid(space + 1).startsWith(u'c');
        platform::OpticalDrive& d = r->platform.drive;
        switch (close ? d.close() : d.open()) {
        case platform::OpticalDrive::Result::Done:
            return RowResult{};
        case platform::OpticalDrive::Result::NoDrive:
            return r->failed(QStringLiteral("No optical drive found"));
        case platform::OpticalDrive::Result::Failed:
            break;
        }
        return r->failed(close ? QStringLiteral("The optical drive did not close")
                               : QStringLiteral("The optical drive did not open"));
    });
}

void registerMouseRows(const std::shared_ptr<Rows>& rows) {
    rows->add("$GETMOUSEPOS", [r = rows](const CommandCall&) {
        const auto p = r->platform.pointer.position();
        if (!p) return r->failed(kNoPointer);
        r->host.setNewWord(QStringLiteral("%1,%2").arg(p->x()).arg(p->y()));
        return RowResult{};
    });
    rows->add("$GETMOUSEPOSCOLOR", [r = rows](const CommandCall& c) { return colourRow(*r, c); });
    rows->add("$SETMOUSEPOS",
              [r = rows](const CommandCall& c) { return pointerRow(*r, c, std::nullopt); });
    for (const char* click : {"$MOUSELEFTCLICK", "$MOUSECLICK"})
        rows->add(click, [r = rows](const CommandCall& c) {
            return pointerRow(*r, c, MouseButton::Left);
        });
    rows->add("$MOUSERIGHTCLICK",
              [r = rows](const CommandCall& c) { return pointerRow(*r, c, MouseButton::Right); });
    rows->add("$SETPOS$", [r = rows](const CommandCall& c) {
        const QString a = loweredArgument(c);
        const qsizetype comma = a.indexOf(u',');
        const auto x = integerOf(comma < 0 ? QString() : a.left(comma));
        const auto y = integerOf(comma < 0 ? QString() : a.mid(comma + 1));
        if (!x || !y || isNoCoordinate(QPoint(*x, *y))) return RowResult{};
        if (!r->services.moveLauncher)
            return r->failed(QStringLiteral("Moving the launcher window is not available yet"));
        r->services.moveLauncher(QPoint(*x, *y));
        return RowResult{};
    });
}

} // namespace lorvanta::system
