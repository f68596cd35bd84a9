// lumy-convert's batch: a conversion that throws in a worker (an allocation
// that fails) is one failed file, not the end of the program; outputs that
// are one file are found before anything is converted, on the file system
// and on a folder that folds case.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/test_support.h"
#include "tools/convert_batch.h"

namespace {

using Names = std::vector<std::string>;
const std::string kSaveFailed = "Error. The file could not be saved correctly.";

std::vector<BatchItem> Items(const Names& inputs)
{
    std::vector<BatchItem> items;
    for (const std::string& input : inputs) {
        BatchItem item;
        item.input = input;
        item.output = "out/" + input + ".png";
        items.push_back(item);
    }
    return items;
}

// Whatever RunBatch printed to a temporary file.
std::string Printed(std::FILE* file)
{
    std::rewind(file);
    std::string text;
    for (int c; (c = std::fgetc(file)) != EOF;)
        text += static_cast<char>(c);
    return text;
}

TEST(ConvertBatch, AConversionThatThrowsInAWorkerIsOneFailedFile)
{
    // b runs out of memory, d fails with another exception, c fails as a
    // conversion does; the others are converted.
    const ConvertFunction convert = [](const std::string& input, const std::string&, std::string* messages) {
        if (input == "b")
            throw std::bad_alloc();
        if (input == "d")
            throw std::runtime_error("no more threads");
        if (input == "c") {
            *messages += "cannot read c\n";
            return kExitLoadFailed;
        }
        *messages += "did " + input + "\n";
        return kExitOk;
    };
    for (unsigned jobs : {1u, 2u, 4u}) {
        SCOPED_TRACE(jobs);
        std::vector<BatchItem> items = Items({"a", "b", "c", "d", "e"});
        std::FILE* out = std::tmpfile();
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(RunBatch(items, jobs, convert, false, out), kExitSaveFailed);
        EXPECT_EQ(Printed(out), "did a\n"
                                "lumy-convert: b: out of memory\n" +
                                    kSaveFailed + "\nout/b.png\n" +
                                    "cannot read c\n"
                                    "lumy-convert: d: no more threads\n" +
                                    kSaveFailed + "\nout/d.png\n" + "did e\n");
        std::fclose(out);
        EXPECT_EQ(items[0].status, kExitOk);
        EXPECT_EQ(items[1].status, kExitSaveFailed);
        EXPECT_EQ(items[2].status, kExitLoadFailed);
        EXPECT_EQ(items[3].status, kExitSaveFailed);
        EXPECT_EQ(items[4].status, kExitOk);
    }
}

// A folder that ignores case, as vfat and exFAT do: a name's file is its
// lower-case form.
class CaseFoldingFolder : public OutputNames {
public:
    std::string FileKey(const std::string& path) override
    {
        std::string key = path;
        for (char& c : key)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return key;
    }
};

// A folder that cannot tell (missing, not writable).
class SilentFolder : public OutputNames {
public:
    std::string FileKey(const std::string&) override { return {}; }
};

TEST(ConvertBatch, OutputsThatAreOneFileClash)
{
    const Names outputs = {"out/A.png", "out/b.png", "out/a.png", "out/./b.png", "out/B.PNG", "out/c.png"};
    CaseFoldingFolder folding;
    SilentFolder silent;
    const struct {
        const char* name;
        OutputNames& names;
        std::vector<std::pair<std::size_t, std::size_t>> want;
    } cases[] = {
        {"case folding", folding, {{0, 2}, {1, 3}, {1, 4}}},
        {"names only", silent, {{1, 3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<std::size_t, std::size_t>> found;
        for (const OutputClash& clash : FindOutputClashes(outputs, c.names))
            found.emplace_back(clash.first, clash.second);
        EXPECT_EQ(found, c.want);
    }
}

// The file system's answer: here (a disk that keeps case) A.png and a.png are
// two files; the probes leave nothing behind and touch no file that is there.
TEST(ConvertBatch, TheFileSystemTellsWhichNamesAreOneFile)
{
    test::TempDir dir;
    test::WriteFile(dir.File("a.png"), {'o', 'l', 'd'});
    const std::string folder = dir.path().string() + "/";
    const Names outputs = {folder + "A.png", folder + "a.png", folder + "b.png", folder + "a.png",
                           folder + "missing/a.png"};
    std::vector<OutputClash> clashes;
    {
        FileSystemOutputNames names;
        EXPECT_EQ(names.FileKey(outputs[2]), names.FileKey(outputs[2]));
        EXPECT_NE(names.FileKey(outputs[0]), names.FileKey(outputs[1]));
        EXPECT_EQ(names.FileKey(outputs[4]), "");
        clashes = FindOutputClashes(outputs, names);
    }
    ASSERT_EQ(clashes.size(), 1u);
    EXPECT_EQ(clashes[0].first, 1u);
    EXPECT_EQ(clashes[0].second, 3u);
    Names left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, Names{"a.png"});
    EXPECT_EQ(test::ReadFile(dir.File("a.png")), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
}

}  // namespace
