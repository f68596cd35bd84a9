/*
 * Puts every global that the shell tests touch back to its start-up value. It posts the idle
 * semaphore, clears window handles and the start file, and resets the dither job and its progress,
 * slideshow, load-ahead, animation, help, palette and view. Default options are restored last.
 */
#include "tests/shell_reset.h"

#include "app/dither_job.h"
#include "app/help.h"
#include "app/idle_sem.h"
#include "app/load_ahead.h"
#include "app/main_window_state.h"
#include "app/animation_player.h"
#include "app/options.h"
#include "app/slideshow.h"
#include "shell/display.h"
#include "shell/shell.h"
#include "shell/slideshow_view.h"
#include "shell/view_control.h"

namespace test {

void ResetShellState()
{
    idleSem.Post();
    hwndFrame = 0;
    hwndClient = 0;
    startFileName.clear();
    startFilePending = false;
    ditherParams = DitherParams{};
    ditherProgress.percent = 0;
    ditherProgress.cancel = false;
    ditherRunning = false;
    ResetSlideshow();
    ForgetSlideshowView();
    ResetLoadAhead(0);
    StopAnimation(0);
    hwndHelp = 0;
    helpEnabled = 0;
    imagePalette = 0;
    ForgetSmallPicture();
    ForgetView();
    viewerOptions = ViewerOptions{};
}

}  // namespace test
