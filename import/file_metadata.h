// The Exif and XMP of PNG, WebP, JPEG XL and TIFF files, found by walking
// their chunks, boxes or first IFD over the file's bytes. Each never fails:
// a damaged structure ends the walk and what was found before it is kept
// (the pixels do not depend on it). nullptr when there is none.
#pragma once

#include "image/metadata.h"
#include "import/byte_source.h"

// PNG: the eXIf chunk and the uncompressed iTXt "XML:com.adobe.xmp".
SharedMetadata ReadPngMetadata(ByteSpan file);

// WebP: the EXIF and "XMP " chunks of the extended format.
SharedMetadata ReadWebPMetadata(ByteSpan file);

// JPEG XL: the container's "Exif" and "xml " boxes (not the compressed
// "brob" ones).
SharedMetadata ReadJxlMetadata(ByteSpan file);

// TIFF: the first IFD's description, Exif and GPS tags as an Exif block,
// and its XMP tag.
SharedMetadata ReadTiffMetadata(ByteSpan file);

// Exif and XMP as a codec hands them over (AVIF, HEIF): the Exif may come
// with a 4-byte header offset or an "Exif\0\0" prefix before its TIFF
// header, which are passed over.
SharedMetadata MetadataFromBlocks(ByteSpan exif, ByteSpan xmp);
