#include "import/readers.h"

// Not readable yet: the file is reported as unsupported.
int ReadTiff(const std::string&)
{
    return -1;
}
