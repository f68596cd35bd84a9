#include "app/image_record.h"

#include "app/edit_history.h"
#include "app/pointer.h"
#include "app/window_display.h"

#include <algorithm>
#include <mutex>


ImageRecord image;

bool InstallPicture(Picture picture, const std::string& formatName)
{
    ReleaseImage();
    image.formatName = formatName;
    image.imageHeader = NewHeader2(picture.header);
    image.imageInfo = NewInfo2(picture.header, picture.colors.size());
    if (!image.imageHeader || !image.imageInfo) {
        ReleaseImage();
        return false;
    }
    image.imageInfo->colors = std::move(picture.colors);
    image.imageBits.Swap(picture.bits);
    image.metadata = std::move(picture.metadata);
    image.pixelsEdited = picture.pixelsEdited;
    return true;
}

bool CommitDisplayPicture(pf::Window client, Picture picture)
{
    if (!ExchangeDisplayPicture(client, &picture))
        return false;
    // The replaced side is moved into the history, not copied.
    if (picture)
        RememberEdit(client, EditState{std::move(picture), image.imageFileName});
    else
        ClearEditHistory(client);
    return true;
}

bool ExchangeDisplayPicture(pf::Window client, Picture* picture)
{
    if (!image.imageLoaded || !*picture)
        return false;
    // Every block exists before the display side is touched.
    auto header = NewHeader2(picture->header);
    auto info = NewInfo2(picture->header, 0);
    if (!header || !info)
        return false;
    info->colors = std::move(picture->colors);
    {
        // Painting and the information box read the display side from the
        // window's thread while the dithering job commits from its own.
        std::lock_guard lock(displayMutex);
        std::swap(image.dispHeader, header);
        std::swap(image.dispInfo, info);
        image.imageBits.Swap(picture->bits);
        image.pixelsEdited = true;
        RebuildDisplayBitmap(client);
    }
    // What was the display side: its rows are in picture->bits already.
    if (header && info && picture->bits) {
        picture->header = *header;
        picture->colors = std::move(info->colors);
    } else {
        *picture = Picture{};
    }
    pf::InvalidateWindow(client);
    return true;
}

void ReleaseImage()
{
    image.imageInfo.reset();
    image.imageHeader.reset();
    image.imageBits.Reset();
}

namespace {

// The first `count` entries of `from`, padded with zero entries where it has fewer.
std::unique_ptr<BITMAPINFO2> CopyInfo(const BITMAPINFO2& from, std::uint32_t count)
{
    auto info = NewInfo2(from.header, count);
    if (!info)
        return nullptr;
    const std::size_t have = std::min<std::size_t>(count, from.colors.size());
    std::copy_n(from.colors.begin(), have, info->colors.begin());
    return info;
}

void MakeDisplayBitmap(pf::Window client)
{
    const pf::PresentationSpace ps = pf::GetPresentationSpace(client);
    RealizeImagePalette(client, ps);
    image.dispBitmap = pf::CreateBitmap(ps, *image.dispHeader, image.imageBits.data(), *image.dispInfo);
    pf::ReleasePresentationSpace(ps);
}

}  // namespace

void CreateDisplayBitmap(pf::Window client)
{
    SetWaitPointer(client);
    if (!image.imageLoaded)
        return;
    pf::DeleteBitmap(image.dispBitmap);
    image.dispBitmap = 0;
    image.dispHeader.reset();
    image.dispInfo.reset();
    if (!image.imageHeader || !image.imageInfo || !image.imageBits) {
        image.imageLoaded = 0;
        return;
    }

    const std::uint32_t colorCount = ColorCountForDepth(image.imageHeader->cBitCount);
    image.imageHeader->cclrUsed = colorCount;
    image.dispHeader = NewHeader2(*image.imageHeader);
    image.dispInfo = CopyInfo(*image.imageInfo, colorCount);
    if (!image.dispHeader || !image.dispInfo) {
        // Out of memory: no display side, so nothing draws or edits a half-made image.
        image.dispHeader.reset();
        image.dispInfo.reset();
        image.imageLoaded = 0;
        return;
    }
    // The info block's header copy is the display header too, as after every commit.
    image.dispInfo->header = *image.dispHeader;
    MakeDisplayBitmap(client);
    image.dispFormatName = image.formatName;
    pf::InvalidateWindow(client);
}

void RebuildDisplayBitmap(pf::Window client)
{
    pf::DeleteBitmap(image.dispBitmap);
    image.dispBitmap = 0;
    if (!image.dispHeader || !image.dispInfo || !image.imageBits)
        return;
    MakeDisplayBitmap(client);
}

bool SyncImageFromDisplay()
{
    if (!image.dispHeader || !image.dispInfo)
        return false;
    auto header = NewHeader2(*image.dispHeader);
    auto info = CopyInfo(*image.dispInfo, image.dispHeader->cclrUsed);
    if (!header || !info)
        return false;
    image.imageHeader = std::move(header);
    image.imageInfo = std::move(info);
    return true;
}

PictureView ImageSideView()
{
    PictureView view;
    if (!image.imageHeader || !image.imageInfo || !image.imageBits ||
        !MakePictureView(*image.imageHeader, image.imageInfo->colors, image.imageBits.data(), image.imageBits.size(),
                         &view))
        return PictureView{};
    view.metadata = image.metadata.get();
    view.pixelsEdited = image.pixelsEdited;
    return view;
}
