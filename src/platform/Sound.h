// Playing the short sounds delivered with the program.
#pragma once

#include <QString>

namespace platform {

// Plays a WAVE file once through the system's audio output; without a sound device or a
// readable file nothing is heard and nothing is reported.
void PlayWave(const QString& waveFile);

} // namespace platform
