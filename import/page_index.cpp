/*
 * Builds the message for a page index beyond the file's page count.
 */
#include <string>

#include "import/decoders.h"

std::string PagePastTheEnd(std::size_t index, std::size_t count)
{
    // The index counts from zero and the message counts from one, so index 3 with count 3 reads
    // "page 4 past the end: the file has 3".
    return "page " + std::to_string(index + 1) + " past the end: the file has " + std::to_string(count);
}
