// How a damaged picture file is named to the user: after its name in a save run's or a print
// job's report, and after its path on the information line; and a file of a kind the program does
// not read, named for what it is, where the folder read leaves it out or a job meets it. Texts of
// the current language.
#pragma once

#include "platform/FileKind.h"
#include "platform/PictureDamage.h"
#include "platform/UnreadKind.h"

#include <QString>

namespace ZuvadResize {

inline QString StrReasonEndsEarly;
inline QString StrReasonCorrupt;
inline QString StrTwelveBitJpeg;
inline QString StrLosslessJpeg;
inline QString StrDnlJpeg;
inline QString StrTwoChannelJpeg;
inline QString StrManyChannelJpeg;
inline QString StrSamplingJpeg;
inline QString StrRefusedJpeg; // followed by libjpeg's own words
// What stands under a picture's name where no file does.
inline QString StrPipeNotAFile;
inline QString StrDeviceNotAFile;
inline QString StrSocketNotAFile;
// A print job's report: the checked pictures it could not print.
inline QString StrNotPrintedCount;

// How the data is damaged; empty for None.
QString DamageReason(platform::PictureDamage damage);
// What kind of file it is, that the program does not read; empty for None. A header libjpeg
// refuses is told with libjpeg's words.
QString UnreadReason(platform::UnreadKind kind, const QString& libjpegWords = {});
// What stands in a picture file's place, where no regular file does; empty for a regular file
// and a folder.
QString NotAFileReason(platform::FileKind kind);
// Why a picture was not made for a save or a print: its damage, else its kind the program does
// not read, else the system's reason, else that it cannot be read. For a header libjpeg refuses,
// systemReason holds libjpeg's words.
QString NotMadeReason(platform::PictureDamage damage, platform::UnreadKind kind,
                      const QString& systemReason);
// The system's refusal of a thread, with the system's reason.
QString NoThreadReason();

} // namespace ZuvadResize
