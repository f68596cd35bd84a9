// Animated WebP, JPEG XL and AVIF files made at test time from an animated
// GIF with each codec's own tool, losslessly, so the frames keep the GIF's
// exact colours.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace test {

// Writes `out` in `format` ("webp", "jxl" or "avif") from the GIF at `gif`,
// whose frames are shown for `delaysMs`. gif2webp and cjxl read the GIF
// itself (and its loop count); avifenc takes the frames as PNG files, cut
// out by lumy-convert --page, and writes a sequence without a repetition
// count. False when the tool is missing or fails.
inline bool EncodeAnimation(const std::string& format, const std::string& gif,
                            const std::vector<std::uint32_t>& delaysMs, const std::string& out)
{
    const std::string quiet = " >/dev/null 2>&1";
    if (format == "webp")
        return Run("gif2webp -quiet " + Quoted(gif) + " -o " + Quoted(out) + quiet) == 0;
    if (format == "jxl")
        return Run("cjxl " + Quoted(gif) + " " + Quoted(out) + " -d 0" + quiet) == 0;
    std::string command = "avifenc -l --timescale 1000";
    for (std::size_t frame = 0; frame < delaysMs.size(); ++frame) {
        const std::string png = out + ".frame" + std::to_string(frame) + ".png";
        if (Run(std::string(LUMY_CONVERT_PATH) + " --page " + std::to_string(frame + 1) + " " + Quoted(gif) + " " +
                Quoted(png) + quiet) != 0)
            return false;
        command += " --duration " + std::to_string(delaysMs[frame]) + " " + Quoted(png);
    }
    return Run(command + " " + Quoted(out) + quiet) == 0;
}

}  // namespace test
