// A picture file of a kind the program's decoders do not read, told by its header: the user is
// told what it is, never that it is damaged.
#pragma once

namespace platform {

enum class UnreadKind {
    None,
    TwelveBitJpeg, // 12 bits a sample: libjpeg reads 8
    LosslessJpeg,  // a lossless frame
    DnlJpeg,       // a frame of no height, which comes in a DNL segment after the first scan
};

} // namespace platform
