#include "codec/zstd/ZstdInputStream.h"

#include "codec/zstd/ZCompressor.h"

#include <zstd.h>

#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace zstd
{
struct ZstdInputStream::State
{
    State (std::unique_ptr<juce::InputStream> s, size_t maxContentBytes)
        : inputBuffer (ZSTD_DStreamInSize()), outputBuffer (ZSTD_DStreamOutSize()), context (ZSTD_createDCtx()),
          source (std::move (s)), budget (maxContentBytes)
    {
        jassert (source != nullptr);

        if (context == nullptr)
            throw std::bad_alloc();

        input = { inputBuffer.getData(), 0, 0 };
        output = { outputBuffer.getData(), outputBuffer.getSize(), 0 };
    }

    ~State() { ZSTD_freeDCtx (context); }

    size_t pending() const noexcept { return output.pos - delivered; }

    // Refills the output buffer once its bytes are all delivered. False when no more content can
    // come: the source is used up and zstd holds nothing back.
    bool refill()
    {
        delivered = 0;
        output.pos = 0;

        while (output.pos == 0)
        {
            if (input.pos == input.size && ! zstdHoldsOutput)
            {
                const auto numRead = source->read (inputBuffer.getData(), (int) inputBuffer.getSize());

                if (numRead <= 0)
                    return false;

                input = { inputBuffer.getData(), (size_t) numRead, 0 };
            }

            const auto hint = ZSTD_decompressStream (context, &output, &input);

            if (ZSTD_isError (hint))
                throw juce::String (ZSTD_getErrorName (hint));

            // A full output buffer may leave decoded bytes inside zstd to be fetched without input.
            zstdHoldsOutput = output.pos == output.size;
        }

        // The frames declare no size: the budget is held against what they actually give, one
        // output buffer at a time, so a bomb never decodes more than one buffer past it.
        decoded += output.pos;

        if (decoded > budget)
            throw juce::String (Messages::contentSizeAboveLimit);

        return true;
    }

    juce::MemoryBlock inputBuffer;
    juce::MemoryBlock outputBuffer;
    ZSTD_DCtx* context;
    ZSTD_inBuffer input {};
    ZSTD_outBuffer output {};
    std::unique_ptr<juce::InputStream> source;
    const size_t budget;
    size_t decoded = 0;
    size_t delivered = 0;
    bool zstdHoldsOutput = false;
};

ZstdInputStream::ZstdInputStream (juce::InputStream* sourceToOwn, size_t maxContentBytes)
    : ZstdInputStream (std::unique_ptr<juce::InputStream> (sourceToOwn), maxContentBytes)
{
}

ZstdInputStream::ZstdInputStream (std::unique_ptr<juce::InputStream> source, size_t maxContentBytes)
    : state (std::make_unique<State> (std::move (source), maxContentBytes))
{
}

ZstdInputStream::~ZstdInputStream() = default;

bool ZstdInputStream::isExhausted()
{
    auto& s = *state;
    return s.pending() == 0 && ! s.zstdHoldsOutput && s.input.pos == s.input.size && s.source->isExhausted();
}

int ZstdInputStream::read (void* destination, int maxBytesToRead)
{
    auto& s = *state;
    auto* target = static_cast<char*> (destination);
    int numDelivered = 0;

    while (numDelivered < maxBytesToRead)
    {
        if (s.pending() == 0 && ! s.refill())
            break;

        const auto piece = juce::jmin ((size_t) (maxBytesToRead - numDelivered), s.pending());
        std::memcpy (target + numDelivered, static_cast<const char*> (s.outputBuffer.getData()) + s.delivered, piece);
        s.delivered += piece;
        numDelivered += (int) piece;
    }

    return numDelivered;
}

size_t ZstdInputStream::readIntoMemoryBlock (juce::MemoryBlock& destBlock, ssize_t maxNumBytesToRead)
{
    // The length is unknown, so JUCE's way grows the block as the bytes come and copies it whole at
    // each reallocation that cannot stay in place (always under AddressSanitizer): near the budget
    // that held twice the budget at once. The content is gathered in pieces and copied once into
    // its final place, so a bomb is refused with no more than the budget held.
    constexpr size_t pieceSize = 1024 * 1024;
    const auto wanted = maxNumBytesToRead < 0 ? std::numeric_limits<size_t>::max() : (size_t) maxNumBytesToRead;
    std::vector<juce::HeapBlock<char>> pieces;
    size_t total = 0, inLastPiece = pieceSize;

    while (total < wanted)
    {
        if (inLastPiece == pieceSize)
        {
            pieces.emplace_back (pieceSize);
            inLastPiece = 0;
        }

        const auto n = read (pieces.back().get() + inLastPiece, (int) juce::jmin (pieceSize - inLastPiece, wanted - total));

        if (n <= 0)
            break;

        inLastPiece += (size_t) n;
        total += (size_t) n;
    }

    const auto start = destBlock.getSize();
    destBlock.setSize (start + total);
    auto* target = static_cast<char*> (destBlock.getData()) + start;

    for (size_t copied = 0, i = 0; copied < total; ++i)
    {
        const auto n = juce::jmin (pieceSize, total - copied);
        std::memcpy (target + copied, pieces[i].get(), n);
        copied += n;
    }

    return total;
}

juce::int64 ZstdInputStream::getPosition()
{
    return state->source->getPosition();
}
} // namespace zstd
