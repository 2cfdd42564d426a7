// The compressed text form of processor states (base64, zlib, binary tree), as scripts and
// presets hand it over.
#include "vq_core/processor/ProcessorState.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) juce::jmin (size, (size_t) (1 << 26)));
    auto result = juce::Result::ok();
    const auto tree = ovra::ProcessorState::readBase64String (text, result);

    if (tree.isValid() != result.wasOk())
        std::abort();

    // What is accepted writes and reads back as the same tree.
    if (tree.isValid() && ! ovra::ProcessorState::readBase64String (ovra::ProcessorState::getBase64String (tree)).isEquivalentTo (tree))
        std::abort();

    return 0;
}
