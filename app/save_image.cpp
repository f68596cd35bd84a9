#include "app/save_image.h"

#include "app/image_record.h"
#include "formats/jpeg_resave.h"
#include "formats/load_picture.h"

int SaveImageFile(const std::string& path, FormatCode format)
{
    // The operations change only the display side; the writers get the image side.
    if (image.dispHeader && !SyncImageFromDisplay())
        return kSaveBadImageOrWrite;
    const PictureView picture = ImageSideView();
    // A JPEG whose pixels are still its file's, turned or not, is turned
    // losslessly; anything else is encoded.
    int result = kSaveOk;
    if (format == FORMAT_JPEG && image.formatName == "JPEG" &&
        SaveTurnedJpeg(picture, image.imageFileName, path, &result))
        return result;
    return WritePicture(picture, path, format);
}
