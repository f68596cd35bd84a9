/*
 * Shared error exit: closes any given stream, discards the message, returns -1.
 */
#include "import/converter_fail.h"

int ConverterFail(const char* /*message*/, std::FILE* stream)
{
    if (stream)
        std::fclose(stream);
    return -1;
}
