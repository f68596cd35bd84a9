// lumy-convert: load, edit and save pictures without a window, on the same
// code the viewer runs (detection, decoders, operations, writers).
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "export/jpeg_turn.h"
#include "export/writers.h"
#include "import/exif_orientation.h"
#include "import/file_bytes.h"
#include "import/decoders.h"
#include "resources/message_texts.h"
#include "tools/convert_batch.h"
#include "tools/convert_edits.h"
#include "formats/format_table.h"
#include "formats/load_picture.h"

namespace {

// More threads than this only wait on one another.
constexpr unsigned long kMostJobs = 1024;

// The formats lumy-convert writes, as "a, b or c": their -f names, or the
// extensions a save adds or takes.
std::string ListOfWords(const std::vector<std::string>& words)
{
    std::string text;
    for (std::size_t i = 0; i < words.size(); ++i)
        text += (i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + words[i];
    return text;
}

std::string ConvertNames()
{
    std::vector<std::string> names;
    for (const FormatRow& row : Formats())
        if (row.encode && row.convertName)
            names.push_back(row.convertName);
    return ListOfWords(names);
}

std::string OutputExtensions()
{
    std::vector<std::string> extensions;
    for (const FormatRow& row : Formats()) {
        if (!row.encode)
            continue;
        std::string_view list = row.extensions;
        while (!list.empty()) {
            const std::size_t end = std::min(list.find(' '), list.size());
            const std::string extension = "." + std::string(list.substr(0, end));
            if (std::find(extensions.begin(), extensions.end(), extension) == extensions.end())
                extensions.push_back(extension);
            list.remove_prefix(std::min(end + 1, list.size()));
        }
    }
    return ListOfWords(extensions);
}

std::string ReadFormatNames()
{
    std::vector<std::string> names;
    for (const FormatRow& row : Formats())
        if (row.decode)
            names.push_back(row.name);
    std::string text = ListOfWords(names);
    const std::size_t lastOr = text.rfind(" or ");
    return lastOr == std::string::npos ? text : text.replace(lastOr, 4, " and ");
}

// Quality and lossless mode of the converter's saves (--quality, --lossless).
SaveSettings saveSettings;
// --quality was given: a JPEG is re-encoded even when it could be turned losslessly.
bool qualityGiven = false;
// --strip: no Exif, XMP or IPTC in what is written.
bool stripMetadata = false;

// The picture read from each input, from 0 (--page counts from 1), and the
// largest page number taken (more than any file can hold).
constexpr unsigned long long kMostPages = 1u << 30;
std::size_t pageIndex = 0;

void PrintUsage(std::FILE* out)
{
    std::fprintf(out,
                 "usage: lumy-convert --info FILE\n"
                 "       lumy-convert [EDIT...] [-f FORMAT] INPUT OUTPUT\n"
                 "       lumy-convert [EDIT...] -f FORMAT [-j N] -o DIRECTORY INPUT...\n"
                 "\n"
                 "Reads %s files.\n"
                 "FORMAT is one of %s; without -f it\n"
                 "follows OUTPUT's extension (%s; .bmp is a Windows BMP).\n"
                 "\n"
                 "  --info FILE      print the format, size, planes, depth and colours of FILE\n"
                 "  -f FORMAT        the format to write\n"
                 "  -o DIRECTORY     convert each INPUT into DIRECTORY under its own name\n"
                 "  --quality N      JPEG quality, 1 to 100 (default 90)\n"
                 "  --lossless       exact pixels, for the formats that have a lossless mode\n"
                 "  --page N         read page N (from 1) of a TIFF, or frame N of a GIF,\n"
                 "                   animated WebP or JPEG XL, or AVIF sequence, instead of\n"
                 "                   the first\n"
                 "  --strip          write no Exif, XMP or IPTC metadata\n"
                 "  -j N             with -o, convert N files at a time (default: one per core);\n"
                 "                   the output and messages are those of one at a time\n"
                 "  --help           show this text\n"
                 "  --version        show the version\n"
                 "%s"
                 "\n"
                 "Exit status: 0 done, 1 a file could not be read, 2 a file could not be saved,\n"
                 "64 wrong usage or two inputs that would write one output.\n",
                 ReadFormatNames().c_str(), ConvertNames().c_str(), OutputExtensions().c_str(), EditUsage());
}

int UsageError(const std::string& message)
{
    std::fprintf(stderr, "lumy-convert: %s\n", message.c_str());
    PrintUsage(stderr);
    return kExitUsage;
}

// .bmp means a Windows bitmap (the first bitmap row); the OS/2 one is chosen with -f os2-bmp.
const FormatRow* FormatByExtension(const std::string& path)
{
    return FindFormatByExtension(std::filesystem::path(path).extension().string());
}

// Loads the file as the viewer's Open does and makes the picture what its
// record would hold (the colour count of the depth). The refusal's
// reason is left in loaded->reason.
bool Load(const std::string& path, DecodeResult* loaded)
{
    *loaded = LoadPicturePage(path, pageIndex);
    if (!loaded->ok())
        return false;
    if (!AsDisplayed(&loaded->picture)) {
        *loaded = Refuse("out of memory");
        return false;
    }
    return true;
}

// What the load passed over, a line each (an unusable colour profile).
std::string WarningText(const DecodeResult& loaded)
{
    std::string text;
    for (const std::string& warning : loaded.warnings)
        text += "lumy-convert: " + warning + "\n";
    return text;
}

// The message the viewer shows, the file, and why.
std::string LoadFailureText(const std::string& path, const std::string& reason)
{
    return std::string(UNSUPPORTED_FORMAT_TEXT) + "\n" + path + "\nlumy-convert: " + reason + "\n";
}

int ShowInfo(const std::string& path)
{
    DecodeResult loaded;
    if (!Load(path, &loaded)) {
        std::fputs(LoadFailureText(path, loaded.reason).c_str(), stderr);
        return kExitLoadFailed;
    }
    std::fputs(WarningText(loaded).c_str(), stderr);
    const BITMAPINFOHEADER2& header = loaded.picture.header;
    std::printf("format: %s\nwidth: %u\nheight: %u\nplanes: %u\nbits: %u\ncolors: %u\n", loaded.formatName.c_str(),
                header.cx, header.cy, static_cast<unsigned>(header.cPlanes), static_cast<unsigned>(header.cBitCount),
                header.cclrUsed);
    return kExitOk;
}

// How a JPEG to JPEG conversion went when tried without decoding.
enum class TurnOutcome { Done, ReEncode, SaveFailed };

// A JPEG saved as JPEG without --quality, with no edits but mirrors and
// quarter turns, is turned losslessly, its Exif orientation applied in the
// same step. When that one turn would move a partial edge block, the caller
// re-encodes instead, and says so.
TurnOutcome TurnJpeg(const std::string& input, const DecodeResult& loaded, const std::string& output,
                     std::string* messages)
{
    Turn edits;
    if (!EditsAsTurn(&edits))
        return TurnOutcome::ReEncode;
    FileBytes file;
    if (!file.Open(input))
        return TurnOutcome::ReEncode;
    const Metadata* metadata = loaded.picture.metadata.get();
    const int orientation = metadata ? ExifBlockOrientation(metadata->exif) : 1;
    const Turn turn = Turn::FromExifOrientation(orientation).Then(edits);
    switch (WriteTurnedJpeg(file.bytes(), turn, stripMetadata ? nullptr : metadata, output)) {
    case JpegTurnResult::Written:
        return TurnOutcome::Done;
    case JpegTurnResult::EdgeBlocks:
        *messages += "lumy-convert: re-encoded (edge blocks)\n";
        return TurnOutcome::ReEncode;
    case JpegTurnResult::NotTurnable:
        return TurnOutcome::ReEncode;
    case JpegTurnResult::CannotCreate:
    case JpegTurnResult::WriteFailed:
        break;
    }
    return TurnOutcome::SaveFailed;
}

// Converts one file; what it has to say goes to *messages (the batch prints
// each file's messages in input order, whichever finishes first).
int ConvertOne(const std::string& input, const std::string& output, const FormatRow& format, std::string* messages)
{
    DecodeResult loaded;
    if (!Load(input, &loaded)) {
        *messages += LoadFailureText(input, loaded.reason);
        return kExitLoadFailed;
    }
    if (loaded.formatName == "JPEG" && format.code == FORMAT_JPEG && !qualityGiven) {
        const TurnOutcome turned = TurnJpeg(input, loaded, output, messages);
        if (turned == TurnOutcome::Done)
            return kExitOk;
        if (turned == TurnOutcome::SaveFailed) {
            *messages += std::string(SAVE_FAILED_TEXT) + "\n" + output + "\n";
            return kExitSaveFailed;
        }
    }
    *messages += WarningText(loaded);
    if (stripMetadata)
        loaded.picture.metadata.reset();
    if (!ApplyEdits(&loaded.picture)) {
        *messages += "lumy-convert: an edit could not be applied to " + input + "\n";
        return kExitSaveFailed;
    }
    const int written = format.encode(loaded.picture.View(), output, saveSettings);
    if (written != kSaveOk) {
        *messages += std::string(SAVE_FAILED_TEXT) + "\n" + output + "\n";
        return kExitSaveFailed;
    }
    return kExitOk;
}

// The conversion of one file into the format, as the batch runs it.
ConvertFunction ConvertTo(const FormatRow& format)
{
    return [&format](const std::string& input, const std::string& output, std::string* messages) {
        return ConvertOne(input, output, format, messages);
    };
}

int ConvertMany(const std::vector<std::string>& inputs, const std::string& directory, const FormatRow& format,
                unsigned jobs)
{
    std::vector<BatchItem> items(inputs.size());
    std::vector<std::string> outputs;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const std::filesystem::path input(inputs[i]);
        items[i].input = inputs[i];
        items[i].output =
            (std::filesystem::path(directory) / input.filename().replace_extension(OutputExtension(format))).string();
        outputs.push_back(items[i].output);
    }
    // Two inputs that would write one file (a/x.bmp and b/x.gif, or A.bmp
    // and a.gif on a disk that ignores case) are refused before anything is
    // converted: no output may depend on which thread gets there first.
    {
        FileSystemOutputNames names;
        const std::vector<OutputClash> clashes = FindOutputClashes(outputs, names);
        for (const OutputClash& clash : clashes) {
            const BatchItem& first = items[clash.first];
            const BatchItem& second = items[clash.second];
            std::string text =
                "lumy-convert: " + first.input + " and " + second.input + " would both be written to " + first.output;
            if (second.output != first.output)
                text += " (" + second.output + " is the same file there)";
            std::fprintf(stderr, "%s\n", text.c_str());
        }
        if (!clashes.empty())
            return kExitUsage;
    }
    return RunBatch(items, jobs, ConvertTo(format), isatty(STDERR_FILENO), stderr);
}

// -j N: a whole number of files at a time, at least one.
bool ParseJobs(const std::string& value, unsigned* jobs)
{
    if (value.empty() || value[0] < '0' || value[0] > '9')
        return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long parsed = std::strtoul(value.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || parsed < 1 || parsed > kMostJobs)
        return false;
    *jobs = static_cast<unsigned>(parsed);
    return true;
}

// --page N: a whole number from 1, kept as an index from 0.
bool ParsePage(const std::string& value, std::size_t* index)
{
    if (value.empty() || value[0] < '0' || value[0] > '9')
        return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long parsed = std::strtoull(value.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || parsed < 1 || parsed > kMostPages)
        return false;
    *index = static_cast<std::size_t>(parsed - 1);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> operands;
    std::string formatName;
    std::string outputDirectory;
    std::string infoFile;
    bool info = false;
    unsigned jobs = std::max(1u, std::thread::hardware_concurrency());

    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            PrintUsage(stdout);
            return kExitOk;
        }
        if (arg == "--version") {
            std::puts("lumy " LUMY_VERSION);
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
            saveSettings.quality = static_cast<int>(quality);
            qualityGiven = true;
            continue;
        }
        if (arg == "--strip") {
            stripMetadata = true;
            continue;
        }
        if (arg == "--page") {
            if (i + 1 >= argc)
                return UsageError("--page needs a value");
            const std::string value = argv[++i];
            if (!ParsePage(value, &pageIndex))
                return UsageError("--page takes a page number from 1");
            continue;
        }
        if (arg == "--lossless") {
            saveSettings.lossless = true;
            continue;
        }
        if (arg == "-j") {
            if (i + 1 >= argc)
                return UsageError("-j needs a value");
            if (!ParseJobs(argv[++i], &jobs))
                return UsageError("-j takes a number of files from 1 to " + std::to_string(kMostJobs));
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

    const FormatRow* format = nullptr;
    if (!formatName.empty()) {
        format = FindFormatByConvertName(formatName);
        if (!format)
            return UsageError("unknown format " + formatName + " (choose " + ConvertNames() + ")");
    }

    if (!outputDirectory.empty()) {
        if (operands.empty())
            return UsageError("no input files");
        if (!format)
            return UsageError("-o needs -f FORMAT");
        if (saveSettings.lossless && !format->hasLossless)
            return UsageError(std::string("--lossless does not apply to ") + format->convertName);
        return ConvertMany(operands, outputDirectory, *format, jobs);
    }

    if (operands.size() != 2)
        return UsageError("expected INPUT and OUTPUT");
    if (!format) {
        format = FormatByExtension(operands[1]);
        if (!format)
            return UsageError("cannot tell the format from " + operands[1] + " (use " + OutputExtensions() +
                              ", or -f " + ConvertNames() + ")");
    }
    if (saveSettings.lossless && !format->hasLossless)
        return UsageError(std::string("--lossless does not apply to ") + format->convertName);
    BatchItem item;
    item.input = operands[0];
    item.output = operands[1];
    RunItem(item, ConvertTo(*format));
    std::fputs(item.messages.c_str(), stderr);
    return item.status;
}
