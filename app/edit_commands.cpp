/*
 * Each edit command takes a view of the record's display picture and runs one kernel into a new
 * Picture. It commits that picture only when the kernel succeeds, so a failed kernel leaves the
 * record as it was.
 */
#include "app/edit_commands.h"

#include "app/image_record.h"
#include "app/pointer.h"
#include "image/image_limits.h"
#include "ops/gray_invert.h"
#include "ops/mirror_rotate.h"

// Returns false when the record holds no loaded picture, and leaves the view unwritten in that
// case. Otherwise it fills the view and returns true only when the view has pixel bits.
bool DisplayPictureView(PictureView* view)
{
    const ImageRecord& record = Record();
    if (!record.loaded() || !record.picture())
        return false;
    *view = record.View();
    return view->bits != nullptr;
}

bool ConvertToGray(pf::Window window)
{
    SetWaitPointer(window);
    PictureView view;
    // On this path the window is repainted although nothing changed. MirrorImage and
    // ResizeDisplayImage instead return without a repaint, and they do so before setting the wait
    // pointer.
    if (!DisplayPictureView(&view)) {
        pf::InvalidateWindow(window);
        return false;
    }
    Picture gray;
    return GrayPicture(view, &gray) && CommitDisplayPicture(window, std::move(gray));
}

bool InvertImage(pf::Window window)
{
    SetWaitPointer(window);
    PictureView view;
    if (!DisplayPictureView(&view)) {
        pf::InvalidateWindow(window);
        return false;
    }
    Picture inverted;
    return InvertPicture(view, &inverted) && CommitDisplayPicture(window, std::move(inverted));
}

bool MirrorImage(pf::Window window, int horizontal)
{
    PictureView view;
    if (!DisplayPictureView(&view))
        return false;
    SetWaitPointer(window);
    Picture mirrored;
    return MirrorPicture(view, horizontal, &mirrored) && CommitDisplayPicture(window, std::move(mirrored));
}

bool RotateImage(pf::Window window, int right)
{
    SetWaitPointer(window);
    PictureView view;
    if (!DisplayPictureView(&view)) {
        pf::InvalidateWindow(window);
        return false;
    }
    Picture rotated;
    return RotatePicture(view, right, &rotated) && CommitDisplayPicture(window, std::move(rotated));
}

bool ResizeDisplayImage(pf::Window window, const ResizeRequest& request)
{
    PictureView view;
    if (!DisplayPictureView(&view))
        return false;
    SetWaitPointer(window);
    Picture resized;
    return ResizePicture(view, request, &resized) && CommitDisplayPicture(window, std::move(resized));
}
