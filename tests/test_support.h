// Helpers shared by the tests: temporary files, little fixtures, peer tools.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace test {

// A directory of its own for the running test, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    std::filesystem::path File(const std::string& name) const { return path_ / name; }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path);

// The text in single quotes, for a shell command. (Built by appending: GCC 12
// warns falsely about `"'" + text + "'"` in optimised builds.)
std::string Quoted(const std::string& text);

// Runs a shell command; returns its exit status and fills output with what it printed.
int Run(const std::string& command, std::string* output = nullptr);

// True when an ImageMagick convert (not a stand-in) is installed.
bool HaveImageMagick();
// Path of ImageMagick's convert.
std::string ImageMagick();

// Raw RGB (red, green, blue per pixel, top row first) of an image as a peer decodes it.
std::vector<std::uint8_t> PeerRgb(const std::filesystem::path& file, int* width, int* height);

// Raw RGB, top row first, of the record's display side as the program shows it:
// 1-bit set bits black, palette indices looked up, 24-bit blue-green-red swapped.
std::vector<std::uint8_t> DisplayRgb();

// While it lives, the C library formats and reads numbers with a decimal
// comma (LC_NUMERIC of a German locale), as a desktop session may set it.
// Where the system has no such locale one is compiled into a temporary
// directory with localedef. active() is false when neither works.
class DecimalCommaLocale {
public:
    DecimalCommaLocale();
    ~DecimalCommaLocale();
    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;
    bool active() const { return active_; }

private:
    bool active_ = false;
    std::string previous_;
};

// Resets the record and the headless layer between tests.
void ResetProgramState();

// Loads a file the way the viewer's Open does; true on success.
bool LoadLikeViewer(const std::string& path);

// A Windows bitmap file of width x height at bits per pixel with a table of
// colorCount zero entries and zero rows: its headers filled in, table and
// rows (from offset 54 + 4 x colorCount) left for the caller.
std::vector<std::uint8_t> WindowsBmpSkeleton(std::uint32_t width, std::uint32_t height, std::uint16_t bits,
                                             std::uint32_t colorCount);

// A GIF image's data for 2-bit colour indices: the initial code size, the
// LZW codes in sub-blocks and the terminator. A clear code before every
// second literal keeps every code 3 bits wide (clear 4, end 5), packed low
// bits first.
std::vector<std::uint8_t> GifImageData(const std::vector<std::uint8_t>& indices);

}  // namespace test
