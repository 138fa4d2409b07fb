// Which picture on the canvas is only what its damaged file held, and how: the information line
// says so for that record. Set by each landing of the screen render, forgotten by the placeholder.
#pragma once

#include "platform/PictureDamage.h"

namespace render {

struct ShownDamage {
    int index = -1; // the record, -1 for none
    platform::PictureDamage damage = platform::PictureDamage::None;
};

// The one value, read and written on the window's thread.
ShownDamage& DamageOnCanvas();

} // namespace render
