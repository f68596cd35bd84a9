// Writes what the build needs from the format table:
//   format-lists desktop TEMPLATE OUTPUT   the desktop entry, its MimeType list filled in
//   format-lists fuzz-targets              the decoders' fuzz targets, one per line
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "formats/format_table.h"

namespace {

// Every MIME type of a read format, once each, in table order, each followed by ';'.
std::string MimeTypeList()
{
    std::vector<std::string> types;
    for (const FormatRow& row : Formats()) {
        if (!row.decode)
            continue;
        std::istringstream words(row.mimeTypes);
        for (std::string type; words >> type;)
            if (std::find(types.begin(), types.end(), type) == types.end())
                types.push_back(type);
    }
    std::string list;
    for (const std::string& type : types)
        list += type + ";";
    return list;
}

int WriteDesktopEntry(const char* templatePath, const char* outputPath)
{
    std::ifstream in(templatePath);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) {
        std::fprintf(stderr, "format-lists: cannot read %s\n", templatePath);
        return 1;
    }
    std::string entry = text.str();
    const std::string_view mark = "@MIME_TYPES@";
    const std::size_t at = entry.find(mark);
    if (at == std::string::npos) {
        std::fprintf(stderr, "format-lists: %s has no %s\n", templatePath, std::string(mark).c_str());
        return 1;
    }
    entry.replace(at, mark.size(), MimeTypeList());
    std::ofstream out(outputPath);
    out << entry;
    return out.good() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string_view command = argc > 1 ? argv[1] : "";
    if (command == "desktop" && argc == 4)
        return WriteDesktopEntry(argv[2], argv[3]);
    if (command == "fuzz-targets" && argc == 2) {
        for (const FormatRow& row : Formats())
            if (row.decode && row.fuzzTarget)
                std::cout << row.fuzzTarget << "\n";
        return 0;
    }
    std::fprintf(stderr, "usage: format-lists desktop TEMPLATE OUTPUT | fuzz-targets\n");
    return 64;
}
