#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ovra
{
namespace ScriptProcessorIcon
{
/** The symbol every script-running processor kind shows: a page with a folded corner and a pair
    of braces on it, 100 x 100 units, filled even-odd. */
juce::Path create();
} // namespace ScriptProcessorIcon
} // namespace ovra
