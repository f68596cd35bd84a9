// The GIF LZW encoder's direct table (images of up to four colours) against
// its hash table alone: the same indices must give the same bytes, also
// where the hash table loses the string (0, 0) and adds it again.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <vector>

#include "export/gif_lzw.h"
#include "export/safe_output.h"

namespace {

std::vector<std::uint8_t> Encoded(const std::vector<std::uint8_t>& indices, std::size_t rowLength, bool direct)
{
    const auto path = std::filesystem::path(testing::TempDir()) / "lzw.bin";
    {
        SafeOutput out;
        EXPECT_TRUE(out.Open(path.string()));
        auto encoder = std::make_unique<GifLzwEncoder>(out, 2, direct);
        for (std::size_t at = 0; at < indices.size(); at += rowLength)
            encoder->Encode(indices.data() + at, std::min(rowLength, indices.size() - at));
        encoder->Finish();
        EXPECT_TRUE(out.Commit());
    }
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(GifLzwEncoder, DirectTableGivesTheHashTablesBytes)
{
    struct Case {
        const char* name;
        int colors;
        double zeroShare;  // how many indices are 0: the string (0, 0) and its key 0
        std::size_t count;
    } const cases[] = {
        {"two colours, mostly 0", 2, 0.9, 300000},
        {"two colours, even", 2, 0.5, 300000},
        {"four colours, mostly 0", 4, 0.8, 300000},
        {"four colours, even", 4, 0.25, 300000},
        {"one index", 1, 1.0, 100000},
        {"a few indices", 4, 0.5, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 random(7);
        std::bernoulli_distribution zero(c.zeroShare);
        std::uniform_int_distribution<int> other(1, std::max(1, c.colors - 1));
        std::vector<std::uint8_t> indices(c.count);
        for (auto& index : indices)
            index = static_cast<std::uint8_t>(c.colors == 1 || zero(random) ? 0 : other(random));
        const auto direct = Encoded(indices, 4000, true);
        EXPECT_FALSE(direct.empty());
        EXPECT_EQ(direct, Encoded(indices, 4000, false));
        EXPECT_EQ(Encoded(indices, 3, true), direct);  // rows of any length give one stream
    }
}

}  // namespace
