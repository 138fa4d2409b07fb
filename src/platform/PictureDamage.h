// Why a decoded picture is not the whole picture its file describes: what every decoder tells
// beside the rows it could make, so that no damaged file is saved or printed as if it were whole.
#pragma once

namespace platform {

enum class PictureDamage {
    None,
    EndsEarly, // the file stops before its picture data does
    Corrupt,   // the data is broken midway (a bad code, a marker in the data, data a scan left
               // unread or ran past, a failed check sum)
};

} // namespace platform
