// lumy-convert's several inputs at a time: the outputs checked against one
// another before anything is converted, the conversions spread over worker
// threads, and each file's messages printed in input order.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

inline constexpr int kExitOk = 0;
inline constexpr int kExitLoadFailed = 1;
inline constexpr int kExitSaveFailed = 2;
inline constexpr int kExitUsage = 64;

// Converts one input into one output: adds what it has to say to *messages
// and returns the exit status. It may throw (out of memory); the batch
// reports such a file as failed and goes on.
using ConvertFunction = std::function<int(const std::string& input, const std::string& output, std::string* messages)>;

// One input of a batch: where it goes, and once converted its exit status and messages.
struct BatchItem {
    std::string input;
    std::string output;
    bool done = false;  // guarded by the batch's mutex
    int status = kExitOk;
    std::string messages;
};

// Converts the item; what the conversion throws makes it a failed save with
// the reason named, exit status 2.
void RunItem(BatchItem& item, const ConvertFunction& convert);

// Converts every item, `jobs` at a time, and prints each item's messages to
// `out` in input order, each once it and those before it are done (with
// showProgress a line before each item). Returns the worst exit status.
int RunBatch(std::vector<BatchItem>& items, unsigned jobs, const ConvertFunction& convert, bool showProgress,
             std::FILE* out);

// Tells which output paths a file system takes for one file. Each path's name
// is asked for as an empty probe file (".lumy-name-PID-" and the name) in
// the path's folder: a name that folds onto an earlier one (A.png and a.png
// on vfat or exFAT) finds that one's probe there. The probes go with the object.
class OutputNames {
public:
    virtual ~OutputNames() = default;
    // Equal for paths the file system holds as one file; empty when it cannot tell.
    virtual std::string FileKey(const std::string& path) = 0;
};

class FileSystemOutputNames final : public OutputNames {
public:
    FileSystemOutputNames();
    ~FileSystemOutputNames() override;
    FileSystemOutputNames(const FileSystemOutputNames&) = delete;
    FileSystemOutputNames& operator=(const FileSystemOutputNames&) = delete;
    std::string FileKey(const std::string& path) override;

private:
    std::string prefix_;
    std::vector<std::string> probes_;  // the probe files made here, removed at the end
};

// Two items whose outputs are one file: the earlier and the later index.
struct OutputClash {
    std::size_t first;
    std::size_t second;
};

// Every pair of outputs that name the same path, or that `names` finds to be
// one file. Each later output is paired with the first of its file.
std::vector<OutputClash> FindOutputClashes(const std::vector<std::string>& outputs, OutputNames& names);
