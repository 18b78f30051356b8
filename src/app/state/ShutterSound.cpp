#include "ShutterSound.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>
#include <memory>

namespace {
struct ShutterState
{
    bool tried = false;
    int lookups = 0;
    QString folderOverride;
    std::unique_ptr<QSoundEffect> sound;
};

ShutterState& shutter()
{
    static ShutterState state;
    return state;
}

std::unique_ptr<QSoundEffect> loadSound(const QString& path)
{
    auto effect = std::make_unique<QSoundEffect>();
    effect->setSource(QUrl::fromLocalFile(path));
    // The WAV loads asynchronously; wait briefly so that a file that is not a sound is told at once.
    if (effect->status() == QSoundEffect::Loading) {
        QEventLoop loop;
        QObject::connect(effect.get(), &QSoundEffect::statusChanged, &loop, &QEventLoop::quit);
        QTimer::singleShot(2000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (effect->status() == QSoundEffect::Error) {
        return nullptr;
    }
    return effect;
}
} // namespace

QString resourcesFolder()
{
    ShutterState& s = shutter();
    if (!s.folderOverride.isEmpty()) {
        return s.folderOverride;
    }
    QDir dir(QCoreApplication::applicationDirPath());
    dir.cdUp();
    return dir.filePath(QStringLiteral("Resources"));
}

QSoundEffect* ShutterSound()
{
    ShutterState& s = shutter();
    if (!s.tried) {
        s.tried = true;
        ++s.lookups;
        const QString folder = resourcesFolder();
        const QString file = QDir(folder).filePath(QStringLiteral("Shutter.wav"));
        if (QFileInfo(folder).isDir() && QFileInfo(file).isFile()) {
            s.sound = loadSound(file);
        }
    }
    return s.sound.get();
}

void playShutterSound()
{
    QSoundEffect* sound = ShutterSound();
    if (sound && !QMediaDevices::audioOutputs().isEmpty()) {
        sound->play();
    }
}

void resetShutterSound(const QString& folder)
{
    ShutterState& s = shutter();
    s.tried = false;
    s.lookups = 0;
    s.sound.reset();
    s.folderOverride = folder;
}

int shutterSoundLookups()
{
    return shutter().lookups;
}
