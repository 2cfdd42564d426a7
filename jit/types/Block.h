#pragma once

namespace tumo
{

/** The host-side view of a `block`: float samples that live elsewhere and their count. Compiled
    code receives it as a 16-byte TypedValue of type Block (128, count, data pointer). */
class block
{
public:
    block() = default;
    block (float* data, int numSamples) noexcept : samples (data), numSamples (numSamples) {}

    float* begin() const noexcept { return samples; }
    float* end() const noexcept { return samples + numSamples; }
    float* getData() const noexcept { return samples; }
    int size() const noexcept { return numSamples; }
    float& operator[] (int index) const noexcept { return samples[index]; }

private:
    float* samples = nullptr;
    int numSamples = 0;
};

} // namespace tumo
