/*
 * Tries each row's signature tests in table order, skipping empty slots, so the first matching row
 * decides; a file that cannot be read gives FORMAT_CANNOT_OPEN.
 */
#include "formats/detect_format.h"

#include "formats/format_table.h"
#include "import/file_bytes.h"

FormatCode DetectFormatFromBytes(ByteSpan bytes)
{
    for (const FormatRow& row : Formats()) {
        for (Signature matches : row.signatures)
            if (matches && matches(bytes))
                return row.code;
    }
    return FORMAT_UNKNOWN;
}

FormatCode DetectFormat(const std::string& path)
{
    FileHead head;
    if (!head.Read(path))
        return FORMAT_CANNOT_OPEN;
    return DetectFormatFromBytes(head.bytes());
}
