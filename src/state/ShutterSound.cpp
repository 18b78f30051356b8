#include "state/ShutterSound.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QMediaDevices>
#include <QPointer>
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
    // A child of the application, so that it goes before the application's media services do.
    QPointer<QSoundEffect> sound;
};

ShutterState& shutter()
{
    static ShutterState state;
    return state;
}

QSoundEffect* loadSound(const QString& path)
{
    auto effect = std::make_unique<QSoundEffect>(QCoreApplication::instance());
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
    return effect.release();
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
    return s.sound.data();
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
    delete s.sound.data();
    s.sound = nullptr;
    s.folderOverride = folder;
}

int shutterSoundLookups()
{
    return shutter().lookups;
}
