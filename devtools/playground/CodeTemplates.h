#pragma once

#include <juce_core/juce_core.h>

namespace tumo
{
namespace jit
{

/** The text a playground starts with when its value is empty. In test mode a test file whose
    metadata block runs main once and expects its input back (main returns it, so the test passes
    as it stands); otherwise the node callbacks with
    empty bodies (processSample passes its input through). */
juce::String makeCodeTemplate (bool testMode);

} // namespace jit
} // namespace tumo
