// Undo and redo over the edits: the picture as it was before each edit
// (gray, invert, mirrors, rotations, resizes, dithers, paste) is kept here,
// most recent last. Open forgets it all. The history is bounded by a number
// of steps and by the bytes the kept pictures hold; the oldest states go
// first when either is exceeded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

#include "image/picture.h"
#include "platform/platform.h"

inline constexpr std::size_t EDIT_HISTORY_STEPS = 8;
inline constexpr std::uint64_t EDIT_HISTORY_BYTES = std::uint64_t{512} << 20;  // 512 MiB

// One state of the image: the picture as it was, and the name the title and
// the information box show.
struct EditState {
    Picture picture;
    std::string fileName;
};

struct EditHistoryLimits {
    std::size_t steps = EDIT_HISTORY_STEPS;    // states kept on each side, undo and redo
    std::uint64_t bytes = EDIT_HISTORY_BYTES;  // pixel and table bytes of all kept states
};

// The states on both sides of the current one, within limits fixed when the
// history is made. Safe to use from several threads (the dithering job
// remembers from its own).
class EditHistory {
public:
    explicit EditHistory(EditHistoryLimits limits = {}) : limits_(limits) {}

    const EditHistoryLimits& limits() const { return limits_; }

    // Keeps the state an edit replaced and forgets what could be redone.
    void Remember(EditState before);
    void Clear();

    // The state before the last edit (Undo) or the one the last undo left
    // (Redo) is handed to exchange, which makes it current and leaves the
    // state it replaced in its argument; that one goes to the other side.
    // False when there is nothing on that side or exchange fails (the state
    // then stays where it was).
    template <class Exchange>
    bool Undo(Exchange&& exchange)
    {
        return Step(undo_, redo_, exchange);
    }
    template <class Exchange>
    bool Redo(Exchange&& exchange)
    {
        return Step(redo_, undo_, exchange);
    }

    std::size_t undoSteps() const;
    std::size_t redoSteps() const;
    std::uint64_t bytes() const;

private:
    template <class Exchange>
    bool Step(std::deque<EditState>& from, std::deque<EditState>& other, Exchange& exchange)
    {
        std::lock_guard lock(mutex_);
        if (from.empty())
            return false;
        EditState state = std::move(from.back());
        from.pop_back();
        if (!exchange(state)) {
            from.push_back(std::move(state));
            return false;
        }
        if (state.picture)
            other.push_back(std::move(state));
        Trim();
        return true;
    }
    // Drops the oldest states until the limits hold: the oldest undo first,
    // then the farthest redo.
    void Trim();
    std::uint64_t BytesHeld() const;

    EditHistoryLimits limits_;
    mutable std::mutex mutex_;
    std::deque<EditState> undo_;  // oldest first
    std::deque<EditState> redo_;  // farthest first: back() is redone next
};

// The program's history of the record's edits, with the default limits.
const EditHistory& ProgramEditHistory();

// Keeps the state an edit replaced and forgets what could be redone. The
// Undo and Redo items of client's menu follow.
void RememberEdit(pf::Window client, EditState before);

// Forgets every state (a new file is open, or the state before an edit
// could not be kept).
void ClearEditHistory(pf::Window client);

// The record's picture becomes the state before the last edit (UndoEdit) or
// the one the last undo left (RedoEdit); the current one goes to the other
// side. False (nothing changed) when there is nothing to undo or redo or no
// image is loaded.
bool UndoEdit(pf::Window client);
bool RedoEdit(pf::Window client);

// Undo and Redo enabled only when there is something to undo or redo.
void UpdateUndoItems(pf::Window client);

// A copy of the record's picture and the file name, taken before a change that
// replaces the whole image (paste). False when no image is loaded or memory
// is short.
bool CopyDisplayState(EditState* state);
