// Commands aimed at the picture on the canvas wait for it. The canvas keeps the previous picture,
// its size and its handles until the new picture's render lands; a crop made in between would cut
// the new picture with the old rectangle, and a palette command would change a record whose
// picture the user does not see. Such a command is held and acts once the picture is on the
// canvas, in the order the user made it.
#pragma once

#include <functional>

namespace crop {

// The current row's picture is on the canvas: its own render has landed, so the canvas size and
// the handles are its own. False over the placeholder and while a render is on its way.
bool CurrentOnCanvas();

// What a held command waits for: the render last asked (a crop cuts and places its handles on
// the picture as it lands), or the current picture on the canvas, whatever render of it is on its
// way (a palette command changes the record the user sees, and asks for its own render).
enum class Awaits { LastRender, Picture };

// True when command was held: what it awaits is on its way, or earlier commands wait. It then
// runs when the current picture lands. Commands made for a picture the current row has left
// since, by any other way than a held command, are dropped together with one beep. A picture
// whose file does not answer holds nothing: the command acts at once, on the canvas as it is.
bool HoldUntilShown(std::function<void()> command, Awaits awaits = Awaits::LastRender);

// The picture awaited does not answer: the commands held for it go, with one beep.
void DropHeld();

// How many commands wait.
int HeldCount();

// Return (13) or Escape (27) as crop mode takes them: in crop mode, Return commits and Escape
// leaves; outside it nothing. Held behind commands that wait; the commit itself waits for the
// picture it cuts.
void CropKey(int code);

// Crop mode is over, or will not come: the keys go back to the list from the canvas and the
// window, where crop mode put them. A control the user put them on since keeps them.
void KeysBackToList();

} // namespace crop
