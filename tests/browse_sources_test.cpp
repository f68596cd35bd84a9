// What the window steps through besides a folder: the files named on the
// command line, a picture from standard input, the pages of a TIFF file (and
// lumy-convert's --page), and the shown file thrown into the trash.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "app/browse_command.h"
#include "app/browse_list.h"
#include "app/edit_history.h"
#include "app/slideshow.h"
#include "app/trash_command.h"
#include "formats/load_picture.h"
#include "import/decoders.h"
#include "resources/ids.h"
#include "shell/view_control.h"
#include "tests/animation_fixtures.h"
#include "tests/shell_fixtures.h"
#include "tests/test_support.h"

namespace {

using Names = std::vector<std::string>;
using Bytes = std::vector<std::uint8_t>;

// A TIFF of one 8-bit grey page per width, each `height` rows of `level`.
void WriteTiffPages(const std::filesystem::path& path, const std::vector<std::uint32_t>& widths,
                    std::uint32_t height = 3)
{
    // TIFFOpen with "w" creates or truncates the file. A failed ASSERT here returns only from this
    // helper, so the calling test goes on and fails later when it reads the file.
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    // Each width becomes its own directory, written in order, so page i of the file is widths[i]
    // pixels wide and every page has the same height.
    for (std::uint32_t width : widths) {
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        // One strip holds every row of the page, so the single strip 0 written below covers the
        // whole picture.
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, height);
        // One byte per pixel at 8 bits and one sample, so width × height bytes, all the same grey.
        // The size_t widening keeps the product from wrapping in 32 bits.
        const Bytes rows(std::size_t{width} * height, 0x40);
        // TIFFWriteEncodedStrip returns -1 on failure. The const_cast is needed because libtiff
        // takes a non-const buffer even though it only reads it.
        ASSERT_GE(
            TIFFWriteEncodedStrip(tif, 0, const_cast<std::uint8_t*>(rows.data()), static_cast<tmsize_t>(rows.size())),
            0);
        // Ends this page's directory, so the fields set on the next pass describe a new page
        // rather than this one.
        ASSERT_TRUE(TIFFWriteDirectory(tif));
    }
    // Flushes what is still buffered and releases the handle; until then the file on disk is
    // incomplete.
    TIFFClose(tif);
}

// One GIF image: its size (at most two pixels, so every LZW code stays
// three bits wide) and the colour index all its pixels take.
struct GifFrame {
    std::uint16_t width;
    std::uint16_t height;
    // Index into the four-colour table. EachPictureOfAFileByIndex expects the decoded frame's
    // first byte to equal it, so a decoded frame keeps the index rather than an RGB value.
    std::uint8_t index;
};

// A GIF89a of 2 x 2 with a four-colour table (red, green, blue, white) and
// one image per frame, each behind a Graphic Control Extension of 10/100 s.
Bytes AnimatedGif(const std::vector<GifFrame>& frames)
{
    // The signature and the logical screen descriptor, in GIF's order.
    // ConvertReadsAFrameOfAnAnimatedWebPJpegXlOrAvif patches index 8 of this vector to change the
    // screen's height.
    Bytes b = {'G',  'I', 'F', '8', '9', 'a', 2, 0, 2, 0,
               0x81,  // global table of 2^(1+1) entries
               0,    0};
    // Three bytes per entry, four entries, in the order the function's comment names, so index 0
    // is red and index 2 is blue.
    for (std::uint8_t c : {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255})
        b.push_back(c);
    // Frames are appended in the vector's order, so frame i here is the one DecodeGifFrame(…, i)
    // and lumy-convert's --page i+1 must give.
    for (const GifFrame& f : frames) {
        for (std::uint8_t c : {0x21, 0xF9, 4, 0, 10, 0, 0, 0})
            b.push_back(c);
        for (std::uint8_t c : {0x2C, 0, 0, 0, 0})  // separator, left 0, top 0
            b.push_back(c);
        // Width and height are written as low byte then a zero high byte. This is enough only
        // because GifFrame keeps both at two or less.
        b.push_back(static_cast<std::uint8_t>(f.width));
        b.push_back(0);
        b.push_back(static_cast<std::uint8_t>(f.height));
        b.push_back(0);
        b.push_back(0);  // no local table, not interlaced
        // Every pixel gets the frame's one index; test::GifImageData turns those width × height
        // indices into the image data appended here.
        const Bytes data = test::GifImageData(Bytes(static_cast<std::size_t>(f.width) * f.height, f.index));
        b.insert(b.end(), data.begin(), data.end());
    }
    // The GIF trailer byte ends the stream after the last frame.
    b.push_back(0x3B);
    return b;
}

// Three frames that differ in size (1 × 1, 2 × 1, 1 × 2) and in colour index (0, 1, 2), so a test
// can tell from either which frame it got.
const std::vector<GifFrame> kThreeFrames = {{1, 1, 0}, {2, 1, 1}, {1, 2, 2}};

TEST(BrowseList, SeveralCommandLineFilesMakeAnAbsoluteList)
{
    // Relative names are resolved against the current directory, which the next line reads as
    // `here`.
    test::InTempDir cwd;
    const std::string here = std::filesystem::current_path().string();
    // No files and one file both give an empty list; with one file the window browses that file's
    // folder instead.
    EXPECT_TRUE(CommandLineList({}).empty());
    EXPECT_TRUE(CommandLineList({"a.bmp"}).empty());  // one file: its folder
    // Relative names are joined to the current directory, absolute ones are kept, and
    // "sub/../c.gif" is normalised to here/c.gif. The order given on the command line is kept, not
    // sorted.
    EXPECT_EQ(CommandLineList({"b.bmp", "/pics/a.bmp", "sub/../c.gif"}),
              (Names{here + "/b.bmp", "/pics/a.bmp", here + "/c.gif"}));
}

TEST(BrowseList, StepsGoThroughTheListInItsOrderWrapping)
{
    // Deliberately unsorted, so any sorting by name or by folder would show in the expected orders
    // below.
    const Names list = {"/z/b.bmp", "/a/c.bmp", "/m/a.bmp"};
    const struct {
        const char* name;
        Names files;
        const char* current;
        BrowseStep step;
        // The files to try in turn, starting from the current one's neighbour in the step's
        // direction and wrapping. For example, Next from /z/b.bmp gives /a/c.bmp then /m/a.bmp.
        // The current file itself is never among them, and a file outside the list gives none.
        Names want;
    } cases[] = {
        {"next keeps the list's order", list, "/z/b.bmp", BrowseStep::Next, {"/a/c.bmp", "/m/a.bmp"}},
        {"next wraps", list, "/m/a.bmp", BrowseStep::Next, {"/z/b.bmp", "/a/c.bmp"}},
        {"previous wraps", list, "/z/b.bmp", BrowseStep::Previous, {"/m/a.bmp", "/a/c.bmp"}},
        {"previous from the middle", list, "/a/c.bmp", BrowseStep::Previous, {"/z/b.bmp", "/m/a.bmp"}},
        {"not in the list", list, "/z/x.bmp", BrowseStep::Next, {}},
        {"a file named twice is not its own neighbour", {"/a", "/b", "/a"}, "/a", BrowseStep::Next, {"/b"}},
        {"empty list", {}, "/a", BrowseStep::Next, {}},
    };
    // Each case compares the whole candidate order, not just the first entry, because the caller
    // falls back to later entries when a file fails to load.
    for (const auto& c : cases)
        EXPECT_EQ(ListStepCandidates(c.files, c.current, c.step), c.want) << c.name;
}

TEST(BrowseList, PagedTitles)
{
    // With one page there is no page suffix. The page argument counts from 0, while the title
    // counts from 1, as the next two checks show.
    EXPECT_EQ(PagedWindowTitle("/p/scan.tif", 0, 1), "Lumy 1.7 - scan.tif");
    EXPECT_EQ(PagedWindowTitle("/p/scan.tif", 0, 3), "Lumy 1.7 - scan.tif (page 1 of 3)");
    EXPECT_EQ(PagedWindowTitle("/p/scan.tif", 2, 3), "Lumy 1.7 - scan.tif (page 3 of 3)");
    // The standard-input name is shown as "(standard input)" rather than as a file name.
    EXPECT_EQ(PagedWindowTitle(kStandardInputName, 0, 1), "Lumy 1.7 - (standard input)");
}

TEST(BrowseList, AStreamIsReadWhole)
{
    // A temporary file stands in for a pipe; ReadWholeStream only needs a FILE*.
    std::FILE* stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    Bytes written(200000);  // more than one block of the reader
    for (std::size_t i = 0; i < written.size(); ++i)
        written[i] = static_cast<std::uint8_t>(i * 7);
    ASSERT_EQ(std::fwrite(written.data(), 1, written.size(), stream), written.size());
    // Rewinding makes the reader start at the first written byte rather than at the end of the
    // file.
    std::rewind(stream);
    Bytes read;
    std::string error;
    EXPECT_TRUE(ReadWholeStream(stream, &read, &error)) << error;
    EXPECT_EQ(read, written);
    std::fclose(stream);
}

// ---- Pages and frames, as decoders and lumy-convert give them ----

TEST(Pages, EachPictureOfAFileByIndex)
{
    test::TempDir dir;
    // Three pages of widths 5, 6 and 7, each 3 rows high; the width alone identifies the page.
    WriteTiffPages(dir.File("three.tif"), {5, 6, 7});
    const Bytes tiff = test::ReadFile(dir.File("three.tif"));
    const Bytes gif = AnimatedGif(kThreeFrames);
    const Bytes bmp = test::WindowsBmp24(4, 2);
    const struct {
        const char* name;
        // A reference is enough here because tiff, gif and bmp outlive the loop that reads the
        // cases.
        const Bytes& bytes;
        FormatCode format;
        std::size_t index;
        std::uint32_t width;  // 0: refused
        std::uint32_t height;
        // TIFF reports its 3 pages, while the GIF and the bitmap report 1, even though a refused
        // GIF index names 3 frames. This field is not checked for refusals.
        std::size_t pageCount;
        const char* reason;
    } cases[] = {
        {"TIFF page 1", tiff, FORMAT_TIFF, 0, 5, 3, 3, ""},
        {"TIFF page 3", tiff, FORMAT_TIFF, 2, 7, 3, 3, ""},
        {"TIFF past the end", tiff, FORMAT_TIFF, 3, 0, 0, 1, "page 4 past the end: the file has 3"},
        {"GIF frame 1", gif, FORMAT_GIF, 0, 1, 1, 1, ""},
        {"GIF frame 2", gif, FORMAT_GIF, 1, 2, 1, 1, ""},
        {"GIF frame 3", gif, FORMAT_GIF, 2, 1, 2, 1, ""},
        {"GIF past the end", gif, FORMAT_GIF, 3, 0, 0, 1, "page 4 past the end: the file has 3"},
        {"bitmap's one picture", bmp, FORMAT_WIN3_BMP, 0, 4, 2, 1, ""},
        {"bitmap past the end", bmp, FORMAT_WIN3_BMP, 1, 0, 0, 1, "page 2 past the end: the file has 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The index counts from 0, while the refusal reason counts from 1: index 3 is "page 4".
        const DecodeResult result = DecodePageAs(c.format, ByteSpan(c.bytes), c.index);
        // A width of 0 marks a case that must be refused with exactly the given reason.
        if (c.width == 0) {
            EXPECT_FALSE(result.ok());
            EXPECT_EQ(result.reason, c.reason);
            continue;
        }
        ASSERT_TRUE(result.ok()) << result.reason;
        EXPECT_EQ(result.picture.width(), c.width);
        EXPECT_EQ(result.picture.height(), c.height);
        EXPECT_EQ(result.pageCount, c.pageCount);
    }
    // Each GIF frame keeps its own colour index; the first is what DecodeGif gives.
    for (std::size_t index = 0; index < kThreeFrames.size(); ++index) {
        const DecodeResult frame = DecodeGifFrame(ByteSpan(gif), index);
        ASSERT_TRUE(frame.ok()) << index;
        // The first pixel of row 0 holds the frame's colour index, which tells the frames apart
        // even where their sizes would not.
        EXPECT_EQ(frame.picture.TopRow(0)[0], kThreeFrames[index].index);
    }
    // DecodeGif alone gives the first frame, the 1 × 1 one.
    const DecodeResult first = DecodeGif(ByteSpan(gif));
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(first.picture.width(), 1u);
}

// Runs the built lumy-convert through the shell. 2>&1 puts its error messages into the returned
// text, and the exit status comes back through `status`.
std::string Convert(const std::string& arguments, int* status)
{
    std::string output;
    *status = test::Run(std::string(LUMY_CONVERT_PATH) + " " + arguments + " 2>&1", &output);
    return output;
}

TEST(Pages, ConvertReadsThePageAsked)
{
    test::TempDir dir;
    const std::string tiff = dir.File("three.tif").string();
    WriteTiffPages(tiff, {5, 6, 7});
    const std::string gif = dir.File("anim.gif").string();
    test::WriteFile(gif, AnimatedGif(kThreeFrames));
    // Set to a value no check expects, so a run that never reports a status cannot pass.
    int status = -1;

    const struct {
        const char* arguments;
        const char* want;
    } reads[] = {
        {"--info", "width: 5\n"},
        {"--page 1 --info", "width: 5\n"},
        {"--page 3 --info", "width: 7\n"},
    };
    for (const auto& r : reads) {
        // test::Quoted keeps the temporary path one shell word whatever characters it holds.
        const std::string out = Convert(std::string(r.arguments) + " " + test::Quoted(tiff), &status);
        EXPECT_EQ(status, 0) << r.arguments << out;
        EXPECT_NE(out.find(r.want), std::string::npos) << r.arguments << out;
    }
    // Page 2 of the GIF is its 2 × 1 frame, so both dimensions are checked.
    std::string out = Convert("--page 2 --info " + test::Quoted(gif), &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("width: 2\nheight: 1\n"), std::string::npos) << out;

    // A conversion of page 2 holds page 2.
    const std::string bmp = dir.File("page2.bmp").string();
    // The page written to the bitmap is decoded again; width 6 proves page 2 was converted, not
    // page 1.
    out = Convert("--page 2 " + test::Quoted(tiff) + " " + test::Quoted(bmp), &status);
    EXPECT_EQ(status, 0) << out;
    const Bytes written = test::ReadFile(bmp);
    const DecodeResult page = DecodeWindowsBmp(ByteSpan(written));
    ASSERT_TRUE(page.ok()) << page.reason;
    EXPECT_EQ(page.picture.width(), 6u);

    // Past the end: the load fails with its reason.
    for (const std::string& file : {tiff, gif}) {
        // Status 1 is a failed load, and the decoder's reason appears prefixed with "lumy-convert:
        // ", for TIFF pages and GIF frames alike.
        out = Convert("--page 4 " + test::Quoted(file) + " " + test::Quoted(dir.File("x.bmp").string()), &status);
        EXPECT_EQ(status, 1) << out;
        EXPECT_NE(out.find("lumy-convert: page 4 past the end: the file has 3"), std::string::npos) << out;
    }
    // A failed load writes no output file at all.
    EXPECT_FALSE(std::filesystem::exists(dir.File("x.bmp")));

    // Wrong numbers are usage errors.
    for (const char* bad : {"0", "-1", "x", "2x", ""}) {
        out = Convert(std::string("--page '") + bad + "' --info " + test::Quoted(tiff), &status);
        // 64 is the usage-error status, distinct from the 1 of a failed load.
        EXPECT_EQ(status, 64) << bad << out;
    }
}

TEST(Pages, ConvertReadsAFrameOfAnAnimatedWebPJpegXlOrAvif)
{
    test::TempDir dir;
    const std::string gif = dir.File("anim.gif").string();
    // Images that fill a 2 x 1 screen: cjxl takes no image smaller than the screen.
    Bytes bytes = AnimatedGif({{2, 1, 0}, {2, 1, 1}, {2, 1, 2}});
    // Index 8 is the low byte of the screen height written by AnimatedGif. Setting it to 1 makes
    // the screen 2 × 1, the size of every frame.
    bytes[8] = 1;
    test::WriteFile(gif, bytes);
    // Each format is produced by its own external encoder from the GIF, with a delay of 100 for
    // each of the three frames.
    for (const char* format : {"webp", "jxl", "avif"}) {
        const std::string animation = dir.File(std::string("anim.") + format).string();
        if (!test::EncodeAnimation(format, gif, {100, 100, 100}, animation)) {
            // ADD_FAILURE does not end the test, so the other formats are still tried when one
            // tool is missing.
            ADD_FAILURE() << format << ": its tool could not write the animation";
            continue;
        }
        int status = -1;
        // Frame 1 uses index 0 (red) and frame 3 uses index 2 (blue), so the first pixel tells
        // which frame was converted.
        for (const auto& [page, rgb] : std::vector<std::pair<int, Bytes>>{{1, {255, 0, 0}}, {3, {0, 0, 255}}}) {
            const std::string png = dir.File(std::string("frame.") + format + ".png").string();
            const std::string out = Convert(
                "--page " + std::to_string(page) + " " + test::Quoted(animation) + " " + test::Quoted(png), &status);
            EXPECT_EQ(status, 0) << format << " " << out;
            int width = 0;
            int height = 0;
            // The PNG is read back through test::PeerRgb rather than through lumy's own decoders.
            // Only its first pixel's three bytes are compared.
            const Bytes read = test::PeerRgb(png, &width, &height);
            ASSERT_GE(read.size(), 3u) << format;
            EXPECT_EQ(Bytes(read.begin(), read.begin() + 3), rgb) << format << " page " << page;
        }
        // A fourth page of a three-frame animation is refused with the same wording as TIFF and
        // GIF.
        const std::string out = Convert("--page 4 --info " + test::Quoted(animation), &status);
        EXPECT_EQ(status, 1) << format << " " << out;
        EXPECT_NE(out.find("past the end: the file has 3"), std::string::npos) << format << " " << out;
    }
}

// ---- The viewer ----

class SourcesTest : public test::ShellTest {
protected:
    // Writes the file under the test's working directory, creating any subfolders in its name, and
    // returns the full path.
    std::string Put(const std::string& name, const Bytes& bytes)
    {
        const std::filesystem::path path = cwd.dir().File(name);
        std::filesystem::create_directories(path.parent_path());
        test::WriteFile(path, bytes);
        return path.string();
    }
    // Only the base name of the record's file, so checks don't depend on the temporary directory's
    // path.
    std::string Shown() const { return std::filesystem::path(Record().fileName()).filename().string(); }
    // Starts the window as `lumy ARGUMENTS...` does.
    void Start(const Names& arguments)
    {
        // CommandLineList is empty for a single argument, so the start file is then
        // arguments.front(). That needs at least one argument; front() on an empty vector is
        // undefined.
        browseState.commandLineFiles = CommandLineList(arguments);
        startFileName = browseState.commandLineFiles.empty() ? arguments.front() : browseState.commandLineFiles.front();
        // CreateWindow loads the pending start file, so it must come after the start name and the
        // list are set.
        startFilePending = true;
        CreateWindow();
    }
    // 0 when no picture is held, so a check against a real width fails instead of reading an empty
    // header.
    std::uint32_t ShownWidth() const { return Record().picture() ? Record().picture().header.cx : 0; }
};

TEST_F(SourcesTest, CommandLineFilesAreBrowsedInTheirOrder)
{
    Put("one/z.bmp", test::WindowsBmp24(201, 2));
    Put("two/a.bmp", test::WindowsBmp24(202, 2));
    // Sixty bytes of 'x' are not a bitmap, so loading this listed file fails.
    Put("two/broken.bmp", Bytes(60, 'x'));
    Put("two/b.bmp", test::WindowsBmp24(203, 2));  // beside a listed file, not listed itself
    Put("m.bmp", test::WindowsBmp24(204, 2));
    Start({"one/z.bmp", "two/a.bmp", "two/broken.bmp", "m.bmp"});
    ASSERT_TRUE(Record().loaded());
    EXPECT_EQ(Shown(), "z.bmp");
    // A one-page file has no page suffix in the title.
    EXPECT_EQ(hl().title, "Lumy 1.7 - z.bmp");

    const struct {
        std::uint16_t command;
        const char* shown;
    } steps[] = {
        {CMD_NEXT_PICTURE, "a.bmp"},     {CMD_NEXT_PICTURE, "m.bmp"},  // the broken file passed over
        {CMD_NEXT_PICTURE, "z.bmp"},                                   // wraps
        {CMD_PREVIOUS_PICTURE, "m.bmp"}, {CMD_PREVIOUS_PICTURE, "a.bmp"},
    };
    for (const auto& s : steps) {
        Command(s.command);
        EXPECT_EQ(Shown(), s.shown);
        EXPECT_EQ(hl().title, std::string("Lumy 1.7 - ") + s.shown);
    }
    // Passing over the broken file raised no message box.
    EXPECT_TRUE(hl().messageBoxes.empty());

    // The file dialog's current directory does not lose the list's relative names.
    std::filesystem::current_path(cwd.dir().File("one"));
    // The list holds absolute names, so after the change of directory the step from a.bmp still
    // reaches m.bmp (the broken file again passed over).
    Command(CMD_NEXT_PICTURE);
    EXPECT_EQ(Shown(), "m.bmp");

    // A file opened by other means browses its folder again.
    OpenThroughDialog(cwd.dir().File("two/b.bmp").string());
    Command(CMD_NEXT_PICTURE);
    // Once the dialog opens b.bmp, the list no longer applies. Stepping goes through folder two,
    // where b.bmp is followed by a.bmp, passing over broken.bmp.
    EXPECT_EQ(Shown(), "a.bmp");  // b.bmp's folder: after b.bmp comes a.bmp again
}

TEST_F(SourcesTest, StandardInputHoldsOnePictureWithoutAFolder)
{
    Put("a.bmp", test::WindowsBmp24(205, 2));
    Put("b.bmp", test::WindowsBmp24(206, 2));
    std::FILE* stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    const Bytes gif = AnimatedGif(kThreeFrames);
    ASSERT_EQ(std::fwrite(gif.data(), 1, gif.size(), stream), gif.size());
    std::rewind(stream);
    // The window reads this temporary file wherever it would read standard input.
    standardInputStream = stream;
    // "-" names standard input; as the only argument it becomes the start file.
    Start({"-"});
    ASSERT_TRUE(Record().loaded());
    // The format is found from the bytes alone, since there is no file name or extension to go by.
    EXPECT_EQ(Record().formatName(), "GIF 89a");
    EXPECT_EQ(hl().title, "Lumy 1.7 - (standard input)");
    // A picture from standard input has no file, so it cannot be trashed.
    EXPECT_TRUE(Disabled(IDM_MOVE_TO_TRASH));

    // None of the commands below may retitle the window. CMD_NEXT_PAGE also does nothing, because
    // the GIF counts as one page even though it holds three frames.
    const std::size_t titles = hl().titles.size();
    for (std::uint16_t command : {CMD_NEXT_PICTURE, CMD_PREVIOUS_PICTURE, CMD_NEXT_PAGE, IDM_MOVE_TO_TRASH})
        Command(command);
    EXPECT_EQ(hl().titles.size(), titles);
    EXPECT_EQ(Record().fileName(), kStandardInputName);
    EXPECT_TRUE(hl().messageBoxes.empty());
    std::fclose(stream);
}

TEST_F(SourcesTest, StandardInputThatHoldsNoPictureIsToldAsAFileIs)
{
    std::FILE* stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    std::fputs("no picture here", stream);
    std::rewind(stream);
    standardInputStream = stream;
    Start({"-"});
    EXPECT_FALSE(Record().loaded());
    ASSERT_EQ(hl().messageBoxes.size(), 1u);
    // The message is the one an unsupported file gets, with the standard-input name as its
    // caption.
    EXPECT_EQ(hl().messageBoxes[0].text, "Error: The format of the file you indicated is not supported.");
    EXPECT_EQ(hl().messageBoxes[0].caption, kStandardInputName);
    // Nothing loaded, so the title carries no name.
    EXPECT_EQ(hl().title, "Lumy 1.7");
    std::fclose(stream);
}

TEST_F(SourcesTest, PagesOfATiffFile)
{
    const std::string scan = cwd.dir().File("scan.tif").string();
    WriteTiffPages(scan, {210, 211, 212});
    Put("next.bmp", test::WindowsBmp24(213, 2));
    // A plain CreateWindow has no start file; the picture comes through the dialog, as in the
    // other viewer tests that don't use Start.
    CreateWindow();
    OpenThroughDialog(scan);
    ASSERT_TRUE(Record().loaded());
    EXPECT_EQ(ShownWidth(), 210u);
    EXPECT_EQ(hl().title, "Lumy 1.7 - scan.tif (page 1 of 3)");

    const struct {
        std::uint16_t command;
        std::uint32_t width;
        const char* title;
    } steps[] = {
        {CMD_PREVIOUS_PAGE, 210, "Lumy 1.7 - scan.tif (page 1 of 3)"},  // the first page stops
        {CMD_NEXT_PAGE, 211, "Lumy 1.7 - scan.tif (page 2 of 3)"},
        {CMD_NEXT_PAGE, 212, "Lumy 1.7 - scan.tif (page 3 of 3)"},
        {CMD_NEXT_PAGE, 212, "Lumy 1.7 - scan.tif (page 3 of 3)"},  // and so does the last
        {CMD_PREVIOUS_PAGE, 211, "Lumy 1.7 - scan.tif (page 2 of 3)"},
    };
    for (const auto& s : steps) {
        Command(s.command);
        EXPECT_EQ(ShownWidth(), s.width) << s.title;
        EXPECT_EQ(hl().title, s.title);
        // The window follows the page, as it follows a file.
        EXPECT_EQ(pf::QueryWindowRect(client).right, static_cast<int>(s.width)) << s.title;
    }

    // A page change is an open: the edits of the page before are forgotten.
    Command(IDM_INVERT);
    // Invert leaves an edit to undo; the page change below must drop it.
    EXPECT_FALSE(Disabled(IDM_UNDO));
    Command(CMD_NEXT_PAGE);
    EXPECT_EQ(hl().title, "Lumy 1.7 - scan.tif (page 3 of 3)");
    EXPECT_TRUE(Disabled(IDM_UNDO));

    // Another file has its own pages: one, and the plain title.
    Command(CMD_NEXT_PICTURE);
    EXPECT_EQ(hl().title, "Lumy 1.7 - next.bmp");
    // A one-page file ignores CMD_NEXT_PAGE, and its title stays plain.
    Command(CMD_NEXT_PAGE);
    EXPECT_EQ(hl().title, "Lumy 1.7 - next.bmp");
    Command(CMD_NEXT_PICTURE);
    // The folder holds only scan.tif and next.bmp, so the step wraps back, and scan.tif opens
    // again at its first page.
    EXPECT_EQ(hl().title, "Lumy 1.7 - scan.tif (page 1 of 3)");
    EXPECT_TRUE(hl().messageBoxes.empty());
}

TEST_F(SourcesTest, ASlideshowStepsOnEachTimerAndAKeyReturnsToItsStart)
{
    Put("pics/a.bmp", test::WindowsBmp24(230, 2));
    const std::string b = Put("pics/b.bmp", test::WindowsBmp24(231, 2));
    Put("pics/c.bmp", test::WindowsBmp24(232, 2));
    CreateWindow();
    Command(IDM_SLIDESHOW);  // nothing shown: nothing to show
    EXPECT_FALSE(SlideshowRunning());
    OpenThroughDialog(b);

    Command(IDM_SLIDESHOW);
    ASSERT_TRUE(SlideshowRunning());
    // The slideshow timer fires every 4000 ms.
    EXPECT_EQ(hl().timers.at(kSlideshowTimer), 4000u);
    // Input is watched so that any key or click can end the slideshow.
    EXPECT_TRUE(hl().watchingInput);
    EXPECT_EQ(Shown(), "b.bmp");  // it starts from the picture shown
    // A tick is a WM_TIMER message carrying the slideshow's timer id, the one the window reacts
    // to.
    const auto tick = [this] { pf::SendMessage(client, pf::WM_TIMER, kSlideshowTimer, 0); };
    // The ticks step through the folder in name order from b.bmp and wrap: c, a, b, c.
    for (const char* next : {"c.bmp", "a.bmp", "b.bmp", "c.bmp"}) {
        tick();
        EXPECT_EQ(Shown(), next);
        // Each bitmap's width is 230 plus its letter's offset from 'a', so the width proves which
        // file's pixels are shown.
        EXPECT_EQ(ShownWidth(), 230u + static_cast<unsigned>(next[0] - 'a')) << next;
    }
    pf::SendMessage(client, pf::WM_TIMER, kSlideshowTimer + 1, 0);  // another timer's tick
    EXPECT_EQ(Shown(), "c.bmp");

    // A key or a click stops it, and the picture it started from is back.
    pf::SendMessage(client, pf::WM_USERINPUT, 0, 0);
    EXPECT_FALSE(SlideshowRunning());
    EXPECT_TRUE(hl().timers.empty());
    EXPECT_FALSE(hl().watchingInput);
    EXPECT_EQ(Shown(), "b.bmp");
    EXPECT_EQ(hl().title, "Lumy 1.7 - b.bmp");
    tick();  // a tick already on its way changes nothing
    EXPECT_EQ(Shown(), "b.bmp");

    // The next picture was decoded ahead: it shows even when its file has gone since.
    Command(IDM_SLIDESHOW);
    // Waits for the decode of the next picture to finish, so the removal below happens only after
    // c.bmp is already held in memory.
    SlideshowWaitAhead();
    std::filesystem::remove(cwd.dir().File("pics/c.bmp"));
    tick();
    EXPECT_EQ(Shown(), "c.bmp");
    EXPECT_EQ(ShownWidth(), 232u);
    tick();
    // The step after c.bmp reaches a.bmp from disk as usual.
    EXPECT_EQ(Shown(), "a.bmp");
    pf::SendMessage(client, pf::WM_USERINPUT, 0, 0);
    EXPECT_EQ(Shown(), "b.bmp");
    // c.bmp is written back so the last part steps through all three files again.
    Put("pics/c.bmp", test::WindowsBmp24(232, 2));

    // A command (a key with a meaning of its own, a menu item) only stops it.
    Command(IDM_SLIDESHOW);
    tick();
    EXPECT_EQ(Shown(), "c.bmp");
    Command(CMD_NEXT_PICTURE);
    EXPECT_FALSE(SlideshowRunning());
    // b.bmp rather than a.bmp: the stop returns to the starting picture, and the command's own
    // step to the next picture is not carried out.
    EXPECT_EQ(Shown(), "b.bmp");
    EXPECT_TRUE(hl().messageBoxes.empty());
}

// Compares the four edges field by field.
bool SameRect(const pf::Rect& a, const pf::Rect& b)
{
    return a.left == b.left && a.bottom == b.bottom && a.right == b.right && a.top == b.top;
}

TEST_F(SourcesTest, ASlideshowGoesFullscreenAndItsEndGivesTheWindowBackAsItWas)
{
    Put("pics/a.bmp", test::WindowsBmp24(40, 30));
    const std::string b = Put("pics/b.bmp", test::WindowsBmp24(20, 10));
    CreateWindow();
    OpenThroughDialog(b);
    // The windowed frame, taken before any slideshow, which every end must give back.
    const pf::Rect windowed = hl().frameRect;

    // From a window: fullscreen while it runs, the same window after, whichever way it ends.
    const std::vector<std::pair<const char*, std::function<void()>>> ends = {
        {"input", [this] { pf::SendMessage(client, pf::WM_USERINPUT, 0, 0); }},
        {"command", [this] { Command(CMD_NEXT_PICTURE); }},
    };
    // Each way of ending returns to b.bmp in the window it started from, so both passes begin from
    // the same state.
    for (const auto& [how, end] : ends) {
        Command(IDM_SLIDESHOW);
        ASSERT_TRUE(SlideshowRunning()) << how;
        EXPECT_TRUE(hl().fullScreen) << how;
        EXPECT_TRUE(CurrentView().fullScreen) << how;
        pf::SendMessage(client, pf::WM_TIMER, kSlideshowTimer, 0);
        EXPECT_EQ(Shown(), "a.bmp") << how;
        // A timer step does not leave fullscreen.
        EXPECT_TRUE(hl().fullScreen) << how;  // a step keeps the screen
        end();
        EXPECT_FALSE(SlideshowRunning()) << how;
        EXPECT_FALSE(hl().fullScreen) << how;
        EXPECT_FALSE(CurrentView().fullScreen) << how;
        EXPECT_EQ(Shown(), "b.bmp") << how;
        EXPECT_TRUE(SameRect(hl().frameRect, windowed)) << how;
    }

    // Started fullscreen, it ends fullscreen.
    Command(IDM_FULLSCREEN);
    ASSERT_TRUE(hl().fullScreen);
    Command(IDM_SLIDESHOW);
    ASSERT_TRUE(SlideshowRunning());
    pf::SendMessage(client, pf::WM_USERINPUT, 0, 0);
    EXPECT_FALSE(SlideshowRunning());
    EXPECT_TRUE(hl().fullScreen);
    EXPECT_TRUE(CurrentView().fullScreen);
    // Leaving fullscreen afterwards still restores the frame the window had before both
    // slideshows.
    Command(IDM_FULLSCREEN);
    EXPECT_TRUE(SameRect(hl().frameRect, windowed));
}

// The trash of these tests: $XDG_DATA_HOME in the test's own directory.
class TrashTest : public SourcesTest {
protected:
    void SetUp() override
    {
        SourcesTest::SetUp();
        // The previous value is saved so TearDown can restore it.
        const char* previous = std::getenv("XDG_DATA_HOME");
        // Separates "unset" from "set to an empty string", so TearDown can either unset or restore
        // exactly.
        hadDataHome_ = previous != nullptr;
        if (previous)
            previousDataHome_ = previous;
        // The last argument, 1, replaces any value already set, so the trash is always the one
        // inside the test's directory.
        setenv("XDG_DATA_HOME", cwd.dir().File("data").c_str(), 1);
    }
    void TearDown() override
    {
        if (hadDataHome_)
            setenv("XDG_DATA_HOME", previousDataHome_.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        // The environment is restored before the base fixture tears down.
        SourcesTest::TearDown();
    }
    bool InTrash(const std::string& name) const
    {
        // Trashed files are looked for under Trash/files in the data directory, as the freedesktop
        // trash layout puts them.
        return std::filesystem::exists(cwd.dir().File("data") / "Trash" / "files" / name);
    }
    void Trash(std::uint32_t answer)
    {
        // The answer is queued before the command, so the confirmation box the command raises
        // takes it.
        hl().messageBoxAnswers.push_back(answer);
        Command(IDM_MOVE_TO_TRASH);
    }

private:
    bool hadDataHome_ = false;
    std::string previousDataHome_;
};

TEST_F(TrashTest, TheShownFileGoesAndTheNextIsShown)
{
    const std::string a = Put("pics/a.bmp", test::WindowsBmp24(220, 2));
    const std::string b = Put("pics/b.bmp", test::WindowsBmp24(221, 2));
    CreateWindow();
    // With nothing shown, Move to Trash is disabled.
    EXPECT_TRUE(Disabled(IDM_MOVE_TO_TRASH));
    OpenThroughDialog(a);
    EXPECT_FALSE(Disabled(IDM_MOVE_TO_TRASH));

    // The question, with No the default: no answer keeps the file.
    Command(IDM_MOVE_TO_TRASH);
    ASSERT_EQ(hl().messageBoxes.size(), 1u);
    EXPECT_EQ(hl().messageBoxes[0].text, "Move a.bmp to the trash?");
    // The low four bits of the style hold the set of buttons, here Yes and No.
    EXPECT_EQ(hl().messageBoxes[0].style & 0x000F, pf::MB_YESNO);
    EXPECT_TRUE(hl().messageBoxes[0].style & pf::MB_DEFBUTTON2);
    // No answer was queued, so the box gave the default No and the file stays.
    EXPECT_TRUE(std::filesystem::exists(a));
    EXPECT_EQ(Shown(), "a.bmp");

    Trash(pf::MBID_YES);
    EXPECT_FALSE(std::filesystem::exists(a));
    EXPECT_TRUE(InTrash("a.bmp"));
    // After the trash, the next picture in the folder is shown in its place.
    EXPECT_EQ(Shown(), "b.bmp");
    EXPECT_EQ(hl().title, "Lumy 1.7 - b.bmp");

    // The last picture goes: the window is empty, as at start-up.
    Trash(pf::MBID_YES);
    EXPECT_TRUE(InTrash("b.bmp"));
    EXPECT_FALSE(Record().loaded());
    EXPECT_EQ(hl().title, "Lumy 1.7");
    EXPECT_TRUE(Disabled(IDM_MOVE_TO_TRASH));
    // Edit commands such as Gray are disabled again, as when nothing is loaded.
    EXPECT_TRUE(Disabled(IDM_GRAY));
    Command(CMD_NEXT_PICTURE);
    EXPECT_FALSE(Record().loaded());
    // Three boxes: the unanswered question and the two answered Yes. Stepping in the emptied
    // folder raised no error.
    EXPECT_EQ(hl().messageBoxes.size(), 3u);  // the questions only
}

TEST_F(TrashTest, ARefusalLeavesTheFileAndSaysSo)
{
    const std::string a = Put("pics/a.bmp", test::WindowsBmp24(222, 2));
    Put("pics/b.bmp", test::WindowsBmp24(223, 2));
    CreateWindow();
    OpenThroughDialog(a);
    // The headless trash now refuses every request.
    hl().trashRefuses = true;
    Trash(pf::MBID_YES);
    ASSERT_EQ(hl().messageBoxes.size(), 2u);
    // The second box is the refusal, worded by TrashRefusal with the file's base name.
    EXPECT_EQ(hl().messageBoxes[1].text, TrashRefusal("a.bmp"));
    EXPECT_TRUE(std::filesystem::exists(a));
    EXPECT_EQ(Shown(), "a.bmp");
    // After a refusal, the picture stays loaded and shown.
    EXPECT_TRUE(Record().loaded());
}

TEST_F(TrashTest, AListLosesTheFileAndGoesOn)
{
    Put("x/c.bmp", test::WindowsBmp24(224, 2));
    Put("y/a.bmp", test::WindowsBmp24(225, 2));
    Put("y/b.bmp", test::WindowsBmp24(226, 2));  // not in the list
    Start({"x/c.bmp", "y/a.bmp"});
    Trash(pf::MBID_YES);
    EXPECT_TRUE(InTrash("c.bmp"));
    EXPECT_EQ(Shown(), "a.bmp");
    // The list drops the trashed file and keeps the remaining absolute name only.
    EXPECT_EQ(browseState.commandLineFiles, Names{cwd.dir().File("y/a.bmp").string()});
    Trash(pf::MBID_YES);
    // With the list empty, the window empties instead of browsing y's folder, where b.bmp still
    // lies.
    EXPECT_FALSE(Record().loaded());  // b.bmp was never part of the list
}

TEST_F(TrashTest, APastedPictureHasNoFileToThrowAway)
{
    const std::string a = Put("a.bmp", test::WindowsBmp24(4, 2));
    CreateWindow();
    OpenThroughDialog(a);
    RenameImage("Clipboard");  // what a paste leaves
    Command(IDM_MOVE_TO_TRASH);
    // A picture named "Clipboard" has no file, so no question is asked and no trash request is
    // made.
    EXPECT_TRUE(hl().messageBoxes.empty());
    EXPECT_TRUE(hl().trashRequests.empty());
    EXPECT_TRUE(std::filesystem::exists(a));
}

}  // namespace
