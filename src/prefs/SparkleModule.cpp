#include "prefs/SparkleModule.h"

#include "app/TextLines.h"

namespace SparkleModule {

// Stand-in until the update module is built: no updater is started.
void InitSparkle() {}

void WriteCheckStartPrefs(TextOutputLines& out) {
    out.WriteLine("CheckAtStart");
    out.WriteLine(CheckAtStart ? "true" : "false");
}

void ReadCheckStartPrefs(TextInputLines& in) {
    in.ReadLine();
    CheckAtStart = in.ReadLine() == "true";
}

} // namespace SparkleModule
