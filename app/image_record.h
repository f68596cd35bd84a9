// The one current image: the picture the window shows and the edits work on,
// with the name of its file and of its format. Everyone reads it through the
// const view Record() returns; only the transitions below change it:
//   InstallPicture        a reader's or the clipboard's picture, not shown yet
//   CreateDisplayBitmap   the installed picture is loaded and shown
//   CommitDisplayPicture  an edit's result replaces the picture (kept for undo)
//   ExchangeDisplayPicture  undo and redo trade the picture with a kept one
//   RenameImage           the name the picture goes by (a file chosen, a paste)
//   ReleaseImage          nothing is loaded any more
//   ReleaseImageInto      the same, the picture handed on rather than freed
// The window's display keeps its own device bitmap made from the picture and
// is told each time the picture changes (app/window_display.h).
#pragma once

#include <mutex>
#include <string>

#include "image/picture.h"
#include "platform/platform.h"

class ImageRecord {
public:
    // True from a successful load (or paste) until the next open or close.
    bool loaded() const { return loaded_; }
    const Picture& picture() const { return picture_; }
    // A view of the picture; empty when none is held.
    PictureView View() const;
    // Full path of the current file; "Clipboard" after a paste.
    const std::string& fileName() const { return fileName_; }
    // The format of the last file read, named even when its reader refused it.
    const std::string& formatName() const { return formatName_; }

private:
    friend class RecordTransitions;
    bool loaded_ = false;
    Picture picture_;
    std::string fileName_;
    std::string formatName_;
};

// The record, read only.
const ImageRecord& Record();

// Held while the picture is read from the window's thread (the information
// box, the display rebuilding its bitmap) and while it is replaced, since the
// dithering job commits from its own thread.
std::mutex& RecordMutex();

// picture becomes the record's picture with its format name, not loaded yet.
// False (nothing held) when picture is empty.
bool InstallPicture(Picture picture, const std::string& formatName);

// A reader refused a file it recognised: the record names its format.
void NoteFormatName(const std::string& formatName);

// The name the picture goes by: the file chosen to open or save, or
// "Clipboard".
void RenameImage(const std::string& fileName);

// Nothing is loaded: the picture is freed, and painting shows none.
void ReleaseImage();

// As ReleaseImage, but the picture is moved to *kept instead of freed (a
// picture held for a step back to it).
void ReleaseImageInto(Picture* kept);

// The installed picture becomes the loaded one, its table made what the
// display shows (cclrUsed the depth's colour count, the table cut or padded),
// and the display bitmap is made from it. Without a picture, or when memory is
// short, nothing stays loaded. The caller restores the pointer (this sets the
// wait pointer).
void CreateDisplayBitmap(pf::Window client);

// Makes picture the record's picture after an edit; the replaced one goes to
// the edit history. False (the record unchanged) when nothing is loaded or
// the picture is empty.
bool CommitDisplayPicture(pf::Window client, Picture picture);

// Makes *picture the record's picture and leaves the replaced one in
// *picture. Nothing is remembered: undo and redo use this. False (record and
// *picture unchanged) when nothing is loaded or *picture is empty.
bool ExchangeDisplayPicture(pf::Window client, Picture* picture);
