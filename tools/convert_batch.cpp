#include "tools/convert_batch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <map>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "resources/message_texts.h"

namespace {

struct Batch {
    std::vector<BatchItem>* items = nullptr;
    const ConvertFunction* convert = nullptr;
    std::size_t next = 0;  // the first item no worker has taken; guarded by mutex
    std::mutex mutex;
    std::condition_variable finished;
};

// Takes items in input order until none is left. Nothing of the load, edit
// and save path keeps mutable state between files (the few library globals
// are serialised where they are used), so workers share nothing but the batch.
void BatchWorker(Batch* batch)
{
    for (;;) {
        BatchItem* item = nullptr;
        {
            const std::lock_guard<std::mutex> lock(batch->mutex);
            if (batch->next == batch->items->size())
                return;
            item = &(*batch->items)[batch->next++];
        }
        RunItem(*item, *batch->convert);
        {
            const std::lock_guard<std::mutex> lock(batch->mutex);
            item->done = true;
        }
        batch->finished.notify_one();
    }
}

std::string KeyOf(const struct stat& info)
{
    return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
}

}  // namespace

void RunItem(BatchItem& item, const ConvertFunction& convert)
{
    std::string reason;
    try {
        item.status = convert(item.input, item.output, &item.messages);
        return;
    } catch (const std::bad_alloc&) {
        reason = "out of memory";
    } catch (const std::exception& error) {
        reason = error.what();
    } catch (...) {
        reason = "unexpected error";
    }
    item.messages +=
        "lumy-convert: " + item.input + ": " + reason + "\n" + SAVE_FAILED_TEXT + "\n" + item.output + "\n";
    item.status = kExitSaveFailed;
}

int RunBatch(std::vector<BatchItem>& items, unsigned jobs, const ConvertFunction& convert, bool showProgress,
             std::FILE* out)
{
    Batch batch;
    batch.items = &items;
    batch.convert = &convert;
    // Messages leave in input order, each file's once it and those before it
    // are done; one at a time, the progress line comes before the work.
    int worst = kExitOk;
    const std::size_t workerCount = std::min<std::size_t>(jobs, items.size());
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
    for (std::size_t i = 0; i < items.size(); ++i) {
        BatchItem& item = items[i];
        if (showProgress)
            std::fprintf(out, "[%zu/%zu] %s -> %s\n", i + 1, items.size(), item.input.c_str(), item.output.c_str());
        if (workers.empty()) {
            RunItem(item, convert);
        } else {
            std::unique_lock<std::mutex> lock(batch.mutex);
            batch.finished.wait(lock, [&] { return item.done; });
        }
        std::fputs(item.messages.c_str(), out);
        worst = std::max(worst, item.status);
    }
    for (std::thread& worker : workers)
        worker.join();
    return worst;
}

FileSystemOutputNames::FileSystemOutputNames() : prefix_(".lumy-name-" + std::to_string(getpid()) + "-")
{
}

FileSystemOutputNames::~FileSystemOutputNames()
{
    for (const std::string& probe : probes_)
        unlink(probe.c_str());
}

std::string FileSystemOutputNames::FileKey(const std::string& path)
{
    const std::filesystem::path output(path);
    const std::string probe = (output.parent_path() / (prefix_ + output.filename().string())).string();
    const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    struct stat info {};
    if (fd >= 0) {
        probes_.push_back(probe);
        const bool known = fstat(fd, &info) == 0;
        close(fd);
        return known ? KeyOf(info) : std::string();
    }
    // Taken: by the probe of a name this one folds onto, or by one an earlier
    // run left. Either way the file there is the one this name stands for.
    if (errno == EEXIST && stat(probe.c_str(), &info) == 0)
        return KeyOf(info);
    return {};  // a folder that is missing or not writable: the conversion will say so
}

std::vector<OutputClash> FindOutputClashes(const std::vector<std::string>& outputs, OutputNames& names)
{
    std::vector<OutputClash> clashes;
    std::map<std::string, std::size_t> firstOfPath;
    std::map<std::string, std::size_t> firstOfFile;
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const std::string path = std::filesystem::path(outputs[i]).lexically_normal().string();
        const auto [samePath, newPath] = firstOfPath.emplace(path, i);
        if (!newPath) {
            clashes.push_back({samePath->second, i});
            continue;
        }
        const std::string key = names.FileKey(outputs[i]);
        if (key.empty())
            continue;
        const auto [sameFile, newFile] = firstOfFile.emplace(key, i);
        if (!newFile)
            clashes.push_back({sameFile->second, i});
    }
    return clashes;
}
