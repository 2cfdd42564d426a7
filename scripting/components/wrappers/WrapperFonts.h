#pragma once

#include "scripting/components/ScriptComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ovra
{
class MainController;

namespace ScriptCreatedComponentWrappers
{
constexpr float minimumHeight = 0.1f, maximumHeight = 10000.0f, defaultHeight = 13.0f;

/** The font a script names for a combo box or a label: "Oxygen" and "Default" are the embedded
    Oxygen (Bold for the style "Bold", Regular for any other), "Source Code Pro" the embedded
    regular face, then a custom font of the main controller by that name, else the platform's font
    of that name and style. The height is the given one in every case, kept within minimumHeight
    and maximumHeight; one that is not a number gives defaultHeight. Message thread. */
juce::Font getFontForScript (const MainController* mc, const juce::String& name, const juce::String& style, float height);

/** The four control colours of a framework combo box or button from the component's "bgColour",
    "itemColour", "itemColour2" and "textColour". */
void setControlColours (juce::Component& control, const ScriptingApi::Content::ScriptComponent& sc);
} // namespace ScriptCreatedComponentWrappers
} // namespace ovra
