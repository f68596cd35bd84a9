/*
 * Gathers helpers the reader tests share: a temporary directory removed on destruction, whole-file
 * byte reads and writes, shell commands run through popen, and decodes by ImageMagick's convert to
 * compare against. DisplayRgb turns the record's picture back into top-first RGB, so it can be
 * compared byte for byte with what PeerRgb dumps. ResetProgramState clears the program's global
 * state, and LoadLikeViewer runs the program's own loading steps on that state. DecimalCommaLocale
 * switches LC_NUMERIC for its lifetime and puts back the name it saved. WindowsBmpSkeleton and
 * GifImageData build small file images by hand for fixtures.
 */
#include "tests/test_support.h"

#include "image/endian.h"

#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "app/browse_list.h"
#include "app/edit_history.h"
#include "app/image_record.h"
#include "app/load_ahead.h"
#include "shell/display_bitmap.h"
#include "app/pointer.h"
#include "app/readers.h"
#include "image/image_limits.h"
#include "tests/headless/headless.h"

namespace test {

TempDir::TempDir()
{
    std::random_device random;
    // The name joins the process id with a random number, so parallel test processes, or two
    // directories in one process, are unlikely to collide.
    path_ = std::filesystem::temp_directory_path() /
            ("lumy-test-" + std::to_string(getpid()) + "-" + std::to_string(random()));
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir()
{
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ignored);
}

void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // Reads bytes until end of stream; a file that cannot be opened gives an empty vector.
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::string Quoted(const std::string& text)
{
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted += '\'';
    quoted += text;
    quoted += '\'';
    return quoted;
}

int Run(const std::string& command, std::string* output)
{
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    std::string text;
    char buffer[4096];
    std::size_t got;
    // All output is drained before pclose, so the child never stalls on a full pipe.
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        text.append(buffer, got);
    const int status = pclose(pipe);
    if (output)
        *output = text;
    // A failed popen and a command ended by a signal both give -1; otherwise the shell's exit code
    // comes back, for example 127 when the command is not found.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ImageMagick()
{
    return "/usr/bin/convert";
}

namespace {

bool UseDecimalCommaLocale()
{
    // Each candidate is accepted only if it really gives a comma as decimal point. A name that
    // loads with a point leaves LC_NUMERIC changed, and the caller restores it.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8"})
        if (std::setlocale(LC_NUMERIC, name) && std::localeconv()->decimal_point[0] == ',')
            return true;
    return false;
}

}  // namespace

DecimalCommaLocale::DecimalCommaLocale()
{
    // Passing nullptr only queries the locale. The name is copied because a later setlocale call
    // may overwrite the returned buffer.
    const char* current = std::setlocale(LC_NUMERIC, nullptr);
    previous_ = current ? current : "C";
    if (UseDecimalCommaLocale()) {
        active_ = true;
        return;
    }
    // Compiled once per test process; glibc reads LOCPATH at every setlocale.
    static const TempDir compiled;
    // Being static, this runs localedef at most once per process, however many guards are built.
    // Success is judged by the setlocale attempt below, not by the exit status.
    static const int made =
        Run("localedef -c -i de_DE -f UTF-8 '" + compiled.File("de_DE.UTF-8").string() + "' >/dev/null 2>&1");
    (void)made;
    // Pointing LOCPATH at the compiled directory lets the next setlocale find de_DE.UTF-8 there.
    // It stays set for the rest of the process.
    setenv("LOCPATH", compiled.path().c_str(), 1);
    active_ = UseDecimalCommaLocale();
    if (!active_)
        std::setlocale(LC_NUMERIC, previous_.c_str());
}

DecimalCommaLocale::~DecimalCommaLocale()
{
    // The saved name is restored whether or not the comma locale took effect.
    std::setlocale(LC_NUMERIC, previous_.c_str());
}

bool HaveImageMagick()
{
    std::string out;
    // Both a zero exit status and the word ImageMagick in the version text are required.
    return Run(ImageMagick() + " -version 2>/dev/null", &out) == 0 && out.find("ImageMagick") != std::string::npos;
}

std::vector<std::uint8_t> PeerRgb(const std::filesystem::path& file, int* width, int* height)
{
    std::string size;
    // The info: format prints "width height", which the stream parses into the out-parameters. If
    // convert fails, the text is empty and the outputs keep their values.
    Run(ImageMagick() + " '" + file.string() + "' -format '%w %h' info:", &size);
    std::istringstream(size) >> *width >> *height;
    // The raw dump lies beside the image and is deleted once read.
    const std::filesystem::path raw = file.string() + ".rgb";
    Run(ImageMagick() + " '" + file.string() + "' -depth 8 rgb:'" + raw.string() + "'");
    std::vector<std::uint8_t> rgb = ReadFile(raw);
    std::filesystem::remove(raw);
    return rgb;
}

std::vector<std::uint8_t> DisplayRgb()
{
    const BITMAPINFOHEADER2& header = Record().picture().header;
    const auto& colors = Record().picture().colors;
    // Picture rows are padded to RowSize bytes and stored bottom row first. Output row y therefore
    // reads memory row cy-1-y; with cy 2, output row 0 comes from memory row 1.
    const std::uint64_t rowSize = RowSize(header.cx, header.cBitCount);
    std::vector<std::uint8_t> rgb;
    rgb.reserve(std::size_t{3} * header.cx * header.cy);
    for (std::uint32_t y = 0; y < header.cy; ++y) {
        const std::uint8_t* row = Record().picture().bits.data() + (header.cy - 1 - y) * rowSize;
        for (std::uint32_t x = 0; x < header.cx; ++x) {
            switch (header.cBitCount) {
            case 1: {
                // Bits are taken most significant first, and a set bit shows as black.
                const bool set = (row[x / 8] >> (7 - x % 8)) & 1;
                const std::uint8_t v = set ? 0 : 255;
                rgb.insert(rgb.end(), {v, v, v});
                break;
            }
            case 4:
            case 8: {
                const unsigned index =
                    header.cBitCount == 8 ? row[x] : ((x % 2 == 0) ? row[x / 2] >> 4 : row[x / 2] & 15);
                // An index past the table shows as black, the zero RGB2.
                const RGB2 c = index < colors.size() ? colors[index] : RGB2{};
                rgb.insert(rgb.end(), {c.bRed, c.bGreen, c.bBlue});
                break;
            }
            case 24:
                // 24-bit rows store blue, green, red, so the bytes are reversed here.
                rgb.insert(rgb.end(), {row[3 * x + 2], row[3 * x + 1], row[3 * x]});
                break;
            default:
                // Any other depth gives an empty vector, which MaxDifference treats as a mismatch.
                return {};
            }
        }
    }
    return rgb;
}

void ResetProgramState()
{
    // Each piece of global state the tests touch is cleared: load-ahead, image, display bitmap,
    // name, format name, edit history, browse state, the standard input stream and the headless
    // layer.
    ResetLoadAhead(0);
    ReleaseImage();
    DropDisplayBitmap();
    RenameImage("");
    NoteFormatName("");
    ClearEditHistory(0);
    browseState = BrowseState{};
    standardInputStream = nullptr;
    headless::Reset();
}

bool LoadLikeViewer(const std::string& path)
{
    // Releasing first means a failed load starts from an empty record. The name is set before
    // loading, and a failure releases again so no partial picture is left.
    ReleaseImage();
    RenameImage(path);
    if (LoadImageFile(path) != 0) {
        ReleaseImage();
        return false;
    }
    // The display bitmap and pointer are only set up after a successful load. The result is the
    // record's own loaded flag.
    CreateDisplayBitmap(0);
    RestorePointer();
    return Record().loaded();
}

std::vector<std::uint8_t> WindowsBmpSkeleton(std::uint32_t width, std::uint32_t height, std::uint16_t bits,
                                             std::uint32_t colorCount)
{
    // Bits per row are rounded up to whole 32-bit words: width 3 at 24 bits is 72 bits, which
    // makes 3 words, or 12 bytes.
    const std::uint32_t rowSize = (width * bits + 31) / 32 * 4;
    // The offset adds the 14-byte file header, the 40-byte info header and 4 bytes per table
    // entry.
    const std::uint32_t offset = 14 + 40 + 4 * colorCount;
    std::vector<std::uint8_t> f(offset + rowSize * height, 0);
    f[0] = 'B';
    f[1] = 'M';
    // Fields at offsets 2 (file size), 10 (data offset), 14 (header size), 18 (width), 22
    // (height), 26 (planes), 28 (bits) and 46 (colours used) are filled. The rest stay zero, which
    // includes compression 0, uncompressed.
    PutU32Le(&f[2], static_cast<std::uint32_t>(f.size()));
    PutU32Le(&f[10], offset);
    PutU32Le(&f[14], 40);
    PutU32Le(&f[18], width);
    PutU32Le(&f[22], height);
    PutU16Le(&f[26], 1);
    PutU16Le(&f[28], bits);
    PutU32Le(&f[46], colorCount);
    return f;
}

std::vector<std::uint8_t> GifImageData(const std::vector<std::uint8_t>& indices)
{
    // Example: indices {1, 2, 3} give codes 4, 1, 2, 4, 3, 5.
    std::vector<int> codes;
    for (std::size_t i = 0; i < indices.size(); ++i) {
        if (i % 2 == 0)
            codes.push_back(4);
        codes.push_back(indices[i]);
    }
    codes.push_back(5);
    // Code i occupies bits 3i to 3i+2, low bit first. Six codes take 18 bits, which round up to 3
    // bytes.
    std::vector<std::uint8_t> data((codes.size() * 3 + 7) / 8, 0);
    for (std::size_t i = 0; i < codes.size(); ++i)
        for (int bit = 0; bit < 3; ++bit)
            if (codes[i] & (1 << bit))
                data[(i * 3 + bit) / 8] |= static_cast<std::uint8_t>(1 << ((i * 3 + bit) % 8));
    std::vector<std::uint8_t> blocks = {2};  // initial code size
    // Data goes out in sub-blocks of at most 255 bytes, each preceded by its length. The zero
    // length pushed after the loop ends the image data.
    for (std::size_t at = 0; at < data.size(); at += 255) {
        const std::size_t n = std::min<std::size_t>(255, data.size() - at);
        blocks.push_back(static_cast<std::uint8_t>(n));
        blocks.insert(blocks.end(), data.begin() + static_cast<long>(at), data.begin() + static_cast<long>(at + n));
    }
    blocks.push_back(0);
    return blocks;
}

}  // namespace test
