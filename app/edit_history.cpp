/*
 * Keeps the pictures that edits replaced in an undo deque and a redo deque under one mutex, and
 * trims both against step and byte limits after each change. Free functions reach the single
 * program history and refresh the Undo and Redo menu items. Restore swaps a kept state with the
 * record's picture, so the replaced picture and its name move to the other side.
 */
#include "app/edit_history.h"

#include "app/edit_commands.h"
#include "app/image_record.h"
#include "app/main_window_state.h"
#include "app/window_title.h"
#include "resources/ids.h"

namespace {

// Counts the pixel bytes plus the palette entries times sizeof(RGB2). No other field of the
// picture is counted.
std::uint64_t StateBytes(const EditState& state)
{
    return state.picture.bits.size() + state.picture.colors.size() * sizeof(RGB2);
}

EditHistory history;

}  // namespace

void EditHistory::Remember(EditState before)
{
    std::lock_guard lock(mutex_);
    // A new edit makes every redoable state unreachable, so the redo side is emptied before the
    // state is kept.
    redo_.clear();
    undo_.push_back(std::move(before));
    Trim();
}

void EditHistory::Clear()
{
    std::lock_guard lock(mutex_);
    undo_.clear();
    redo_.clear();
}

std::size_t EditHistory::undoSteps() const
{
    std::lock_guard lock(mutex_);
    return undo_.size();
}

std::size_t EditHistory::redoSteps() const
{
    std::lock_guard lock(mutex_);
    return redo_.size();
}

std::uint64_t EditHistory::bytes() const
{
    std::lock_guard lock(mutex_);
    return BytesHeld();
}

// Takes no lock of its own. Its callers, bytes() and Trim, already run with mutex_ held, Trim
// under the lock taken by Remember or Step.
std::uint64_t EditHistory::BytesHeld() const
{
    std::uint64_t total = 0;
    for (const EditState& state : undo_)
        total += StateBytes(state);
    for (const EditState& state : redo_)
        total += StateBytes(state);
    return total;
}

void EditHistory::Trim()
{
    while (undo_.size() > limits_.steps)
        undo_.pop_front();
    while (redo_.size() > limits_.steps)
        redo_.pop_front();
    // The total is recomputed on each pass, so every dropped state lowers it. Undo states go
    // first, and redo states only once undo is empty.
    while (BytesHeld() > limits_.bytes) {
        if (!undo_.empty())
            undo_.pop_front();
        else if (!redo_.empty())
            redo_.pop_front();
        else
            break;
    }
}

const EditHistory& ProgramEditHistory()
{
    return history;
}

namespace {

// Makes state the record's picture and hands back the one it replaced, with
// its name. Undoing a paste brings the file's name back, in the title too.
bool Restore(pf::Window client, bool undo)
{
    if (!Record().loaded())
        return false;
    auto exchange = [client](EditState& state) {
        const std::string name = state.fileName;
        if (!ExchangeDisplayPicture(client, &state.picture))
            return false;
        // At this point the record still carries the replaced image's name. The state moving to
        // the other side takes that name before RenameImage switches the record to the restored
        // one.
        state.fileName = Record().fileName();
        if (name != Record().fileName()) {
            RenameImage(name);
            pf::SetWindowTitle(pf::FrameOf(client), WindowTitleFor(name));
        }
        return true;
    };
    const bool done = undo ? history.Undo(exchange) : history.Redo(exchange);
    if (done)
        UpdateUndoItems(client);
    return done;
}

}  // namespace

void RememberEdit(pf::Window client, EditState before)
{
    history.Remember(std::move(before));
    UpdateUndoItems(client);
}

void ClearEditHistory(pf::Window client)
{
    history.Clear();
    UpdateUndoItems(client);
}

bool UndoEdit(pf::Window client)
{
    return Restore(client, true);
}

bool RedoEdit(pf::Window client)
{
    return Restore(client, false);
}

void UpdateUndoItems(pf::Window client)
{
    if (!client)
        return;
    SetMenuEnable(client, IDM_UNDO, history.undoSteps() != 0);
    SetMenuEnable(client, IDM_REDO, history.redoSteps() != 0);
}

bool CopyDisplayState(EditState* state)
{
    PictureView view;
    if (!DisplayPictureView(&view) || !CopyPicture(view, &state->picture))
        return false;
    // CopyPicture fills in the pixels. The metadata and the pixelsEdited flag are copied from the
    // record's picture separately.
    state->picture.metadata = Record().picture().metadata;
    state->picture.pixelsEdited = Record().picture().pixelsEdited;
    state->fileName = Record().fileName();
    return true;
}
