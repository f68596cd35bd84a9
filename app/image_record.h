// The one current image: the image side the readers fill and the writers
// read, and the display side the display, the operations, printing and the
// clipboard work on. Both sides share the pixel rows in imageBits. Two
// transitions change the pictures: InstallPicture (a loaded picture becomes
// the image side) and CommitDisplayPicture (an edited picture becomes the
// display side). The display side an edit replaces goes to the edit history
// (app/edit_history.h), so every edit can be undone.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "image/bitmap_types.h"
#include "image/picture.h"
#include "image/pixel_buffer.h"
#include "platform/platform.h"

struct ImageRecord {
    // Image side.
    std::unique_ptr<BITMAPINFOHEADER2> imageHeader;
    std::unique_ptr<BITMAPINFO2> imageInfo;
    PixelBuffer imageBits;

    // Display side.
    std::unique_ptr<BITMAPINFOHEADER2> dispHeader;
    std::unique_ptr<BITMAPINFO2> dispInfo;
    pf::Bitmap dispBitmap = 0;

    std::uint32_t imageLoaded = 0;
    std::string imageFileName;   // full path of the current file; "Clipboard" after a paste
    std::string formatName;      // written by the reader of the last file read
    std::string dispFormatName;  // copy of formatName taken with the display side

    // The loaded file's metadata, for the saves; pixelsEdited once an edit
    // (or an undo) has replaced the pixels the file stored.
    SharedMetadata metadata;
    bool pixelsEdited = false;
};

extern ImageRecord image;

// Makes picture the image side (imageHeader, imageInfo, imageBits) with its
// format name; the display side is made from it by CreateDisplayBitmap.
// False (image side released) when memory is short.
bool InstallPicture(Picture picture, const std::string& formatName);

// Makes picture the display side after an edit: dispHeader and dispInfo's
// header become its header (the copies in step), dispInfo its table,
// imageBits its rows; the display bitmap is rebuilt under the display lock
// and the window invalidated. The image side stays until a save syncs it.
// False (the record unchanged) when nothing is loaded, the picture is empty
// or memory is short.
bool CommitDisplayPicture(pf::Window client, Picture picture);

// Makes *picture the display side as CommitDisplayPicture does and leaves the
// replaced display side in *picture (header, table and rows; empty when the
// record had none). Nothing is remembered: undo and redo use this. False
// (record and *picture unchanged) when nothing is loaded, *picture is empty
// or memory is short.
bool ExchangeDisplayPicture(pf::Window client, Picture* picture);

// Frees the image side; the display side and dispBitmap stay.
void ReleaseImage();

// Makes the display side from the image side and the display bitmap from it.
// The caller restores the pointer (this sets the wait pointer).
void CreateDisplayBitmap(pf::Window client);

// Makes dispBitmap anew from the display side after an operation changed it.
void RebuildDisplayBitmap(pf::Window client);

// Copies the display side over the image side, before a writer runs.
// Returns false (image side unchanged) when memory is short.
bool SyncImageFromDisplay();

// The image side as a picture view; an empty view when a block is missing or
// the pixel buffer is shorter than the header's rows.
PictureView ImageSideView();
