// The user's pictures, chosen in the desktop's file chooser (zenity).
//
// The chooser runs beside the program, which keeps drawing; when the user
// confirms, the chosen files replace the picture list in their order, the
// first 99 that fit a slot, and the themes that show media take them up at
// the next change tick. More than 99 chosen, a message on screen says how
// many were kept. A cancelled chooser changes nothing. A path too long for
// its slot is skipped with a line rather than cut, since a cut path would
// name another file; so is a part of the answer that names no file. The
// remote panel's skin picture is not touched: it has a chooser of its own.
//
// Main thread only. Depends on platform/Launch, platform/ChosenFiles, the
// media source and the message box.
#pragma once

// Opens the chooser in the user's pictures folder. Without a chooser
// program an alert says so and nothing changes. False when none was opened.
bool ChooseUserPictures();
