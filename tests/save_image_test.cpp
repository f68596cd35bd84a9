// SaveImageFile and the safe save under every writer: the dispatch, failures
// that leave an existing file byte for byte, a full disk, read-only files and
// directories, missing directories, kept permissions and links, new files'
// modes under saves in several threads.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <fstream>
#include <thread>

#include "app/save_image.h"
#include "export/safe_output.h"
#include "tests/writer_fixtures.h"

namespace {

constexpr FormatCode kAllFormats[] = {FORMAT_WIN3_BMP, FORMAT_OS2_BMP, FORMAT_SUN_PM, FORMAT_GIF, FORMAT_PCX};
const std::vector<std::uint8_t> kOldBytes = {'o', 'l', 'd', 0, 1, 2, 3};

class SaveImageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::ResetProgramState();
        // 64 × 64, 8 bits, 16 colours: every writer takes it and writes several kilobytes.
        test::SetImage(64, 64, 8, test::DistinctColors(16, true),
                       [](std::uint32_t x, std::uint32_t y) { return (x * 5 + y * 3 + x * y) % 16; });
    }
    void TearDown() override { test::ResetProgramState(); }
    test::TempDir dir;
};

TEST_F(SaveImageTest, DispatchesEveryFormatAndRefusesOthers)
{
    for (const FormatCode format : kAllFormats) {
        const std::string number = std::to_string(format);
        const auto path = dir.File("f" + number);
        EXPECT_EQ(SaveImageFile(path, format), 0) << format;
        EXPECT_GT(std::filesystem::file_size(path), 100u);
    }
    EXPECT_EQ(test::ReadFile(dir.File("f2"))[0], 'B');
    EXPECT_EQ(test::ReadFile(dir.File("f20"))[0], 'V');
    EXPECT_EQ(test::ReadFile(dir.File("f25"))[0], 'G');
    EXPECT_EQ(test::ReadFile(dir.File("f26"))[0], 10);
    const auto before = test::DirectoryNames(dir.path());
    for (const FormatCode other : {FORMAT_UNKNOWN, FORMAT_TIFF, FORMAT_TARGA, FORMAT_MSP, FORMAT_OS2_BMP2})
        EXPECT_EQ(SaveImageFile(dir.File("x"), other), -1);
    EXPECT_EQ(test::DirectoryNames(dir.path()), before);
}

TEST_F(SaveImageTest, ReplacingAFileKeepsItsPermissions)
{
    for (const FormatCode format : kAllFormats) {
        const auto path = dir.File("p");
        test::WriteFile(path, kOldBytes);
        ASSERT_EQ(chmod(path.c_str(), 0640), 0);
        ASSERT_EQ(SaveImageFile(path, format), 0);
        struct stat info {};
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0640u) << format;
        EXPECT_NE(test::ReadFile(path), kOldBytes);
    }
    EXPECT_EQ(test::DirectoryNames(dir.path()), std::vector<std::string>{"p"});
}

TEST_F(SaveImageTest, NewFilesGetTheUsualPermissions)
{
    const mode_t mask = umask(022);
    ASSERT_EQ(SaveImageFile(dir.File("n.gif"), FORMAT_GIF), 0);
    umask(mask);
    struct stat info {};
    ASSERT_EQ(stat(dir.File("n.gif").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
}

// The process's umask as the kernel shows it, read without changing it; -1
// where /proc does not show it.
int VisibleUmask()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("Umask:", 0) == 0)
            return std::stoi(line.substr(6), nullptr, 8);
    }
    return -1;
}

// Saves in several threads at once (lumy-convert -j): every new file gets
// 0666 less the umask, and the umask is never touched, not even for a moment
// (a thread watching it the whole time never sees it change).
TEST_F(SaveImageTest, NewFilesSavedInParallelTakeTheUmaskAndLeaveItAlone)
{
    const mode_t previous = umask(027);
    constexpr int kThreads = 4;
    constexpr int kFilesEach = 250;
    std::atomic<int> running{kThreads};
    std::vector<std::thread> savers;
    for (int t = 0; t < kThreads; ++t) {
        savers.emplace_back([&, t] {
            for (int i = 0; i < kFilesEach; ++i) {
                SafeOutput out;
                if (out.Open(dir.File(std::to_string(t) + "-" + std::to_string(i)).string())) {
                    out.Put(static_cast<std::uint8_t>(i));
                    out.Commit();
                }
            }
            --running;
        });
    }
    bool umaskChanged = false;
    const bool watched = VisibleUmask() >= 0;
    while (watched && running > 0)
        umaskChanged = umaskChanged || VisibleUmask() != 027;
    for (std::thread& saver : savers)
        saver.join();
    EXPECT_EQ(umask(previous), 027u);
    EXPECT_FALSE(umaskChanged) << "a save changed the umask while others ran";
    std::vector<std::string> wrongModes;
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kFilesEach; ++i) {
            const std::string name = std::to_string(t) + "-" + std::to_string(i);
            struct stat info {};
            if (stat(dir.File(name).c_str(), &info) != 0 || (info.st_mode & 07777) != 0640)
                wrongModes.push_back(name);
        }
    }
    EXPECT_TRUE(wrongModes.empty()) << wrongModes.size() << " files not 0640, the first "
                                    << (wrongModes.empty() ? "" : wrongModes.front());
}

TEST_F(SaveImageTest, SavingThroughALinkReplacesItsTarget)
{
    test::WriteFile(dir.File("real.bmp"), kOldBytes);
    std::filesystem::create_symlink("real.bmp", dir.File("link.bmp"));
    ASSERT_EQ(SaveImageFile(dir.File("link.bmp"), FORMAT_WIN3_BMP), 0);
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link.bmp")));
    EXPECT_EQ(test::ReadFile(dir.File("real.bmp"))[0], 'B');
}

TEST_F(SaveImageTest, RefusedImagesLeaveAnExistingFileAlone)
{
    const auto path = dir.File("keep");
    test::WriteFile(path, kOldBytes);
    test::SetImage(300, 1, 24, {}, [](std::uint32_t x, std::uint32_t) { return x * 0x0101u; });  // 300 colours
    EXPECT_EQ(SaveImageFile(path, FORMAT_GIF), -1);
    EXPECT_EQ(SaveImageFile(path, FORMAT_PCX), -1);
    test::SetImage(4, 4, 2, {}, [](auto, auto) { return 0u; });
    for (const FormatCode format : kAllFormats)
        EXPECT_LT(SaveImageFile(path, format), 0) << format;
    EXPECT_EQ(test::ReadFile(path), kOldBytes);
    EXPECT_EQ(test::DirectoryNames(dir.path()), std::vector<std::string>{"keep"});
}

TEST_F(SaveImageTest, MissingDirectoryOrDirectoryTargetFailsCleanly)
{
    std::filesystem::create_directory(dir.File("sub"));
    for (const FormatCode format : kAllFormats) {
        EXPECT_EQ(SaveImageFile(dir.File("none/x.img"), format), -2) << format;
        EXPECT_EQ(SaveImageFile(dir.File("sub"), format), -2) << format;
        EXPECT_EQ(SaveImageFile("", format), -2) << format;
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.File("sub")));
    EXPECT_EQ(test::DirectoryNames(dir.path()), std::vector<std::string>{"sub"});
}

TEST_F(SaveImageTest, ReadOnlyDirectoryFailsCleanly)
{
    const auto ro = dir.File("ro");
    std::filesystem::create_directory(ro);
    test::WriteFile(ro / "old", kOldBytes);
    ASSERT_EQ(chmod(ro.c_str(), 0555), 0);
    // Directory permissions bind only an ordinary user: a superuser test saves
    // from a child that has become one.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(100);
        if (access(ro.c_str(), W_OK) == 0)
            _exit(101);
        int wrong = 0;
        for (const FormatCode format : kAllFormats) {
            wrong += SaveImageFile(ro / "new", format) != -2;
            wrong += SaveImageFile(ro / "old", format) != -2;
        }
        _exit(wrong);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    chmod(ro.c_str(), 0755);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) >= 100)
        GTEST_SKIP() << "cannot save as a user bound by directory permissions";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "saves that did not fail with -2";
    EXPECT_EQ(test::ReadFile(ro / "old"), kOldBytes);
    EXPECT_EQ(test::DirectoryNames(ro), std::vector<std::string>{"old"});
}

// A file the user may not write is not replaced, though the folder would let
// a rename do it; the save fails as one that cannot create its file.
TEST_F(SaveImageTest, AReadOnlyFileIsNotReplaced)
{
    const auto shared = dir.File("shared");
    std::filesystem::create_directory(shared);
    ASSERT_EQ(chmod(shared.c_str(), 0777), 0);
    const auto keep = shared / "keep.bmp";
    test::WriteFile(keep, kOldBytes);
    ASSERT_EQ(chmod(keep.c_str(), 0444), 0);
    // A superuser may write any file: the save runs in a child that has
    // become an ordinary user (the folder stays writable for it).
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(100);
        if (access(keep.c_str(), W_OK) == 0 || access(shared.c_str(), W_OK | X_OK) != 0)
            _exit(101);
        int wrong = 0;
        for (const FormatCode format : kAllFormats)
            wrong += SaveImageFile(keep, format) != kSaveCannotCreate;
        _exit(wrong);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) >= 100)
        GTEST_SKIP() << "cannot save as a user bound by file permissions";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "saves that did not fail with -2";
    EXPECT_EQ(test::ReadFile(keep), kOldBytes);
    EXPECT_EQ(test::DirectoryNames(shared), std::vector<std::string>{"keep.bmp"});
    struct stat info {};
    ASSERT_EQ(stat(keep.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0444u);
}

// A disk that fills up during the write, made with a file size limit in a
// child process: every writer reports the failure, the file it would have
// replaced keeps its bytes and no temporary file stays.
TEST_F(SaveImageTest, AFullDiskIsAFailureAndLosesNothing)
{
    const int expected[] = {-3, -3, -3, -1, -3};
    for (std::size_t i = 0; i < std::size(kAllFormats); ++i) {
        SCOPED_TRACE(kAllFormats[i]);
        const auto path = dir.File("victim");
        test::WriteFile(path, kOldBytes);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{200, 200};
            setrlimit(RLIMIT_FSIZE, &limit);
            _exit(-SaveImageFile(path, kAllFormats[i]));
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(-WEXITSTATUS(status), expected[i]);
        EXPECT_EQ(test::ReadFile(path), kOldBytes);
        EXPECT_EQ(test::DirectoryNames(dir.path()), std::vector<std::string>{"victim"});
    }
}

}  // namespace
