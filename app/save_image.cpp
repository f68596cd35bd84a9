#include "app/save_image.h"

#include "app/image_record.h"
#include "formats/load_picture.h"

int SaveImageFile(const std::string& path, FormatCode format)
{
    return WritePicture(Record().View(), path, format);
}
