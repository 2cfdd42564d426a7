#pragma once

#include "scripting/engine/ScriptingObject.h"
#include "scripting/graphics/DrawActions.h"

namespace ovra
{
namespace ScriptingObjects
{
/** The script object "Graphics" that a drawing function receives as its first argument. It does
    not draw: every call converts its arguments once and records one command (or a layer, or a
    post-draw effect on the innermost open layer) in its draw-action handler, which whoever
    displays the drawing replays later. A script panel owns one for its whole life.

    Script calls never throw and wrong kinds of arguments are silent (the empty rectangle,
    transparent black, or nothing recorded); hostile numbers are refused or used as 0 with a
    console message (DrawingArguments). The recording thread is the one running the drawing
    function; one function at a time records into one object, which the owner guarantees. */
class GraphicsObject : public ConstScriptingObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<GraphicsObject>;

    /** The owner (a script panel or the scripted look-and-feel) is not owned; only drawImage
        looks at it. */
    GraphicsObject (ScriptObjectOwner* processor, ConstScriptingObject* owner);
    ~GraphicsObject() override;

    juce::Identifier getObjectName() const override { return "Graphics"; }
    bool objectExists() const override { return true; }

    DrawActions::Handler& getDrawHandler() noexcept { return drawActionHandler; }
    const DrawActions::Handler& getDrawHandler() const noexcept { return drawActionHandler; }

    /** The owner while it exists (the object may outlive it when a script keeps it). */
    ConstScriptingObject* getOwner() const noexcept { return owner.get(); }

    // Script methods, in registration order.
    void fillAll (const juce::var& colour);
    void setColour (const juce::var& colour);
    void setOpacity (const juce::var& alpha);
    void drawRect (const juce::var& area, const juce::var& borderSize);
    void fillRect (const juce::var& area);
    void drawRoundedRectangle (const juce::var& area, const juce::var& cornerSize, const juce::var& borderSize);
    void fillRoundedRectangle (const juce::var& area, const juce::var& cornerSize);
    void drawLine (const juce::var& x1, const juce::var& x2, const juce::var& y1, const juce::var& y2, const juce::var& thickness);
    void drawHorizontalLine (const juce::var& y, const juce::var& x1, const juce::var& x2);
    void setFont (const juce::var& fontName, const juce::var& fontSize);
    void drawText (const juce::var& text, const juce::var& area);
    void drawAlignedText (const juce::var& text, const juce::var& area, const juce::var& alignment);
    void setGradientFill (const juce::var& gradientData);
    void drawEllipse (const juce::var& area, const juce::var& lineThickness);
    void fillEllipse (const juce::var& area);
    void drawImage (const juce::var& imageName, const juce::var& area, const juce::var& xOffset, const juce::var& yOffset);
    void drawDropShadow (const juce::var& area, const juce::var& colour, const juce::var& radius);
    void addDropShadowFromAlpha (const juce::var& colour, const juce::var& radius);
    void drawTriangle (const juce::var& area, const juce::var& angle, const juce::var& lineThickness);
    void fillTriangle (const juce::var& area, const juce::var& angle);
    void fillPath (const juce::var& path, const juce::var& area);
    void drawPath (const juce::var& path, const juce::var& area, const juce::var& thickness);
    void rotate (const juce::var& angle, const juce::var& centre);
    void beginLayer (const juce::var& drawOnParent);
    void gaussianBlur (const juce::var& blurAmount);
    void boxBlur (const juce::var& blurAmount);
    void desaturate();
    void addNoise (const juce::var& noiseAmount);
    void applyMask (const juce::var& path, const juce::var& area, const juce::var& invert);
    void endLayer();

    /** The largest radius of a recorded drop shadow: JUCE spreads a shadow from alpha in as many
        passes as the radius, so scripts cannot ask for more. */
    static constexpr int maxShadowRadius = 100;

private:
    /** Appends the command (taking ownership), or reports once per paint that the bound of
        recorded commands is reached. */
    void record (DrawActions::ActionBase* action);
    void reportFullOnce();

    /** The effect on the innermost open layer; nothing without one. */
    void addPostAction (DrawActions::PostActionBase* effect);

    /** The unit triangle rotated by the angle and stretched to fill the area. */
    static juce::Path getTriangle (juce::Rectangle<float> area, float angle);

    /** A drop shadow of the colour and a checked radius, offset 0, 0. */
    static juce::DropShadow makeShadow (const juce::var& colour, int radius);

    const juce::WeakReference<ConstScriptingObject> owner;
    DrawActions::Handler drawActionHandler;
    juce::int64 fullReported = -1; ///< the flush count at which the bound was last reported

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GraphicsObject)
};
} // namespace ScriptingObjects
} // namespace ovra
