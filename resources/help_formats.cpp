// The help page of formats, written from the format table: what each
// format's reader takes and what its writer keeps.
#include <string>

#include "formats/format_table.h"
#include "resources/resources.h"

namespace res {

namespace {

std::string BuildFormatsPanelText()
{
    std::string text = "Lumy tells a file's format from its first bytes; the name does not matter.\n\nRead:\n";
    for (const FormatRow& row : Formats())
        if (row.decode && row.readNote)
            text += std::string("- ") + row.name + ": " + row.readNote + ".\n";
    text += "\nWritten (File > Save As, and lumy-convert):\n";
    for (const FormatRow& row : Formats())
        if (row.encode && row.writeNote)
            text += std::string("- ") + row.name + " " + row.writeNote + ".\n";
    text += "\nNo format keeps the edits' history; what is saved is the picture as shown.";
    return text;
}

}  // namespace

const char* FormatsPanelText()
{
    static const std::string text = BuildFormatsPanelText();
    return text.c_str();
}

}  // namespace res
