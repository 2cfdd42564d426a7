/*
 * Chooses, stores and undoes a shift per 1024-sample chunk, so that quiet chunks use more of the
 * 16 bits. When encoding, normalise measures each chunk and fills the amounts that writeAmounts
 * puts out; when decoding, setAmountWord stores them and convertToFloat reverses them. The amounts
 * lie in the inline array or, for longer buffers, in a heap array, and getAmounts picks the one in
 * use. allocate can change that choice, so it has to run before a pointer to the amounts is taken.
 */
#include "codec/zorv/NormalisationTable.h"

#include "codec/zorv/BitCompressors.h"
#include "codec/zorv/SampleConversions.h"
#include "codec/zorv/ZorvConstants.h"

#include <cstring>

namespace zorv
{
NormalisationTable::NormalisationTable (NormalisationTable&& other) noexcept
{
    *this = std::move (other);
}

NormalisationTable& NormalisationTable::operator= (NormalisationTable&& other) noexcept
{
    threshold = other.threshold;
    mode = other.mode;
    offset = other.offset;
    std::memcpy (inlineAmounts, other.inlineAmounts, sizeof (inlineAmounts));
    active = other.active;
    // Swapping hands this table's former heap array to other, which frees it in its own destructor
    // or next allocate.
    heapAmounts.swapWith (other.heapAmounts);
    std::swap (heapLength, other.heapLength);
    return *this;
}

uint8_t* NormalisationTable::getAmounts() noexcept
{
    return heapAmounts != nullptr ? heapAmounts.get() : inlineAmounts;
}

const uint8_t* NormalisationTable::getAmounts() const noexcept
{
    return heapAmounts != nullptr ? heapAmounts.get() : inlineAmounts;
}

int NormalisationTable::getNumAmounts() const noexcept
{
    return heapAmounts != nullptr ? (int) heapLength : numInlineAmounts;
}

uint8_t NormalisationTable::getAmountForPosition (int p) const noexcept
{
    // With offset 3072, position 1500 gives 4572 / 1024 = chunk 4. Positions past the table count
    // as unshifted.
    const int index = (offset + p) / constants::chunkSize;
    return (index >= 0 && index < getNumAmounts()) ? getAmounts()[index] : 0;
}

void NormalisationTable::setOffset (int64_t position) noexcept
{
    offset = (int32_t) (position % constants::blockSize);
}

void NormalisationTable::allocate (int numSamples)
{
    active = numSamples > 0;

    if (numSamples > maxInlineSamples)
    {
        // 20000 samples give 19 + 4 = 23 amounts. The spare four let setAmountWord store a whole
        // word even when it starts at the last chunk, 19. The cap keeps the length within
        // uint16_t.
        const auto newLength = (uint16_t) juce::jmin (65535, (numSamples >> 10) + 4);

        // An array of the same length is kept with its old amounts; clearAmounts is the call that
        // zeroes them.
        if (newLength != heapLength || heapAmounts == nullptr)
        {
            std::memset (inlineAmounts, 0, sizeof (inlineAmounts));
            heapAmounts.calloc ((size_t) newLength);
            heapLength = newLength;
        }
    }
    else
    {
        heapAmounts.free();
        heapLength = 0;
    }
}

void NormalisationTable::setMode (Mode newMode, uint8_t newThreshold) noexcept
{
    mode = newMode;
    threshold = newThreshold;
}

void NormalisationTable::normalise (const float* source, int16_t* destination, int n)
{
    if (mode == Mode::Off)
    {
        conversions::floatToInt16 (destination, source, n);
        return;
    }

    active = n > 0;
    allocate (n);

    // Rounded up so that a partial last chunk counts: 2500 samples make 3 chunks, the last of 452.
    const int numChunks = (n + constants::chunkSize - 1) / constants::chunkSize;
    uint8_t* amounts = getAmounts();

    for (int i = 0; i < numChunks && i < getNumAmounts(); ++i)
    {
        const int start = i * constants::chunkSize;
        const int len = juce::jmin (constants::chunkSize, n - start);
        // A first conversion without shift, needed to measure how many bits the chunk takes.
        conversions::floatToInt16 (destination + start, source + start, len);
        const uint8_t w = getRequiredBitWidth (destination + start, len);

        if (w == 0)
        {
            amounts[i] = 0;
            std::memset (destination + start, 0, sizeof (int16_t) * (size_t) len);
            continue;
        }

        // A width of 12 leaves a shift of 4, and widths up to 8 share the largest shift, 8. A
        // width of 14 gives 2, which a threshold of 4 turns into 0.
        uint8_t shift = w <= 8 ? 8 : (uint8_t) (16 - w);

        if (shift < threshold)
            shift = 0;

        amounts[i] = shift;

        // Converted again from the floats, because shifting the 16-bit values could not bring back
        // the fraction lost in the first pass.
        if (shift > 0)
            convertWithShift (source + start, destination + start, len, shift);
    }
}

void NormalisationTable::setAmountWord (int position, int32_t word) noexcept
{
    // Only ever switched on here, so a later block of zero amounts does not disable the shifts of
    // earlier ones.
    if (word > 0)
        active = true;

    const auto chunk = (uint16_t) (position / constants::chunkSize);

    if (chunk + 3 >= getNumAmounts())
        return;

    uint8_t* amounts = getAmounts();
    const auto w = (uint32_t) word;

    // The word 0x00000804 stores 4, 8, 0, 0 in four successive chunks.
    for (int i = 0; i < 4; ++i)
        amounts[chunk + i] = (uint8_t) (w >> (8 * i));
}

bool NormalisationTable::writeAmounts (juce::OutputStream& out) const
{
    return out.write (getAmounts(), 4);
}

void NormalisationTable::convertToFloat (float* destination, const int16_t* source, int start, int n) const noexcept
{
    if (! active)
    {
        conversions::int16ToFloat (destination, source, n);
        return;
    }

    int pos = offset + start;
    const int end = offset + start + n;
    const uint8_t* amounts = getAmounts();
    const int numAmounts = getNumAmounts();

    while (pos < end)
    {
        const int chunk = pos / constants::chunkSize;
        // Each piece stops at a chunk border. With offset 3072, start 500 and n 1000, positions
        // 3572 to 4095 use chunk 3 (524 samples) and the other 476 use chunk 4.
        const int pieceEnd = juce::jmin (end, (chunk + 1) * constants::chunkSize);
        const uint8_t shift = chunk < numAmounts ? amounts[chunk] : 0;
        // Source and destination both begin at the sample of start, so offset and start are taken
        // off again.
        const int i = pos - offset - start;
        conversions::int16ToFloatWithShift (destination + i, source + i, pieceEnd - pos, shift);
        pos = pieceEnd;
    }
}

void NormalisationTable::convertWithShift (const float* source, int16_t* destination, int n, uint8_t s) noexcept
{
    conversions::floatToInt16WithShift (destination, source, n, s);
}

void NormalisationTable::clearAmounts() noexcept
{
    std::memset (inlineAmounts, 0, sizeof (inlineAmounts));

    if (heapAmounts != nullptr)
        std::memset (heapAmounts.get(), 0, heapLength);
}
} // namespace zorv
