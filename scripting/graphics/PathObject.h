#pragma once

#include "scripting/engine/ScriptingObject.h"

namespace ovra
{
namespace ScriptingObjects
{
/** The script object "Path": a vector path that scripts build point by point or load from a byte
    array (JUCE's binary path stream), and hand to the Graphics object, which copies it, so a
    later change never alters what was recorded. Made by the content's createPath. Used on the
    thread that runs the script.

    Hostile values follow the drawing checks (DrawingArguments): a call with a value that cannot
    be drawn leaves the path as it was and says why on the console. */
class PathObject : public ConstScriptingObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<PathObject>;

    explicit PathObject (ScriptObjectOwner* owner);
    ~PathObject() override;

    juce::Identifier getObjectName() const override { return "Path"; }
    bool objectExists() const override { return true; }

    // Script methods.
    void loadFromData (const juce::var& data);
    void closeSubPath();
    void clear();
    void startNewSubPath (const juce::var& x, const juce::var& y);
    void lineTo (const juce::var& x, const juce::var& y);
    void quadraticTo (const juce::var& cx, const juce::var& cy, const juce::var& x, const juce::var& y);
    void addArc (const juce::var& area, const juce::var& fromRadians, const juce::var& toRadians);
    juce::var getBounds (const juce::var& scaleFactor) const;

    const juce::Path& getPath() const noexcept { return path; }

    /** Replaces the path by a copy (for paths the framework hands to scripts). */
    void setPath (const juce::Path& newPath) { path = newPath; }

    /** The Path object a script value holds, or null. */
    static PathObject* fromVar (const juce::var& v) noexcept;

private:
    juce::Path path;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PathObject)
};
} // namespace ScriptingObjects
} // namespace ovra
