// The update module: whether updates are checked at start, and the updater's start.
#pragma once

struct TextInputLines;
struct TextOutputLines;

namespace SparkleModule {

inline bool CheckAtStart = false;

void InitSparkle();
// The update module's texts for ZuvadBasic::Langage, with the update item's caption.
void SetLangageSparkle();
// The interactive update check of the menu command.
void VerifieMiseAJour();
// The update-at-start pair of the preferences file.
void WriteCheckStartPrefs(TextOutputLines& out);
void ReadCheckStartPrefs(TextInputLines& in);

} // namespace SparkleModule
