// The one way the writers put a file on disk. The bytes go to a temporary
// file beside the target; only when all of them were written does the
// temporary file replace the target, so a failed save never truncates or
// half-writes a file the user had, and never leaves a partial file behind.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class SafeOutput {
public:
    SafeOutput() = default;
    SafeOutput(const SafeOutput&) = delete;
    SafeOutput& operator=(const SafeOutput&) = delete;
    // Removes the temporary file when Commit did not run or failed.
    ~SafeOutput();

    // Creates the temporary file beside path. False when it cannot be made
    // (missing or read-only directory, path names a directory, no memory),
    // or when path names a file the user may not write. A new file gets mode
    // 0666 less the umask, as any program's new file does.
    bool Open(const std::string& path);

    // Buffered output. A failed write is remembered; later bytes are dropped.
    void Put(std::uint8_t byte)
    {
        if (fill_ == kBufferBytes)
            Drain();
        buffer_[fill_++] = byte;
    }
    void Write(const void* data, std::size_t size);

    // True while every byte so far was taken.
    bool ok() const { return fd_ >= 0 && !failed_; }

    // Writes what is buffered and replaces the target by the temporary file,
    // which takes the permissions of the file it replaces. False on any
    // failure; the target is then as it was and the temporary file is gone.
    bool Commit();

private:
    static constexpr std::size_t kBufferBytes = std::size_t{1} << 18;

    void Drain();
    bool WriteAll(const std::uint8_t* data, std::size_t size);
    void Discard();

    std::unique_ptr<std::uint8_t[]> buffer_;
    std::size_t fill_ = 0;
    int fd_ = -1;
    bool failed_ = false;
    bool replacing_ = false;  // the target existed when the temporary file was made
    std::string target_;
    std::string temporary_;
};
