// The Resize image, Dither image and Image information dialogs on the
// headless layer: what they show, their enable rules and what OK stores.
#include "app/dither_job.h"
#include "app/idle_sem.h"
#include "app/resize.h"
#include "resources/ids.h"
#include "tests/headless/headless_output.h"
#include "tests/wiring_fixtures.h"

namespace {

using wiring::WiringTest;

// ---- Resize image ----------------------------------------------------------

TEST_F(WiringTest, ResizeDialogShowsSizesAndStoredChoices)
{
    OpenColourful(7, 3);
    EXPECT_EQ(pf::DialogBox(client, DLG_RESIZE, ResizeDialogProc), 0u);  // no script: Cancel
    // The current-size fields echo the open 7 × 3 picture. The others come from the stored option
    // defaults: factor 1.5 shown as 150.0, a custom size of 640 × 480, and the 640 × 480 button
    // selected and focused.
    EXPECT_EQ(Control(IDC_RESIZE_CURRENT_WIDTH).text, "7");
    EXPECT_EQ(Control(IDC_RESIZE_CURRENT_HEIGHT).text, "3");
    EXPECT_EQ(Control(IDC_RESIZE_FACTOR_PERCENT).text, "150.0");
    EXPECT_EQ(Control(IDC_RESIZE_CUSTOM_WIDTH).text, "640");
    EXPECT_EQ(Control(IDC_RESIZE_CUSTOM_HEIGHT).text, "480");
    EXPECT_TRUE(Control(IDC_RESIZE_640_480).checked);
    EXPECT_EQ(hl().lastDialog.focus, IDC_RESIZE_640_480);
    EXPECT_FALSE(Control(IDC_RESIZE_KEEP_ASPECT).checked);
    // With a fixed-size button selected, the custom-size fields and the percent field all start
    // disabled.
    for (std::uint16_t id : {IDC_RESIZE_CUSTOM_WIDTH, IDC_RESIZE_CUSTOM_HEIGHT, IDC_RESIZE_CUSTOM_X,
                             IDC_RESIZE_FACTOR_PERCENT, IDC_RESIZE_PERCENT_SIGN})
        EXPECT_FALSE(Control(id).enabled) << id;
}

TEST_F(WiringTest, ResizeDialogEnableRuleFollowsTheChoice)
{
    OpenColourful(4, 4);
    // The choice and keep aspect are stored before the dialog opens, so the initial enable state
    // follows them: the custom fields are on and the factor fields are off.
    viewerOptions.resizeChoice = IDC_RESIZE_CUSTOM;
    viewerOptions.resizeKeepAspect = 1;
    pf::DialogBox(client, DLG_RESIZE, ResizeDialogProc);
    EXPECT_TRUE(Control(IDC_RESIZE_CUSTOM).checked);
    EXPECT_TRUE(Control(IDC_RESIZE_KEEP_ASPECT).checked);
    for (std::uint16_t id : {IDC_RESIZE_CUSTOM_WIDTH, IDC_RESIZE_CUSTOM_HEIGHT, IDC_RESIZE_CUSTOM_X})
        EXPECT_TRUE(Control(id).enabled) << id;
    for (std::uint16_t id : {IDC_RESIZE_FACTOR_PERCENT, IDC_RESIZE_PERCENT_SIGN})
        EXPECT_FALSE(Control(id).enabled) << id;

    // Each case is one click and then Cancel. The radio buttons stay exclusive; only Custom
    // enables the size fields, and only Factor enables the percent field.
    const struct {
        std::uint16_t click;
        bool custom;
        bool factor;
    } cases[] = {{IDC_RESIZE_640_480, false, false},  {IDC_RESIZE_800_600, false, false},
                 {IDC_RESIZE_1024_768, false, false}, {IDC_RESIZE_1280_1024, false, false},
                 {IDC_RESIZE_DESKTOP, false, false},  {IDC_RESIZE_CUSTOM, true, false},
                 {IDC_RESIZE_FACTOR, false, true}};
    for (const auto& c : cases) {
        // Each run starts again from the stored Custom choice, because Cancel stores nothing, so
        // each case shows only its own click.
        Script(DLG_RESIZE, {Click(c.click), Click(IDC_CANCEL)});
        EXPECT_EQ(pf::DialogBox(client, DLG_RESIZE, ResizeDialogProc), 0u);
        // Relies on the button ids running consecutively from 640 × 480 to Factor.
        for (std::uint16_t id = IDC_RESIZE_640_480; id <= IDC_RESIZE_FACTOR; ++id)
            EXPECT_EQ(Control(id).checked, id == c.click) << c.click << " " << id;
        for (std::uint16_t id : {IDC_RESIZE_CUSTOM_WIDTH, IDC_RESIZE_CUSTOM_HEIGHT, IDC_RESIZE_CUSTOM_X})
            EXPECT_EQ(Control(id).enabled, c.custom) << c.click << " " << id;
        for (std::uint16_t id : {IDC_RESIZE_FACTOR_PERCENT, IDC_RESIZE_PERCENT_SIGN})
            EXPECT_EQ(Control(id).enabled, c.factor) << c.click << " " << id;
    }
    // Cancel stored nothing.
    EXPECT_EQ(viewerOptions.resizeChoice, IDC_RESIZE_CUSTOM);
    EXPECT_EQ(viewerOptions.resizeFactor, 1.5f);
}

TEST_F(WiringTest, ResizeDialogFactorFromPercent)
{
    OpenColourful(4, 4);
    // The typed percent divided by 100 becomes the factor when it lies strictly between 5 and 500;
    // otherwise 1.0 is stored, so 5 and 500 fall back while 5.5 and 499 pass. Parsing skips
    // leading blanks, reads a leading number, takes a comma as the decimal point and reads no
    // exponent. So 12abc is 12, 2e2 is 2 and 7,5% is 7.5, while text with no number reads as 0 and
    // falls back.
    const struct {
        const char* typed;
        float stored;
    } cases[] = {{"150", 1.5f}, {"5", 1.0f},   {"500", 1.0f},     {"5.5", 0.055f}, {"499", 4.99f},
                 {"6", 0.06f},  {"abc", 1.0f}, {"12abc", 0.12f},  {" 200", 2.0f},  {"-50", 1.0f},
                 {"2e2", 2.0f}, {"", 1.0f},    {"150,5", 1.505f}, {"7,5%", 0.075f}};
    for (const auto& c : cases) {
        // Reset before each case, so a stored Factor choice can only come from that case's click.
        viewerOptions.resizeChoice = IDC_RESIZE_640_480;
        Script(DLG_RESIZE, {Click(IDC_RESIZE_FACTOR), Type(IDC_RESIZE_FACTOR_PERCENT, c.typed), Click(IDC_OK)});
        EXPECT_EQ(pf::DialogBox(client, DLG_RESIZE, ResizeDialogProc), 1u) << c.typed;
        EXPECT_EQ(viewerOptions.resizeChoice, IDC_RESIZE_FACTOR) << c.typed;
        EXPECT_EQ(viewerOptions.resizeFactor, c.stored) << c.typed;
    }
    // The stored factor comes back times 100 with one decimal.
    viewerOptions.resizeFactor = 0.055f;
    // No script, so the dialog cancels after showing; only the displayed text is checked.
    pf::DialogBox(client, DLG_RESIZE, ResizeDialogProc);
    EXPECT_EQ(Control(IDC_RESIZE_FACTOR_PERCENT).text, "5.5");
}

TEST_F(WiringTest, ResizeDialogStoresCustomSizeAsTypedAndKeepAspect)
{
    OpenColourful(4, 4);
    // Width 1000 is stored as typed with no upper bound. Height x7 starts with no digit and reads
    // as 0.
    Script(DLG_RESIZE, {Click(IDC_RESIZE_CUSTOM), Type(IDC_RESIZE_CUSTOM_WIDTH, "1000"),
                        Type(IDC_RESIZE_CUSTOM_HEIGHT, "x7"), Click(IDC_RESIZE_KEEP_ASPECT), Click(IDC_OK)});
    EXPECT_EQ(pf::DialogBox(client, DLG_RESIZE, ResizeDialogProc), 1u);
    EXPECT_EQ(viewerOptions.resizeChoice, IDC_RESIZE_CUSTOM);
    EXPECT_EQ(viewerOptions.resizeWidth, 1000);
    EXPECT_EQ(viewerOptions.resizeHeight, 0);  // no number
    EXPECT_EQ(viewerOptions.resizeKeepAspect, 1);
    // The factor field was disabled; its text is read anyway.
    EXPECT_EQ(viewerOptions.resizeFactor, 1.5f);

    // Typed while enabled, then another choice: still stored.
    Script(DLG_RESIZE, {Type(IDC_RESIZE_CUSTOM_WIDTH, "33"), Click(IDC_RESIZE_640_480), Click(IDC_RESIZE_KEEP_ASPECT),
                        Click(IDC_OK)});
    // This run starts from what the first one stored. Keep aspect was on, so clicking it turns it
    // off, and 33 typed into a field that 640 × 480 then disables is still stored.
    pf::DialogBox(client, DLG_RESIZE, ResizeDialogProc);
    EXPECT_EQ(viewerOptions.resizeChoice, IDC_RESIZE_640_480);
    EXPECT_EQ(viewerOptions.resizeWidth, 33);
    EXPECT_EQ(viewerOptions.resizeKeepAspect, 0);
}

TEST_F(WiringTest, ResizeCommandsReachTheImageAndSizeTheWindow)
{
    OpenColourful(6, 4);
    ASSERT_EQ(viewerOptions.adjustWindowSize, 1);
    Script(DLG_RESIZE, {Click(IDC_RESIZE_CUSTOM), Type(IDC_RESIZE_CUSTOM_WIDTH, "190"),
                        Type(IDC_RESIZE_CUSTOM_HEIGHT, "70"), Click(IDC_OK)});
    // The command runs the scripted dialog and resizes to 190 × 70. With adjustWindowSize on, the
    // client rect's right and top take the new width and height.
    Command(IDM_RESIZE_CUSTOM);
    EXPECT_EQ(Record().picture().header.cx, 190u);
    EXPECT_EQ(Record().picture().header.cy, 70u);
    EXPECT_EQ(pf::QueryWindowRect(client).right, 190);
    EXPECT_EQ(pf::QueryWindowRect(client).top, 70);

    Command(IDM_RESIZE_DOUBLE);  // 200 %
    // The 190-wide image doubled is 380 wide, and its height becomes 140.
    EXPECT_EQ(Record().picture().header.cx, 380u);
    EXPECT_EQ(pf::QueryWindowRect(client).right, 380);

    viewerOptions.resizeKeepAspect = 1;  // also for the fixed factors
    Command(IDM_RESIZE_HALF);            // 50 %
    // Halving 380 × 140 gives back 190 × 70; with keep aspect on, a fixed factor still scales both
    // sides alike.
    EXPECT_EQ(Record().picture().header.cx, 190u);
    EXPECT_EQ(Record().picture().header.cy, 70u);

    // "Maximum fit on desktop" without keep aspect: exactly the screen.
    viewerOptions.resizeKeepAspect = 0;
    Script(DLG_RESIZE, {Click(IDC_RESIZE_DESKTOP), Click(IDC_OK)});
    Command(IDM_RESIZE_CUSTOM);
    // Without keep aspect, the Desktop choice takes the screen size as it stands, width and height
    // independently.
    EXPECT_EQ(Record().picture().header.cx, static_cast<std::uint32_t>(hl().screenWidth));
    EXPECT_EQ(Record().picture().header.cy, static_cast<std::uint32_t>(hl().screenHeight));

    // A damaged choice leaves the image as it is.
    ResizeImage(client, std::int16_t{-5}, 1.0f);
    // A negative choice and the id just past IDC_RESIZE_FACTOR both leave the screen-sized image
    // unchanged.
    ResizeImage(client, std::int16_t{IDC_RESIZE_FACTOR + 1}, 1.0f);
    EXPECT_EQ(Record().picture().header.cx, static_cast<std::uint32_t>(hl().screenWidth));
}

// The options block holds the New size button's id; each button reaches the
// resize as the size it names.
TEST_F(WiringTest, EveryNewSizeButtonGivesItsSize)
{
    // The Desktop button reads these screen sizes and Custom reads the stored 9 × 2; keep aspect
    // is off so neither is adjusted.
    hl().screenWidth = 1600;
    hl().screenHeight = 900;
    viewerOptions.resizeWidth = 9;
    viewerOptions.resizeHeight = 2;
    viewerOptions.resizeKeepAspect = 0;
    // Factor applies the 2.0 passed to ResizeImage to 6 × 4, giving 12 × 8.
    const struct {
        std::uint16_t button;
        std::uint32_t width, height;
    } cases[] = {
        {IDC_RESIZE_640_480, 640, 480},     {IDC_RESIZE_800_600, 800, 600},  {IDC_RESIZE_1024_768, 1024, 768},
        {IDC_RESIZE_1280_1024, 1280, 1024}, {IDC_RESIZE_DESKTOP, 1600, 900}, {IDC_RESIZE_CUSTOM, 9, 2},
        {IDC_RESIZE_FACTOR, 12, 8},
    };
    // One window; the 6 × 4 picture is opened afresh for every button.
    OpenColourful(6, 4);
    // Reopening start.bmp before each case brings back the 6 × 4 picture, which the assert below
    // checks.
    const std::string path = cwd.dir().File("start.bmp").string();
    for (const auto& c : cases) {
        OpenThroughDialog(path);
        ASSERT_EQ(Record().picture().header.cx, 6u);
        ResizeImage(client, static_cast<std::int16_t>(c.button), 2.0f);
        EXPECT_EQ(Record().picture().header.cx, c.width) << c.button;
        EXPECT_EQ(Record().picture().header.cy, c.height) << c.button;
    }
}

TEST_F(WiringTest, EditsSizeTheWindowOnlyWhenAdjustIsOn)
{
    OpenColourful(240, 160);  // larger than the smallest client
    // Rotating 240 × 160 sizes the client to 160 × 240.
    Command(IDM_ROTATE_RIGHT);
    EXPECT_EQ(pf::QueryWindowRect(client).right, 160);
    EXPECT_EQ(pf::QueryWindowRect(client).top, 240);
    // With adjust off, the window stays 160 wide after rotating back to 240 × 160.
    viewerOptions.adjustWindowSize = 0;
    Command(IDM_ROTATE_LEFT);
    EXPECT_EQ(pf::QueryWindowRect(client).right, 160);
    viewerOptions.adjustWindowSize = 1;
    // windowPosCalls counts window moves. Gray must add none; each of the three edits below must
    // add exactly one, and the counter is reset after each.
    const int moves = hl().windowPosCalls;
    Command(IDM_GRAY);  // convert to gray never sizes the window
    EXPECT_EQ(hl().windowPosCalls, moves);
    for (std::uint16_t id : {IDM_MIRROR_HORIZONTAL, IDM_MIRROR_VERTICAL, IDM_INVERT}) {
        Command(id);
        EXPECT_EQ(hl().windowPosCalls, moves + 1) << id;
        // Each of these edits sizes the window to the 240-wide image that the unadjusted rotate
        // left behind.
        EXPECT_EQ(pf::QueryWindowRect(client).right, 240) << id;
        hl().windowPosCalls = moves;
    }
}

// ---- Dither image ----------------------------------------------------------

TEST_F(WiringTest, DitherDialogShowsTheStoredSettings)
{
    OpenColourful(4, 4);
    EXPECT_EQ(pf::DialogBox(client, DLG_DITHER, DitherDialogProc), 0u);
    // The stored defaults show the threshold and random factor with one decimal, with
    // matrix-with-noise selected and focused.
    EXPECT_EQ(Control(IDC_DITHER_THRESHOLD).text, "127.5");
    EXPECT_EQ(Control(IDC_DITHER_RANDOM_FACTOR).text, "10.0");
    EXPECT_TRUE(Control(IDC_DITHER_MATRIX_RANDOM).checked);  // algorithm 3
    EXPECT_EQ(hl().lastDialog.focus, IDC_DITHER_MATRIX_RANDOM);
    EXPECT_TRUE(Control(IDC_DITHER_TO_PRINTER).checked);
    EXPECT_FALSE(Control(IDC_DITHER_TO_SCREEN).checked);
    EXPECT_TRUE(Control(IDC_DITHER_WHITE_LIGHT_GREY).checked);
    // Matrix-with-noise uses both numbers, so both fields and their labels start enabled.
    for (std::uint16_t id :
         {IDC_DITHER_THRESHOLD, IDC_DITHER_RANDOM_FACTOR, IDC_DITHER_THRESHOLD_LABEL, IDC_DITHER_RANDOM_FACTOR_LABEL})
        EXPECT_TRUE(Control(id).enabled) << id;
}

TEST_F(WiringTest, DitherDialogEnableRuleFollowsTheAlgorithm)
{
    OpenColourful(4, 4);
    // Threshold applies to constant threshold, matrix and matrix-with-noise; the random factor
    // applies only to matrix-with-noise.
    const struct {
        std::uint16_t click;
        bool threshold;
        bool randomFactor;
    } cases[] = {{IDC_DITHER_CONSTANT_THRESHOLD, true, false},
                 {IDC_DITHER_RANDOM, false, false},
                 {IDC_DITHER_MATRIX, true, false},
                 {IDC_DITHER_MATRIX_RANDOM, true, true},
                 {IDC_DITHER_ERROR_1D, false, false},
                 {IDC_DITHER_FLOYD_STEINBERG, false, false}};
    for (const auto& c : cases) {
        Script(DLG_DITHER, {Click(c.click), Click(IDC_CANCEL)});
        EXPECT_EQ(pf::DialogBox(client, DLG_DITHER, DitherDialogProc), 0u);
        // Relies on the algorithm button ids running consecutively from constant threshold to
        // Floyd-Steinberg.
        for (std::uint16_t id = IDC_DITHER_CONSTANT_THRESHOLD; id <= IDC_DITHER_FLOYD_STEINBERG; ++id)
            EXPECT_EQ(Control(id).checked, id == c.click) << c.click << " " << id;
        EXPECT_EQ(Control(IDC_DITHER_THRESHOLD).enabled, c.threshold) << c.click;
        EXPECT_EQ(Control(IDC_DITHER_THRESHOLD_LABEL).enabled, c.threshold) << c.click;
        EXPECT_EQ(Control(IDC_DITHER_RANDOM_FACTOR).enabled, c.randomFactor) << c.click;
        EXPECT_EQ(Control(IDC_DITHER_RANDOM_FACTOR_LABEL).enabled, c.randomFactor) << c.click;
    }
    // The same at the start, from the stored algorithm.
    viewerOptions.ditherAlgorithm = 5;
    pf::DialogBox(client, DLG_DITHER, DitherDialogProc);
    EXPECT_TRUE(Control(IDC_DITHER_FLOYD_STEINBERG).checked);
    EXPECT_FALSE(Control(IDC_DITHER_THRESHOLD).enabled);
    EXPECT_FALSE(Control(IDC_DITHER_RANDOM_FACTOR).enabled);
    EXPECT_EQ(viewerOptions.ditherAlgorithm, 5);  // cancelled: nothing stored
}

TEST_F(WiringTest, DialogNumbersKeepTheirPointUnderADecimalCommaLocale)
{
    // Under a decimal-comma locale, numbers are still shown with a point, and typed text reads
    // with either a point or a comma.
    const test::DecimalCommaLocale comma;
    if (!comma.active())
        GTEST_SKIP() << "no decimal-comma locale and no localedef to make one";
    OpenColourful(4, 4);
    viewerOptions.resizeFactor = 0.055f;
    pf::DialogBox(client, DLG_RESIZE, ResizeDialogProc);
    EXPECT_EQ(Control(IDC_RESIZE_FACTOR_PERCENT).text, "5.5");
    Script(DLG_RESIZE, {Click(IDC_RESIZE_FACTOR), Type(IDC_RESIZE_FACTOR_PERCENT, "150.5"), Click(IDC_OK)});
    pf::DialogBox(client, DLG_RESIZE, ResizeDialogProc);
    EXPECT_EQ(viewerOptions.resizeFactor, 1.505f);

    // A stored 99.5 is shown as 99.5, not 99,5.
    viewerOptions.ditherThreshold = 99.5f;
    pf::DialogBox(client, DLG_DITHER, DitherDialogProc);
    EXPECT_EQ(Control(IDC_DITHER_THRESHOLD).text, "99.5");
    EXPECT_EQ(Control(IDC_DITHER_RANDOM_FACTOR).text, "10.0");
    Script(DLG_DITHER, {Click(IDC_DITHER_MATRIX_RANDOM), Type(IDC_DITHER_THRESHOLD, "127,5"),
                        Type(IDC_DITHER_RANDOM_FACTOR, "2.25"), Click(IDC_OK)});
    pf::DialogBox(client, DLG_DITHER, DitherDialogProc);
    EXPECT_EQ(viewerOptions.ditherThreshold, 127.5f);
    EXPECT_EQ(viewerOptions.ditherRandomFactor, 2.25f);
}

TEST_F(WiringTest, DitherDialogOkStoresEverything)
{
    OpenColourful(4, 4);
    // Constant threshold, clicked after the numbers are typed, disables the random factor field.
    // Screen replaces printer, and clicking White as light grey toggles the stored 1 to 0.
    Script(DLG_DITHER, {Click(IDC_DITHER_MATRIX_RANDOM), Type(IDC_DITHER_THRESHOLD, "99.5"),
                        Type(IDC_DITHER_RANDOM_FACTOR, "2.25x"), Click(IDC_DITHER_CONSTANT_THRESHOLD),
                        Click(IDC_DITHER_TO_SCREEN), Click(IDC_DITHER_WHITE_LIGHT_GREY), Click(IDC_OK)});
    EXPECT_EQ(pf::DialogBox(client, DLG_DITHER, DitherDialogProc), 1u);
    EXPECT_EQ(viewerOptions.ditherAlgorithm, 0);
    EXPECT_EQ(viewerOptions.ditherThreshold, 99.5f);
    // The trailing x in 2.25x is ignored.
    EXPECT_EQ(viewerOptions.ditherRandomFactor, 2.25f);  // typed before its field was disabled
    EXPECT_EQ(viewerOptions.ditherDestination, IDC_DITHER_TO_SCREEN);
    EXPECT_EQ(viewerOptions.ditherWhiteLightGrey, 0);

    // No range check; text that is no number stores 0.
    Script(DLG_DITHER,
           {Click(IDC_DITHER_MATRIX_RANDOM), Type(IDC_DITHER_THRESHOLD, "-400"), Type(IDC_DITHER_RANDOM_FACTOR, "many"),
            Click(IDC_DITHER_TO_PRINTER), Click(IDC_DITHER_WHITE_LIGHT_GREY), Click(IDC_OK)});
    // The second click on White as light grey turns it back to 1, and printer is stored again.
    pf::DialogBox(client, DLG_DITHER, DitherDialogProc);
    EXPECT_EQ(viewerOptions.ditherAlgorithm, 3);
    EXPECT_EQ(viewerOptions.ditherThreshold, -400.0f);
    EXPECT_EQ(viewerOptions.ditherRandomFactor, 0.0f);
    EXPECT_EQ(viewerOptions.ditherDestination, IDC_DITHER_TO_PRINTER);
    EXPECT_EQ(viewerOptions.ditherWhiteLightGrey, 1);
}

// ---- Image information -----------------------------------------------------

TEST_F(WiringTest, InfoDialogShowsTheDisplayHeaderAsItStands)
{
    OpenColourful(7, 3);
    // Runs the information command, checks that its dialog was the last one run, and collects the
    // texts from IDC_INFO_FORMAT through IDC_INFO_COLORS in id order.
    const auto shown = [&]() {
        Command(IDM_IMAGE_INFO);
        EXPECT_EQ(hl().dialogsRun.back(), DLG_IMAGE_INFO);
        std::vector<std::string> texts;
        for (std::uint16_t id = IDC_INFO_FORMAT; id <= IDC_INFO_COLORS; ++id)
            texts.push_back(Control(id).text);
        return texts;
    };
    // A 24-bit picture has no colour table, so the last field reads 0.
    EXPECT_EQ(shown(), (std::vector<std::string>{"Windows BMP", "7", "3", "1", "24", "0"}));
    Command(IDM_ROTATE_RIGHT);  // rotated: width and height exchanged
    Command(IDM_GRAY);
    // Rotating swaps width and height; gray gives 8 bits and a 256-entry table.
    EXPECT_EQ(shown(), (std::vector<std::string>{"Windows BMP", "3", "7", "1", "8", "256"}));
    Script(DLG_DITHER, {Click(IDC_OK)});
    // The dither runs as a job; the wait below lets the next read see 1 bit and 2 colours.
    Command(IDM_DITHER);
    idleSem.Wait();  // the job has ended
    EXPECT_EQ(shown(), (std::vector<std::string>{"Windows BMP", "3", "7", "1", "1", "2"}));
}

// A Windows BMP of 4 or 8 bits with a full colour table, every pixel index 1.
std::vector<std::uint8_t> PaletteBmp(std::uint32_t width, std::uint32_t height, std::uint16_t bits)
{
    const std::uint32_t colors = 1u << bits;
    // Pixel data follows the 14-byte file header, the 40-byte info header and 4 bytes per table
    // entry. That is 54 + 64 = 118 for 4 bits and 54 + 1024 = 1078 for 8 bits.
    const std::uint32_t offset = 14 + 40 + 4 * colors;
    std::vector<std::uint8_t> f = test::WindowsBmpSkeleton(width, height, bits, colors);
    for (std::uint32_t i = 0; i < colors; ++i)
        f[54 + 4 * i] = static_cast<std::uint8_t>(i * 255 / (colors - 1));
    for (std::uint32_t i = offset; i < f.size(); ++i)
        f[i] = bits == 4 ? 0x11 : 0x01;
    return f;
}

std::vector<std::string> InfoTexts()
{
    std::vector<std::string> texts;
    for (std::uint16_t id = IDC_INFO_FORMAT; id <= IDC_INFO_COLORS; ++id)
        texts.push_back(headless::Current().lastDialog.controls.at(id).text);
    return texts;
}

TEST_F(WiringTest, InfoDialogAfterLoadingPaletteFiles)
{
    CreateWindow();
    const struct {
        std::uint16_t bits;
        std::uint32_t width, height;
        std::vector<std::string> shown;
    } cases[] = {{4, 5, 3, {"Windows BMP", "5", "3", "1", "4", "16"}},
                 {8, 6, 2, {"Windows BMP", "6", "2", "1", "8", "256"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits);
        const std::string path = cwd.dir().File("palette" + std::to_string(c.bits) + ".bmp").string();
        test::WriteFile(path, PaletteBmp(c.width, c.height, c.bits));
        OpenThroughDialog(path);
        ASSERT_TRUE(Record().loaded());
        Command(IDM_IMAGE_INFO);
        EXPECT_EQ(InfoTexts(), c.shown);
    }
}

TEST_F(WiringTest, InfoDialogAfterAPasteWithNoFileRead)
{
    CreateWindow();
    BITMAPINFOHEADER2 format;
    format.cx = 7;
    format.cy = 2;
    format.cBitCount = 4;
    std::vector<RGB2> table(16);
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = {static_cast<std::uint8_t>(i * 16), 0, 0, 0};
    // 7 pixels at 4 bits are 28 bits, padded to a 4-byte row; 2 rows make 8 bytes.
    headless::PutClipboardBitmap(format, std::vector<std::uint8_t>(8, 0x12), table);
    Command(IDM_PASTE);
    ASSERT_TRUE(Record().loaded());
    Command(IDM_IMAGE_INFO);
    // No file was read, so no format is named.
    EXPECT_EQ(InfoTexts(), (std::vector<std::string>{"", "7", "2", "1", "4", "16"}));
    // The title names Clipboard as the file.
    EXPECT_EQ(hl().title, "Lumy 1.7 - Clipboard");
}

TEST_F(WiringTest, DitheredImageSavedAsBmpReloadsWithTheSameBitsAndWhiteFirst)
{
    OpenColourful(13, 12);  // an OS/2 file of fewer than 60 bytes would be refused on reading
    Script(DLG_DITHER, {Click(IDC_DITHER_FLOYD_STEINBERG), Click(IDC_DITHER_TO_SCREEN),
                        Click(IDC_OK)});  // Floyd-Steinberg for the screen
    Command(IDM_DITHER);
    idleSem.Wait();
    ASSERT_EQ(Record().picture().header.cBitCount, 1);
    const std::vector<std::uint8_t> dots(Record().picture().bits.data(),
                                         Record().picture().bits.data() + Record().picture().bits.size());
    // 13 one-bit pixels need 2 bytes, padded to 4 per row; 12 rows make 48 bytes.
    ASSERT_EQ(dots.size(), 4u * 12);
    EXPECT_NE(dots, std::vector<std::uint8_t>(dots.size(), 0));  // some dots, not all white

    // Each format is written, read back through the open dialog, and must return the same 13 × 12
    // bits with white at entry 0 and black at entry 1, so no bits are inverted on the way.
    for (const std::uint16_t command : {IDM_SAVE_WIN_BMP, IDM_SAVE_OS2_BMP}) {  // Windows and OS/2 bitmaps
        SCOPED_TRACE(command);
        const std::string saved = cwd.dir().File("dots" + std::to_string(command) + ".bmp").string();
        AnswerFileDialog(saved);
        Command(command);
        OpenThroughDialog(saved);
        ASSERT_TRUE(Record().loaded());
        EXPECT_EQ(Record().picture().header.cBitCount, 1);
        EXPECT_EQ(Record().picture().header.cx, 13u);
        EXPECT_EQ(Record().picture().header.cy, 12u);
        EXPECT_EQ(std::vector<std::uint8_t>(Record().picture().bits.data(),
                                            Record().picture().bits.data() + Record().picture().bits.size()),
                  dots);
        EXPECT_EQ(Record().picture().colors, (std::vector<RGB2>{{255, 255, 255, 0}, {0, 0, 0, 0}}));
    }
}

TEST_F(WiringTest, InfoDialogIsEmptyWithoutAnImage)
{
    CreateWindow();
    // With no picture loaded, every information field reads empty.
    Command(IDM_IMAGE_INFO);
    for (std::uint16_t id = IDC_INFO_FORMAT; id <= IDC_INFO_COLORS; ++id)
        EXPECT_EQ(Control(id).text, "") << id;
}

}  // namespace
