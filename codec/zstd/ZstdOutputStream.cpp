#include "codec/zstd/ZstdOutputStream.h"

#include "codec/zstd/ZCompressor.h"

#include <zstd.h>

#include <cstring>
#include <new>

namespace zstd
{
struct ZstdOutputStream::State
{
    explicit State (std::unique_ptr<juce::OutputStream> d)
        : outputBuffer (ZSTD_CStreamOutSize()), inputBuffer (ZSTD_CStreamInSize()), destination (std::move (d)),
          context (ZSTD_createCCtx())
    {
        jassert (destination != nullptr);

        if (context == nullptr)
            throw std::bad_alloc();

        ZSTD_CCtx_setParameter (context, ZSTD_c_compressionLevel, compressionLevel);
        output = { outputBuffer.getData(), outputBuffer.getSize(), 0 };
    }

    ~State()
    {
        ZSTD_freeCCtx (context);
        destination->flush();
    }

    // Calls zstd until it is done with the input (continue) or has nothing left to give (flush,
    // end), handing the output buffer to the destination whenever it fills.
    bool pump (ZSTD_EndDirective mode)
    {
        bool ok = true;

        for (;;)
        {
            const auto remaining = ZSTD_compressStream2 (context, &output, &input, mode);

            if (ZSTD_isError (remaining))
                throw juce::String (ZSTD_getErrorName (remaining));

            if (mode == ZSTD_e_continue ? input.pos == input.size : remaining == 0)
                return ok;

            if (output.pos == output.size)
                ok = handOver() && ok;
        }
    }

    // Hands what the output buffer holds (possibly nothing) to the destination.
    bool handOver()
    {
        const bool ok = destination->write (outputBuffer.getData(), output.pos);
        output.pos = 0;
        return ok;
    }

    juce::MemoryBlock outputBuffer;
    juce::MemoryBlock inputBuffer;
    ZSTD_inBuffer input {};
    ZSTD_outBuffer output {};
    std::unique_ptr<juce::OutputStream> destination;
    ZSTD_CCtx* context;
    bool frameOpen = true;
};

ZstdOutputStream::ZstdOutputStream (juce::OutputStream* destinationToOwn)
    : ZstdOutputStream (std::unique_ptr<juce::OutputStream> (destinationToOwn))
{
}

ZstdOutputStream::ZstdOutputStream (std::unique_ptr<juce::OutputStream> destination)
    : state (std::make_unique<State> (std::move (destination)))
{
}

ZstdOutputStream::~ZstdOutputStream() = default;

juce::int64 ZstdOutputStream::getPosition()
{
    return state->destination->getPosition();
}

bool ZstdOutputStream::write (const void* data, size_t numBytes)
{
    auto& s = *state;
    s.frameOpen = true;
    bool ok = true;
    auto* source = static_cast<const char*> (data);

    // Larger writes go through the input buffer in pieces of its size.
    do
    {
        const auto piece = juce::jmin (numBytes, s.inputBuffer.getSize());

        if (piece > 0)
            std::memcpy (s.inputBuffer.getData(), source, piece);

        s.input = { s.inputBuffer.getData(), piece, 0 };
        ok = s.pump (ZSTD_e_continue) && ok;
        source += piece;
        numBytes -= piece;
    } while (numBytes > 0);

    // Everything written so far leaves zstd as complete blocks.
    s.input = { nullptr, 0, 0 };
    ok = s.pump (ZSTD_e_flush) && ok;
    return s.handOver() && ok;
}

void ZstdOutputStream::flush()
{
    auto& s = *state;

    // A second flush with nothing written in between would add an empty frame.
    if (! s.frameOpen)
        return;

    s.input = { nullptr, 0, 0 };
    s.pump (ZSTD_e_end);
    s.handOver();
    s.frameOpen = false;
}
} // namespace zstd
