#pragma once

#include <cstdint>

// The six sample conversions of the codec. Encoder and decoder must agree bit for bit, so every
// rule lives here once. All are allocation-free and may run on any thread, the audio thread too.
namespace zorv::conversions
{
/** Single-precision value nearest to 1/32767 (bit pattern 0x38000100). */
float int16ToFloatFactor() noexcept;

/** C1: x = v * (1/32767 as float). Vector form when the processor allows and both pointers are
    16-byte aligned; identical results either way. */
void int16ToFloat (float* dst, const int16_t* src, int n) noexcept;
void int16ToFloatScalar (float* dst, const int16_t* src, int n) noexcept;
void int16ToFloatVector (float* dst, const int16_t* src, int n) noexcept;

/** JUCE's 32-bit integer form of 16-bit samples: the value in the upper half. */
void int16ToFixedPoint (int* dst, const int16_t* src, int n) noexcept;

/** C2: JUCE's float to 16-bit conversion (x * 32767 in double, rounded to nearest), clamped to
    the whole 16-bit range so that C1's -32768 / 32767 comes back as -32768. */
void floatToInt16 (int16_t* dst, const float* src, int n) noexcept;

/** C3: v = trunc (((float) 2^s * x) * 32767.0f), no clamping, low 16 bits. Nothing for s = 0. */
void floatToInt16WithShift (int16_t* dst, const float* src, int n, uint8_t shift) noexcept;

/** C4: s = 0 is C1; otherwise x = v / ((float) 2^s * 32767.0f). */
void int16ToFloatWithShift (float* dst, const int16_t* src, int n, uint8_t shift) noexcept;

/** C5: x *= 2^-s (exact). */
void undoShift (float* data, int n, uint8_t shift) noexcept;

/** C6: v = trunc (x * 32767.0f), low 16 bits. */
void flattenToInt16 (int16_t* dst, const float* src, int n) noexcept;

/** The scale of float samples that carry 16-bit values. The codec's own float form is C1,
    v * (1/32767 as float); JUCE hands integer audio to a float writer (writeFromAudioReader with
    a 16-bit reader) as v / 32768. Near full scale the two share floats that mean neighbouring
    values, so a writer looks at whole blocks to tell them apart. */
enum class FloatScale : uint8_t
{
    unknown,   // only floats both scales produce: zeros and values within 32 steps of full scale
    codec,     // some float is not k / 32768 for a 16-bit k: C1 values, or any other float audio
    fixedPoint // all are k / 32768, some with 1 <= |k| <= 32735, which C1 never gives
};

FloatScale detectFloatScale (const float* samples, int n) noexcept;

/** k / 32768 becomes C1 of k, the codec's form of the same 16-bit value (exact). */
void fixedPointToCodecScale (float* data, int n) noexcept;

/** The 16-bit value a float read would give, turned back to 16 bits with C2: the true sample
    value of a stored value with a shift. */
int16_t trueInt16Value (int16_t stored, uint8_t shift) noexcept;
} // namespace zorv::conversions
