// Paging through a folder: the order and choice of files, and the Next and
// Previous picture commands on the headless window.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "app/browse_command.h"
#include "app/folder_browse.h"
#include "image/file_path.h"
#include "resources/ids.h"
#include "resources/resources.h"
#include "tests/shell_fixtures.h"

namespace {

using Names = std::vector<std::string>;

TEST(FolderBrowse, NaturalOrderOfNames)
{
    // Each pair: the first name comes strictly before the second.
    const struct {
        const char* before;
        const char* after;
    } pairs[] = {
        {"img2", "img10"},            // numbers by value
        {"IMG_9.jpg", "img_10.jpg"},  // and case ignored around them
        {"a.gif", "B.gif"},           // case ignored
        {"A.bmp", "a.BMP"},           // case twins: byte order
        {"a.BMP", "a.bmp"},
        {"img01", "img1"},   // equal values: byte order
        {"img1", "img002"},  // value first, leading zeros next
        {"x9", "x00010"},
        {"2", "10"},
        {"99999999999999999999998", "99999999999999999999999"},  // wider than any integer type
        {"9", "100000000000000000000000000000"},
        {"a1b2", "a1b10"},  // every run counts
        {"a", "a1"},        // a prefix first
        {"ab", "ABC"},
        {"-1", "1"},    // a byte below the digits
        {"1", "a"},     // digits before letters
        {"12x", "_x"},  // a number ranks as a digit among bytes
        {"_x", "a"},    // '_' folds nowhere, so it precedes the letters
        {"[x", "Z"},    // and 'Z' folds past '['
        {"photo 7.png", "photo 08.png"},
        {"", "0"},
    };
    for (const auto& p : pairs) {
        // Checking both directions proves the order is strict for each pair.
        EXPECT_TRUE(BrowseNameLess(p.before, p.after)) << p.before << " < " << p.after;
        EXPECT_FALSE(BrowseNameLess(p.after, p.before)) << p.after << " !< " << p.before;
    }
    // No name comes before itself.
    for (const char* name : {"", "x", "img10", "007"})
        EXPECT_FALSE(BrowseNameLess(name, name)) << name;

    // A whole folder sorts into one order, whatever order it came in.
    // img10 before IMG_9.jpg: digits come before '_'.
    const Names want = {"1.gif", "9.gif",  "10.gif",  "_x.pm", "A.bmp", "a.BMP", "a.bmp",     "aa.pcx",
                        "b.gif", "B2.tga", "b10.tga", "C.tif", "img2",  "img10", "IMG_9.jpg", "img_10.jpg"};
    Names names = want;
    std::reverse(names.begin(), names.end());
    // Sorting must give the same order from a reversed input and from a rotated one.
    std::sort(names.begin(), names.end(), BrowseNameLess);
    EXPECT_EQ(names, want);
    std::rotate(names.begin(), names.begin() + 7, names.end());
    std::sort(names.begin(), names.end(), BrowseNameLess);
    EXPECT_EQ(names, want);
}

TEST(FolderBrowse, CandidatesStepWrapAndSkipTheCurrentFile)
{
    const Names three = {"a.gif", "B.bmp", "c.pcx"};
    const struct {
        const char* name;
        Names names;
        const char* current;
        BrowseStep step;
        Names want;
    } cases[] = {
        {"next from the middle", three, "B.bmp", BrowseStep::Next, {"c.pcx", "a.gif"}},
        {"previous from the middle", three, "B.bmp", BrowseStep::Previous, {"a.gif", "c.pcx"}},
        {"next wraps at the end", three, "c.pcx", BrowseStep::Next, {"a.gif", "B.bmp"}},
        {"previous wraps at the start", three, "a.gif", BrowseStep::Previous, {"c.pcx", "B.bmp"}},
        {"case does not matter", three, "b.bmp", BrowseStep::Next, {"c.pcx", "a.gif", "B.bmp"}},
        {"current gone: next after its place", three, "b0.tif", BrowseStep::Next, {"c.pcx", "a.gif", "B.bmp"}},
        {"current gone: previous before its place", three, "b0.tif", BrowseStep::Previous, {"B.bmp", "a.gif", "c.pcx"}},
        {"current gone past the end", three, "z.gif", BrowseStep::Next, {"a.gif", "B.bmp", "c.pcx"}},
        {"only the current file", {"a.gif"}, "a.gif", BrowseStep::Next, {}},
        {"one other file", {"a.gif"}, "b.gif", BrowseStep::Previous, {"a.gif"}},
        {"empty folder", {}, "a.gif", BrowseStep::Next, {}},
    };
    // The current name is matched byte for byte: "b.bmp" is not "B.bmp", so it is treated as gone,
    // placed after B.bmp by byte order, and B.bmp is tried last.
    for (const auto& c : cases) {
        EXPECT_EQ(BrowseCandidates(c.names, c.current, c.step), c.want) << c.name;
        // The neighbour chosen is always the first candidate, or nothing when there are none.
        const std::optional<std::size_t> chosen = ChooseNeighbour(c.names, c.current, c.step);
        if (c.want.empty()) {
            EXPECT_FALSE(chosen) << c.name;
        } else {
            ASSERT_TRUE(chosen) << c.name;
            EXPECT_EQ(c.names[*chosen], c.want.front()) << c.name;
        }
    }
}

// A folder that hands out its entries and then fails, as a disk with a bad
// block or a stale network mount does (std::filesystem's ++ throws there).
class FailingFolder : public FolderSource {
public:
    FailingFolder(Names names, std::error_code failure) : names_(std::move(names)), failure_(failure) {}
    // Hands out the names in order, then reports the stored failure; with an empty error code this
    // is a plain end.
    bool Next(FolderEntry* entry, std::error_code& error) override
    {
        error.clear();
        if (next_ == names_.size()) {
            error = failure_;
            return false;
        }
        entry->name = names_[next_++];
        entry->path = "/failing/" + entry->name;
        // Names containing ".dir" are reported as not regular files.
        entry->regularFile = entry->name.find(".dir") == std::string::npos;
        return true;
    }

private:
    Names names_;
    std::error_code failure_;
    std::size_t next_ = 0;
};

// A content test for ListBrowsableFiles that refuses any path containing ".txt".
bool NotText(const std::string& path)
{
    return path.find(".txt") == std::string::npos;
}

TEST(FolderBrowse, AFolderThatFailsMidwayListsWhatWasRead)
{
    const std::error_code io = std::make_error_code(std::errc::io_error);
    const std::error_code stale(116, std::generic_category());  // ESTALE
    const struct {
        const char* name;
        Names entries;
        std::error_code failure;
        bool (*readable)(const std::string&);
        Names want;
    } cases[] = {
        {"an I/O error after four entries",
         {"b.gif", "A.bmp", "sub.dir", "notes.txt"},
         io,
         NotText,
         {"A.bmp", "b.gif"}},
        {"a stale mount at once", {}, stale, NotText, {}},
        {"no test of the content", {"c.pcx", "a.txt"}, io, nullptr, {"a.txt", "c.pcx"}},
        {"the end without an error", {"b.gif", "A.bmp"}, {}, NotText, {"A.bmp", "b.gif"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FailingFolder folder(c.entries, c.failure);
        // Regular entries read before the failure are kept and sorted; sub.dir is dropped as not
        // regular and notes.txt by the test, and a null test keeps a.txt.
        EXPECT_EQ(ListBrowsableFiles(folder, c.readable), c.want);
    }
}

TEST(FolderBrowse, TheFileSystemsFolderReportsErrorsInsteadOfThrowing)
{
    FileSystemFolder missing("/nonexistent/folder");
    FolderEntry entry;
    std::error_code error;
    // A folder that cannot be opened reports an error, and keeps reporting it on the next call.
    EXPECT_FALSE(missing.Next(&entry, error));
    EXPECT_TRUE(error);
    EXPECT_FALSE(missing.Next(&entry, error));
    EXPECT_TRUE(error);

    test::TempDir dir;
    test::WriteFile(dir.File("one.bmp"), {1});
    std::filesystem::create_directory(dir.File("sub"));
    FileSystemFolder folder(dir.path().string());
    Names regular;
    Names others;
    while (folder.Next(&entry, error)) {
        // Each path is the folder path joined with the entry's name.
        EXPECT_EQ(entry.path, (dir.path() / entry.name).string());
        (entry.regularFile ? regular : others).push_back(entry.name);
    }
    // The end of a healthy folder leaves no error.
    EXPECT_FALSE(error);
    EXPECT_EQ(regular, Names{"one.bmp"});
    EXPECT_EQ(others, Names{"sub"});
}

TEST(FolderBrowse, PathParts)
{
    EXPECT_EQ(DirectoryOf("/pics/cat.gif"), "/pics");
    // The root stays "/" rather than becoming empty; a bare name has no directory.
    EXPECT_EQ(DirectoryOf("/cat.gif"), "/");
    EXPECT_EQ(DirectoryOf("cat.gif"), "");
    EXPECT_EQ(FileNameOf("/pics/cat.gif"), "cat.gif");
    EXPECT_EQ(FileNameOf("cat.gif"), "cat.gif");
}

// A bitmap whose header says 7 bits per pixel: detected as a Windows
// bitmap, refused by the reader.
std::vector<std::uint8_t> BrokenBmp()
{
    std::vector<std::uint8_t> bytes = test::WindowsBmp24(4, 4);
    // Offset 28 of a Windows bitmap holds the header's bit count.
    bytes[28] = 7;
    return bytes;
}

std::vector<std::uint8_t> Text()
{
    // A hundred 'x' bytes, which the tests expect no picture reader to claim.
    return std::vector<std::uint8_t>(100, 'x');
}

class BrowseTest : public test::ShellTest {
protected:
    std::string Put(const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        // Files go into the pics folder under the fixture's working directory; each test creates
        // the folder itself.
        const std::string path = (folder / name).string();
        test::WriteFile(path, bytes);
        return path;
    }
    // Steps go through the same menu commands the user gives.
    void Step(BrowseStep step) { Command(step == BrowseStep::Next ? CMD_NEXT_PICTURE : CMD_PREVIOUS_PICTURE); }
    // Only the file name is compared, not the folder part.
    std::string Shown() const { return std::filesystem::path(Record().fileName()).filename().string(); }

    std::filesystem::path folder = cwd.dir().File("pics");
};

TEST_F(BrowseTest, ListingGoesByContentNotByName)
{
    std::filesystem::create_directory(folder);
    Put("b.txt", test::WindowsBmp24(2, 2));  // a bitmap whatever its name says
    Put("A.bmp", test::WindowsBmp24(2, 2));
    Put("notes.bmp", Text());        // text named like a bitmap
    Put("broken.bmp", BrokenBmp());  // detected; the load decides later
    Put("empty.gif", {});
    std::filesystem::create_directory(folder / "sub.bmp");
    // b.txt is listed as a bitmap despite its name; notes.bmp, the empty file, and the directory
    // sub.bmp are left out.
    EXPECT_EQ(ListBrowsableFiles(folder.string(), IsReadablePictureFile), (Names{"A.bmp", "b.txt", "broken.bmp"}));
    // A missing folder lists nothing.
    EXPECT_TRUE(ListBrowsableFiles((folder / "missing").string(), IsReadablePictureFile).empty());
}

TEST_F(BrowseTest, StepsThroughTheFolderWrappingAndFollowingTheTitle)
{
    std::filesystem::create_directory(folder);
    // Wider than the smallest client (the menu bar on one line).
    Put("a.bmp", test::WindowsBmp24(204, 3));
    Put("B.bmp", test::WindowsBmp24(205, 3));
    const std::string c = Put("c.bmp", test::WindowsBmp24(206, 3));
    CreateWindow();
    // Starting on c.bmp, the first Next wraps round to a.bmp.
    OpenThroughDialog(c);
    ASSERT_TRUE(Record().loaded());

    const struct {
        BrowseStep step;
        const char* shown;
        int width;
    } steps[] = {
        {BrowseStep::Next, "a.bmp", 204},     {BrowseStep::Next, "B.bmp", 205},
        {BrowseStep::Next, "c.bmp", 206},     {BrowseStep::Previous, "B.bmp", 205},
        {BrowseStep::Previous, "a.bmp", 204}, {BrowseStep::Previous, "c.bmp", 206},
    };
    for (const auto& s : steps) {
        Step(s.step);
        EXPECT_EQ(Shown(), s.shown);
        EXPECT_TRUE(Record().loaded()) << s.shown;
        // The title follows the picture actually shown.
        EXPECT_EQ(hl().title, std::string("Lumy 1.7 - ") + s.shown);
        // "Adjust window size" is on: the window follows each picture.
        EXPECT_EQ(pf::QueryWindowRect(client).right, s.width) << s.shown;
    }
    EXPECT_TRUE(hl().messageBoxes.empty());
}

TEST_F(BrowseTest, FilesThatFailToLoadArePassedOverSilently)
{
    std::filesystem::create_directory(folder);
    const std::string a = Put("a.bmp", test::WindowsBmp24(4, 3));
    Put("b.bmp", BrokenBmp());
    Put("c.txt", Text());
    Put("d.bmp", test::WindowsBmp24(6, 3));
    CreateWindow();
    OpenThroughDialog(a);

    // From a.bmp, Next passes over the broken b.bmp and the text c.txt to d.bmp.
    Step(BrowseStep::Next);
    EXPECT_EQ(Shown(), "d.bmp");
    Step(BrowseStep::Previous);
    EXPECT_EQ(Shown(), "a.bmp");
    // Previous from a.bmp wraps to the end, landing on d.bmp again.
    Step(BrowseStep::Previous);
    EXPECT_EQ(Shown(), "d.bmp");
    EXPECT_TRUE(Record().loaded());
    EXPECT_TRUE(hl().messageBoxes.empty());
}

TEST_F(BrowseTest, WhenNothingElseLoadsTheCurrentPictureStays)
{
    std::filesystem::create_directory(folder);
    const std::string a = Put("a.bmp", test::WindowsBmp24(4, 3));
    Put("b.bmp", BrokenBmp());
    CreateWindow();
    OpenThroughDialog(a);

    for (BrowseStep step : {BrowseStep::Next, BrowseStep::Previous}) {
        Step(step);
        // With only a broken neighbour, each step leaves a.bmp loaded and its title and menus as
        // they were.
        EXPECT_EQ(Record().fileName(), a);
        EXPECT_TRUE(Record().loaded());
        EXPECT_EQ(hl().title, "Lumy 1.7 - a.bmp");
        EXPECT_FALSE(Disabled(IDM_GRAY));
    }
    EXPECT_TRUE(hl().messageBoxes.empty());
}

TEST_F(BrowseTest, TheFolderIsReadAgainAtEveryStep)
{
    std::filesystem::create_directory(folder);
    const std::string a = Put("a.bmp", test::WindowsBmp24(4, 3));
    const std::string c = Put("c.bmp", test::WindowsBmp24(6, 3));
    CreateWindow();
    OpenThroughDialog(a);

    Put("b.bmp", test::WindowsBmp24(5, 3));  // appears meanwhile
    // The new b.bmp sits between a.bmp and c.bmp, so Next from a.bmp finds it.
    Step(BrowseStep::Next);
    EXPECT_EQ(Shown(), "b.bmp");

    std::filesystem::remove(c);  // and the next one goes away
    // With c.bmp gone, Next from b.bmp wraps to a.bmp.
    Step(BrowseStep::Next);
    EXPECT_EQ(Shown(), "a.bmp");

    // The file shown is deleted: the step goes from where it stood.
    Put("c.bmp", test::WindowsBmp24(6, 3));
    std::filesystem::remove(a);
    // a.bmp is gone, so the step starts from where it sorted and reaches b.bmp, not the re-created
    // c.bmp.
    Step(BrowseStep::Next);
    EXPECT_EQ(Shown(), "b.bmp");
    EXPECT_TRUE(hl().messageBoxes.empty());
}

TEST_F(BrowseTest, NothingHappensBeforeAFileWasOpenedOrWhenItIsAlone)
{
    std::filesystem::create_directory(folder);
    const std::string a = Put("a.bmp", test::WindowsBmp24(4, 3));
    CreateWindow();
    // With no file opened yet, a step loads nothing and the title stays bare.
    Step(BrowseStep::Next);
    EXPECT_FALSE(Record().loaded());
    EXPECT_EQ(hl().title, "Lumy 1.7");

    OpenThroughDialog(a);
    const std::size_t titles = hl().titles.size();
    // a.bmp is alone in its folder, so the step changes nothing.
    Step(BrowseStep::Previous);
    EXPECT_EQ(Record().fileName(), a);
    EXPECT_EQ(hl().titles.size(), titles);  // nothing was loaded again
    EXPECT_TRUE(hl().messageBoxes.empty());
}

TEST_F(BrowseTest, ARelativeCommandLineNameBrowsesTheCurrentDirectory)
{
    // x.bmp sits in the parent of pics, so browsing never reaches it.
    Put("../x.bmp", test::WindowsBmp24(2, 2));  // beside the folder: not part of it
    std::filesystem::create_directory(folder);
    Put("a.bmp", test::WindowsBmp24(4, 3));
    Put("b.bmp", test::WindowsBmp24(5, 3));
    // The start name is relative, so the working directory has to be pics.
    std::filesystem::current_path(folder);
    startFileName = "a.bmp";
    startFilePending = true;
    CreateWindow();
    ASSERT_TRUE(Record().loaded());
    Step(BrowseStep::Next);
    // The name stays relative, as it was given.
    EXPECT_EQ(Record().fileName(), "b.bmp");
    EXPECT_EQ(hl().title, "Lumy 1.7 - b.bmp");
}

TEST_F(BrowseTest, ADroppedFileOpensAsFileOpenWould)
{
    std::filesystem::create_directory(folder);
    const std::string a = Put("a.bmp", test::WindowsBmp24(207, 3));
    const std::string bad = Put("bad.bmp", Text());
    CreateWindow();
    // The dropped path travels as a pointer to the std::string in the message's first parameter.
    pf::SendMessage(client, pf::DM_DROPFILE, reinterpret_cast<pf::Param>(&a), 0);
    EXPECT_TRUE(Record().loaded());
    EXPECT_EQ(Record().fileName(), a);
    EXPECT_EQ(hl().title, "Lumy 1.7 - a.bmp");
    // A drop makes the file's folder the current directory, as opening through the dialog does.
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(folder));
    EXPECT_EQ(pf::QueryWindowRect(client).right, 207);
    EXPECT_FALSE(Disabled(IDM_GRAY));

    // A file that does not load is reported as Open reports it.
    pf::SendMessage(client, pf::DM_DROPFILE, reinterpret_cast<pf::Param>(&bad), 0);
    EXPECT_FALSE(Record().loaded());
    ASSERT_EQ(hl().messageBoxes.size(), 1u);
    EXPECT_EQ(hl().messageBoxes[0].caption, bad);
}

}  // namespace
