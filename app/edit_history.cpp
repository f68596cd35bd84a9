#include "app/edit_history.h"

#include "app/edit_commands.h"
#include "app/image_record.h"
#include "app/main_window_state.h"
#include "app/window_title.h"
#include "resources/ids.h"

#include <deque>
#include <mutex>


namespace {

// The dithering job commits (and so remembers) from its own thread while
// the window's thread may update the menu.
std::mutex historyMutex;
std::deque<EditState> undoStates;  // oldest first
std::deque<EditState> redoStates;  // farthest first: back() is redone next
EditHistoryLimits limits;

std::uint64_t StateBytes(const EditState& state)
{
    return state.picture.bits.size() + state.picture.colors.size() * sizeof(RGB2);
}

std::uint64_t BytesHeld()
{
    std::uint64_t total = 0;
    for (const EditState& state : undoStates)
        total += StateBytes(state);
    for (const EditState& state : redoStates)
        total += StateBytes(state);
    return total;
}

// Drops the oldest states until the limits hold: the oldest undo first, then
// the farthest redo.
void Trim()
{
    while (undoStates.size() > limits.steps)
        undoStates.pop_front();
    while (redoStates.size() > limits.steps)
        redoStates.pop_front();
    while (BytesHeld() > limits.bytes) {
        if (!undoStates.empty())
            undoStates.pop_front();
        else if (!redoStates.empty())
            redoStates.pop_front();
        else
            break;
    }
}

// Makes state the display side and puts the current one, with its name, on
// `other`. The state stays where it was when the exchange fails.
bool Restore(pf::Window client, std::deque<EditState>& from, std::deque<EditState>& other)
{
    {
        std::lock_guard lock(historyMutex);
        if (from.empty() || !Record().loaded())
            return false;
        EditState state = std::move(from.back());
        from.pop_back();
        const std::string name = state.fileName;
        if (!ExchangeDisplayPicture(client, &state.picture)) {
            from.push_back(std::move(state));
            return false;
        }
        // state.picture is now the side that was shown.
        state.fileName = Record().fileName();
        if (state.picture)
            other.push_back(std::move(state));
        Trim();
        if (name != Record().fileName()) {
            // Undoing a paste brings the file's name back, in the title too.
            RenameImage(name);
            pf::SetWindowTitle(pf::FrameOf(client), WindowTitleFor(name));
        }
    }
    UpdateUndoItems(client);
    return true;
}

}  // namespace

void SetEditHistoryLimits(const EditHistoryLimits& newLimits)
{
    std::lock_guard lock(historyMutex);
    limits = newLimits;
    Trim();
}

EditHistoryLimits CurrentEditHistoryLimits()
{
    std::lock_guard lock(historyMutex);
    return limits;
}

void RememberEdit(pf::Window client, EditState before)
{
    {
        std::lock_guard lock(historyMutex);
        redoStates.clear();
        undoStates.push_back(std::move(before));
        Trim();
    }
    UpdateUndoItems(client);
}

void ClearEditHistory(pf::Window client)
{
    {
        std::lock_guard lock(historyMutex);
        undoStates.clear();
        redoStates.clear();
    }
    UpdateUndoItems(client);
}

std::size_t UndoSteps()
{
    std::lock_guard lock(historyMutex);
    return undoStates.size();
}

std::size_t RedoSteps()
{
    std::lock_guard lock(historyMutex);
    return redoStates.size();
}

std::uint64_t EditHistoryBytes()
{
    std::lock_guard lock(historyMutex);
    return BytesHeld();
}

bool UndoEdit(pf::Window client)
{
    return Restore(client, undoStates, redoStates);
}

bool RedoEdit(pf::Window client)
{
    return Restore(client, redoStates, undoStates);
}

void UpdateUndoItems(pf::Window client)
{
    if (!client)
        return;
    bool canUndo = false;
    bool canRedo = false;
    {
        std::lock_guard lock(historyMutex);
        canUndo = !undoStates.empty();
        canRedo = !redoStates.empty();
    }
    SetMenuEnable(client, IDM_UNDO, canUndo);
    SetMenuEnable(client, IDM_REDO, canRedo);
}

bool CopyDisplayState(EditState* state)
{
    PictureView view;
    if (!DisplayPictureView(&view) || !CopyPicture(view, &state->picture))
        return false;
    state->fileName = Record().fileName();
    return true;
}
