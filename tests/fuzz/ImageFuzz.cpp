// Image files from outside through the checked image reader: whatever the bytes, decoding ends in
// an image or a refusal with a reason, never a crash.
#include "pools/CheckedImageReader.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    juce::String problem;
    const auto image = ovra::CheckedImageReader::read (data, size, problem);

    if (image.isValid() == problem.isNotEmpty())
        std::abort(); // an image and a reason, or neither

    return 0;
}
