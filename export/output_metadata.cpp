/*
 * Builds a writer's metadata from the source's. Exif goes through RewriteExif, made upright and
 * given the written size and a byte limit; its thumbnail is kept only for unedited pixels. Each
 * XMP tiff:Orientation digit becomes 1, and IPTC is copied unchanged. The PictureView overload
 * only unpacks the view into the pointer overload.
 */
#include "export/output_metadata.h"

#include "image/exif_block.h"

namespace {

// The XMP packet with every tiff:Orientation, as an attribute (="6") or an
// element (>6<), set to 1.
std::string UprightXmp(std::string xmp)
{
    static constexpr std::string_view kName = "tiff:Orientation";
    for (std::size_t at = xmp.find(kName); at != std::string::npos; at = xmp.find(kName, at + 1)) {
        std::size_t value = at + kName.size();
        // Skips spaces, '=', quotes and '>' after the name, so for both tiff:Orientation="6" and
        // <tiff:Orientation>6< the scan stops on the 6.
        while (value < xmp.size() &&
               (xmp[value] == ' ' || xmp[value] == '=' || xmp[value] == '"' || xmp[value] == '\'' || xmp[value] == '>'))
            ++value;
        if (value < xmp.size() && xmp[value] >= '1' && xmp[value] <= '8')
            xmp[value] = '1';
    }
    return xmp;
}

}  // namespace

OutputMetadata MetadataToWrite(const PictureView& picture, std::size_t mostExifBytes)
{
    return MetadataToWrite(picture.metadata, picture.cx, picture.cy, picture.pixelsEdited, mostExifBytes);
}

OutputMetadata MetadataToWrite(const Metadata* metadata, std::uint32_t width, std::uint32_t height, bool pixelsEdited,
                               std::size_t mostExifBytes)
{
    OutputMetadata output;
    // With no source metadata, every field of the result stays empty.
    if (!metadata)
        return output;
    const Metadata& source = *metadata;
    if (!source.exif.empty()) {
        ExifRewrite how;
        how.upright = true;
        how.keepThumbnail = !pixelsEdited;
        how.width = width;
        how.height = height;
        how.mostBytes = mostExifBytes;
        output.exif = RewriteExif(source.exif, how);
    }
    output.xmp = UprightXmp(source.xmp);
    output.iptc = source.iptc;
    return output;
}
