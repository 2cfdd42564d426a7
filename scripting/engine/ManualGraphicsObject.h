#pragma once

#include "devtools/debug/DebugInformation.h"

namespace ovra
{
/** What the code editor learns of the graphics parameter "g" of paint routines: the object has no
    class of its own, so the debug list keeps this description of it. No state. */
struct ManualGraphicsObject : public ManualDebugObject
{
    juce::Identifier getObjectName() const override { return "Graphics"; }
    juce::Identifier getInstanceName() const override { return "g"; }
};
} // namespace ovra
