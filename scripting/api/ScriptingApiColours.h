#pragma once

#include "scripting/api/ApiClass.h"

namespace ovra
{
namespace ScriptingApi
{
/** "Colours": the named colours as constants (32-bit ARGB held as 64-bit integers, so opaque
    colours are positive numbers) and withAlpha. Constant after construction; any thread. */
class Colours : public ApiClass
{
public:
    static constexpr int numColours = 139;

    Colours();

    juce::Identifier getObjectName() const override { return "Colours"; }

    /** The colour with its alpha byte replaced (0 at or below 0, 255 at or above 1, otherwise the
        integer part of alpha x 255.996), as a 32-bit signed integer. */
    static int withAlpha (const juce::var& colour, const juce::var& alpha);

    /** The name and ARGB value of every constant, in registration order. */
    struct NamedColour
    {
        const char* name;
        juce::uint32 argb;
    };

    static const NamedColour* getTable() noexcept;
};
} // namespace ScriptingApi
} // namespace ovra
