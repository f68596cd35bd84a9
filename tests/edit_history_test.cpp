// Undo and redo over the edits: every state comes back exactly (rows, depth,
// table, header, name, window size, what the information box shows), a new
// edit forgets what could be redone, the history keeps a bounded number of
// steps and bytes, and Open forgets it all.
#include <array>
#include <cstring>
#include <ostream>

#include "app/edit_history.h"
#include "app/file_open.h"
#include "app/idle_sem.h"
#include "resources/ids.h"
#include "resources/resources.h"
#include "tests/shell_fixtures.h"

namespace {

// A Windows bitmap of the given depth with rows that differ from pixel to
// pixel and, below 24 bits, a full table of distinct colours.
std::vector<std::uint8_t> PatternBmp(std::uint32_t width, std::uint32_t height, std::uint16_t bits)
{
    const std::uint32_t colors = bits <= 8 ? 1u << bits : 0;
    const std::uint32_t rowSize = (width * bits + 31) / 32 * 4;
    const std::uint32_t offset = 54 + 4 * colors;
    std::vector<std::uint8_t> f = test::WindowsBmpSkeleton(width, height, bits, colors);
    for (std::uint32_t i = 0; i < colors; ++i) {
        f[54 + 4 * i] = static_cast<std::uint8_t>(i * 37);
        f[55 + 4 * i] = static_cast<std::uint8_t>(255 - i * 11);
        f[56 + 4 * i] = static_cast<std::uint8_t>(i * 5 + 3);
    }
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < rowSize; ++x)
            f[offset + y * rowSize + x] = static_cast<std::uint8_t>((x * 29 + y * 71 + 13) ^ (x << 3));
    return f;
}

// Everything the user can see of one state.
struct Seen {
    BITMAPINFOHEADER2 header;
    std::vector<RGB2> colors;
    std::vector<std::uint8_t> rows;
    std::string formatName;
    std::string fileName;
    std::string title;
    std::array<int, 4> frame{};  // left, bottom, right, top
    bool operator==(const Seen&) const = default;
};

void PrintTo(const Seen& s, std::ostream* os)
{
    *os << s.header.cx << "x" << s.header.cy << "x" << s.header.cBitCount << " colours " << s.colors.size() << " bytes "
        << s.rows.size() << " '" << s.formatName << "' '" << s.fileName << "' '" << s.title << "' frame " << s.frame[0]
        << "," << s.frame[1] << "," << s.frame[2] << "," << s.frame[3];
}

class EditHistoryTest : public test::ShellTest {
protected:
    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        const std::string path = cwd.dir().File(name).string();
        test::WriteFile(path, bytes);
        return path;
    }
    void Open(const std::string& path)
    {
        OpenThroughDialog(path);
        ASSERT_TRUE(Record().loaded()) << path;
    }
    Seen Now()
    {
        Seen seen;
        const Picture& picture = Record().picture();
        EXPECT_TRUE(picture);
        if (!picture)
            return seen;
        seen.header = picture.header;
        seen.colors = picture.colors;
        // Row by row through the picture's own row size, which must follow
        // its width after every rotate, resize, undo and redo.
        const std::uint64_t rowSize = RowSize(picture.width(), picture.bitCount());
        EXPECT_EQ(picture.rowSize(), rowSize);
        EXPECT_GE(picture.bits.size(), rowSize * picture.height());
        for (std::uint32_t y = 0; y < picture.height() && picture.rowSize() == rowSize; ++y)
            seen.rows.insert(seen.rows.end(), picture.Row(y), picture.Row(y) + rowSize);
        seen.formatName = Record().formatName();
        seen.fileName = Record().fileName();
        seen.title = hl().title;
        const pf::Rect r = hl().frameRect;
        seen.frame = {r.left, r.bottom, r.right, r.top};
        return seen;
    }
    // The texts of the information box opened now.
    std::vector<std::string> InfoTexts()
    {
        Command(IDM_IMAGE_INFO);
        std::vector<std::string> texts;
        for (std::uint16_t id = IDC_INFO_FORMAT; id <= IDC_INFO_COLORS; ++id)
            texts.push_back(hl().lastDialog.controls.at(id).text);
        return texts;
    }
    void OkDialog(std::uint16_t dialog)
    {
        hl().dialogScripts.push_back({dialog, {{headless::DialogAction::Click, 1, {}}}});
    }
    pf::PointerShape Pointer()
    {
        std::lock_guard lock(headless::Mutex());
        return hl().pointer;
    }
};

TEST_F(EditHistoryTest, UndoAndRedoRestoreEveryStateExactlyAtEveryDepth)
{
    CreateWindow();
    for (std::uint16_t bits : {1, 4, 8, 24}) {
        SCOPED_TRACE(bits);
        const std::string depth = std::to_string(bits);
        Open(Write("d" + depth + ".bmp", PatternBmp(13, 7, bits)));
        // Rotate (the window changes shape), gray (depth and table), 200 %,
        // invert, mirror: each state as the edit left it.
        std::vector<Seen> states{Now()};
        std::vector<std::vector<std::string>> infos{InfoTexts()};
        for (std::uint16_t id : {IDM_ROTATE_RIGHT, IDM_GRAY, IDM_RESIZE_DOUBLE, IDM_INVERT, IDM_MIRROR_VERTICAL}) {
            Command(id);
            states.push_back(Now());
            infos.push_back(InfoTexts());
            EXPECT_NE(states.back(), states[states.size() - 2]) << id << " changed the image";
        }
        ASSERT_EQ(ProgramEditHistory().undoSteps(), 5u);
        for (std::size_t k = states.size() - 1; k-- > 0;) {
            SCOPED_TRACE(k);
            Command(IDM_UNDO);
            EXPECT_EQ(Now(), states[k]);
            EXPECT_EQ(InfoTexts(), infos[k]);
            EXPECT_EQ(Pointer(), pf::PointerShape::Arrow);
        }
        EXPECT_EQ(ProgramEditHistory().undoSteps(), 0u);
        EXPECT_EQ(ProgramEditHistory().redoSteps(), 5u);
        // Nothing more to undo: the image stays.
        Command(IDM_UNDO);
        EXPECT_EQ(Now(), states[0]);
        for (std::size_t k = 1; k < states.size(); ++k) {
            SCOPED_TRACE(k);
            Command(IDM_REDO);
            EXPECT_EQ(Now(), states[k]);
            EXPECT_EQ(InfoTexts(), infos[k]);
        }
        Command(IDM_REDO);
        EXPECT_EQ(Now(), states.back());
        // Saving after an undo writes the restored image.
        Command(IDM_UNDO);
        Command(IDM_UNDO);
        EXPECT_EQ(Record().picture().header, states[3].header);
        EXPECT_EQ(Record().picture().colors, states[3].colors);
    }
}

TEST_F(EditHistoryTest, ANewEditForgetsWhatCouldBeRedone)
{
    CreateWindow();
    Open(Write("t.bmp", PatternBmp(9, 5, 8)));
    Command(IDM_INVERT);
    Command(IDM_ROTATE_LEFT);
    Command(IDM_UNDO);
    EXPECT_EQ(ProgramEditHistory().redoSteps(), 1u);
    EXPECT_FALSE(Disabled(IDM_REDO));
    const Seen before = Now();
    Command(IDM_MIRROR_HORIZONTAL);
    EXPECT_EQ(ProgramEditHistory().redoSteps(), 0u);
    EXPECT_TRUE(Disabled(IDM_REDO));
    const Seen mirrored = Now();
    Command(IDM_REDO);  // nothing to redo
    EXPECT_EQ(Now(), mirrored);
    Command(IDM_UNDO);
    EXPECT_EQ(Now(), before);
}

TEST_F(EditHistoryTest, KeepsEightStepsOldestDroppedFirst)
{
    EXPECT_GE(ProgramEditHistory().limits().steps, 8u);
    EXPECT_EQ(ProgramEditHistory().limits().bytes, std::uint64_t{512} << 20);
    CreateWindow();
    Open(Write("t.bmp", PatternBmp(6, 4, 24)));
    std::vector<Seen> states{Now()};
    const std::uint16_t edits[] = {
        IDM_ROTATE_RIGHT, IDM_INVERT,          IDM_MIRROR_HORIZONTAL, IDM_RESIZE_DOUBLE, IDM_ROTATE_LEFT, IDM_GRAY,
        IDM_INVERT,       IDM_MIRROR_VERTICAL, IDM_RESIZE_HALF,       IDM_ROTATE_RIGHT,  IDM_INVERT};
    for (std::uint16_t id : edits) {
        Command(id);
        states.push_back(Now());
    }
    EXPECT_EQ(ProgramEditHistory().undoSteps(), EDIT_HISTORY_STEPS);
    for (std::size_t k = 0; k < EDIT_HISTORY_STEPS; ++k)
        Command(IDM_UNDO);
    // Eleven edits, eight undone: the state after the third edit.
    EXPECT_EQ(Now(), states[std::size(edits) - EDIT_HISTORY_STEPS]);
    EXPECT_TRUE(Disabled(IDM_UNDO));
    Command(IDM_UNDO);
    EXPECT_EQ(Now(), states[std::size(edits) - EDIT_HISTORY_STEPS]);
    EXPECT_EQ(ProgramEditHistory().redoSteps(), EDIT_HISTORY_STEPS);
}

// A state of its own: width × height at 24 bits, every byte `fill`.
EditState StateOf(std::uint32_t width, std::uint32_t height, std::uint8_t fill)
{
    EditState state;
    EXPECT_TRUE(MakePicture(width, height, 24, 0, &state.picture));
    std::memset(state.picture.bits.data(), fill, state.picture.bits.size());
    state.fileName = std::to_string(fill);
    return state;
}

// Undoes or redoes into `current`, as the record does.
bool Step(EditHistory& history, EditState& current, bool undo)
{
    auto exchange = [&](EditState& state) {
        std::swap(state, current);
        return true;
    };
    return undo ? history.Undo(exchange) : history.Redo(exchange);
}

TEST(EditHistoryBounds, MemoryBoundKeepsFewerSteps)
{
    const std::uint64_t stateBytes = 144;  // 8 × 6 at 24 bits: 24 bytes a row
    {
        EditHistory history({EDIT_HISTORY_STEPS, 3 * stateBytes});
        for (std::uint8_t i = 0; i < 5; ++i) {
            history.Remember(StateOf(8, 6, i));
            EXPECT_LE(history.bytes(), 3 * stateBytes);
        }
        EXPECT_EQ(history.undoSteps(), 3u);
        EditState current = StateOf(8, 6, 5);
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(Step(history, current, true));
        EXPECT_EQ(current.fileName, "2");
        EXPECT_FALSE(Step(history, current, true));
        EXPECT_EQ(current.fileName, "2");
    }
    {
        // Undo and redo together stay within the bound: the current state is
        // four times larger, and undoing it drops older states to make room.
        EditHistory history({EDIT_HISTORY_STEPS, 576 + stateBytes});
        for (std::uint8_t i = 2; i < 5; ++i)
            history.Remember(StateOf(8, 6, i));
        EXPECT_EQ(history.undoSteps(), 3u);
        EditState doubled = StateOf(16, 12, 9);  // 48 bytes a row, 576 a state
        EXPECT_TRUE(Step(history, doubled, true));
        EXPECT_EQ(doubled.fileName, "4");
        EXPECT_LE(history.bytes(), 576 + stateBytes);
        EXPECT_EQ(history.undoSteps(), 1u);  // state 2 went, state 3 stays
        EXPECT_EQ(history.redoSteps(), 1u);
        EXPECT_TRUE(Step(history, doubled, false));
        EXPECT_EQ(doubled.fileName, "9");
        EXPECT_EQ(doubled.picture.width(), 16u);
    }
    {
        // A state larger than the bound on its own is not kept at all.
        EditHistory history({EDIT_HISTORY_STEPS, stateBytes - 1});
        history.Remember(StateOf(8, 6, 1));
        EXPECT_EQ(history.undoSteps() + history.redoSteps(), 0u);
        EditState current = StateOf(8, 6, 2);
        EXPECT_FALSE(Step(history, current, true));
    }
}

TEST_F(EditHistoryTest, OpeningAFileForgetsTheHistory)
{
    CreateWindow();
    const std::string first = Write("a.bmp", PatternBmp(5, 3, 8));
    const std::string second = Write("b.bmp", PatternBmp(4, 4, 4));
    Open(first);
    Command(IDM_INVERT);
    Command(IDM_ROTATE_RIGHT);
    Command(IDM_UNDO);
    ASSERT_EQ(ProgramEditHistory().undoSteps(), 1u);
    ASSERT_EQ(ProgramEditHistory().redoSteps(), 1u);

    Open(second);
    EXPECT_EQ(ProgramEditHistory().undoSteps() + ProgramEditHistory().redoSteps(), 0u);
    EXPECT_TRUE(Disabled(IDM_UNDO));
    EXPECT_TRUE(Disabled(IDM_REDO));
    const Seen opened = Now();
    Command(IDM_UNDO);
    EXPECT_EQ(Now(), opened);

    // A dropped file and paging through the folder open through the same flow.
    Command(IDM_MIRROR_VERTICAL);
    ASSERT_EQ(ProgramEditHistory().undoSteps(), 1u);
    const std::string dropped = first;
    pf::SendMessage(client, pf::DM_DROPFILE, reinterpret_cast<pf::Param>(&dropped), 0);
    EXPECT_EQ(Record().fileName(), first);
    EXPECT_EQ(ProgramEditHistory().undoSteps(), 0u);
    EXPECT_TRUE(Disabled(IDM_UNDO));

    Command(IDM_GRAY);
    ASSERT_EQ(ProgramEditHistory().undoSteps(), 1u);
    EXPECT_EQ(OpenFileQuietly(client, second, false), 1);
    EXPECT_EQ(ProgramEditHistory().undoSteps(), 0u);
    EXPECT_TRUE(Disabled(IDM_UNDO));
}

TEST_F(EditHistoryTest, PasteIsUndoneWithTheFileNameAndTitle)
{
    hl().keepBitmapPixels = true;  // the copy's rows are pasted back
    CreateWindow();
    Open(Write("t.bmp", PatternBmp(7, 3, 4)));
    Command(IDM_COPY);
    Command(IDM_ROTATE_RIGHT);
    const Seen rotated = Now();
    const auto rotatedInfo = InfoTexts();
    Command(IDM_PASTE);
    ASSERT_EQ(Record().fileName(), "Clipboard");
    const Seen pasted = Now();
    EXPECT_EQ(pasted.header.cx, 7u);
    EXPECT_EQ(ProgramEditHistory().undoSteps(), 2u);

    Command(IDM_UNDO);
    EXPECT_EQ(Now(), rotated);
    EXPECT_EQ(hl().title, "Lumy 1.7 - t.bmp");
    EXPECT_EQ(InfoTexts(), rotatedInfo);
    Command(IDM_REDO);
    EXPECT_EQ(Now(), pasted);
    EXPECT_EQ(hl().title, "Lumy 1.7 - Clipboard");
}

TEST_F(EditHistoryTest, ADitherIsUndone)
{
    CreateWindow();
    Open(Write("t.bmp", PatternBmp(10, 6, 24)));
    const Seen before = Now();
    OkDialog(DLG_DITHER);
    Command(IDM_DITHER);
    idleSem.Wait();
    ASSERT_EQ(Record().picture().header.cBitCount, 1);
    const Seen dithered = Now();
    // The job's commit enabled Undo from its own thread.
    EXPECT_FALSE(Disabled(IDM_UNDO));
    Command(IDM_UNDO);
    EXPECT_EQ(Now(), before);
    EXPECT_EQ(Pointer(), pf::PointerShape::Arrow);
    Command(IDM_REDO);
    EXPECT_EQ(Now(), dithered);
}

TEST_F(EditHistoryTest, MenuItemsFollowTheHistory)
{
    CreateWindow();
    EXPECT_TRUE(Disabled(IDM_UNDO));
    EXPECT_TRUE(Disabled(IDM_REDO));
    Open(Write("t.bmp", PatternBmp(6, 6, 8)));
    EXPECT_TRUE(Disabled(IDM_UNDO));
    EXPECT_TRUE(Disabled(IDM_REDO));
    Command(IDM_GRAY);
    EXPECT_FALSE(Disabled(IDM_UNDO));
    EXPECT_TRUE(Disabled(IDM_REDO));
    Command(IDM_UNDO);
    EXPECT_TRUE(Disabled(IDM_UNDO));
    EXPECT_FALSE(Disabled(IDM_REDO));
    // Opening the Edit menu shows the same.
    pf::SendMessage(client, pf::WM_INITMENU, IDM_EDIT, 0);
    EXPECT_TRUE(Disabled(IDM_UNDO));
    EXPECT_FALSE(Disabled(IDM_REDO));
    Command(IDM_REDO);
    EXPECT_FALSE(Disabled(IDM_UNDO));
    EXPECT_TRUE(Disabled(IDM_REDO));
}

TEST(EditHistoryResources, UndoAndRedoItemsAndKeys)
{
    const char* undoText = nullptr;
    const char* redoText = nullptr;
    for (const res::MenuEntry& entry : res::MainMenu()) {
        if (entry.id == IDM_UNDO)
            undoText = entry.text;
        if (entry.id == IDM_REDO)
            redoText = entry.text;
    }
    ASSERT_NE(undoText, nullptr);
    ASSERT_NE(redoText, nullptr);
    EXPECT_STREQ(undoText, "~Undo\tCtrl+Z");
    EXPECT_STREQ(redoText, "R~edo\tCtrl+Y");
    auto has = [](std::uint16_t key, std::uint16_t modifiers, std::uint16_t command) {
        for (const res::Accelerator& a : res::Accelerators())
            if (a.kind == res::KeyKind::Char && a.key == key && a.modifiers == modifiers && a.command == command)
                return true;
        return false;
    };
    EXPECT_TRUE(has('z', res::KEY_CTRL, IDM_UNDO));
    EXPECT_TRUE(has('y', res::KEY_CTRL, IDM_REDO));
    EXPECT_TRUE(has('Y', res::KEY_CTRL, IDM_REDO));
    EXPECT_TRUE(has('Z', res::KEY_CTRL | res::KEY_SHIFT, IDM_REDO));
    // Upper case Z is the key with Shift: Redo's, never Undo's.
    EXPECT_FALSE(has('Z', res::KEY_CTRL, IDM_UNDO));
    EXPECT_NE(FindCommand(IDM_UNDO), nullptr);
    EXPECT_EQ(FindCommand(IDM_UNDO)->wait, CommandWait::Yes);
    EXPECT_EQ(FindCommand(IDM_REDO)->wait, CommandWait::Yes);
}

}  // namespace
