// Opening a file: the file dialog, loading the current file, a file dropped
// on the window or reached by browsing, and completing a load or a paste.
#pragma once

#include <cstddef>
#include <string>

#include "import/byte_source.h"
#include "import/decode_result.h"

#include "platform/platform.h"

// The system's file dialog. 1 when the user chose a file: its full path is
// then in imageFileName and its directory is the current directory.
int AskFileName(pf::Window owner, pf::FileDialogKind kind, const std::string& initialName);

// Loads the file named by imageFileName and ends with FinishLoad.
void OpenCurrentFile(pf::Window client);

// Loads page `page` (from 0) of the file named by imageFileName, as
// OpenCurrentFile loads its first: the edit history goes, a failure is told.
void OpenCurrentFilePage(pf::Window client, std::size_t page);

// Shows the picture whose whole file is `bytes` (read from standard input),
// named kStandardInputName; a failure is told as a file's. 1 when it loaded.
int OpenStandardInput(pf::Window client, ByteSpan bytes);

// Reads the whole of standard input (standardInputStream) and shows the
// picture it holds as OpenStandardInput does; input that cannot be read is
// told as a file that does not load.
void OpenFromStandardInput(pf::Window client);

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

// Shows no picture, as at start-up: the image, its file name and the edit
// history go, the title is the program's name and the image's items are disabled.
void ShowNoPicture(pf::Window client);

// OpenFileQuietly for a picture decoded beforehand from `path`; nothing is
// read. 1 when it was installed.
int OpenLoadedQuietly(pf::Window client, const std::string& path, DecodeResult loaded);

// Completes an open whose picture was decoded on a worker
// (app/load_ahead.h): `loaded` goes to the record and is shown, or its
// failure is told when `tellFailure` is set.
void CompletePendingOpen(pf::Window client, const std::string& path, DecodeResult loaded, bool tellFailure);

// Completes a load or a paste: the picture shown, title and menu states, or the
// unsupported-format message.
void FinishLoad(pf::Window client, int ok);
