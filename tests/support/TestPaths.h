#pragma once

#include <juce_core/juce_core.h>

namespace ovra::test
{
/** The repository root (for fixtures under tests/). */
juce::File sourceDir();
/** The build folder. */
juce::File binaryDir();
/** The built VST 3 bundle (may not exist when the front end is not part of the build). */
juce::File vst3Bundle();
/** A fresh, empty folder under the build folder, removed when the returned object dies. */
struct ScopedTempDir
{
    ScopedTempDir();
    ~ScopedTempDir();
    juce::File dir;
};
} // namespace ovra::test
