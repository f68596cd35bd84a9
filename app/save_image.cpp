#include "app/save_image.h"

#include "app/image_record.h"
#include "formats/jpeg_resave.h"
#include "formats/load_picture.h"

int SaveImageFile(const std::string& path, FormatCode format, const std::string& sourcePath)
{
    const PictureView picture = Record().View();
    // A JPEG whose pixels are still its file's, turned or not, is turned
    // losslessly; anything else is encoded.
    int result = kSaveOk;
    const std::string& source = sourcePath.empty() ? Record().fileName() : sourcePath;
    if (SaveTurnedJpeg(picture, format, Record().formatName(), source, path, &result))
        return result;
    return WritePicture(picture, path, format);
}
