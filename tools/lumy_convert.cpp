// lumy-convert: load, edit and save pictures without a window, on the same
// code the viewer runs (detection, decoders, operations, writers).
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "export/writers.h"
#include "import/decoders.h"
#include "resources/message_texts.h"
#include "tools/convert_edits.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitLoadFailed = 1;
constexpr int kExitSaveFailed = 2;
constexpr int kExitUsage = 64;


struct OutputFormat {
    const char* name;
    FormatCode code;
    const char* extension;
};

constexpr OutputFormat kOutputFormats[] = {
    {"win-bmp", FORMAT_WIN3_BMP, ".bmp"}, {"os2-bmp", FORMAT_OS2_BMP, ".bmp"}, {"sun-pm", FORMAT_SUN_PM, ".pm"},
    {"gif", FORMAT_GIF, ".gif"},          {"pcx", FORMAT_PCX, ".pcx"},       {"png", FORMAT_PNG, ".png"},
    {"jpeg", FORMAT_JPEG, ".jpg"},
};

// JPEG quality of the converter's saves (--quality).
int jpegQuality = kDefaultJpegQuality;

void PrintUsage(std::FILE* out)
{
    std::fprintf(out,
                 "usage: lumy-convert --info FILE\n"
                 "       lumy-convert [EDIT...] [-f FORMAT] INPUT OUTPUT\n"
                 "       lumy-convert [EDIT...] -f FORMAT -o DIRECTORY INPUT...\n"
                 "\n"
                 "Reads OS/2 and Windows BMP, GIF, PCX, Targa, TIFF, Sun PM, PNG and JPEG files.\n"
                 "FORMAT is one of win-bmp, os2-bmp, sun-pm, gif, pcx, png, jpeg; without -f it\n"
                 "follows OUTPUT's extension (.bmp Windows BMP, .pm, .gif, .pcx, .png, .jpg or .jpeg).\n"
                 "\n"
                 "  --info FILE      print the format, size, planes, depth and colours of FILE\n"
                 "  -f FORMAT        the format to write\n"
                 "  -o DIRECTORY     convert each INPUT into DIRECTORY under its own name\n"
                 "  --quality N      JPEG quality, 1 to 100 (default 90)\n"
                 "  --help           show this text\n"
                 "%s"
                 "\n"
                 "Exit status: 0 done, 1 a file could not be read, 2 a file could not be saved,\n"
                 "64 wrong usage.\n",
                 EditUsage());
}

int UsageError(const std::string& message)
{
    std::fprintf(stderr, "lumy-convert: %s\n", message.c_str());
    PrintUsage(stderr);
    return kExitUsage;
}

const OutputFormat* FormatByName(const std::string& name)
{
    for (const OutputFormat& format : kOutputFormats) {
        if (name == format.name)
            return &format;
    }
    return nullptr;
}

std::string LowerCase(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// .bmp means a Windows bitmap; the OS/2 one is chosen with -f os2-bmp.
const OutputFormat* FormatByExtension(const std::string& path)
{
    const std::string extension = LowerCase(std::filesystem::path(path).extension().string());
    if (extension == ".bmp")
        return FormatByName("win-bmp");
    if (extension == ".jpeg")
        return FormatByName("jpeg");
    for (const OutputFormat& format : kOutputFormats) {
        if (extension == format.extension)
            return &format;
    }
    return nullptr;
}

// Loads the file as the viewer's Open does and makes the picture what its
// display side would hold (the colour count of the depth). The refusal's
// reason is left in loaded->reason.
bool Load(const std::string& path, DecodeResult* loaded)
{
    *loaded = LoadPicture(path);
    if (!loaded->ok())
        return false;
    if (!AsDisplayed(&loaded->picture)) {
        *loaded = Refuse("out of memory");
        return false;
    }
    return true;
}

// The message the viewer shows, the file, and why.
int ReportLoadFailure(const std::string& path, const std::string& reason)
{
    std::fprintf(stderr, "%s\n%s\nlumy-convert: %s\n", UNSUPPORTED_FORMAT_TEXT, path.c_str(), reason.c_str());
    return kExitLoadFailed;
}

int ShowInfo(const std::string& path)
{
    DecodeResult loaded;
    if (!Load(path, &loaded))
        return ReportLoadFailure(path, loaded.reason);
    const BITMAPINFOHEADER2& header = loaded.picture.header;
    std::printf("format: %s\nwidth: %u\nheight: %u\nplanes: %u\nbits: %u\ncolors: %u\n", loaded.formatName.c_str(),
                header.cx, header.cy, static_cast<unsigned>(header.cPlanes), static_cast<unsigned>(header.cBitCount),
                header.cclrUsed);
    return kExitOk;
}

int ConvertOne(const std::string& input, const std::string& output, const OutputFormat& format)
{
    DecodeResult loaded;
    if (!Load(input, &loaded))
        return ReportLoadFailure(input, loaded.reason);
    if (!ApplyEdits(&loaded.picture)) {
        std::fprintf(stderr, "lumy-convert: an edit could not be applied to %s\n", input.c_str());
        return kExitSaveFailed;
    }
    const int written = format.code == FORMAT_JPEG ? WriteJpeg(loaded.picture.View(), output, jpegQuality)
                                                   : WritePicture(loaded.picture.View(), output, format.code);
    if (written != kSaveOk) {
        std::fprintf(stderr, "%s\n%s\n", SAVE_FAILED_TEXT, output.c_str());
        return kExitSaveFailed;
    }
    return kExitOk;
}

int ConvertMany(const std::vector<std::string>& inputs, const std::string& directory, const OutputFormat& format)
{
    const bool showProgress = isatty(STDERR_FILENO);
    int worst = kExitOk;
    std::set<std::string> written;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const std::filesystem::path input(inputs[i]);
        const std::filesystem::path output =
            std::filesystem::path(directory) / input.filename().replace_extension(format.extension);
        if (showProgress)
            std::fprintf(stderr, "[%zu/%zu] %s -> %s\n", i + 1, inputs.size(), inputs[i].c_str(), output.c_str());
        // Two inputs of the same name (a/x.bmp, b/x.gif) would land on one
        // output: the second must not replace what the first just wrote.
        if (!written.insert(output.lexically_normal().string()).second) {
            std::fprintf(stderr, "lumy-convert: %s would replace the output of an earlier input\n%s\n%s\n",
                         inputs[i].c_str(), SAVE_FAILED_TEXT, output.c_str());
            worst = std::max(worst, kExitSaveFailed);
            continue;
        }
        const int result = ConvertOne(inputs[i], output.string(), format);
        if (result > worst)
            worst = result;
    }
    return worst;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> operands;
    std::string formatName;
    std::string outputDirectory;
    std::string infoFile;
    bool info = false;

    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            PrintUsage(stdout);
            return kExitOk;
        }
        if (arg == "--info") {
            if (i + 1 >= argc)
                return UsageError("--info needs a file");
            info = true;
            infoFile = argv[++i];
            continue;
        }
        if (arg == "--quality") {
            if (i + 1 >= argc)
                return UsageError("--quality needs a value");
            const std::string value = argv[++i];
            char* end = nullptr;
            const long quality = std::strtol(value.c_str(), &end, 10);
            if (value.empty() || *end != '\0' || quality < 1 || quality > 100)
                return UsageError("--quality takes a number from 1 to 100");
            jpegQuality = static_cast<int>(quality);
            continue;
        }
        if (arg == "-f" || arg == "-o") {
            if (i + 1 >= argc)
                return UsageError(arg + " needs a value");
            (arg == "-f" ? formatName : outputDirectory) = argv[++i];
            continue;
        }
        std::string error;
        const int edit = ParseEditOption(argc, argv, i, error);
        if (edit < 0)
            return UsageError(error);
        if (edit > 0)
            continue;
        if (arg.size() > 1 && arg[0] == '-' && arg != "--")
            return UsageError("unknown option " + arg);
        if (arg == "--") {
            for (++i; i < argc; ++i)
                operands.emplace_back(argv[i]);
            break;
        }
        operands.push_back(arg);
    }

    if (info) {
        if (!operands.empty())
            return UsageError("--info takes one file");
        return ShowInfo(infoFile);
    }

    const OutputFormat* format = nullptr;
    if (!formatName.empty()) {
        format = FormatByName(formatName);
        if (!format)
            return UsageError("unknown format " + formatName +
                              " (choose win-bmp, os2-bmp, sun-pm, gif, pcx, png or jpeg)");
    }

    if (!outputDirectory.empty()) {
        if (operands.empty())
            return UsageError("no input files");
        if (!format)
            return UsageError("-o needs -f FORMAT");
        return ConvertMany(operands, outputDirectory, *format);
    }

    if (operands.size() != 2)
        return UsageError("expected INPUT and OUTPUT");
    if (!format) {
        format = FormatByExtension(operands[1]);
        if (!format)
            return UsageError("cannot tell the format from " + operands[1] +
                              " (use .bmp, .pm, .gif, .pcx, .png, .jpg or .jpeg, or -f win-bmp, os2-bmp, sun-pm, "
                              "gif, pcx, png or jpeg)");
    }
    return ConvertOne(operands[0], operands[1], *format);
}
