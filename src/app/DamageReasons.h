// How a damaged picture file is named to the user: after its name in a save run's or a print
// job's report, and after its path on the information line. Texts of the current language.
#pragma once

#include "platform/PictureDamage.h"

#include <QString>

namespace ZuvadResize {

inline QString StrReasonEndsEarly;
inline QString StrReasonCorrupt;
// A print job's report: the checked pictures it could not print.
inline QString StrNotPrintedCount;

// How the data is damaged; empty for None.
QString DamageReason(platform::PictureDamage damage);
// Why a picture was not made for a save or a print: its damage, else the system's reason, else
// that it cannot be read.
QString NotMadeReason(platform::PictureDamage damage, const QString& systemReason);

} // namespace ZuvadResize
