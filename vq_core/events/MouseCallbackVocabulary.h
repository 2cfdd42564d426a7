#pragma once

#include <juce_core/juce_core.h>

namespace ovra
{
/** The two fixed name lists of the mouse-callback vocabulary, which the scripted
    interface offers (panels and images, the mouse-callback component, the script object browser).
    Both are built fresh on every call. */

/** "No Callbacks", "Context Menu", "Clicks Only", "Clicks & Hover", "Clicks, Hover & Dragging",
    "All Callbacks"; the index is the callback level. */
juce::StringArray getCallbackLevelNames();

/** The nineteen properties of the mouse-event object a script's mouse callback receives. */
juce::StringArray getMouseEventPropertyNames();
} // namespace ovra
