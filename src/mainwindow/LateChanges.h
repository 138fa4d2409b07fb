// What changes the list after the work that caused it is over: a picture that answers once its
// folder's read gave it up, and the answer of an act the user left by quitting. Such a change
// moves records and rows under whatever holds one by its index, so each waits for a free list
// (nothing walks it or aims at its rows) and lands then, in the order the changes came.
#pragma once

#include <functional>

namespace LateChanges {

// No run, print job or folder read (but for the read's own box, which comes once it is over), no
// question asked aside, dialog, box or menu up, no input held by a yield, no crop command held
// for the canvas.
bool ListIsFree();

// change runs on the window's thread once the list is free, after every change given before it;
// never inside the caller.
void Land(std::function<void()> change);

// The changes that wait for a free list.
int Waiting();

} // namespace LateChanges
