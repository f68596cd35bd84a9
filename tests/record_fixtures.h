// The one way the tests put a picture built in memory into the record, as a
// reader leaves it (installed, not loaded yet); the fixtures of each group add
// what follows a load there (CreateDisplayBitmap, FinishLoad).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "app/file_open.h"
#include "app/image_record.h"
#include "image/image_limits.h"

namespace test {

// The record's picture becomes width × height pixels of bitCount bits with the
// colour table (cclrUsed = its size) and cbImage as given. `bits` holds
// padded rows, bottom row first; a shorter buffer leaves the rest zero.
inline void SetImageSide(std::uint32_t width, std::uint32_t height, std::uint16_t bitCount,
                         const std::vector<std::uint8_t>& bits, const std::vector<RGB2>& colors,
                         std::uint32_t cbImage = 0)
{
    ReleaseImage();
    Picture picture;
    ASSERT_TRUE(MakePicture(width, height, bitCount, colors.size(), &picture));
    picture.header.cbImage = cbImage;
    std::copy(colors.begin(), colors.end(), picture.colors.begin());
    ASSERT_LE(bits.size(), picture.bits.size());
    if (!bits.empty())
        std::memcpy(picture.bits.data(), bits.data(), bits.size());
    ASSERT_TRUE(InstallPicture(std::move(picture), Record().formatName()));
}

// Changes the record's picture through a copy: committed as an edit when it
// is loaded (as the operations do), installed again otherwise.
template <class Change>
void ChangePicture(Change change)
{
    Picture copy;
    ASSERT_TRUE(CopyPicture(Record().View(), &copy));
    change(copy);
    if (Record().loaded())
        ASSERT_TRUE(CommitDisplayPicture(0, std::move(copy)));
    else
        ASSERT_TRUE(InstallPicture(std::move(copy), Record().formatName()));
}

}  // namespace test
