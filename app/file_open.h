// Opening a file: the file dialog, loading the current file, a file dropped
// on the window or reached by browsing, and completing a load or a paste.
#pragma once

#include <string>

#include "platform/platform.h"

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

// Completes a load or a paste: the picture shown, title and menu states, or the
// unsupported-format message.
void FinishLoad(pf::Window client, int ok);
