// ZSoft PCX files: the byte source, the run-length decoder and the scan-line
// unpackers the reader is built from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

// The file, read through a buffer of its own. A failure closes the file
// through ConverterFail and leaves file null; the destructor closes it otherwise.
struct PcxStream {
    std::FILE* file = nullptr;
    std::unique_ptr<std::uint8_t[]> buffer;
    std::size_t position = 0;
    std::size_t end = 0;

    PcxStream() = default;
    PcxStream(const PcxStream&) = delete;
    PcxStream& operator=(const PcxStream&) = delete;
    ~PcxStream();
};

// Hands message and file to ConverterFail; yields -1.
int PcxFail(PcxStream& stream, const char* message);

// Refills the buffer; the next byte, or -1 (the file closed) at end of file.
int PcxRefill(PcxStream& stream);

// The next byte 0 to 255; at end of file the load fails with "unexpected end of file" and -1.
inline int PcxNextByte(PcxStream& stream)
{
    if (stream.position < stream.end)
        return stream.buffer[stream.position++];
    return PcxRefill(stream);
}

// Two bytes, low byte first; -1 at end of file.
int PcxNextWord(PcxStream& stream);

// Decodes bytesPerLine × planes × height bytes of run-length data into buffer.
// 0, or -1 with the file closed when the data ends or a run overshoots the image.
int PcxExpandRle(PcxStream& stream, std::uint8_t* buffer, std::uint32_t bytesPerLine, std::uint32_t planes,
                 std::uint32_t height);

// One index per field of a single-plane scan line, most significant first:
// 8 × bytesPerLine / bitsPerPixel indices.
void PcxUnpackIndices(std::uint8_t* indices, const std::uint8_t* line, std::uint32_t bytesPerLine,
                      int bitsPerPixel);

// Gathers bit i of every index from plane i of a 1-bit scan line: 8 × bytesPerLine indices.
void PcxPlanesToIndices(std::uint8_t* indices, const std::uint8_t* line, std::uint32_t bytesPerLine, int planes);
