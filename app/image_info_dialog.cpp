// The Image information dialog (DLG_IMAGE_INFO): the format and five numbers of
// the picture's header, as they stand when the dialog opens.
#include <mutex>
#include <string>

#include "app/image_info_dialog.h"
#include "app/dialog_fields.h"
#include "app/image_record.h"
#include "resources/ids.h"

namespace {

void InitDialog(pf::Window dialog)
{
    std::string format;
    std::int32_t values[5] = {};
    {
        // The command does not wait for a dithering run, which may be
        // replacing the picture right now.
        std::lock_guard lock(RecordMutex());
        const ImageRecord& record = Record();
        if (!record.loaded() || !record.picture())
            return;
        const BITMAPINFOHEADER2& header = record.picture().header;
        format = record.formatName();
        values[0] = static_cast<std::int32_t>(header.cx);
        values[1] = static_cast<std::int32_t>(header.cy);
        values[2] = header.cPlanes;
        values[3] = header.cBitCount;
        values[4] = static_cast<std::int32_t>(header.cclrUsed);
    }
    pf::SetDialogItemText(dialog, IDC_INFO_FORMAT, format);
    const std::uint16_t ids[5] = {IDC_INFO_WIDTH, IDC_INFO_HEIGHT, IDC_INFO_PLANES, IDC_INFO_BITS, IDC_INFO_COLORS};
    for (int i = 0; i < 5; ++i)
        pf::SetDialogItemText(dialog, ids[i], FormatDialogInteger(values[i]));
}

}  // namespace

pf::Param ImageInfoDialogProc(pf::Window dialog, pf::Message msg, pf::Param mp1, pf::Param mp2)
{
    if (msg == pf::WM_INITDLG) {
        InitDialog(dialog);
        return 0;
    }
    // The OK button's command ends the dialog.
    return pf::DefDialogProc(dialog, msg, mp1, mp2);
}
