// What a decoder gives back: a picture and the name of the format it was
// read as, or the short reason the bytes were refused. A decoded picture may
// come with warnings: what was passed over (an unusable colour profile) while
// the picture itself was read.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "image/picture.h"

struct DecodeResult {
    Picture picture;
    std::string formatName;
    std::string reason;  // empty when the picture was decoded
    std::vector<std::string> warnings;
    // Pages the file holds (a TIFF's directories); 1 for every other format.
    std::size_t pageCount = 1;

    bool ok() const { return reason.empty() && static_cast<bool>(picture); }
};

inline DecodeResult Refuse(std::string reason)
{
    DecodeResult result;
    result.reason = std::move(reason);
    return result;
}

inline DecodeResult Decoded(Picture picture, std::string formatName)
{
    DecodeResult result;
    result.picture = std::move(picture);
    result.formatName = std::move(formatName);
    return result;
}
