// The jobs the main window's commands hand over to other parts of the
// program, and the command table itself.
#pragma once

#include <cstdint>

#include "shell/platform.h"

// The jobs themselves, provided by app/, export/ and output/.
void SaveImageAs(pf::Window owner, int commandId);
pf::Param PrintDialogProc(pf::Window dialog, pf::Message msg, pf::Param mp1, pf::Param mp2);
bool PrintImage();
bool ConvertToGray(pf::Window client);
bool InvertImage(pf::Window client);
bool MirrorImage(pf::Window client, int horizontal);
bool RotateImage(pf::Window client, int right);
pf::Param ImageInfoDialogProc(pf::Window dialog, pf::Message msg, pf::Param mp1, pf::Param mp2);
pf::Param ResizeDialogProc(pf::Window dialog, pf::Message msg, pf::Param mp1, pf::Param mp2);
void ResizeImage(pf::Window client, std::int16_t choice, float factor);
pf::Param DitherDialogProc(pf::Window dialog, pf::Message msg, pf::Param mp1, pf::Param mp2);
// Thread procedure; its argument is the DitherParams block. Posts idleSem when it ends.
void DitherThread(void* params);
int CopyToClipboard(pf::Window client);
int PasteFromClipboard(pf::Window client);
int ClipboardHasBitmap();

// The calls the command dispatch makes, through pointers so a test can
// watch them; they start out as the functions above.
struct CommandHooks {
    void (*saveImageAs)(pf::Window, int) = SaveImageAs;
    pf::WindowProc printDialogProc = PrintDialogProc;
    bool (*printImage)() = PrintImage;
    bool (*convertToGray)(pf::Window) = ConvertToGray;
    bool (*invertImage)(pf::Window) = InvertImage;
    bool (*mirrorImage)(pf::Window, int) = MirrorImage;
    bool (*rotateImage)(pf::Window, int) = RotateImage;
    pf::WindowProc imageInfoDialogProc = ImageInfoDialogProc;
    pf::WindowProc resizeDialogProc = ResizeDialogProc;
    void (*resizeImage)(pf::Window, std::int16_t, float) = ResizeImage;
    pf::WindowProc ditherDialogProc = DitherDialogProc;
    void (*ditherThread)(void*) = DitherThread;
    int (*copyToClipboard)(pf::Window) = CopyToClipboard;
    int (*pasteFromClipboard)(pf::Window) = PasteFromClipboard;
    int (*clipboardHasBitmap)() = ClipboardHasBitmap;
};
extern CommandHooks commandHooks;

// When a command waits on idleSem.
enum class CommandWait {
    No,               // runs at once, even while a job runs
    Yes,              // waits before it does anything
    AfterDialog,      // waits after its dialog ended with OK
    OnlyWithImage,    // waits only when an image is loaded
};

struct Command {
    std::uint16_t id;
    CommandWait wait;
    void (*run)(pf::Window client);  // the work after any wait the table row asks for; nullptr: Save As
};

// The command table; nullptr for an id that is not a command.
const Command* FindCommand(std::uint16_t id);

// WM_COMMAND: runs the command with this id (anything else does nothing).
void DispatchCommand(pf::Window client, std::uint16_t id);
