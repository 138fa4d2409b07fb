// The update module: whether updates are checked at start, and the updater's start.
#pragma once

struct TextInputLines;
struct TextOutputLines;

namespace SparkleModule {

inline bool CheckAtStart = false;

void InitSparkle();
// The update-at-start pair of the preferences file.
void WriteCheckStartPrefs(TextOutputLines& out);
void ReadCheckStartPrefs(TextInputLines& in);

} // namespace SparkleModule
