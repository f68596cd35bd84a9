// The Save As flow on the headless layer: the image side brought in line
// before the dialog, cancel, the replace question, the failure message, and
// the Sun PM format's gray conversion.
#include <filesystem>

#include "app/image_record.h"
#include "app/save_as.h"
#include "app/window_title.h"
#include "export/writers.h"
#include "resources/ids.h"
#include "resources/resources.h"
#include "tests/wiring_fixtures.h"

namespace {

using wiring::WiringTest;

TEST_F(WiringTest, NothingHappensWithoutAnImage)
{
    // No picture is opened first, so the save command has nothing to write: it asks no file name
    // and shows no message.
    CreateWindow();
    Command(IDM_SAVE_WIN_BMP);
    EXPECT_TRUE(hl().fileDialogRequests.empty());
    EXPECT_TRUE(hl().messageBoxes.empty());
}

TEST_F(WiringTest, EachCommandAsksWithItsPatternAndACancelWritesNothing)
{
    // Each command finds an image to save; every one of the ten runs against the same opened
    // picture.
    OpenColourful(5, 3);
    const struct {
        std::uint16_t command;
        const char* pattern;
    } cases[] = {{IDM_SAVE_OS2_BMP, "*.BMP"},     {IDM_SAVE_SUN_PM, "*.PM"}, {IDM_SAVE_WIN_BMP, "*.BMP"},
                 {IDM_SAVE_PCX, "*.PCX"},         {IDM_SAVE_GIF, "*.GIF"},   {IDM_SAVE_PNG, "*.png"},
                 {IDM_SAVE_JPEG, "*.jpg *.jpeg"}, {IDM_SAVE_WEBP, "*.webp"}, {IDM_SAVE_AVIF, "*.avif"},
                 {IDM_SAVE_JXL, "*.jxl"}};
    for (const auto& c : cases) {
        // The request count is read before each command, so each command must add exactly one
        // dialog request of its own.
        const std::size_t asked = hl().fileDialogRequests.size();
        Command(c.command);  // no answer queued: the user cancels
        ASSERT_EQ(hl().fileDialogRequests.size(), asked + 1) << c.command;
        EXPECT_EQ(hl().fileDialogRequests.back().kind, pf::FileDialogKind::SaveAs) << c.command;
        // The dialog opens on the format's wildcard pattern, so JPEG offers two extensions in one
        // string.
        EXPECT_EQ(hl().fileDialogRequests.back().initialName, c.pattern) << c.command;
        // Each dialog request is owned by the client window.
        EXPECT_EQ(hl().fileDialogRequests.back().owner, client) << c.command;
    }
    EXPECT_TRUE(hl().messageBoxes.empty());
    // A cancelled Sun PM save leaves the colours alone.
    EXPECT_EQ(Record().picture().header.cBitCount, 24);
    // The count covers the whole working directory, so a file left by any of the ten cancelled
    // commands would raise it above one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(cwd.dir().path()), {}), 1);  // start.bmp only
}

TEST_F(WiringTest, ACancelledSaveKeepsTheEditedPicture)
{
    // OpenColourful(5, 3) gives cx 5 and cy 3, so the quarter turn below swaps them to cx 3 and cy
    // 5.
    OpenColourful(5, 3);
    Command(IDM_ROTATE_RIGHT);
    // After IDM_GRAY the picture is 8-bit with 256 palette entries; entry 200 with red 200 is
    // checked as a sample of the gray levels.
    Command(IDM_GRAY);
    // Cancelling must not undo or re-run the edits made before the dialog.
    Command(IDM_SAVE_WIN_BMP);  // cancelled
    EXPECT_EQ(Record().picture().header.cx, 3u);
    EXPECT_EQ(Record().picture().header.cy, 5u);
    EXPECT_EQ(Record().picture().header.cBitCount, 8);
    ASSERT_EQ(Record().picture().colors.size(), 256u);
    EXPECT_EQ(Record().picture().colors[200].bRed, 200);
}

TEST_F(WiringTest, AWrittenFileLoadsBackAsTheDisplayShowsIt)
{
    OpenColourful(5, 3);
    Command(IDM_ROTATE_LEFT);
    // The display's RGB is taken before saving, so the reloaded file is compared with what was
    // shown rather than with a header.
    const std::vector<std::uint8_t> shown = test::DisplayRgb();
    const std::string path = cwd.dir().File("out.bmp").string();
    AnswerFileDialog(path);
    Command(IDM_SAVE_WIN_BMP);
    EXPECT_TRUE(hl().messageBoxes.empty());
    // A successful save makes the chosen path the record's file name.
    EXPECT_EQ(Record().fileName(), path);
    // Loading replaces what Record() reports, so the checks after it read the file just written.
    ASSERT_TRUE(test::LoadLikeViewer(path));
    EXPECT_EQ(Record().picture().header.cx, 3u);
    EXPECT_EQ(test::DisplayRgb(), shown);
}

TEST_F(WiringTest, PngKeepsWhatTheDisplayShowsAndJpegIsWrittenAtQuality90)
{
    OpenColourful(5, 3);
    Command(IDM_ROTATE_LEFT);
    const std::vector<std::uint8_t> shown = test::DisplayRgb();
    const std::string png = cwd.dir().File("out.png").string();
    AnswerFileDialog(png);
    Command(IDM_SAVE_PNG);
    EXPECT_TRUE(hl().messageBoxes.empty());
    const std::string jpeg = cwd.dir().File("out.jpg").string();
    AnswerFileDialog(jpeg);
    Command(IDM_SAVE_JPEG);
    EXPECT_TRUE(hl().messageBoxes.empty());
    const std::string ninety = cwd.dir().File("ninety.jpg").string();
    // The same view is written directly at quality 90; byte-equal files show that the menu command
    // used that quality.
    ASSERT_EQ(WriteJpeg(Record().View(), ninety, 90), kSaveOk);
    EXPECT_EQ(test::ReadFile(jpeg), test::ReadFile(ninety));

    // The PNG must give back the shown pixels exactly, while the lossy JPEG is checked only for
    // its format name and width.
    ASSERT_TRUE(test::LoadLikeViewer(png));
    EXPECT_EQ(Record().formatName(), "PNG");
    EXPECT_EQ(Record().picture().header.cx, 3u);
    EXPECT_EQ(test::DisplayRgb(), shown);
    ASSERT_TRUE(test::LoadLikeViewer(jpeg));
    EXPECT_EQ(Record().formatName(), "JPEG");
    EXPECT_EQ(Record().picture().header.cx, 3u);
}

TEST_F(WiringTest, WebpAvifAndJpegXlSavesLoadBackWithTheirNamesAndSize)
{
    // A 6 by 4 picture turned left is 4 wide and 6 high, the size checked after each reload.
    OpenColourful(6, 4);
    Command(IDM_ROTATE_LEFT);
    const struct {
        std::uint16_t command;
        const char* file;
        const char* formatName;
    } cases[] = {
        {IDM_SAVE_WEBP, "out.webp", "WebP"}, {IDM_SAVE_AVIF, "out.avif", "AVIF"}, {IDM_SAVE_JXL, "out.jxl", "JPEG XL"}};
    // All three files are written before any is loaded, because each load replaces the record
    // whose view the next save would write.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = cwd.dir().File(c.file).string();
        AnswerFileDialog(path);
        Command(c.command);
        EXPECT_TRUE(hl().messageBoxes.empty());
        EXPECT_EQ(Record().fileName(), path);
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(test::LoadLikeViewer(cwd.dir().File(c.file).string()));
        EXPECT_EQ(Record().formatName(), c.formatName);
        EXPECT_EQ(Record().picture().header.cx, 4u);
        EXPECT_EQ(Record().picture().header.cy, 6u);
        EXPECT_EQ(Record().picture().header.cBitCount, 24);
    }
}

TEST_F(WiringTest, ReplacingAskedFirstNoKeepsTheFileYesReplacesIt)
{
    OpenColourful(4, 4);
    const std::string path = cwd.dir().File("there.pcx").string();
    const std::vector<std::uint8_t> old = {'o', 'l', 'd'};
    test::WriteFile(path, old);

    // Answers are queued before the command; the replace question takes the No answered here.
    hl().messageBoxAnswers.push_back(pf::MBID_NO);
    AnswerFileDialog(path);
    Command(IDM_SAVE_PCX);
    ASSERT_EQ(hl().messageBoxes.size(), 1u);
    const headless::MessageBoxRecord& question = hl().messageBoxes[0];
    EXPECT_EQ(question.text, res::LoadMessage(MSG_FILE_EXISTS));
    EXPECT_EQ(question.text, "The file already exists. Do you want to replace it?");
    EXPECT_EQ(question.caption, "");
    EXPECT_EQ(question.owner, client);
    EXPECT_EQ(question.style, pf::MB_YESNO | pf::MB_ICONQUESTION);
    // Answering No leaves the three old bytes untouched.
    EXPECT_EQ(test::ReadFile(path), old);
    // After the save is refused, the pointer is back to the arrow.
    EXPECT_EQ(hl().pointer, pf::PointerShape::Arrow);

    hl().messageBoxAnswers.push_back(pf::MBID_YES);
    AnswerFileDialog(path);
    Command(IDM_SAVE_PCX);
    // One box from the first run plus this run's question; a failed write would have added a
    // third.
    ASSERT_EQ(hl().messageBoxes.size(), 2u);  // the question only: the save went well
    const std::vector<std::uint8_t> written = test::ReadFile(path);
    ASSERT_GT(written.size(), 128u);
    // A PCX file starts with the byte 0x0A and a 128-byte header, so the old three-byte file has
    // been replaced.
    EXPECT_EQ(written[0], 0x0A);  // a PCX file now
    EXPECT_EQ(hl().pointer, pf::PointerShape::Arrow);
}

TEST_F(WiringTest, FailureShowsOneMessageTitledWithThePath)
{
    OpenColourful(4, 4);
    // The "missing" directory is never created, so the file cannot be made there.
    const std::string path = (cwd.dir().path() / "missing" / "out.bmp").string();
    AnswerFileDialog(path);
    Command(IDM_SAVE_OS2_BMP);
    ASSERT_EQ(hl().messageBoxes.size(), 1u);
    const headless::MessageBoxRecord& box = hl().messageBoxes[0];
    EXPECT_EQ(box.text, "Error. The file could not be saved correctly.");
    // The failure box is titled with the full path that was chosen.
    EXPECT_EQ(box.caption, path);
    EXPECT_EQ(box.owner, client);
    EXPECT_EQ(box.style, pf::MB_OK | pf::MB_ICONEXCLAMATION);
    EXPECT_EQ(hl().pointer, pf::PointerShape::Arrow);
    // A failed save leaves no partial file at the path.
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(WiringTest, FailedSaveOverAnExistingFileLeavesItByteForByte)
{
    // Every pixel gets its own colour, so the GIF writer must refuse the image after the replace
    // question has been answered Yes.
    OpenColourful(20, 20);  // 400 colours: more than a GIF can hold
    const std::string path = cwd.dir().File("keep.gif").string();
    const std::vector<std::uint8_t> old = test::ReadFile(cwd.dir().File("start.bmp"));
    test::WriteFile(path, old);
    hl().messageBoxAnswers.push_back(pf::MBID_YES);
    AnswerFileDialog(path);
    Command(IDM_SAVE_GIF);
    // Two boxes: the replace question, then the failure message.
    ASSERT_EQ(hl().messageBoxes.size(), 2u);
    EXPECT_EQ(hl().messageBoxes[1].text, SAVE_FAILED_TEXT);
    EXPECT_EQ(hl().messageBoxes[1].caption, path);
    EXPECT_EQ(test::ReadFile(path), old);
    // The two entries are start.bmp and keep.gif; a temporary file left behind would make three.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(cwd.dir().path()), {}), 2);  // no stray file
}

TEST_F(WiringTest, SunPmMakesTheImageGrayAndWritesThoseLevels)
{
    OpenColourful(6, 4);
    // The file must have the turned size, 4 by 6.
    Command(IDM_ROTATE_LEFT);  // the file must have the turned size
    const std::string path = cwd.dir().File("out.pm").string();
    AnswerFileDialog(path);
    Command(IDM_SAVE_SUN_PM);
    EXPECT_TRUE(hl().messageBoxes.empty());
    // The image itself is gray now, and the title still names the opened file.
    EXPECT_EQ(Record().picture().header.cBitCount, 8);
    EXPECT_EQ(Record().picture().header.cclrUsed, 256u);
    EXPECT_EQ(Record().picture().header.cBitCount, 8);
    // Converting to gray and writing the PM file keeps the title on the opened file, not on
    // out.pm.
    EXPECT_EQ(hl().title, std::string(titleText) + " - start.bmp");
    // The display is captured after the gray conversion, so the reloaded PM file must match the
    // gray image.
    const std::vector<std::uint8_t> shown = test::DisplayRgb();
    ASSERT_TRUE(test::LoadLikeViewer(path));
    EXPECT_EQ(Record().picture().header.cx, 4u);
    EXPECT_EQ(Record().picture().header.cy, 6u);
    EXPECT_EQ(test::DisplayRgb(), shown);
}

TEST_F(WiringTest, SunPmStaysGrayWhenTheWriteFails)
{
    OpenColourful(6, 4);
    // The directory does not exist, so the write fails after the conversion.
    AnswerFileDialog((cwd.dir().path() / "missing" / "out.pm").string());
    Command(IDM_SAVE_SUN_PM);
    ASSERT_EQ(hl().messageBoxes.size(), 1u);
    EXPECT_EQ(hl().messageBoxes[0].text, SAVE_FAILED_TEXT);
    // The gray conversion is made before the write and is not undone when the write fails.
    EXPECT_EQ(Record().picture().header.cBitCount, 8);
}

}  // namespace
