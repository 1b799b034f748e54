// The remote panel's pictures decoded off the main thread: the skin and the
// picture button's image. Either may be any file the user chose, of any
// size, and a large picture takes seconds to decode: on the main thread that
// would hold the first frame and every frame while it lasted. A thread of
// its own has them decoded, in the picture decoder's process, to the box
// they are shown in (platform/PanelPicture), and the main thread uploads the
// small result when it is done.
//
// One request a slot: a new one replaces the one waiting, and the result of
// a request that was replaced or cancelled while it was being decoded is
// dropped, its decoder process ended (platform/PictureDecoderProcess.h). A
// picture that cannot be decoded leaves the image as it was.
//
// Main thread only (the decoding thread is this file's own).
#pragma once
#include "platform/Panel.h"

enum RemotePictureSlot { kRemoteSkinSlot, kRemoteButtonSlot, kRemotePictureSlots };

// Where a picture comes from: the user's files go to the decoder's
// process; the bundle's own skins are decoded on the thread itself, so a
// user's slow picture holding the one decoder never leaves the panel bare.
enum RemotePictureOrigin { kUserPicture, kBundlePicture };

// Asks for the picture at path to be decoded for the box and, once done,
// shown in *image of panel. Starts the thread with the first request.
void RequestRemotePicture(int slot, platform::Panel* panel, const char* path, int boxWidth, int boxHeight,
                          platform::ImageFit fit, platform::PanelImage* image,
                          RemotePictureOrigin origin = kUserPicture);
// Drops the slot's request, waiting or being decoded; returns at once.
void CancelRemotePicture(int slot);
// True while a request of the slot is waiting or being decoded.
bool IsRemotePicturePending(int slot);
// Drops every request (a decode under way is abandoned) and joins the
// thread, which returns at once; the next request starts it again.
void StopRemotePictures();
