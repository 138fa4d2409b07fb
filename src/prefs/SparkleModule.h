// The update module: the updater's start, the check from the menu, the update-at-start
// preference and its pair of lines in the preferences file, and the update texts.
#pragma once

#include "prefs/TSUUpdater.h"

#include <QString>
#include <memory>

struct TextInputLines;
struct TextOutputLines;

namespace SparkleModule {

inline bool CheckAtStart = false;
// True only while Sparkle holds the updater, outside InitSparkle.
inline bool gSparkleOn = false;
inline std::unique_ptr<TSUUpdater> Sparkle;

inline QString StrSparkleInitError;
inline QString StrNotWebConnected;
inline QString StrWarningForUpdate;
// Said instead of a check when the updater has no feed to read.
inline QString StrNoUpdateCheck;

// Loads the updater beside the executable and, when CheckAtStart, warns and checks.
void InitSparkle();
// The update module's texts for ZuvadBasic::Langage, with the update item's and the preferences
// box's captions.
void SetLangageSparkle();
// The check of the menu command.
void VerifieMiseAJour();
void CheckUpdate();
// The update-at-start pair of the preferences file.
void WriteCheckStartPrefs(TextOutputLines& out);
void ReadCheckStartPrefs(TextInputLines& in);

} // namespace SparkleModule
