/*
 * Seeds the default generator from a randomly seeded juce::Random, so separate instances normally
 * differ.
 */
#include "vq_modules/synthesisers/oscillators/NoiseGenerator.h"

namespace ovra
{

NoiseGenerator::NoiseGenerator() : state ((std::uint32_t) juce::Random().nextInt())
{
}

} // namespace ovra
