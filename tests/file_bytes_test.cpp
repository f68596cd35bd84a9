// Whole-file input and the bounded byte source every decoder reads through.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include "import/byte_source.h"
#include "import/file_bytes.h"
#include "tests/test_support.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(FileBytes, ReadsARegularFileWhole)
{
    test::TempDir dir;
    // A zero and a 255 among the bytes show that every byte value comes through.
    const Bytes content = {1, 2, 3, 0, 255};
    test::WriteFile(dir.File("five"), content);
    // An empty regular file opens successfully with no bytes.
    test::WriteFile(dir.File("empty"), {});
    FileBytes file;
    ASSERT_TRUE(file.Open(dir.File("five").string()));
    EXPECT_EQ(Bytes(file.bytes().begin(), file.bytes().end()), content);
    // A successful open leaves no error text.
    EXPECT_TRUE(file.error().empty());
    ASSERT_TRUE(file.Open(dir.File("empty").string()));
    EXPECT_TRUE(file.bytes().empty());
}

// A FIFO without a writer would block a plain open or read forever; it is
// refused at once, as are directories and devices.
TEST(FileBytes, RefusesWhatIsNotARegularFile)
{
    test::TempDir dir;
    const auto fifo = dir.File("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A FIFO, the temporary directory itself, and a character device are tried in turn.
    for (const std::string& path : {fifo.string(), dir.path().string(), std::string("/dev/null")}) {
        FileBytes file;
        EXPECT_FALSE(file.Open(path)) << path;
        EXPECT_EQ(file.error(), "not a regular file") << path;
        // A refusal also leaves no bytes behind.
        EXPECT_TRUE(file.bytes().empty()) << path;
    }
}

TEST(FileBytes, GivesTheSystemsWordsWhenItCannotOpen)
{
    test::TempDir dir;
    FileBytes file;
    EXPECT_FALSE(file.Open(dir.File("missing").string()));
    EXPECT_EQ(file.error(), "No such file or directory");
    // A name below a missing directory fails with the same text.
    EXPECT_FALSE(file.Open(dir.File("missing/below").string()));
    EXPECT_EQ(file.error(), "No such file or directory");
}

TEST(FileBytes, GivesTheSystemsWordsWhenPermissionIsDenied)
{
    test::TempDir dir;
    FileBytes file;
    const auto locked = dir.File("locked");
    test::WriteFile(locked, {1, 2, 3});
    // Mode 0 removes every permission from the file.
    ASSERT_EQ(chmod(locked.c_str(), 0), 0);
    // Root reads the file anyway, so the denial cannot be shown for that user.
    if (access(locked.c_str(), R_OK) == 0)
        GTEST_SKIP() << "this user reads files without read permission (root)";
    EXPECT_FALSE(file.Open(locked.string()));
    EXPECT_EQ(file.error(), "Permission denied");
}

TEST(ByteSource, EveryReadStaysInsideTheBytes)
{
    const Bytes data = {0x12, 0x34, 0x56, 0x78, 0x9A};
    ByteSource source{ByteSpan(data)};
    std::uint32_t u32 = 0;
    ASSERT_TRUE(source.U32Le(&u32));
    // Little-endian: 12 34 56 78 read as 0x78563412.
    EXPECT_EQ(u32, 0x78563412u);
    EXPECT_EQ(source.remaining(), 1u);
    // Too few bytes: the read fails and the position stays.
    EXPECT_FALSE(source.U32Be(&u32));
    std::uint16_t u16 = 0;
    EXPECT_FALSE(source.U16Le(&u16));
    // Both failed reads left the position at 4.
    EXPECT_EQ(source.position(), 4u);
    EXPECT_EQ(source.Take(2), nullptr);
    // Next gives the byte as an int, and -1 once nothing is left.
    EXPECT_EQ(source.Next(), 0x9A);
    EXPECT_EQ(source.Next(), -1);
    std::uint8_t u8 = 0;
    EXPECT_FALSE(source.U8(&u8));
    EXPECT_TRUE(source.AtEnd());

    // Seeks and skips beyond the end fail; to the end itself they succeed.
    EXPECT_FALSE(source.Seek(6));
    // The largest offset must fail rather than wrap around.
    EXPECT_FALSE(source.Seek(UINT64_MAX));
    // Seeking to exactly the size, 5, is allowed.
    EXPECT_TRUE(source.Seek(5));
    EXPECT_TRUE(source.Seek(1));
    // From position 1, skipping 5 would reach 6, past the end; skipping 4 reaches 5.
    EXPECT_FALSE(source.Skip(5));
    EXPECT_FALSE(source.Skip(UINT64_MAX));
    EXPECT_TRUE(source.Skip(4));
    EXPECT_TRUE(source.Seek(1));
    // From position 1 the bytes 34 56 read big-endian as 0x3456, leaving position 3.
    ASSERT_TRUE(source.U16Be(&u16));
    EXPECT_EQ(u16, 0x3456);
    EXPECT_EQ(source.Take(UINT64_MAX), nullptr);
    std::uint8_t copy[3] = {};
    // Only two bytes remain, so three fail and two succeed, copying 78 9A.
    EXPECT_FALSE(source.Read(copy, 3));
    ASSERT_TRUE(source.Read(copy, 2));
    EXPECT_EQ(copy[1], 0x9A);

    // A default source holds no bytes.
    ByteSource empty;
    EXPECT_EQ(empty.Next(), -1);
    EXPECT_EQ(empty.Take(1), nullptr);
}

}  // namespace
