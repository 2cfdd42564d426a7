#pragma once

#include "scripting/graphics/DrawActions.h"

namespace ovra
{
/** The commands the script Graphics object records, one class each, named as the scripts know
    them. Every field is converted when the script calls and never changes afterwards; perform is
    one call on the graphics context (message thread). */
namespace ScriptedDrawActions
{
using DrawActions::ActionBase;

struct fillAll : public ActionBase
{
    explicit fillAll (juce::Colour c) : colour (c) {}
    void perform (juce::Graphics& g) override { g.fillAll (colour); }
    const juce::Colour colour;
};

struct setColour : public ActionBase
{
    explicit setColour (juce::Colour c) : colour (c) {}
    void perform (juce::Graphics& g) override { g.setColour (colour); }
    const juce::Colour colour;
};

struct setOpacity : public ActionBase
{
    explicit setOpacity (float a) : alpha (a) {}
    void perform (juce::Graphics& g) override { g.setOpacity (alpha); }
    const float alpha;
};

struct addTransform : public ActionBase
{
    explicit addTransform (juce::AffineTransform t) : transform (t) {}
    void perform (juce::Graphics& g) override { g.addTransform (transform); }
    const juce::AffineTransform transform;
};

struct setFont : public ActionBase
{
    explicit setFont (const juce::Font& f) : font (f) {}
    void perform (juce::Graphics& g) override { g.setFont (font); }
    const juce::Font font;
};

struct setGradientFill : public ActionBase
{
    explicit setGradientFill (const juce::ColourGradient& gr) : gradient (gr) {}
    void perform (juce::Graphics& g) override { g.setGradientFill (gradient); }
    const juce::ColourGradient gradient;
};

struct fillRect : public ActionBase
{
    explicit fillRect (juce::Rectangle<float> a) : area (a) {}
    void perform (juce::Graphics& g) override { g.fillRect (area); }
    const juce::Rectangle<float> area;
};

struct drawRect : public ActionBase
{
    drawRect (juce::Rectangle<float> a, float b) : area (a), borderSize (b) {}
    void perform (juce::Graphics& g) override { g.drawRect (area, borderSize); }
    const juce::Rectangle<float> area;
    const float borderSize;
};

struct fillRoundedRect : public ActionBase
{
    fillRoundedRect (juce::Rectangle<float> a, float c) : area (a), cornerSize (c) {}
    void perform (juce::Graphics& g) override { g.fillRoundedRectangle (area, cornerSize); }
    const juce::Rectangle<float> area;
    const float cornerSize;
};

struct drawRoundedRectangle : public ActionBase
{
    drawRoundedRectangle (juce::Rectangle<float> a, float c, float b) : area (a), cornerSize (c), borderSize (b) {}
    void perform (juce::Graphics& g) override { g.drawRoundedRectangle (area, cornerSize, borderSize); }
    const juce::Rectangle<float> area;
    const float cornerSize, borderSize;
};

struct fillEllipse : public ActionBase
{
    explicit fillEllipse (juce::Rectangle<float> a) : area (a) {}
    void perform (juce::Graphics& g) override { g.fillEllipse (area); }
    const juce::Rectangle<float> area;
};

struct drawEllipse : public ActionBase
{
    drawEllipse (juce::Rectangle<float> a, float t) : area (a), lineThickness (t) {}
    void perform (juce::Graphics& g) override { g.drawEllipse (area, lineThickness); }
    const juce::Rectangle<float> area;
    const float lineThickness;
};

struct drawLine : public ActionBase
{
    drawLine (float x1_, float y1_, float x2_, float y2_, float t) : x1 (x1_), y1 (y1_), x2 (x2_), y2 (y2_), lineThickness (t) {}
    void perform (juce::Graphics& g) override { g.drawLine ({ x1, y1, x2, y2 }, lineThickness); }
    const float x1, y1, x2, y2, lineThickness;
};

/** Fills the row y from x1 to x2, and nothing unless x2 lies beyond x1. */
struct drawHorizontalLine : public ActionBase
{
    drawHorizontalLine (int y_, float x1_, float x2_) : y (y_), x1 (x1_), x2 (x2_) {}
    void perform (juce::Graphics& g) override
    {
        if (x2 > x1)
            g.fillRect (juce::Rectangle<float> (x1, (float) y, x2 - x1, 1.0f));
    }
    const int y;
    const float x1, x2;
};

struct fillPath : public ActionBase
{
    explicit fillPath (const juce::Path& p) : path (p) {}
    void perform (juce::Graphics& g) override { g.fillPath (path); }
    const juce::Path path;
};

/** Strokes with mitered joints and butt ends. */
struct drawPath : public ActionBase
{
    drawPath (const juce::Path& p, float t) : path (p), lineThickness (t) {}
    void perform (juce::Graphics& g) override
    {
        g.strokePath (path, juce::PathStrokeType (lineThickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }
    const juce::Path path;
    const float lineThickness;
};

/** Text that does not fit ends in an ellipsis. */
struct drawText : public ActionBase
{
    drawText (const juce::String& t, juce::Rectangle<float> a, juce::Justification j) : text (t), area (a), justification (j) {}
    void perform (juce::Graphics& g) override { g.drawText (text, area, justification, true); }
    const juce::String text;
    const juce::Rectangle<float> area;
    const juce::Justification justification;
};

/** One horizontal strip of the image (a frame of a vertical filmstrip): from (0, yOffset), the
    image's full width and the height that keeps the aspect when scaled to the area's width. */
struct drawImage : public ActionBase
{
    drawImage (const juce::Image& i, juce::Rectangle<float> a, float s, int y) : image (i), area (a), scaleFactor (s), yOffset (y) {}
    void perform (juce::Graphics& g) override;
    const juce::Image image;
    const juce::Rectangle<float> area;
    const float scaleFactor;
    const int yOffset;
};

/** A panel's fixed image, centred within the rectangle. The image is the part of a larger one
    that sourceArea names (the whole image unless given), kept so that the choice can be read. */
struct drawImageWithin : public ActionBase
{
    drawImageWithin (const juce::Image& i, juce::Rectangle<int> a) : drawImageWithin (i, a, i.getBounds()) {}
    drawImageWithin (const juce::Image& i, juce::Rectangle<int> a, juce::Rectangle<int> source)
        : image (i), area (a), sourceArea (source)
    {
    }
    void perform (juce::Graphics& g) override
    {
        g.drawImageWithin (image, area.getX(), area.getY(), area.getWidth(), area.getHeight(), juce::RectanglePlacement::centred, false);
    }
    const juce::Image image;
    const juce::Rectangle<int> area;
    const juce::Rectangle<int> sourceArea;
};

struct drawDropShadow : public ActionBase
{
    drawDropShadow (juce::Rectangle<int> a, juce::DropShadow s) : area (a), shadow (s) {}
    void perform (juce::Graphics& g) override { shadow.drawForRectangle (g, area); }
    const juce::Rectangle<int> area;
    const juce::DropShadow shadow;
};

/** Draws the shadow of its cached image's alpha; with no picture (none given, or a blank one)
    there is no shadow to draw. */
struct addDropShadowFromAlpha : public ActionBase
{
    explicit addDropShadowFromAlpha (juce::DropShadow s) : shadow (s) {}
    void perform (juce::Graphics& g) override;
    bool wantsCachedImage() const override { return true; }
    const juce::DropShadow shadow;
};
} // namespace ScriptedDrawActions

/** The effects a layer applies to its picture, in the order the script added them. */
namespace ScriptedPostDrawActions
{
using DrawActions::PostActionBase;

struct guassianBlur : public PostActionBase
{
    explicit guassianBlur (int r) : radius (r) {}
    void perform (ImageEffectRenderer& r) override { r.gaussianBlur (radius); }
    bool needsScratchBuffer() const override { return true; }
    const int radius;
};

struct boxBlur : public PostActionBase
{
    explicit boxBlur (int r) : radius (r) {}
    void perform (ImageEffectRenderer& r) override { r.boxBlur (radius); }
    bool needsScratchBuffer() const override { return true; }
    const int radius;
};

struct desaturate : public PostActionBase
{
    void perform (ImageEffectRenderer& r) override { r.desaturate(); }
    bool needsScratchBuffer() const override { return false; }
};

struct addNoise : public PostActionBase
{
    explicit addNoise (float a) : amount (a) {}
    void perform (ImageEffectRenderer& r) override { r.addNoise (amount); }
    bool needsScratchBuffer() const override { return false; }
    const float amount;
};

struct applyMask : public PostActionBase
{
    applyMask (const juce::Path& p, bool i) : path (p), invert (i) {}
    void perform (ImageEffectRenderer& r) override { r.applyMask (path, invert); }
    bool needsScratchBuffer() const override { return true; }
    const juce::Path path;
    const bool invert;
};
} // namespace ScriptedPostDrawActions
} // namespace ovra
