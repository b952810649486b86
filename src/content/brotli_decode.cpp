/*
 * Unpacks one complete Brotli stream held in memory into a string, and reports a broken stream as
 * an error text instead of partial output.
 */
#include "content/brotli_decode.h"

#include <brotli/decode.h>

#include <memory>

namespace zelvani::content {

namespace {

// Lets unique_ptr free the decoder state on each return path of brotli_decode.
struct DecoderDeleter {
    void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};

} // namespace

std::expected<std::string, std::string> brotli_decode(std::span<const std::uint8_t> compressed)
{
    std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
    if (!decoder)
        return std::unexpected(std::string("cannot create a Brotli decoder"));

    std::string out;
    std::size_t available_in = compressed.size();
    const std::uint8_t* next_in = compressed.data();
    std::uint8_t buffer[16384];
    while (true) {
        std::size_t available_out = sizeof buffer;
        std::uint8_t* next_out = buffer;
        const BrotliDecoderResult result = BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in,
                                                                         &available_out, &next_out, nullptr);
        // Append before looking at the result, because the last call can deliver bytes together
        // with SUCCESS. If available_out is left at 384 of the 16384, then 16000 bytes are kept.
        out.append(reinterpret_cast<const char*>(buffer), sizeof buffer - available_out);
        switch (result) {
        case BROTLI_DECODER_RESULT_SUCCESS:
            return out;
        case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
            continue;
        // The whole input was offered from the first call, so a request for more means the stream
        // ends early.
        case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
            return std::unexpected(std::string("compressed asset is truncated"));
        case BROTLI_DECODER_RESULT_ERROR:
            return std::unexpected(std::string("compressed asset is corrupt: ")
                                   + BrotliDecoderErrorString(BrotliDecoderGetErrorCode(decoder.get())));
        }
    }
}

} // namespace zelvani::content
