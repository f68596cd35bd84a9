// Mirror and quarter-turn rotation: whole-picture edits computing a new
// picture from a source they only read.
#pragma once

#include "image/picture.h"
#include "image/work_pool.h"

// horizontal 1: the picture upside down (rows in reverse order, pad bytes
// and all); horizontal 0: every row reversed left to right (pad bits and
// bytes zero; depths other than 1, 4, 8 and 24 give zero rows). The header
// and table stay as they were. False when memory is short.
bool MirrorPicture(const PictureView& source, int horizontal, Picture* mirrored, work::Sharing sharing = {});

// right 1: a quarter turn clockwise; right 0: counter-clockwise. cx and cy
// change places and cbImage follows the new rows. False when the size limit
// refuses the new rows or memory is short.
bool RotatePicture(const PictureView& source, int right, Picture* rotated, work::Sharing sharing = {});
