#include "import/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "image/image_limits.h"

bool ByteSource::Read(void* out, std::size_t count)
{
    const std::uint8_t* p = Take(count);
    if (!p)
        return false;
    if (count)
        std::memcpy(out, p, count);
    return true;
}

namespace {

// No reader needs more bytes than twice the largest pixel buffer (an
// uncompressed 24-bit file plus any run-length overhead stays well inside).
constexpr std::uint64_t kMaxFileBytes = 2 * kMaxImageBytes;

class FdCloser {
public:
    explicit FdCloser(int fd) : fd_(fd) {}
    ~FdCloser() { ::close(fd_); }

private:
    int fd_;
};

// Opens path for reading when it is a regular file no larger than any reader
// needs; -1 with *error set otherwise. The caller closes the descriptor.
int OpenRegularFile(const std::string& path, std::uint64_t* size, std::string* error)
{
    // O_NONBLOCK: opening a FIFO with no writer would otherwise wait forever.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *error = std::strerror(errno);
        return -1;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        *error = std::strerror(errno);
    } else if (!S_ISREG(info.st_mode)) {
        *error = "not a regular file";
    } else if (static_cast<std::uint64_t>(info.st_size) > kMaxFileBytes) {
        *error = "file too large";
    } else {
        *size = static_cast<std::uint64_t>(info.st_size);
        return fd;
    }
    ::close(fd);
    return -1;
}

// Reads up to count bytes from the start of the file; the bytes read, or -1
// with *error set. A file that shrinks meanwhile is read as far as it goes.
std::int64_t ReadFromStart(int fd, std::uint8_t* out, std::size_t count, std::string* error)
{
    std::size_t got = 0;
    while (got < count) {
        const ssize_t n = ::pread(fd, out + got, count - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *error = std::strerror(errno);
            return -1;
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(got);
}

}  // namespace

bool FileBytes::Open(const std::string& path)
{
    data_.Reset();
    size_ = 0;
    error_.clear();
    std::uint64_t fileSize = 0;
    const int fd = OpenRegularFile(path, &fileSize, &error_);
    if (fd < 0)
        return false;
    FdCloser closer(fd);
    const auto expected = static_cast<std::size_t>(fileSize);
    ZeroedBlock data;
    if (!data.Allocate(expected)) {
        error_ = std::strerror(ENOMEM);
        return false;
    }
    const std::int64_t got = ReadFromStart(fd, data.data(), expected, &error_);
    if (got < 0)
        return false;
    data_ = std::move(data);
    size_ = static_cast<std::size_t>(got);
    return true;
}

bool FileHead::Read(const std::string& path)
{
    data_.clear();
    error_.clear();
    std::uint64_t fileSize = 0;
    const int fd = OpenRegularFile(path, &fileSize, &error_);
    if (fd < 0)
        return false;
    FdCloser closer(fd);
    data_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(fileSize, kFileHeadBytes)));
    const std::int64_t got = ReadFromStart(fd, data_.data(), data_.size(), &error_);
    if (got < 0) {
        data_.clear();
        return false;
    }
    data_.resize(static_cast<std::size_t>(got));
    return true;
}
