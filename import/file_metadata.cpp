#include "import/file_metadata.h"

#include <cstring>

#include "image/exif_block.h"
#include "import/iso_bmff_boxes.h"

namespace {

constexpr char kXmpKeyword[] = "XML:com.adobe.xmp";

bool IsTiffHeader(ByteSpan bytes)
{
    return bytes.size() >= 4 && ((bytes[0] == 'I' && bytes[1] == 'I' && bytes[2] == 42 && bytes[3] == 0) ||
                                 (bytes[0] == 'M' && bytes[1] == 'M' && bytes[2] == 0 && bytes[3] == 42));
}

// The Exif block from its TIFF header on, looked for where the known
// wrappers put it; empty when there is none there.
ByteSpan TiffPart(ByteSpan exif)
{
    for (std::size_t skip : {std::size_t{0}, std::size_t{4}, std::size_t{6}, std::size_t{10}})
        if (exif.size() > skip && IsTiffHeader(exif.subspan(skip)))
            return exif.subspan(skip);
    return {};
}

void KeepExif(ByteSpan exif, Metadata* metadata)
{
    const ByteSpan tiff = TiffPart(exif);
    if (metadata->exif.empty() && !tiff.empty() && tiff.size() <= kMostMetadataBytes)
        metadata->exif.assign(tiff.begin(), tiff.end());
}

void KeepXmp(ByteSpan xmp, Metadata* metadata)
{
    if (metadata->xmp.empty() && xmp.size() <= kMostMetadataBytes)
        metadata->xmp.assign(xmp.begin(), xmp.end());
}

// The text of an iTXt chunk holding XMP: keyword, zero, compression flag and
// method, language tag, zero, translated keyword, zero, text. Empty when the
// chunk is another or its text is compressed.
ByteSpan XmpOfInternationalText(ByteSpan chunk)
{
    constexpr std::size_t kKeyword = sizeof kXmpKeyword;  // with its zero
    if (chunk.size() < kKeyword + 2 || std::memcmp(chunk.data(), kXmpKeyword, kKeyword) != 0 || chunk[kKeyword] != 0)
        return {};
    ByteSpan rest = chunk.subspan(kKeyword + 2);
    for (int zeros = 0; zeros < 2; ++zeros) {
        const auto* end = static_cast<const std::uint8_t*>(std::memchr(rest.data(), 0, rest.size()));
        if (!end)
            return {};
        rest = rest.subspan(static_cast<std::size_t>(end - rest.data()) + 1);
    }
    return rest;
}

}  // namespace

SharedMetadata ReadPngMetadata(ByteSpan file)
{
    Metadata metadata;
    ByteSource source(file);
    if (!source.Skip(8))
        return nullptr;
    std::uint32_t length = 0;
    while (source.U32Be(&length)) {
        const std::uint8_t* type = source.Take(4);
        const std::uint8_t* data = type ? source.Take(length) : nullptr;
        if (!data || !source.Skip(4) || std::memcmp(type, "IEND", 4) == 0)
            break;
        const ByteSpan chunk(data, length);
        if (std::memcmp(type, "eXIf", 4) == 0)
            KeepExif(chunk, &metadata);
        else if (std::memcmp(type, "iTXt", 4) == 0)
            KeepXmp(XmpOfInternationalText(chunk), &metadata);
    }
    return ShareMetadata(std::move(metadata));
}

SharedMetadata ReadWebPMetadata(ByteSpan file)
{
    Metadata metadata;
    ByteSource source(file);
    if (!source.Skip(12))  // "RIFF", size, "WEBP"
        return nullptr;
    std::uint32_t length = 0;
    for (const std::uint8_t* type = source.Take(4); type && source.U32Le(&length); type = source.Take(4)) {
        const std::uint8_t* data = source.Take(length);
        if (!data)
            break;
        if (length % 2 == 1 && !source.Skip(1))  // chunks are padded to an even size
            source.Seek(source.size());
        const ByteSpan chunk(data, length);
        if (std::memcmp(type, "EXIF", 4) == 0)
            KeepExif(chunk, &metadata);
        else if (std::memcmp(type, "XMP ", 4) == 0)
            KeepXmp(chunk, &metadata);
    }
    return ShareMetadata(std::move(metadata));
}

SharedMetadata ReadJxlMetadata(ByteSpan file)
{
    // Only the container has boxes; a bare codestream holds no metadata.
    if (file.size() < 12 || std::memcmp(file.data() + 4, "JXL ", 4) != 0)
        return nullptr;
    Metadata metadata;
    ByteSource source(file);
    isobmff::Box box;
    while (!source.AtEnd() && isobmff::NextBox(&source, &box)) {
        if (box.type == isobmff::FourCc("Exif"))
            KeepExif(box.body, &metadata);
        else if (box.type == isobmff::FourCc("xml "))
            KeepXmp(box.body, &metadata);
    }
    return ShareMetadata(std::move(metadata));
}

SharedMetadata ReadTiffMetadata(ByteSpan file)
{
    Metadata metadata;
    // The first IFD always describes the file's strips and resolution; it
    // makes an Exif block only when it says something of the camera.
    bool described = false;
    for (std::uint16_t tag : {kExifMakeTag, kExifModelTag, kExifIfdTag, kExifGpsIfdTag})
        described = described || !ExifTagBytes(file, tag).empty();
    ExifRewrite how;
    how.fromTiffFile = true;
    if (described)
        metadata.exif = RewriteExif(file, how);
    KeepXmp(ExifTagBytes(file, kTiffXmpTag), &metadata);
    return ShareMetadata(std::move(metadata));
}

SharedMetadata MetadataFromBlocks(ByteSpan exif, ByteSpan xmp)
{
    Metadata metadata;
    KeepExif(exif, &metadata);
    KeepXmp(xmp, &metadata);
    return ShareMetadata(std::move(metadata));
}
