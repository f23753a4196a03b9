#pragma once

// The skin tests' shared parts: a program folder with the shipped skins in
// its "skins", own skin files, and the design context they are applied in.

#include "appearance/skins/colour.h"
#include "appearance/skins/design.h"
#include "appearance/skins/pictures.h"
#include "appearance/skins/skinfile.h"
#include "core/settings/setup.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QImage>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QRect& r, std::ostream* os) {
    *os << "QRect(" << r.x() << ", " << r.y() << ", " << r.width() << ", " << r.height() << ')';
}
inline void PrintTo(const QPoint& p, std::ostream* os) {
    *os << "QPoint(" << p.x() << ", " << p.y() << ')';
}
inline void PrintTo(const QSize& z, std::ostream* os) {
    *os << "QSize(" << z.width() << ", " << z.height() << ')';
}
QT_END_NAMESPACE

using namespace lorvanta;
using lorvanta::test::s;

namespace skintest {

inline const QString kShipped = QStringLiteral(LORVANTA_SHIPPED_SKINS);

// A program folder of its own, with the shipped skins in its "skins".
class SkinFolder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        program = dir.path() + QStringLiteral("/program/");
        QDir().mkpath(program + QStringLiteral("skins"));
        for (const QFileInfo& f : QDir(kShipped).entryInfoList(QDir::Files))
            ASSERT_TRUE(QFile::copy(f.absoluteFilePath(),
                                    program + QStringLiteral("skins/") + f.fileName()));
    }

    // Writes a skin file (its "skinvalues" lines) into a folder of its own.
    QString skin(const char* name, const QByteArray& values) {
        const QString path = dir.path() + QStringLiteral("/own/") + s(name);
        test::writeFile(path, QByteArray("[skinvalues]\n") + values);
        return path;
    }

    // Chooses a skin file and applies the design at `scale`.
    DesignResult choose(lorvanta::Setup& setup, const QString& path, double scale = 1.0) {
        return SetDesign(setup, path, context(scale));
    }

    DesignContext context(double scale = 1.0) const {
        DesignContext c;
        c.scale = scale;
        c.programFolder = program;
        c.palette = palette;
        // Fonts measured without a display: twice the point size.
        c.lineHeight = [](const DesignFont& f) { return f.pointSize * 2; };
        return c;
    }

    QTemporaryDir dir;
    QString program;
    QPalette palette{QColor(0xEE, 0xEE, 0xEE)};
};

inline QRect r(int x, int y, int w, int h) {
    return QRect(x, y, w, h);
}

} // namespace skintest

using namespace skintest;
