// The Exif rebuild and the turn arithmetic under it, on blocks built here
// byte by byte: what is kept, what changes, and blocks made to mislead.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "image/endian.h"
#include "image/exif_block.h"
#include "image/turn.h"
#include "import/exif_orientation.h"

namespace {

// A little-endian TIFF structure written entry by entry.
class Block {
public:
    // The header is byte order II (little-endian), the TIFF number 42, and offset 8 to IFD0, so
    // the first Ifd call lands right after these eight bytes.
    Block() : bytes_{'I', 'I', 42, 0, 8, 0, 0, 0} {}

    // Starts an IFD of count entries here; returns its offset.
    std::uint32_t Ifd(std::uint16_t count)
    {
        // The offset is the current end of the bytes, so callers can point other entries at the
        // IFD before or after writing it.
        const auto at = static_cast<std::uint32_t>(bytes_.size());
        Put16(count);
        // Entry counts down from here; Next is meant to follow the count-th Entry, since it only
        // appends.
        entriesLeft_ = count;
        return at;
    }
    void Entry(std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t value)
    {
        // Each entry is 12 bytes: tag, type, count, and a four-byte value or offset.
        Put16(tag);
        Put16(type);
        Put32(count);
        Put32(value);
        if (--entriesLeft_ == 0)
            nextAt_ = bytes_.size();
    }
    // Appends the IFD's next-IFD offset; 0 ends the chain.
    void Next(std::uint32_t offset) { Put32(offset); }
    std::uint32_t size() const { return static_cast<std::uint32_t>(bytes_.size()); }
    void Append(const std::vector<std::uint8_t>& data) { bytes_.insert(bytes_.end(), data.begin(), data.end()); }
    // Rewrites four bytes already written, for a pointer whose target is placed later.
    void Patch32(std::size_t at, std::uint32_t value) { PutU32Le(&bytes_[at], value); }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    void Put16(std::uint16_t value)
    {
        // Low byte first, which is what the II header promises.
        bytes_.push_back(static_cast<std::uint8_t>(value));
        bytes_.push_back(static_cast<std::uint8_t>(value >> 8));
    }
    void Put32(std::uint32_t value)
    {
        // Low half first, so 0x00010002 becomes 02 00 01 00.
        Put16(static_cast<std::uint16_t>(value));
        Put16(static_cast<std::uint16_t>(value >> 16));
    }
    std::vector<std::uint8_t> bytes_;
    int entriesLeft_ = 0;
    std::size_t nextAt_ = 0;
};

// TIFF field types: ASCII is 2, SHORT 3, LONG 4.
constexpr std::uint16_t kShort = 3;
constexpr std::uint16_t kLong = 4;
constexpr std::uint16_t kAscii = 2;
// The rebuilt block contains these eight bytes only if the thumbnail was carried over;
// HasThumbnail looks for them.
const std::vector<std::uint8_t> kThumbnail = {0xFF, 0xD8, 0x12, 0x34, 0x56, 0x78, 0xFF, 0xD9};

// IFD0: Make "Cam", Orientation, Exif IFD -> PixelX/YDimension 64 x 48;
// IFD1: a JPEG thumbnail.
std::vector<std::uint8_t> CameraBlock(std::uint16_t orientation)
{
    Block block;
    block.Ifd(3);
    // A four-byte ASCII value fits the value field, so it is stored inline, NUL included.
    block.Entry(0x010F, kAscii, 4, 0x006D6143);  // "Cam\0"
    block.Entry(0x0112, kShort, 1, orientation);
    // IFD0 takes 2 + 3 × 12 + 4 = 42 bytes from offset 8, so the Exif IFD starts at 50.
    block.Entry(0x8769, kLong, 1, 8 + 2 + 3 * 12 + 4);
    block.Next(0);
    // This IFD takes 2 + 2 × 12 + 4 = 30 bytes from 50, so IFD1 begins at 80.
    block.Ifd(2);
    block.Entry(0xA002, kShort, 1, 64);
    block.Entry(0xA003, kShort, 1, 48);
    block.Next(0);
    const std::uint32_t ifd1 = block.Ifd(3);
    // Offset 8 + 2 + 36 = 46 is IFD0's next-IFD pointer, written as 0 above; this links IFD0 to
    // IFD1 at 80.
    block.Patch32(8 + 2 + 3 * 12, ifd1);
    block.Entry(0x0103, kShort, 1, 6);
    // The thumbnail follows IFD1's 42 bytes, at 80 + 42 = 122, where Append puts it.
    block.Entry(0x0201, kLong, 1, ifd1 + 2 + 3 * 12 + 4);
    block.Entry(0x0202, kLong, 1, static_cast<std::uint32_t>(kThumbnail.size()));
    block.Next(0);
    block.Append(kThumbnail);
    return block.bytes();
}

bool HasThumbnail(const std::vector<std::uint8_t>& block)
{
    return std::search(block.begin(), block.end(), kThumbnail.begin(), kThumbnail.end()) != block.end();
}

// The value of a SHORT or LONG tag of the Exif IFD.
std::uint32_t ExifIfdNumber(const std::vector<std::uint8_t>& block, std::uint16_t tag)
{
    // The pointer counts only if its value is exactly one LONG, four bytes.
    const auto pointer = ExifTagBytes(block, 0x8769);
    if (pointer.size() != 4)
        return 0;
    const std::uint32_t ifd = GetU32Le(pointer.data());
    const std::uint16_t count = GetU16Le(&block[ifd]);
    for (std::uint16_t i = 0; i < count; ++i) {
        // Entries follow the two-byte count at 12 bytes each.
        const std::uint8_t* entry = &block[ifd + 2 + 12u * i];
        if (GetU16Le(entry) == tag)
            return GetU16Le(entry + 2) == kShort ? GetU16Le(entry + 8) : GetU32Le(entry + 8);
    }
    // 0 when no entry has the tag.
    return 0;
}

TEST(ExifRewrite, KeepsTagsAndChangesOnlyWhatThePictureChanged)
{
    const std::vector<std::uint8_t> source = CameraBlock(6);
    ExifRewrite how;
    how.upright = true;
    how.width = 48;
    how.height = 100000;  // beyond a SHORT: written as a LONG
    const std::vector<std::uint8_t> rebuilt = RewriteExif(source, how);
    ASSERT_FALSE(rebuilt.empty());
    // The source says 6; after the upright turn the rebuilt block must say 1.
    EXPECT_EQ(ExifBlockOrientation(source), 6);
    EXPECT_EQ(ExifBlockOrientation(rebuilt), 1);
    const auto make = ExifTagBytes(rebuilt, 0x010F);
    // The Make value is compared as all four bytes, so its trailing NUL must be kept too.
    EXPECT_EQ(std::string(make.begin(), make.end()), std::string("Cam\0", 4));
    EXPECT_EQ(ExifIfdNumber(rebuilt, 0xA002), 48u);
    EXPECT_EQ(ExifIfdNumber(rebuilt, 0xA003), 100000u);
    // Orientation 6: the stored thumbnail is not upright, and goes.
    EXPECT_FALSE(HasThumbnail(rebuilt));
}

TEST(ExifRewrite, ThumbnailGoesWithAnEdit)
{
    const std::vector<std::uint8_t> source = CameraBlock(1);
    ExifRewrite how;
    // Default settings keep the thumbnail of an upright picture.
    EXPECT_TRUE(HasThumbnail(RewriteExif(source, how)));
    how.keepThumbnail = false;
    const std::vector<std::uint8_t> edited = RewriteExif(source, how);
    EXPECT_FALSE(HasThumbnail(edited));
    EXPECT_FALSE(edited.empty());
    // Rebuilding a rebuilt block changes nothing more.
    EXPECT_EQ(RewriteExif(edited, how), edited);
}

TEST(ExifRewrite, MisleadingBlocksGiveABlockOrNothing)
{
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Case> cases;
    {
        Block selfPointing;  // the Exif IFD is IFD0, and IFD0 is its own next IFD
        selfPointing.Ifd(1);
        // The Exif pointer names offset 8, IFD0 itself.
        selfPointing.Entry(0x8769, kLong, 1, 8);
        selfPointing.Next(8);
        cases.push_back({"self-pointing", selfPointing.bytes()});
    }
    {
        Block manyPointers;  // every entry points at one large Exif IFD
        // 2000 entries, each pointing at this same IFD of 2000 entries.
        manyPointers.Ifd(2000);
        for (int i = 0; i < 2000; ++i)
            manyPointers.Entry(0x8769, kLong, 1, 8);
        manyPointers.Next(0);
        cases.push_back({"many pointers", manyPointers.bytes()});
    }
    {
        Block outside;  // values and pointers past the end, a huge count
        outside.Ifd(4);
        // A 100-byte value at an offset past the end of the block.
        outside.Entry(0x010F, kAscii, 100, 0xFFFFFFF0);
        // A count of 0xFFFFFFFF bytes, far more than the block holds.
        outside.Entry(0x0110, kAscii, 0xFFFFFFFF, 0);
        // Two LONGs, so the value is eight bytes rather than the single LONG of a pointer.
        outside.Entry(0x8769, kLong, 2, 8);
        outside.Entry(0x8825, kLong, 1, 0xFFFFFFFF);
        outside.Next(0xFFFFFFFF);
        cases.push_back({"outside", outside.bytes()});
    }
    // The count claims 0xFFFF entries but only three bytes follow it.
    cases.push_back({"truncated entries", {'I', 'I', 42, 0, 8, 0, 0, 0, 0xFF, 0xFF, 1, 2, 3}});
    // "IM" is neither byte-order mark.
    cases.push_back({"not TIFF", {'I', 'M', 42, 0, 8, 0, 0, 0}});
    cases.push_back({"empty", {}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExifRewrite how;
        how.upright = true;
        how.width = 1;
        how.height = 1;
        const std::vector<std::uint8_t> rebuilt = RewriteExif(c.bytes, how);
        // Nothing back is allowed; anything returned must come back unchanged from a second pass.
        if (!rebuilt.empty()) {
            EXPECT_EQ(RewriteExif(rebuilt, how), rebuilt);
        }
        // Growth is capped at twice the larger of the input size and 64: the 24014-byte block of
        // 2000 pointers may give at most 48028 bytes, the empty one at most 128.
        EXPECT_LE(rebuilt.size(), std::max<std::size_t>(c.bytes.size(), 64) * 2);
    }
}

TEST(Turn, ComposesLikeTheEdits)
{
    struct Case {
        std::vector<Turn::Kind> steps;
        Turn::Kind result;
    };
    const Case cases[] = {
        {{}, Turn::None},
        {{Turn::Right, Turn::Right}, Turn::Half},
        {{Turn::Right, Turn::Left}, Turn::None},
        {{Turn::Left, Turn::Left, Turn::Left}, Turn::Right},
        {{Turn::MirrorLeftRight, Turn::MirrorLeftRight}, Turn::None},
        {{Turn::MirrorLeftRight, Turn::MirrorTopBottom}, Turn::Half},
        {{Turn::Right, Turn::MirrorLeftRight}, Turn::Transpose},
        {{Turn::Right, Turn::MirrorTopBottom}, Turn::Transverse},
        {{Turn::Transpose, Turn::Transverse}, Turn::Half},
        {{Turn::MirrorLeftRight, Turn::Right}, Turn::Transverse},
    };
    for (const Case& c : cases) {
        Turn turn;
        for (Turn::Kind step : c.steps)
            turn = turn.Then(Turn(step));
        EXPECT_EQ(turn.kind(), c.result);
    }
    // Each orientation's upright turn, and which of them swap the sides.
    const Turn::Kind upright[] = {Turn::None,      Turn::MirrorLeftRight, Turn::Half,       Turn::MirrorTopBottom,
                                  Turn::Transpose, Turn::Right,           Turn::Transverse, Turn::Left};
    for (int orientation = 1; orientation <= 8; ++orientation) {
        const Turn turn = Turn::FromExifOrientation(orientation);
        EXPECT_EQ(turn.kind(), upright[orientation - 1]);
        // Orientations 5 to 8 are the ones that exchange width and height.
        EXPECT_EQ(turn.SwapsSides(), orientation >= 5);
    }
    // Values outside 1 to 8 give no turn.
    EXPECT_EQ(Turn::FromExifOrientation(0).kind(), Turn::None);
    EXPECT_EQ(Turn::FromExifOrientation(9).kind(), Turn::None);
}

}  // namespace
