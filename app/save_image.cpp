#include "app/save_image.h"

#include "app/image_record.h"
#include "formats/load_picture.h"

int SaveImageFile(const std::string& path, FormatCode format)
{
    // The operations change only the display side; the writers get the image side.
    if (image.dispHeader && !SyncImageFromDisplay())
        return kSaveBadImageOrWrite;
    return WritePicture(ImageSideView(), path, format);
}
