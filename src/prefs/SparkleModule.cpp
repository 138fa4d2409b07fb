#include "prefs/SparkleModule.h"

namespace SparkleModule {

// Stand-in until the update module is built: no updater is started.
void InitSparkle() {}

} // namespace SparkleModule
