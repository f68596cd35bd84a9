// The format table is the one description of every format: each row must
// say everything its uses need, and no two rows may claim the same name,
// command or place.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "formats/format_table.h"
#include "resources/ids.h"
#include "resources/resources.h"

namespace {

// Each row is checked once; codes, -f names and Save As commands go into sets, so a repeated value
// shows up as an insert that returns false, while the Save As positions are kept in a vector and
// checked after the loop.
TEST(FormatTable, EveryRowSaysWhatItsUsesNeed)
{
    std::set<int> codes;
    std::set<std::string> convertNames;
    std::set<int> saveCommands;
    std::vector<int> savePositions;
    for (const FormatRow& row : Formats()) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(codes.insert(row.code).second) << "code given twice";
        // The first signature entry must be set, since detection needs at least one signature to
        // match a row.
        EXPECT_TRUE(row.signatures[0]) << "no way to recognise it";
        EXPECT_FALSE(std::string(row.extensions).empty());
        if (row.decode) {
            EXPECT_TRUE(row.fuzzTarget) << "a decoder without a fuzz target";
            EXPECT_TRUE(row.readNote) << "the help page would not name it";
            // FORMAT_SUN_PM is the one decoded row that may have an empty MIME type list.
            EXPECT_FALSE(std::string(row.mimeTypes).empty() && row.code != FORMAT_SUN_PM) << "no MIME type";
        }
        if (row.encode) {
            // ASSERT and not EXPECT, so the row's test stops before a null convertName could be
            // turned into a std::string by the insert below.
            ASSERT_TRUE(row.convertName && row.saveMenuText && row.savePattern && row.writeNote);
            EXPECT_TRUE(convertNames.insert(row.convertName).second) << "-f name given twice";
            EXPECT_TRUE(saveCommands.insert(row.saveCommand).second) << "Save As command given twice";
            savePositions.push_back(row.saveMenuPosition);
        } else {
            // A row without an encoder must have no Save As command and no -f name, so the lookups
            // and the menu see only written formats.
            EXPECT_EQ(row.saveCommand, 0);
            EXPECT_FALSE(row.convertName);
        }
    }
    // The Save As places run 1, 2, 3, ... without a gap or a double.
    std::sort(savePositions.begin(), savePositions.end());
    // After sorting, each position must equal its index plus one: {3, 1, 2} becomes {1, 2, 3} and
    // passes, while {1, 1, 3} and {1, 3} both fail at index 1, where 2 is expected.
    for (std::size_t i = 0; i < savePositions.size(); ++i)
        EXPECT_EQ(savePositions[i], static_cast<int>(i + 1));
}

TEST(FormatTable, LookupsFindTheWrittenFormats)
{
    struct Case {
        const char* extension;
        FormatCode expected;  // FORMAT_UNKNOWN: no written format takes it
    };
    // Lookups ignore the letter case but need the leading dot, so "bmp", "" and "." find nothing;
    // .tif and .tga also find nothing because no written format takes them.
    const Case cases[] = {
        {".bmp", FORMAT_WIN3_BMP}, {".BMP", FORMAT_WIN3_BMP}, {".jpeg", FORMAT_JPEG},   {".JPG", FORMAT_JPEG},
        {".pm", FORMAT_SUN_PM},    {".tif", FORMAT_UNKNOWN},  {".tga", FORMAT_UNKNOWN}, {"", FORMAT_UNKNOWN},
        {".", FORMAT_UNKNOWN},     {"bmp", FORMAT_UNKNOWN},
    };
    for (const Case& c : cases) {
        const FormatRow* row = FindFormatByExtension(c.extension);
        EXPECT_EQ(row ? row->code : FORMAT_UNKNOWN, c.expected) << c.extension;
    }
    ASSERT_TRUE(FindFormatByConvertName("os2-bmp"));
    // The output extension is the row's own: "os2-bmp" gives ".bmp" and "jpeg" gives ".jpg", so
    // neither is built from the -f name.
    EXPECT_EQ(OutputExtension(*FindFormatByConvertName("os2-bmp")), ".bmp");
    EXPECT_EQ(OutputExtension(*FindFormatByConvertName("jpeg")), ".jpg");
    EXPECT_FALSE(FindFormatByConvertName("tiff"));
}

TEST(FormatTable, TheSaveAsMenuHasOneItemPerWrittenFormat)
{
    std::vector<std::uint16_t> items;
    bool inSaveAs = false;
    // Each entry of depth below 2 decides, by whether it is IDM_SAVE_AS, if the deeper entries
    // after it are gathered, so only the entries nested under Save As are collected.
    for (const res::MenuEntry& entry : res::MainMenu()) {
        if (entry.depth < 2)
            inSaveAs = entry.id == IDM_SAVE_AS;
        else if (inSaveAs)
            items.push_back(entry.id);
    }
    std::vector<std::uint16_t> written;
    for (const FormatRow& row : Formats())
        if (row.encode)
            written.push_back(row.saveCommand);
    // Sorting both lists means the menu order does not matter, but a missing, extra or doubled
    // command still makes them differ.
    std::sort(items.begin(), items.end());
    std::sort(written.begin(), written.end());
    EXPECT_EQ(items, written);
}

}  // namespace
