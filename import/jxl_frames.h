// The displayed frames of a JPEG XL file one after the other, through one
// libjxl decoder over memory: each comes composed on the canvas, oriented,
// reduced to 8 bits and over white, as the first frame loads. Only libjxl's
// own canvas and the frame handed out are held.
#pragma once

#include <jxl/decode.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "import/byte_source.h"
#include "import/decode_result.h"

class JxlFrameReader {
public:
    JxlFrameReader() = default;
    JxlFrameReader(const JxlFrameReader&) = delete;
    JxlFrameReader& operator=(const JxlFrameReader&) = delete;
    ~JxlFrameReader();

    // `bytes` must outlive the reader. False with a reason for a file that
    // is no JPEG XL or a decoder that cannot be set up.
    bool Open(ByteSpan bytes, std::string* reason);

    // Leaves out the next `frames` displayed frames.
    void Skip(std::size_t frames);

    enum class Step { Frame, End, Failed };
    // The next frame (with the warnings of its colours), the end of the
    // file, or a refusal with its reason in `out`.
    Step Next(DecodeResult* out);

    // The basic info, and the duration in ticks of the frame last given.
    const JxlBasicInfo& info() const { return info_; }
    std::uint32_t duration() const { return duration_; }

private:
    JxlDecoder* decoder_ = nullptr;
    void* runner_ = nullptr;
    JxlBasicInfo info_{};
    std::uint32_t duration_ = 0;
    std::vector<std::uint8_t> profile_;
    std::vector<std::string> warnings_;
};
