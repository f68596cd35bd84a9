#include "import/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

}  // namespace

bool FileBytes::Open(const std::string& path)
{
    data_.Reset();
    size_ = 0;
    error_.clear();
    // O_NONBLOCK: opening a FIFO with no writer would otherwise wait forever.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error_ = std::strerror(errno);
        return false;
    }
    FdCloser closer(fd);
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        error_ = std::strerror(errno);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        error_ = "not a regular file";
        return false;
    }
    if (static_cast<std::uint64_t>(info.st_size) > kMaxFileBytes) {
        error_ = "file too large";
        return false;
    }
    const auto expected = static_cast<std::size_t>(info.st_size);
    ZeroedBlock data;
    if (!data.Allocate(expected)) {
        error_ = std::strerror(ENOMEM);
        return false;
    }
    // A file that shrinks meanwhile is read as far as it goes.
    std::size_t got = 0;
    while (got < expected) {
        const ssize_t n = ::read(fd, data.data() + got, expected - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error_ = std::strerror(errno);
            return false;
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    data_ = std::move(data);
    size_ = got;
    return true;
}
