#include "export/writers.h"

// No writer is available yet: every save is reported as failed.
int SaveImageFile(const std::string&, FormatCode)
{
    return -1;
}
