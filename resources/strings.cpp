#include "resources/resources.h"

namespace res {

namespace {

struct TextEntry {
    std::uint16_t id;
    const char* text;
};

constexpr TextEntry strings[] = {
    {1, "*.PM"},     {2, "Lumy 1.7"},  {3, "lumy.hlp"}, {4, "Open"},         {5, "Lumy Help"},
    {6, "Save"},     {7, "Untitled"},  {8, " - "},      {9, "Object Class"}, {10, "lumy.ini"},
};

constexpr TextEntry messages[] = {
    {1, "Initialization failed."},
    {2, "Failed to create main window."},
    {3, "Cannot open input file."},
    {4, "Cannot open output file."},
    {8, "Cannot run Color dialog."},
    {9, "Cannot get HPS for window."},
    {10, "Failed to load help manager."},
    {11, "Failed to load string."},
    {12, "Failed to open printer."},
    {13, "Failed to display help panel."},
    {14, "Cannot load Exit List processor."},
    {15, "Printer initialization failed."},
    {16, "The file already exists. Do you want to replace it?"},
    {17, "Error while printing.  Printing aborted."},
    {18, "Failed to Undo."},
    {19, "Error getting file information."},
    {20, "Not enough memory."},
    {21, "Error reading file."},
    {22, "Error writing file."},
    {23, "Cannot load fonts."},
    {24, "Error obtaining printer page information."},
    {25, "This application still doesn't offer any tutorial."},
};

template <std::size_t N>
const char* Find(const TextEntry (&table)[N], std::uint16_t id)
{
    for (const TextEntry& entry : table)
        if (entry.id == id)
            return entry.text;
    return nullptr;
}

}  // namespace

const char* LoadString(std::uint16_t id)
{
    return Find(strings, id);
}

const char* LoadMessage(std::uint16_t id)
{
    return Find(messages, id);
}

}  // namespace res
