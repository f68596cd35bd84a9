// lumy-convert: load, edit and save pictures without a window, on the same
// code the viewer runs (detection, decoders, operations, writers).
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <thread>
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

// More threads than this only wait on one another.
constexpr unsigned long kMostJobs = 1024;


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
                 "       lumy-convert [EDIT...] -f FORMAT [-j N] -o DIRECTORY INPUT...\n"
                 "\n"
                 "Reads OS/2 and Windows BMP, GIF, PCX, Targa, TIFF, Sun PM, PNG and JPEG files.\n"
                 "FORMAT is one of win-bmp, os2-bmp, sun-pm, gif, pcx, png, jpeg; without -f it\n"
                 "follows OUTPUT's extension (.bmp Windows BMP, .pm, .gif, .pcx, .png, .jpg or .jpeg).\n"
                 "\n"
                 "  --info FILE      print the format, size, planes, depth and colours of FILE\n"
                 "  -f FORMAT        the format to write\n"
                 "  -o DIRECTORY     convert each INPUT into DIRECTORY under its own name\n"
                 "  --quality N      JPEG quality, 1 to 100 (default 90)\n"
                 "  -j N             with -o, convert N files at a time (default: one per core);\n"
                 "                   the output and messages are those of one at a time\n"
                 "  --help           show this text\n"
                 "  --version        show the version\n"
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
    const BITMAPINFOHEADER2& header = loaded.picture.header;
    std::printf("format: %s\nwidth: %u\nheight: %u\nplanes: %u\nbits: %u\ncolors: %u\n", loaded.formatName.c_str(),
                header.cx, header.cy, static_cast<unsigned>(header.cPlanes), static_cast<unsigned>(header.cBitCount),
                header.cclrUsed);
    return kExitOk;
}

// Converts one file; what it has to say goes to *messages (the batch prints
// each file's messages in input order, whichever finishes first).
int ConvertOne(const std::string& input, const std::string& output, const OutputFormat& format,
               std::string* messages)
{
    DecodeResult loaded;
    if (!Load(input, &loaded)) {
        *messages += LoadFailureText(input, loaded.reason);
        return kExitLoadFailed;
    }
    if (!ApplyEdits(&loaded.picture)) {
        *messages += "lumy-convert: an edit could not be applied to " + input + "\n";
        return kExitSaveFailed;
    }
    const int written = format.code == FORMAT_JPEG ? WriteJpeg(loaded.picture.View(), output, jpegQuality)
                                                   : WritePicture(loaded.picture.View(), output, format.code);
    if (written != kSaveOk) {
        *messages += std::string(SAVE_FAILED_TEXT) + "\n" + output + "\n";
        return kExitSaveFailed;
    }
    return kExitOk;
}

// One input of a batch: where it goes, and once converted, its exit status
// and messages.
struct BatchItem {
    std::string input;
    std::string output;
    bool duplicate = false;  // another input earlier in the list already writes output
    bool done = false;       // guarded by Batch::mutex
    int status = kExitOk;
    std::string messages;
};

struct Batch {
    std::vector<BatchItem> items;
    const OutputFormat* format = nullptr;
    std::size_t next = 0;  // the first item no worker has taken; guarded by mutex
    std::mutex mutex;
    std::condition_variable finished;
};

void RunItem(BatchItem& item, const OutputFormat& format)
{
    if (item.duplicate) {
        item.messages += "lumy-convert: " + item.input + " would replace the output of an earlier input\n" +
                         SAVE_FAILED_TEXT + "\n" + item.output + "\n";
        item.status = kExitSaveFailed;
        return;
    }
    item.status = ConvertOne(item.input, item.output, format, &item.messages);
}

// Takes items in input order until none is left. Nothing of the load, edit
// and save path keeps mutable state between files (the few library globals
// are serialised where they are used), so workers share nothing but the batch.
void BatchWorker(Batch* batch)
{
    for (;;) {
        BatchItem* item = nullptr;
        {
            const std::lock_guard<std::mutex> lock(batch->mutex);
            if (batch->next == batch->items.size())
                return;
            item = &batch->items[batch->next++];
        }
        RunItem(*item, *batch->format);
        {
            const std::lock_guard<std::mutex> lock(batch->mutex);
            item->done = true;
        }
        batch->finished.notify_one();
    }
}

int ConvertMany(const std::vector<std::string>& inputs, const std::string& directory, const OutputFormat& format,
                unsigned jobs)
{
    const bool showProgress = isatty(STDERR_FILENO);
    Batch batch;
    batch.format = &format;
    batch.items.resize(inputs.size());
    // Two inputs of the same name (a/x.bmp, b/x.gif) would land on one
    // output: the first in the list writes it, the others are refused, so
    // the outcome does not depend on which thread gets there first.
    std::set<std::string> claimed;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        BatchItem& item = batch.items[i];
        const std::filesystem::path input(inputs[i]);
        const std::filesystem::path output =
            std::filesystem::path(directory) / input.filename().replace_extension(format.extension);
        item.input = inputs[i];
        item.output = output.string();
        item.duplicate = !claimed.insert(output.lexically_normal().string()).second;
    }

    // Messages leave in input order, each file's once it and those before it
    // are done; one at a time, the progress line comes before the work.
    int worst = kExitOk;
    const std::size_t workerCount = std::min<std::size_t>(jobs, inputs.size());
    std::vector<std::thread> workers;
    if (workerCount > 1) {
        // Fewer threads than asked (the system refused more) still do the
        // whole batch; with none the files go one at a time below.
        for (std::size_t w = 0; w < workerCount; ++w) {
            try {
                workers.emplace_back(BatchWorker, &batch);
            } catch (const std::system_error&) {
                break;
            }
        }
    }
    for (std::size_t i = 0; i < batch.items.size(); ++i) {
        BatchItem& item = batch.items[i];
        if (showProgress)
            std::fprintf(stderr, "[%zu/%zu] %s -> %s\n", i + 1, inputs.size(), item.input.c_str(),
                         item.output.c_str());
        if (workers.empty()) {
            RunItem(item, format);
        } else {
            std::unique_lock<std::mutex> lock(batch.mutex);
            batch.finished.wait(lock, [&] { return item.done; });
        }
        std::fputs(item.messages.c_str(), stderr);
        worst = std::max(worst, item.status);
    }
    for (std::thread& worker : workers)
        worker.join();
    return worst;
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
            jpegQuality = static_cast<int>(quality);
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
        return ConvertMany(operands, outputDirectory, *format, jobs);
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
    std::string messages;
    const int status = ConvertOne(operands[0], operands[1], *format, &messages);
    std::fputs(messages.c_str(), stderr);
    return status;
}
