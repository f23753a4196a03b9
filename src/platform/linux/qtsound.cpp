#include "qtsound.h"

#include <QApplication>
#include <QAudioOutput>
#include <QDir>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QUrl>

namespace lorvanta::platform {

struct QtSound::Player {
    QMediaPlayer player;
    QAudioOutput output;
    Player() { player.setAudioOutput(&output); }
};

QtSound::QtSound(QString alarmFile) : alarmFile_(std::move(alarmFile)) {}

QtSound::~QtSound() = default;

void QtSound::play(const QString& path) {
    const QFileInfo file(path);
    if (!file.isFile() || !file.isReadable()) return;
    if (!player_) player_ = std::make_unique<Player>();
    // Close, open, play: a sound still playing gives way to the new one.
    player_->player.stop();
    player_->player.setSource(QUrl::fromLocalFile(file.absoluteFilePath()));
    player_->player.play();
}

void QtSound::beep() {
    // Most desktops silence the X bell, so the alarm has a sound of its own.
    if (QFileInfo(alarmFile_).isFile())
        play(alarmFile_);
    else
        QApplication::beep();
}

} // namespace lorvanta::platform
