// The main window's command table, and the hooks through which its
// commands reach the jobs of app/ and output/.
#pragma once

#include <cstdint>

#include "app/dither_job.h"
#include "app/edit_commands.h"
#include "app/image_info_dialog.h"
#include "app/resize.h"
#include "app/save_as.h"
#include "output/clipboard.h"
#include "output/print.h"
#include "platform/platform.h"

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
