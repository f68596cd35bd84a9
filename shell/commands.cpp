#include "shell/commands.h"

#include "image/image_record.h"
#include "shell/display.h"
#include "shell/help.h"
#include "shell/options.h"
#include "shell/pointer.h"
#include "shell/shell.h"

CommandHooks commandHooks;

namespace {

void WaitIdle()
{
    pf::WaitEventSem(idleSem);
}

void Open(pf::Window client)
{
    if (!AskFileName(client, pf::FileDialogKind::Open, ""))
        return;
    OpenCurrentFile(client);
    if (viewerOptions.adjustWindowSize)
        SizeWindowToImage(client, 1.0f);
}

// Mirror, rotate and invert leave the window sized to the image when
// "Adjust window size" is on (convert to gray never changes the window).
void FitWindowAfterEdit(pf::Window client, bool edited)
{
    if (edited && viewerOptions.adjustWindowSize)
        SizeWindowToImage(client, 1.0f);
}

void SaveAs(pf::Window client, int id)
{
    commandHooks.saveImageAs(client, id);
}

void Print(pf::Window client)
{
    if (!image.imageLoaded)
        return;
    if (pf::DialogBox(client, 120, commandHooks.printDialogProc) != pf::DID_OK)
        return;
    WaitIdle();
    commandHooks.printImage();
}

void ResizeCustom(pf::Window client)
{
    if (pf::DialogBox(client, 320, commandHooks.resizeDialogProc) != pf::DID_OK)
        return;
    WaitIdle();
    commandHooks.resizeImage(client, viewerOptions.resizeChoice, viewerOptions.resizeFactor);
}

void Dither(pf::Window client)
{
    if (!image.imageLoaded)
        return;
    if (pf::DialogBox(client, 300, commandHooks.ditherDialogProc) != pf::DID_OK)
        return;
    WaitIdle();
    pf::ResetEventSem(idleSem);
    ditherParams.window = client;
    ditherParams.algorithm = viewerOptions.ditherAlgorithm;
    ditherParams.threshold = viewerOptions.ditherThreshold;
    ditherParams.randomFactor = viewerOptions.ditherRandomFactor;
    ditherParams.destination = viewerOptions.ditherDestination;
    ditherParams.whiteLightGrey = viewerOptions.ditherWhiteLightGrey;
    if (!pf::StartThread(commandHooks.ditherThread, &ditherParams, DITHER_THREAD_STACK)) {
        pf::Alarm();
        pf::PostEventSem(idleSem);  // no job runs after all
    }
}

void Copy(pf::Window client)
{
    commandHooks.copyToClipboard(client);
    // What was copied can be pasted at once, from the menu or by its key.
    SetMenuEnable(client, 165, commandHooks.clipboardHasBitmap() != 0);
}

void Paste(pf::Window client)
{
    if (commandHooks.pasteFromClipboard(client) && viewerOptions.adjustWindowSize)
        SizeWindowToImage(client, 1.0f);
}

void ToggleOriginalSize(pf::Window client)
{
    viewerOptions.originalSize = !viewerOptions.originalSize;
    SetMenuCheck(client, 181, viewerOptions.originalSize);
    pf::InvalidateWindow(client);
}

void ToggleAdjustWindowSize(pf::Window client)
{
    viewerOptions.adjustWindowSize = !viewerOptions.adjustWindowSize;
    SetMenuCheck(client, 187, viewerOptions.adjustWindowSize);
    if (viewerOptions.adjustWindowSize)
        pf::InvalidateWindow(client);
}

void ToggleAspectRatio(pf::Window client)
{
    viewerOptions.keepAspectRatio = !viewerOptions.keepAspectRatio;
    SetMenuCheck(client, 188, viewerOptions.keepAspectRatio);
    pf::InvalidateWindow(client);
}

void TogglePaletteManager(pf::Window client)
{
    viewerOptions.usePaletteManager = !viewerOptions.usePaletteManager;
    SetMenuCheck(client, 190, viewerOptions.usePaletteManager);
    if (!image.imageLoaded)
        return;
    WaitIdle();
    RebuildDisplayBitmap(client);
    pf::InvalidateWindow(client);
}

constexpr Command commands[] = {
    {101, CommandWait::Yes, Open},
    {103, CommandWait::Yes, [](pf::Window c) { SaveAs(c, 103); }},
    {104, CommandWait::Yes, [](pf::Window c) { SaveAs(c, 104); }},
    {105, CommandWait::Yes, [](pf::Window c) { SaveAs(c, 105); }},
    {106, CommandWait::Yes, [](pf::Window c) { SaveAs(c, 106); }},
    {107, CommandWait::Yes, [](pf::Window c) { SaveAs(c, 107); }},
    {109, CommandWait::AfterDialog, Print},
    {151, CommandWait::Yes, [](pf::Window c) { commandHooks.convertToGray(c); }},
    {153, CommandWait::No, [](pf::Window c) { pf::DialogBox(c, 170, commandHooks.imageInfoDialogProc); }},
    {154, CommandWait::Yes, [](pf::Window c) { FitWindowAfterEdit(c, commandHooks.mirrorImage(c, 1)); }},
    {155, CommandWait::Yes, [](pf::Window c) { FitWindowAfterEdit(c, commandHooks.mirrorImage(c, 0)); }},
    {156, CommandWait::Yes, [](pf::Window c) { FitWindowAfterEdit(c, commandHooks.rotateImage(c, 0)); }},
    {157, CommandWait::Yes, [](pf::Window c) { FitWindowAfterEdit(c, commandHooks.rotateImage(c, 1)); }},
    {158, CommandWait::Yes, [](pf::Window c) { FitWindowAfterEdit(c, commandHooks.invertImage(c)); }},
    {160, CommandWait::AfterDialog, ResizeCustom},
    {161, CommandWait::Yes, [](pf::Window c) { commandHooks.resizeImage(c, 329, 0.5f); }},
    {162, CommandWait::Yes, [](pf::Window c) { commandHooks.resizeImage(c, 329, 2.0f); }},
    {163, CommandWait::AfterDialog, Dither},
    {164, CommandWait::Yes, Copy},
    {165, CommandWait::Yes, Paste},
    {181, CommandWait::No, ToggleOriginalSize},
    {183, CommandWait::No, [](pf::Window c) { SizeWindowToImage(c, 0.5f); }},
    {184, CommandWait::No, [](pf::Window c) { SizeWindowToImage(c, 2.0f); }},
    {185, CommandWait::No, [](pf::Window c) { SizeWindowToImage(c, 3.0f); }},
    {186, CommandWait::No, [](pf::Window c) { SizeWindowToImage(c, 1.0f); }},
    {187, CommandWait::No, ToggleAdjustWindowSize},
    {188, CommandWait::No, ToggleAspectRatio},
    {189, CommandWait::No, [](pf::Window c) { SaveOptions(pf::FrameOf(c)); }},
    {190, CommandWait::OnlyWithImage, TogglePaletteManager},
    {9100, CommandWait::No, [](pf::Window) { ShowUsingHelp(); }},
    {9200, CommandWait::No, [](pf::Window) { ShowGeneralHelp(); }},
    {9400, CommandWait::No, [](pf::Window) { ShowHelpIndex(); }},
    {9600, CommandWait::No, [](pf::Window c) { ShowProductInformation(c); }},
};

}  // namespace

const Command* FindCommand(std::uint16_t id)
{
    for (const Command& command : commands)
        if (command.id == id)
            return &command;
    return nullptr;
}

void DispatchCommand(pf::Window client, std::uint16_t id)
{
    const Command* command = FindCommand(id);
    if (!command)
        return;
    // Commands that wait after their dialog, or only with an image, wait inside their work.
    if (command->wait == CommandWait::Yes)
        WaitIdle();
    command->run(client);
    // The work of a command is done when it returns (a dithering job runs on
    // and keeps the window usable): whatever showed the wait pointer on the
    // way, a cancelled dialog or a failed step included, the arrow is back.
    RestorePointer();
}
