#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace juce
{

/** A reference-counted buffer of 32-bit float samples that a juce::var can hold, so that scripts,
    script processors and widgets can pass audio data around as values.

    A buffer either owns its samples or views samples owned by somebody else (an audio channel, or
    a stretch of another VariantBuffer, which the view then keeps alive). A var holds it as an
    object; use isBuffer() / getBuffer() to tell a buffer apart from other objects.

    Not locked: one thread uses a buffer at a time (the scripting thread or the audio thread that
    runs the owning script's callback). Reference counts are atomic, so vars holding a buffer may
    be copied and dropped on different threads. Every failure is thrown as a juce::String, which
    the script engine reports as a script error; a failed operation changes nothing.
*/
class VariantBuffer : public DynamicObject
{
public:
    using Ptr = ReferenceCountedObjectPtr<VariantBuffer>;

    /** An empty buffer: no channel, no samples. */
    VariantBuffer() noexcept;

    /** Owns one channel of that many samples, all zero. A count of 0 or less gives an empty buffer. */
    explicit VariantBuffer (int numSamples);

    /** Views numSamples floats at data without copying or owning them. Null data gives an empty buffer. */
    VariantBuffer (float* data, int numSamples) noexcept;

    ~VariantBuffer() override;

    // ---- the var helper pair: the one buffer test of the system -------------------------------

    /** True when the var holds a VariantBuffer. */
    static bool isBuffer (const var& v) noexcept;

    /** The buffer the var holds, or nullptr when it holds none. */
    static VariantBuffer* getBuffer (const var& v) noexcept;

    // ---- samples ------------------------------------------------------------------------------

    int getNumSamples() const noexcept { return size; }
    const float* getReadPointer() const noexcept;
    /** Drops the clear flag, as every write does. Null for an empty buffer. */
    float* getWritePointer() noexcept;
    bool isClear() const noexcept { return buffer.hasBeenCleared(); }
    AudioBuffer<float>& getAudioBuffer() noexcept { return buffer; }
    VariantBuffer* getReferencedBuffer() const noexcept { return referencedBuffer.get(); }

    /** Writable sample; throws "Buffer: Invalid sample index<n>" outside the buffer. */
    float& operator[] (int index);

    /** The sample as a double var; throws like operator[]. */
    var getSample (int index) const;

    /** Stores the sanitised value; throws like operator[]. */
    void setSample (int index, float value);

    /** Makes the buffer view outside data (dropping owned storage and any referenced buffer).
        Null data or a count of 0 or less empties it. Allocation-free. */
    void referToData (float* data, int numSamples) noexcept;

    /** Makes the buffer view numSamples samples of other from offset (-1: other's size), keeping
        other alive. Throws when the view would not lie inside other. Allocation-free. */
    void referToBuffer (Ptr other, int offset, int numSamples);

    /** "Buffer (size: 4), Max: 0.500, RMS: 0.250". */
    String toString() const;

    // ---- arithmetic over this buffer's length; each returns the buffer itself -----------------

    VariantBuffer& fill (float value) noexcept;
    VariantBuffer& fillWithoutSanitising (float value) noexcept;
    VariantBuffer& add (float value) noexcept;
    VariantBuffer& subtract (float value) noexcept;
    VariantBuffer& multiply (float value) noexcept;

    /** Throw "second buffer too small: <n>" when other is shorter than this buffer. */
    VariantBuffer& add (const VariantBuffer& other);
    VariantBuffer& subtract (const VariantBuffer& other);
    VariantBuffer& multiply (const VariantBuffer& other);
    VariantBuffer& copyFrom (const VariantBuffer& other);

    /** Throws "destination buffer too small: <n>" when destination is shorter than this buffer. */
    VariantBuffer& copyTo (VariantBuffer& destination);

    /** Replaces zero, denormals, infinities and NaN (exponent bits all 0 or all 1) by +0.0. */
    static float sanitise (float value) noexcept;

    // ---------------------------------------------------------------------------------------------

    /** The object scripts reach as "Buffer": "create" makes new buffers, "referTo" hands out views
        from a preallocated stack of 64 buffers, so views can be made in audio callbacks. */
    class Factory : public DynamicObject
    {
    public:
        static constexpr int stackSize = 64;

        Factory();
        ~Factory() override;

        /** "create"(n): an owning buffer of n samples; any other argument count: an empty buffer. */
        var create (const var::NativeFunctionArgs& args);

        /** "referTo"(buffer[, offset[, numSamples]]): a view taken from the stack. */
        var referTo (const var::NativeFunctionArgs& args);

    private:
        Array<VariantBuffer::Ptr> stack;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Factory)
    };

private:
    void checkIndex (int index) const;
    void referToDataInternal (float* data, int numSamples) noexcept;
    void sanitiseAll() noexcept;

    AudioBuffer<float> buffer;
    int size = 0;
    Ptr referencedBuffer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VariantBuffer)
};

} // namespace juce
