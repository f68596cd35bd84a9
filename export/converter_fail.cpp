/*
 * Shared error exit: closes any given stream, then returns -1.
 */
#include "export/converter_fail.h"

int ConverterFail(std::FILE* stream)
{
    if (stream)
        std::fclose(stream);
    return -1;
}
