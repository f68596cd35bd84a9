// Undo and redo over the edits: the display side as it was before each edit
// (gray, invert, mirrors, rotations, resizes, dithers, paste) is kept here,
// most recent last. Open forgets it all. The history is bounded by a number
// of steps and by the bytes the kept pictures hold; the oldest states go
// first when either is exceeded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "image/picture.h"
#include "platform/platform.h"

inline constexpr std::size_t EDIT_HISTORY_STEPS = 8;
inline constexpr std::uint64_t EDIT_HISTORY_BYTES = std::uint64_t{512} << 20;  // 512 MiB

// One state of the image: the display side's header, table and rows, and
// the name the title and the information box show.
struct EditState {
    Picture picture;
    std::string fileName;
};

struct EditHistoryLimits {
    std::size_t steps = EDIT_HISTORY_STEPS;  // states kept on each side, undo and redo
    std::uint64_t bytes = EDIT_HISTORY_BYTES;  // pixel and table bytes of all kept states
};

// The limits in force; tests lower them to reach the bounds with small pictures.
void SetEditHistoryLimits(const EditHistoryLimits& limits);
EditHistoryLimits CurrentEditHistoryLimits();

// Keeps the state an edit replaced and forgets what could be redone. The
// Undo and Redo items of client's menu follow.
void RememberEdit(pf::Window client, EditState before);

// Forgets every state (a new file is open, or the state before an edit
// could not be kept).
void ClearEditHistory(pf::Window client);

std::size_t UndoSteps();
std::size_t RedoSteps();
std::uint64_t EditHistoryBytes();

// The display side becomes the state before the last edit (UndoEdit) or the
// one the last undo left (RedoEdit); the current one goes to the other side.
// False (nothing changed) when there is nothing to undo or redo, no image
// is loaded or memory is short.
bool UndoEdit(pf::Window client);
bool RedoEdit(pf::Window client);

// Undo and Redo enabled only when there is something to undo or redo.
void UpdateUndoItems(pf::Window client);

// A copy of the display side and the file name, taken before a change that
// replaces the whole image (paste). False when no image is loaded or memory
// is short.
bool CopyDisplayState(EditState* state);
