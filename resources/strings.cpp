/*
 * Maps numeric ids to fixed text through two constant tables: one of short interface strings and
 * one of error and prompt messages. LoadString and LoadMessage each search only their own table
 * with the same linear lookup, so an id from one table is not found through the other function.
 * The returned pointers refer to string literals that live for the whole program.
 */
#include "resources/ids.h"
#include "resources/resources.h"

namespace res {

namespace {

// One table row: an id and the text it stands for.
struct TextEntry {
    std::uint16_t id;
    const char* text;
};

// Lookup is by id, not by position, so rows may be in any order.
constexpr TextEntry strings[] = {
    {STR_PM_PATTERN, "*.PM"},           {STR_TITLE, "Lumy 1.7"},
    {STR_HELP_LIBRARY, "lumy.hlp"},     {STR_OPEN, "Open"},
    {STR_HELP_TITLE, "Lumy Help"},      {STR_SAVE, "Save"},
    {STR_UNTITLED, "Untitled"},         {STR_TITLE_SEPARATOR, " - "},
    {STR_OBJECT_CLASS, "Object Class"}, {STR_OPTIONS_FILE, "lumy.ini"},
};

constexpr TextEntry messages[] = {
    {MSG_INIT_FAILED, "Initialization failed."},
    {MSG_CREATE_WINDOW_FAILED, "Failed to create main window."},
    {MSG_OPEN_INPUT_FAILED, "Cannot open input file."},
    {MSG_OPEN_OUTPUT_FAILED, "Cannot open output file."},
    {MSG_COLOR_DIALOG_FAILED, "Cannot run Color dialog."},
    {MSG_NO_PRESENTATION_SPACE, "Cannot get HPS for window."},
    {MSG_HELP_MANAGER_FAILED, "Failed to load help manager."},
    {MSG_LOAD_STRING_FAILED, "Failed to load string."},
    {MSG_OPEN_PRINTER_FAILED, "Failed to open printer."},
    {MSG_HELP_PANEL_FAILED, "Failed to display help panel."},
    {MSG_EXIT_LIST_FAILED, "Cannot load Exit List processor."},
    {MSG_PRINTER_INIT_FAILED, "Printer initialization failed."},
    {MSG_FILE_EXISTS, "The file already exists. Do you want to replace it?"},
    {MSG_PRINT_FAILED, "Error while printing.  Printing aborted."},
    {MSG_UNDO_FAILED, "Failed to Undo."},
    {MSG_FILE_INFO_FAILED, "Error getting file information."},
    {MSG_OUT_OF_MEMORY, "Not enough memory."},
    {MSG_READ_FAILED, "Error reading file."},
    {MSG_WRITE_FAILED, "Error writing file."},
    {MSG_FONTS_FAILED, "Cannot load fonts."},
    {MSG_PAGE_INFO_FAILED, "Error obtaining printer page information."},
    {MSG_NO_TUTORIAL, "This application still doesn't offer any tutorial."},
};

// Scans the rows in order and returns the text of the first match, so with a duplicate id the
// earlier row wins.
template <std::size_t N>
const char* Find(const TextEntry (&table)[N], std::uint16_t id)
{
    for (const TextEntry& entry : table)
        if (entry.id == id)
            return entry.text;
    // No row matched: callers must check for nullptr before using the text.
    return nullptr;
}

}  // namespace

const char* LoadString(std::uint16_t id)
{
    // Ids in the messages table are not found here.
    return Find(strings, id);
}

const char* LoadMessage(std::uint16_t id)
{
    // Ids in the strings table are not found here.
    return Find(messages, id);
}

}  // namespace res
