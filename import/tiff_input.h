// A TIFF file's bytes in memory as libtiff reads them, through its client
// interface, with its errors kept instead of printed. A libtiff handle is
// not to be shared between threads; several handles may read the same bytes.
#pragma once

#include <tiffio.h>

#include <cstdint>
#include <memory>
#include <string>

#include "import/byte_source.h"

// The bytes one handle reads, its position, and the first error libtiff reported.
struct TiffInput {
    ByteSpan bytes;
    std::uint64_t position = 0;
    std::string libraryError;
    unsigned errors = 0;  // every error libtiff reported, the first one's text above
};

struct TiffCloser {
    void operator()(TIFF* tif) const { TIFFClose(tif); }
};
using UniqueTiff = std::unique_ptr<TIFF, TiffCloser>;

// Opens input.bytes at the first directory; null when libtiff refuses them
// (input.libraryError then says why, if libtiff did). input must outlive the handle.
UniqueTiff OpenTiffInput(TiffInput& input);

// The input a handle of OpenTiffInput reads.
TiffInput& InputOf(TIFF* tif);
