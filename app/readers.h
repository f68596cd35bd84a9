// One reader per format. Each takes the full path, installs its picture and
// format name in the record (InstallPicture) and returns 0, or returns -1
// with the record's picture as it was.
// A reader opens and closes its own file, shows nothing and keeps nothing
// between calls.
#pragma once

#include <string>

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
