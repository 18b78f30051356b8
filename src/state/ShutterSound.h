#pragma once

#include <QString>

class QSoundEffect;

// The shutter sound from Resources/Shutter.wav beside the executable's folder, loaded on the first call
// only; nullptr when the folder or the file is missing or does not load as a sound.
QSoundEffect* ShutterSound();
// The resources folder the sound is looked for in.
QString resourcesFolder();
// Plays the sound when there is one and an audio output to play it on.
void playShutterSound();
// For tests: forget the tried flag and the sound, and look in folder instead of beside the executable.
void resetShutterSound(const QString& folder = {});
// How many times the file was looked for.
int shutterSoundLookups();
