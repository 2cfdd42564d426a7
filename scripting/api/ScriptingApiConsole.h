#pragma once

#include "scripting/engine/ScriptingObject.h"

namespace ovra
{
namespace ScriptingApi
{
/** "Console": printing, a stopwatch start and assertions. Printed texts and failed assertions go
    to the console of the owning processor's main controller; no method throws or changes the
    script's course. Methods run on the thread of the calling script; only clear touches shared
    state (the console's own lock-free flags). */
class Console : public ConstScriptingObject
{
public:
    explicit Console (ScriptObjectOwner* owner);

    juce::Identifier getObjectName() const override { return "Console"; }
    bool objectExists() const override { return true; }

    void print (const juce::var& value) const;
    void start();
    void clear() const;

    void assertTrue (const juce::var& condition) const;
    void assertEqual (const juce::var& first, const juce::var& second) const;
    void assertIsDefined (const juce::var& value) const;
    void assertIsObjectOrArray (const juce::var& value) const;
    void assertLegalNumber (const juce::var& value) const;

    /** The seconds of the last start call (0 before the first). */
    double getStartTime() const noexcept { return startTime; }

    /** "void", "string", "number", "function", "object" or "undefined". */
    static juce::String getTypeName (const juce::var& value);

    /** The failure texts of assertLegalNumber's two tests, in order (empty when both pass). */
    static juce::StringArray getLegalNumberFailures (const juce::var& value);

private:
    double startTime = 0.0;
};
} // namespace ScriptingApi
} // namespace ovra
