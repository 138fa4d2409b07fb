// A picture file of a kind the program's decoders do not read, told by its header: the user is
// told what it is, never that it is damaged.
#pragma once

namespace platform {

enum class UnreadKind {
    None,
    TwelveBitJpeg, // 12 bits a sample: libjpeg reads 8
    LosslessJpeg,  // a lossless frame
    DnlJpeg,       // a frame of no height, which comes in a DNL segment after the first scan
    // libjpeg opens these but gives their colours in no form the program takes.
    TwoChannelJpeg,
    ManyChannelJpeg, // 5 to 10 channels
    // Channels sampled in steps libjpeg does not bring together: a factor that does not divide
    // the largest, or a first scan of more blocks than libjpeg takes in one unit.
    SamplingJpeg,
    // libjpeg refuses its header (a marker it does not know, a segment of the wrong length ...):
    // told with libjpeg's own words.
    RefusedJpeg,
};

} // namespace platform
