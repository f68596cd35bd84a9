/*
 * Lets libtiff read a TIFF held in memory: the callbacks treat the client handle as a TiffInput
 * and work on its bytes and read position. OpenTiffInput fills options that send libtiff errors to
 * that TiffInput and drop warnings, caps libtiff's single allocations at the picture byte limit,
 * then opens the handle. InputOf recovers the TiffInput from an open handle. The TiffInput must
 * outlive the handle, since every callback reaches it through that pointer.
 */
#include "import/tiff_input.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "image/image_limits.h"

namespace {

struct OptionsFreer {
    void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

tmsize_t ReadInput(thandle_t handle, void* buffer, tmsize_t size)
{
    auto* input = static_cast<TiffInput*>(handle);
    // A position at or past the end, or a non-positive request, gives 0, which libtiff takes as
    // the end of the data.
    if (size <= 0 || input->position >= input->bytes.size())
        return 0;
    // The copy stops at the end of the bytes: asking for 100 with 30 left copies 30 and returns
    // 30.
    const std::uint64_t count =
        std::min<std::uint64_t>(static_cast<std::uint64_t>(size), input->bytes.size() - input->position);
    std::memcpy(buffer, input->bytes.data() + input->position, count);
    input->position += count;
    return static_cast<tmsize_t>(count);
}

tmsize_t WriteInput(thandle_t, void*, tmsize_t)
{
    // The handle is opened with mode "r", so any write attempt fails.
    return -1;
}

toff_t SeekInput(thandle_t handle, toff_t offset, int whence)
{
    auto* input = static_cast<TiffInput*>(handle);
    std::uint64_t base = 0;
    if (whence == SEEK_CUR)
        base = input->position;
    else if (whence == SEEK_END)
        base = input->bytes.size();
    else if (whence != SEEK_SET)
        return static_cast<toff_t>(-1);
    // Offsets are unsigned; a position beyond the end only makes later reads short.
    if (offset > UINT64_MAX - base)
        return static_cast<toff_t>(-1);
    // The position may pass the end; reads from there return 0 rather than failing the seek.
    input->position = base + offset;
    return input->position;
}

int CloseInput(thandle_t)
{
    return 0;
}

toff_t InputSize(thandle_t handle)
{
    return static_cast<TiffInput*>(handle)->bytes.size();
}

// The bytes are already in memory: libtiff reads strips straight from them.
int MapInput(thandle_t handle, void** base, toff_t* size)
{
    auto* input = static_cast<TiffInput*>(handle);
    *base = const_cast<std::uint8_t*>(input->bytes.data());
    *size = input->bytes.size();
    return 1;
}

void UnmapInput(thandle_t, void*, toff_t)
{
}

// Keeps libtiff's first error as part of the reason; nothing is printed.
int KeepError(TIFF*, void* userData, const char* module, const char* format, va_list arguments)
{
    auto* input = static_cast<TiffInput*>(userData);
    // Every error is counted, but only the first message is kept, cut to 255 characters by the
    // buffer.
    ++input->errors;
    if (input->libraryError.empty()) {
        char text[256];
        std::vsnprintf(text, sizeof text, format, arguments);
        input->libraryError = (module && *module ? std::string(module) + ": " : std::string()) + text;
    }
    return 1;
}

int IgnoreWarning(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

}  // namespace

UniqueTiff OpenTiffInput(TiffInput& input)
{
    std::unique_ptr<TIFFOpenOptions, OptionsFreer> options(TIFFOpenOptionsAlloc());
    if (!options) {
        input.libraryError = "out of memory";
        return nullptr;
    }
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), KeepError, &input);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), IgnoreWarning, nullptr);
    // No single block of libtiff's own larger than a picture may be.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), static_cast<tmsize_t>(ImageByteLimit()));
    // libtiff copies the options into the handle it opens.
    return UniqueTiff(TIFFClientOpenExt("TIFF", "r", &input, ReadInput, WriteInput, SeekInput, CloseInput, InputSize,
                                        MapInput, UnmapInput, options.get()));
}

TiffInput& InputOf(TIFF* tif)
{
    // The handle must come from OpenTiffInput; any other client data would be misread as a
    // TiffInput.
    return *static_cast<TiffInput*>(TIFFClientdata(tif));
}
