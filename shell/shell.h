// The main window: shell state, the window procedure and the services the
// other parts of the program call (menu items, file dialog, loading).
#pragma once

#include <cstdint>
#include <string>

#include "app/window_title.h"
#include "resources/message_texts.h"  // UNSUPPORTED_FORMAT_TEXT
#include "ops/dither.h"
#include "shell/platform.h"


extern pf::Window hwndFrame;
extern pf::Window hwndClient;

// The first command-line argument, held whole; opened while the window is
// created. startFilePending stays set until the first paint.
extern std::string startFileName;
extern bool startFilePending;

// Posted while no background job runs. Every command that reads or changes
// the image waits on it first; the dithering thread holds it reset.
extern pf::EventSem idleSem;

// What the Dither command hands its thread.
struct DitherParams {
    pf::Window window = 0;         // the client
    std::uint16_t algorithm = 0;   // the low 16 bits of ditherAlgorithm
    float threshold = 0.0f;        // ditherThreshold
    float randomFactor = 0.0f;     // ditherRandomFactor
    // Taken with the others before the thread starts: the Dither dialog may
    // change the options block while the job runs.
    DitherDestination destination = DitherDestination::Printer;  // from ditherDestination
    std::int32_t whiteLightGrey = 1;                             // ditherWhiteLightGrey
};
extern DitherParams ditherParams;
// How far the running dithering job is, and its cancel flag (Esc). The
// Dither command clears it and sets ditherRunning before the job starts; the
// job clears ditherRunning before it posts idleSem. The window paints a
// progress bar while ditherRunning is set.
extern DitherProgress ditherProgress;
extern std::atomic<bool> ditherRunning;
inline constexpr std::size_t DITHER_THREAD_STACK = 16384;

// The client window procedure.
pf::Param CLIENTWNDPROC(pf::Window hwnd, pf::Message msg, pf::Param mp1, pf::Param mp2);

// Program entry: start-up, message loop, tear-down. Returns the exit status.
int LumyMain(int argc, char** argv);

// Puts the shell state back to how the program starts (tests run it between cases).
void ResetShellState();

// Menu item attributes of the frame that holds `window` (the client or the frame).
void SetMenuEnable(pf::Window window, std::uint16_t itemId, bool enable);
void SetMenuCheck(pf::Window window, std::uint16_t itemId, bool check);

// The system's file dialog. 1 when the user chose a file: its full path is
// then in imageFileName and its directory is the current directory.
int AskFileName(pf::Window owner, pf::FileDialogKind kind, const std::string& initialName);

// Loads the file named by imageFileName and ends with FinishLoad.
void OpenCurrentFile(pf::Window client);

// Opens a file named outside the file dialog (dropped on the window) as
// File > Open opens the one chosen: waits for a running job, makes it the
// current file and its directory the current directory, loads it and sizes
// the window when "Adjust window size" is on.
void OpenNamedFile(pf::Window client, const std::string& path);

// Loads `path` as OpenCurrentFile does, but a file that does not load shows
// no message. On success `path` becomes imageFileName and the load is
// completed; on failure the image is gone and, only when `finishOnFailure`
// is set, the window is put in its no-image state. 1 when the file loaded.
int OpenFileQuietly(pf::Window client, const std::string& path, bool finishOnFailure);

// Completes a load or a paste: display side, title and menu states, or the
// unsupported-format message.
void FinishLoad(pf::Window client, int ok);
