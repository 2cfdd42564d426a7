#pragma once

#include <juce_core/juce_core.h>

namespace ovra
{

/** The interpreter's one door to float buffers (juce::VariantBuffer) held by script values: the
    buffer test, the samples and the errors of sample access. */
namespace ScriptBuffers
{
struct View
{
    float* data = nullptr;
    int size = 0;
    juce::ReferenceCountedObject* object = nullptr;

    explicit operator bool() const noexcept { return object != nullptr; }
};

/** The buffer a value holds, or an empty view. */
View get (const juce::var& value) noexcept;

inline bool isBuffer (const juce::var& value) noexcept { return (bool) get (value); }

/** Raises "Buffer: Invalid sample index" + index. */
[[noreturn]] void throwSampleIndexError (int index);

/** Zero for values that are not normal floats (zero, subnormal, infinite or NaN). */
inline float sanitise (float x) noexcept { return std::isnormal (x) ? x : 0.0f; }

float getSample (const View& b, int index);
void setSample (const View& b, int index, float value);

/** Called after samples were written through the operators (resets the buffer's clear flag). */
void markWritten (const View& b) noexcept;
} // namespace ScriptBuffers

} // namespace ovra
