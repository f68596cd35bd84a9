// One reader per format. Each takes the full path, installs its picture and
// format name in the record (InstallPicture) and returns 0, or returns -1
// with the record's picture as it was.
// A reader opens and closes its own file, shows nothing and keeps nothing
// between calls.
#pragma once

#include <cstddef>
#include <string>

#include "import/byte_source.h"
#include "import/decode_result.h"

int ReadOs2Bmp(const std::string& path);
int ReadWindowsBmp(const std::string& path);
int ReadGif(const std::string& path);
int ReadPcx(const std::string& path);
int ReadTarga(const std::string& path);
int ReadTiff(const std::string& path);
int ReadSunPm(const std::string& path);

// Detects the format and runs its reader: the reader's result, or -1 when
// the format has no reader (the record is then untouched).
int LoadImageFile(const std::string& path);

// LoadImageFile for one page (from 0) of a file with several (a TIFF's
// pages); *pageCount becomes the pages the file has (1 on failure).
int LoadImageFilePage(const std::string& path, std::size_t page, std::size_t* pageCount);

// Installs a picture decoded beforehand (the slideshow's next) as a load
// would; *pageCount as LoadImageFilePage gives it.
int InstallLoadedPicture(DecodeResult loaded, std::size_t* pageCount);

// LoadImageFile for a whole file held in memory (standard input).
int LoadImageBytes(ByteSpan bytes);
