// The update module: whether updates are checked at start, and the updater's start.
#pragma once

namespace SparkleModule {

inline bool CheckAtStart = false;

void InitSparkle();

} // namespace SparkleModule
