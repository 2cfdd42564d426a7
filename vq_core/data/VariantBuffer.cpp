/*
 * Implements a sample buffer that scripts hold as a value, either owning its samples or viewing
 * those of someone else. Every change of view goes through referToDataInternal, which keeps the
 * size field in step with the underlying audio buffer; the other methods test that size before
 * they touch channel 0, since an empty buffer has no channel. A view of another buffer also holds
 * a counted reference to it. The factory hands out views from a fixed stack and tells from the
 * reference counts which ones are free.
 */
#include "vq_core/data/VariantBuffer.h"

#include <cstring>

namespace juce
{

namespace
{
// Only builds the message; the caller throws it.
String tooSmall (const char* what, int length)
{
    return String (what) + String (length);
}
} // namespace

VariantBuffer::VariantBuffer() noexcept = default;

VariantBuffer::VariantBuffer (int numSamples)
{
    if (numSamples > 0)
    {
        buffer.setSize (1, numSamples);
        // Freshly allocated samples are undefined until this zeroes them.
        buffer.clear();
        size = numSamples;
    }
}

VariantBuffer::VariantBuffer (float* data, int numSamples) noexcept
{
    referToDataInternal (data, numSamples);
}

VariantBuffer::~VariantBuffer() = default;

bool VariantBuffer::isBuffer (const var& v) noexcept
{
    return getBuffer (v) != nullptr;
}

VariantBuffer* VariantBuffer::getBuffer (const var& v) noexcept
{
    // A var that holds no object yields null here, and the cast passes null through. The result is
    // a plain pointer, valid while something still holds a reference.
    return dynamic_cast<VariantBuffer*> (v.getObject());
}

const float* VariantBuffer::getReadPointer() const noexcept
{
    return size > 0 ? buffer.getReadPointer (0) : nullptr;
}

float* VariantBuffer::getWritePointer() noexcept
{
    return size > 0 ? buffer.getWritePointer (0) : nullptr;
}

void VariantBuffer::checkIndex (int index) const
{
    // The cast folds both limits into one test: -1 becomes 4294967295, which is beyond any size.
    // With size 0 every index fails.
    if ((unsigned int) index >= (unsigned int) size)
        throw String ("Buffer") + String (": Invalid sample index") + String (index);
}

float& VariantBuffer::operator[] (int index)
{
    checkIndex (index);
    // The caller writes through this reference later, so the value is not sanitised, unlike in
    // setSample. Fetching the write pointer drops the clear flag ahead of that write.
    return buffer.getWritePointer (0)[index];
}

var VariantBuffer::getSample (int index) const
{
    checkIndex (index);
    return var ((double) buffer.getSample (0, index));
}

void VariantBuffer::setSample (int index, float value)
{
    checkIndex (index);
    buffer.setSample (0, index, sanitise (value));
}

void VariantBuffer::referToDataInternal (float* data, int numSamples) noexcept
{
    if (data != nullptr && numSamples > 0)
    {
        // A local array is enough, as the audio buffer copies the channel pointer and not the
        // array.
        float* channels[] = { data };
        buffer.setDataToReferTo (channels, 1, numSamples);
        // The viewed samples can hold anything. With the clear flag set, a later multiply would
        // skip them as silence.
        buffer.setNotClear();
        size = numSamples;
    }
    else
    {
        // An empty view: no channel, no samples. setDataToReferTo with no channels frees any owned
        // storage without allocating.
        float* noChannels[] = { nullptr };
        buffer.setDataToReferTo (noChannels, 0, 0);
        size = 0;
    }
}

void VariantBuffer::referToData (float* data, int numSamples) noexcept
{
    referToDataInternal (data, numSamples);
    referencedBuffer = nullptr; // released last: it may own the data of our old view
}

// All checks come before the first change, so a throw leaves the old view intact. The range test
// subtracts the offset from the size because adding offset and length could overflow: with size 10
// and offset 4, at most 6 samples fit.
void VariantBuffer::referToBuffer (Ptr other, int offset, int numSamples)
{
    if (other == nullptr)
        throw String ("Referenced object is not a buffer");

    if (other.get() == this)
        throw String ("A buffer can't refer to itself");

    if (numSamples == -1)
        numSamples = other->size;

    // A view must lie inside the buffer it refers to.
    if (offset < 0 || numSamples < 0 || offset > other->size || numSamples > other->size - offset)
        throw String ("Buffer view out of range: offset ") + String (offset) + ", length "
              + String (numSamples) + ", buffer size " + String (other->size);

    // Asking for the write pointer also drops the other buffer's clear flag, which matters because
    // writes through this view would not do so. An empty buffer has no channel to ask.
    auto* data = other->size > 0 ? other->buffer.getWritePointer (0) + offset : nullptr;
    referToDataInternal (data, numSamples);
    // Assigned after the view has moved, because this can release the previously referenced buffer
    // together with the samples the old view pointed to.
    referencedBuffer = std::move (other);
}

String VariantBuffer::toString() const
{
    float maxValue = 0.0f, rms = 0.0f;

    if (size > 0)
    {
        // The peak is the largest absolute value, so a buffer whose peak is -0.5 shows 0.500.
        maxValue = buffer.getMagnitude (0, 0, size);
        rms = buffer.getRMSLevel (0, 0, size);
    }

    return "Buffer (size: " + String (size) + ")" + ", Max: " + String (maxValue, 3) + ", RMS: "
           + String (rms, 3);
}

float VariantBuffer::sanitise (float value) noexcept
{
    uint32 bits;
    // Copies the bits into an integer, so the test below needs no floating-point comparison, which
    // NaN would upset.
    std::memcpy (&bits, &value, sizeof (bits));
    // Keeps the 8 exponent bits. 1.0 has the bits 0x3f800000 and passes; 1e-40 is denormal, its
    // exponent bits are 0, and it becomes 0.
    const auto exponent = bits & 0x7f800000u;
    return (exponent == 0 || exponent == 0x7f800000u) ? 0.0f : value;
}

void VariantBuffer::sanitiseAll() noexcept
{
    if (size == 0)
        return;

    auto* d = buffer.getWritePointer (0);

    for (int i = 0; i < size; ++i)
        d[i] = sanitise (d[i]);
}

VariantBuffer& VariantBuffer::fill (float value) noexcept
{
    // Checking the value once is enough, as every sample receives the same one.
    return fillWithoutSanitising (sanitise (value));
}

// Stores the value as given, NaN and infinities included.
VariantBuffer& VariantBuffer::fillWithoutSanitising (float value) noexcept
{
    if (size > 0)
        FloatVectorOperations::fill (buffer.getWritePointer (0), value, size);

    return *this;
}

VariantBuffer& VariantBuffer::add (float value) noexcept
{
    // Only the operand is sanitised; the sums are stored as they come.
    if (size > 0)
        FloatVectorOperations::add (buffer.getWritePointer (0), sanitise (value), size);

    return *this;
}

VariantBuffer& VariantBuffer::subtract (float value) noexcept
{
    // Subtracts by adding the negated value. A value sanitised to 0 becomes -0.0, and adding that
    // leaves every sample as it was.
    if (size > 0)
        FloatVectorOperations::add (buffer.getWritePointer (0), -sanitise (value), size);

    return *this;
}

VariantBuffer& VariantBuffer::multiply (float value) noexcept
{
    // applyGain does nothing for 1.0 or while the clear flag is set, and writes zeros for 0.0.
    if (size > 0)
        buffer.applyGain (0, 0, size, sanitise (value));

    return *this;
}

VariantBuffer& VariantBuffer::add (const VariantBuffer& other)
{
    // A longer buffer is accepted and only its first samples are used: with 4 samples here and 8
    // there, the last 4 are ignored. The test precedes any write.
    if (other.size < size)
        throw tooSmall ("second buffer too small: ", size);

    if (size > 0)
        FloatVectorOperations::add (buffer.getWritePointer (0), other.buffer.getReadPointer (0), size);

    return *this;
}

VariantBuffer& VariantBuffer::subtract (const VariantBuffer& other)
{
    if (other.size < size)
        throw tooSmall ("second buffer too small: ", size);

    if (size > 0)
        FloatVectorOperations::subtract (buffer.getWritePointer (0), other.buffer.getReadPointer (0), size);

    return *this;
}

VariantBuffer& VariantBuffer::multiply (const VariantBuffer& other)
{
    if (other.size < size)
        throw tooSmall ("second buffer too small: ", other.size);

    if (size > 0)
        FloatVectorOperations::multiply (buffer.getWritePointer (0), other.buffer.getReadPointer (0), size);

    return *this;
}

VariantBuffer& VariantBuffer::copyFrom (const VariantBuffer& other)
{
    if (other.size < size)
        throw tooSmall ("second buffer too small: ", size);

    // Copying a buffer onto itself skips the copy but still sanitises it below.
    if (size > 0 && &other != this)
        FloatVectorOperations::copy (buffer.getWritePointer (0), other.buffer.getReadPointer (0), size);

    // The source may hold unsanitised values, written through operator[] or fillWithoutSanitising
    // for instance.
    sanitiseAll();
    return *this;
}

VariantBuffer& VariantBuffer::copyTo (VariantBuffer& destination)
{
    if (destination.size < size)
        throw tooSmall ("destination buffer too small: ", size);

    if (size > 0 && &destination != this)
        FloatVectorOperations::copy (destination.buffer.getWritePointer (0), buffer.getReadPointer (0), size);

    // Covers the whole destination, not just the copied part: copying 4 samples into a buffer of 8
    // also sanitises samples 4 to 7.
    destination.sanitiseAll();
    return *this;
}

//==================================================================================================

VariantBuffer::Factory::Factory()
{
    stack.ensureStorageAllocated (stackSize);

    for (int i = 0; i < stackSize; ++i)
        stack.add (new VariantBuffer());

    // The lambdas hold a plain pointer to the factory. A counted reference stored in the factory's
    // own methods would form a cycle and keep it alive forever.
    setMethod ("create", [this] (const var::NativeFunctionArgs& args) { return create (args); });
    setMethod ("referTo", [this] (const var::NativeFunctionArgs& args) { return referTo (args); });
}

VariantBuffer::Factory::~Factory() = default;

var VariantBuffer::Factory::create (const var::NativeFunctionArgs& args)
{
    if (args.numArguments == 1)
        return var (new VariantBuffer ((int) args.arguments[0]));

    return var (new VariantBuffer());
}

var VariantBuffer::Factory::referTo (const var::NativeFunctionArgs& args)
{
    // Must be called as a method of this very factory object.
    if (args.thisObject.getObject() != this)
        throw String ("Factory Object is wrong");

    auto* other = args.numArguments > 0 ? VariantBuffer::getBuffer (args.arguments[0]) : nullptr;

    if (other == nullptr)
        throw String ("Referenced object is not a buffer");

    VariantBuffer* freeBuffer = nullptr;

    for (auto& b : stack)
    {
        // A count of 1 means only the stack holds the buffer. Dropping the last var or view that
        // uses it makes it free again, with no explicit return. A source buffer that came from
        // this stack is also held by the argument, so it cannot be picked as its own view.
        if (b->getReferenceCount() == 1)
        {
            freeBuffer = b.get();
            break;
        }
    }

    if (freeBuffer == nullptr)
        throw String ("Buffer stack size reached!");

    // If referToBuffer throws, the buffer has not been wrapped in a var yet, so it stays free.
    switch (args.numArguments)
    {
        case 1: freeBuffer->referToBuffer (other, 0, -1); break;
        case 2: freeBuffer->referToBuffer (other, (int) args.arguments[1], -1); break;
        case 3: freeBuffer->referToBuffer (other, (int) args.arguments[1], (int) args.arguments[2]); break;
        default: break; // more arguments: the buffer is handed out with its previous view
    }

    // The var raises the count to 2, which marks the buffer as taken.
    return var (freeBuffer);
}

} // namespace juce
