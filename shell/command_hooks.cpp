// Stand-ins for jobs whose parts are not in the program yet. Each is
// replaced by the real function when its part lands.
#include "shell/commands.h"

// A dialog procedure that ends with 1 for OK and 0 for anything else.
static pf::Param EndWithOkOrCancel(pf::Window dialog, pf::Message msg, pf::Param mp1, pf::Param mp2)
{
    if (msg == pf::WM_COMMAND) {
        pf::DismissDialog(dialog, pf::LowWord(mp1) == pf::DID_OK ? 1 : 0);
        return 0;
    }
    return pf::DefDialogProc(dialog, msg, mp1, mp2);
}

pf::Param PrintDialogProc(pf::Window dialog, pf::Message msg, pf::Param mp1, pf::Param mp2)
{
    return EndWithOkOrCancel(dialog, msg, mp1, mp2);
}

bool PrintImage()
{
    return false;
}

int CopyToClipboard(pf::Window)
{
    return 0;
}

int PasteFromClipboard(pf::Window)
{
    return 0;
}

int ClipboardHasBitmap()
{
    return 0;
}
