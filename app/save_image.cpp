#include "app/save_image.h"

#include "app/image_record.h"
#include "formats/jpeg_resave.h"
#include "formats/load_picture.h"

int SaveImageFile(const std::string& path, FormatCode format)
{
    const PictureView picture = Record().View();
    // A JPEG whose pixels are still its file's, turned or not, is turned
    // losslessly; anything else is encoded.
    int result = kSaveOk;
    if (format == FORMAT_JPEG && Record().formatName() == "JPEG" &&
        SaveTurnedJpeg(picture, Record().fileName(), path, &result))
        return result;
    return WritePicture(picture, path, format);
}
