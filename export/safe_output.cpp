#include "export/safe_output.h"

#include "image/file_path.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>

namespace {

// The file a path stands for: a symbolic link is followed, so a save through
// it replaces the file it points at and leaves the link in place.
std::string ResolveTarget(const std::string& path)
{
    struct stat info {};
    if (lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        char resolved[PATH_MAX];
        if (realpath(path.c_str(), resolved))
            return resolved;
    }
    return path;
}

// The folder a path's file is in; "." for a bare name.
std::string FolderOf(const std::string& path)
{
    const std::string directory = DirectoryOf(path);
    return directory.empty() ? "." : directory;
}

// Sixty-four bits for a temporary name: the kernel's, or when it has none to
// give, the clock and a counter (a clash only costs another try).
std::uint64_t NameBits()
{
    std::uint64_t bits = 0;
    if (getrandom(&bits, sizeof bits, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof bits))
        return bits;
    static std::atomic<std::uint64_t> counter{0};
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (static_cast<std::uint64_t>(now.tv_nsec) << 20) ^ static_cast<std::uint64_t>(now.tv_sec) ^
           (counter.fetch_add(1) * 0x9E3779B97F4A7C15ull) ^ static_cast<std::uint64_t>(getpid());
}

// Creates a new temporary file in the directory; its descriptor, or -1. The
// file is asked for with mode 0666 and the kernel takes the umask (or the
// folder's default ACL) off, as for any new file: nothing here reads or
// changes the process's umask, which other threads share.
int CreateTemporary(const std::string& directory, std::string* name)
{
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_";
    constexpr int kTries = 100;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        std::uint64_t bits = NameBits();
        std::string candidate = directory + "/.lumy-save-";
        for (int i = 0; i < 8; ++i, bits >>= 6)
            candidate += kLetters[bits & 63];
        const int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            *name = std::move(candidate);
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

// After a rename the directory entry is durable only once the directory is synced.
void SyncDirectory(const std::string& directory)
{
    const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    fsync(fd);
    close(fd);
}

}  // namespace

SafeOutput::~SafeOutput()
{
    Discard();
}

bool SafeOutput::Open(const std::string& path)
{
    Discard();
    if (path.empty())
        return false;
    target_ = ResolveTarget(path);

    struct stat existing {};
    replacing_ = stat(target_.c_str(), &existing) == 0;
    if (replacing_ && !S_ISREG(existing.st_mode))
        return false;
    // The rename below needs only the folder's write permission; the file's
    // own says whether the user may change it. A read-only file is left
    // alone, as the shell's > leaves it.
    if (replacing_ && faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0)
        return false;

    buffer_.reset(new (std::nothrow) std::uint8_t[kBufferBytes]);
    if (!buffer_)
        return false;

    fd_ = CreateTemporary(FolderOf(target_), &temporary_);
    if (fd_ < 0)
        return false;

    if (replacing_) {
        // Keep the replaced file's owner where allowed, and its permissions.
        if (fchown(fd_, existing.st_uid, existing.st_gid) != 0) {
            // Not the owner: the new file stays ours, as any new file would.
        }
        failed_ = fchmod(fd_, existing.st_mode & 07777) != 0;
    }
    fill_ = 0;
    return !failed_;
}

bool SafeOutput::WriteAll(const std::uint8_t* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t done = write(fd_, data, size);
        if (done < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (done == 0)
            return false;
        data += done;
        size -= static_cast<std::size_t>(done);
    }
    return true;
}

void SafeOutput::Drain()
{
    if (ok() && fill_ > 0 && !WriteAll(buffer_.get(), fill_))
        failed_ = true;
    fill_ = 0;
}

void SafeOutput::Write(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (size == 0)
        return;
    if (size <= kBufferBytes - fill_) {
        std::memcpy(buffer_.get() + fill_, bytes, size);
        fill_ += size;
        return;
    }
    // Large blocks (pixel data) go straight to the file.
    Drain();
    if (ok() && !WriteAll(bytes, size))
        failed_ = true;
}

bool SafeOutput::Commit()
{
    if (fd_ < 0)
        return false;
    Drain();
    // Replacing a file: make the new bytes durable before the old ones go.
    bool good = ok() && (!replacing_ || fsync(fd_) == 0);
    good = (close(fd_) == 0) && good;
    fd_ = -1;
    if (good && std::rename(temporary_.c_str(), target_.c_str()) == 0) {
        temporary_.clear();
        if (replacing_)
            SyncDirectory(FolderOf(target_));
        buffer_.reset();
        return true;
    }
    Discard();
    return false;
}

void SafeOutput::Discard()
{
    if (fd_ >= 0)
        close(fd_);
    fd_ = -1;
    if (!temporary_.empty())
        unlink(temporary_.c_str());
    temporary_.clear();
    buffer_.reset();
    fill_ = 0;
    failed_ = false;
}
