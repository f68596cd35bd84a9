// What the pictures the window steps through are, besides the shown file's
// folder: the files the command line named, the pages of the shown file,
// and a picture read from standard input (which has no file).
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "app/folder_browse.h"
#include "import/byte_source.h"

// The name the picture read from standard input goes by: the title shows it,
// and nothing browses, trashes or pages from it.
inline constexpr const char* kStandardInputName = "(standard input)";

// The command line's picture argument that means standard input.
inline constexpr const char* kStandardInputArgument = "-";

struct BrowseState {
    // Two or more files named on the command line, made absolute (the file
    // dialog changes the current directory): browsing goes through exactly
    // these while one of them is shown. Empty: the folder of the shown file.
    std::vector<std::string> commandLineFiles;
    // The shown page of the shown file (from 0), and how many it has.
    std::size_t page = 0;
    std::size_t pageCount = 1;
};
extern BrowseState browseState;

// The list the command line's picture arguments make: empty for one file
// (its folder is browsed, as after File > Open) or none; every name made
// absolute otherwise.
std::vector<std::string> CommandLineList(const std::vector<std::string>& arguments);

// The files to try in turn for one step through a command-line list: the
// entries after (or before) the first entry equal to `current`, wrapping,
// `current` itself left out. Empty when `current` is not in the list.
std::vector<std::string> ListStepCandidates(const std::vector<std::string>& files, const std::string& current,
                                            BrowseStep step);

// Whether the shown picture is a file of its own: not a paste, not standard
// input, and something is shown at all.
bool ShownPictureHasFile();

// Where `lumy -` reads its picture from; null means stdin (tests hand in a file).
extern std::FILE* standardInputStream;

// Reads all of `stream` into *bytes. False with *error set when it cannot be
// read, or is larger than any picture the program takes could be.
bool ReadWholeStream(std::FILE* stream, std::vector<std::uint8_t>* bytes, std::string* error);

// The pages title: "Lumy 1.7 - NAME (page P of N)" while the shown file has
// more than one page, the plain title otherwise.
std::string PagedWindowTitle(const std::string& path, std::size_t page, std::size_t pageCount);
