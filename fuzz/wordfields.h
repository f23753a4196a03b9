#pragma once

// One keyword record as a line of every field the files store, for the
// fuzzers that compare what was read with what a save gave back.

#include "core/keywords/exeword.h"

#include <QString>
#include <QStringList>

namespace lorvanta::fuzz {

inline QString storedFields(const TExeWord& w) {
    const QStringList fields{
        w.keywords, w.command, w.path, w.parameters, QString::number(w.open), w.comment,
        QString::number(w.runas), QString::number(w.addtohistory), QString::number(w.key),
        QString::number(w.keymod), w.group, w.iconpath,
        // An icon index means nothing without an icon file, and is not written then.
        QString::number(w.iconpath.isEmpty() ? 0 : w.iconidx), QString::number(w.onlyone),
        QString::number(w.permissionlevel), QString::number(w.disabled)};
    return fields.join(u'\x1f') + u'\n';
}

} // namespace lorvanta::fuzz
