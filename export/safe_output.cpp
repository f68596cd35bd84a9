#include "export/safe_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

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

std::string DirectoryOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

mode_t NewFileMode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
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

    buffer_.reset(new (std::nothrow) std::uint8_t[kBufferBytes]);
    if (!buffer_)
        return false;

    std::string pattern = DirectoryOf(target_) + "/.lumy-save-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    fd_ = mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0)
        return false;
    temporary_ = name.data();

    if (replacing_) {
        // Keep the replaced file's owner where allowed, and its permissions.
        if (fchown(fd_, existing.st_uid, existing.st_gid) != 0) {
            // Not the owner: the new file stays ours, as any new file would.
        }
        failed_ = fchmod(fd_, existing.st_mode & 07777) != 0;
    } else {
        failed_ = fchmod(fd_, NewFileMode()) != 0;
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
            SyncDirectory(DirectoryOf(target_));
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
