// Pictures decoded away from the window's thread: the one being opened, a
// JPEG larger than the display shown first from a reduced decode and then
// at full size, and the next and previous pictures of the folder or list,
// decoded ahead so a step to them shows at once.
//
// At most two neighbours are held besides the record's picture (the one the
// window shows and the edits work on); a neighbour whose file changed on disk
// (size or modification time) is decoded again. The record only ever gets a
// full picture: commands that need the picture wait for it
// (WaitForPendingPicture).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "import/decode_result.h"
#include "platform/platform.h"

// The timer that looks for a decode done on a worker while one is awaited.
inline constexpr std::uint16_t kLoadAheadTimer = 3;
inline constexpr std::uint32_t kLoadAheadPollMilliseconds = 5;

// Where the decodes run. Without one set, each runs on a thread of its own;
// tests set one that holds the jobs and runs them when the test says.
class LoadWorker {
public:
    virtual ~LoadWorker() = default;
    virtual void Run(std::function<void()> job) = 0;
};
void SetLoadWorker(LoadWorker* worker);

enum class AheadTake {
    None,      // nothing decoded or started: the caller loads the file itself
    Complete,  // *complete holds the whole picture, decoded ahead
    Pending,   // the picture comes from a worker: shown reduced, then installed
};

// The open of `path` (its first page), after the record let its picture go:
// a picture decoded ahead of it (its file unchanged), one still decoding, or
// a JPEG larger than the display started reduced first. A failure of a
// pending open is told when `tellFailure` is set.
AheadTake TakeDecodedAhead(pf::Window client, const std::string& path, bool tellFailure, DecodeResult* complete);

// Before the record's picture is let go for another: kept as a neighbour
// when it is the unedited first page of a file that has not changed since.
void KeepShownPictureAhead();

// The record shows the file of `path` at full size: its stamp is noted and
// the neighbours are decoded ahead; pictures held of other files go.
void NoteShownPicture(pf::Window client, const std::string& path);

// The pending open is given up (another picture, a paste, no picture).
void AbandonPendingOpen(pf::Window client);

// True while an open waits for its full picture.
bool PendingOpen();

// The full size of the picture a pending open shows; false without one.
bool PendingPictureSize(std::uint32_t* width, std::uint32_t* height);

// WM_TIMER of kLoadAheadTimer: shows the reduced picture once decoded, and
// installs the full one (or tells its failure) once that is.
void LoadAheadTick(pf::Window client);

// A command that needs the picture: waits (the wait pointer showing) for the
// pending open's full picture and installs it.
void WaitForPendingPicture(pf::Window client);

// How many waits WaitForPendingPicture has entered: a test knows by it that
// another thread is waiting.
int PendingWaitsEntered();

// The files whose pictures are held or decoding ahead, for tests.
std::vector<std::string> PathsHeldAhead();

// Cancels every decode, waits for the threads and forgets every picture
// held (the window is going, or tests start again).
void ResetLoadAhead(pf::Window client);
