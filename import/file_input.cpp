/*
 * Reports a regular file's length via fstat, leaving its position alone; otherwise -1.
 */
#include "import/file_input.h"

#include <sys/stat.h>

std::int64_t FileLength(std::FILE* file)
{
    struct stat info;
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode))
        return -1;
    return static_cast<std::int64_t>(info.st_size);
}
