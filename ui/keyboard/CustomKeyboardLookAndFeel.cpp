/*
 * Paints the keyboard's background and one key per call in bitmap, vector or flat style. Both note
 * methods look up the script colour first, then test for flat, then vector, and fall through to
 * bitmap; flat keys need both flags set. Layers are painted back to front, so the script colour
 * comes last and tints everything beneath it. Nothing is remembered between calls except the
 * public flags, colours and images, so a change to them shows at the next repaint.
 */
#include "ui/keyboard/CustomKeyboardLookAndFeel.h"

#include "ui/look_and_feel/BuiltInImageData.h"
#include "ui/look_and_feel/BuiltInImages.h"
#include "vq_core/midi/CustomKeyboardState.h"

#include <juce_audio_utils/juce_audio_utils.h>

namespace ovra
{
namespace
{
// Only sets the fill, so the caller must draw its shape straight afterwards. The points are in the
// coordinates of g, not relative to the shape, and beyond them the end colours simply continue.
void fillWithGradient (juce::Graphics& g, juce::Colour from, float x1, float y1, juce::Colour to, float x2, float y2)
{
    g.setGradientFill (juce::ColourGradient (from, x1, y1, to, x2, y2, false));
}

/** The horizontal shift of a black key's image in the bitmap style, by pitch class. */
int blackImageOffset (int pitchClass) noexcept
{
    // The caller passes the note number modulo 12: note 61 gives 1 and moves 2 pixels right, note
    // 70 gives 10 and moves 1 pixel left, note 63 gives 3 and stays.
    switch (pitchClass)
    {
        case 1: return 2;
        case 6: return 4;
        case 8: return 2;
        case 10: return -1;
        default: return 0;
    }
}

void drawStretched (juce::Graphics& g, const juce::Image& image, int x, int y, int w, int h)
{
    g.drawImage (image, x, y, w, h, 0, 0, image.getWidth(), image.getHeight());
}
} // namespace

CustomKeyboardLookAndFeel::CustomKeyboardLookAndFeel()
{
    namespace b = builtin_images;
    blackDown = loadCachedImage (b::keyBlackDown, b::keyBlackDownSize);
    blackUp = loadCachedImage (b::keyBlackUp, b::keyBlackUpSize);
    whiteDown = loadCachedImage (b::keyWhiteDown, b::keyWhiteDownSize);
    whiteUp = loadCachedImage (b::keyWhiteUp, b::keyWhiteUpSize);
}

juce::Colour CustomKeyboardLookAndFeel::keyColourFor (const CustomKeyboardState* state, int midiNoteNumber) noexcept
{
    // The state stores colours for keys 0-126 only and answers the default for any other key, so
    // key 127 reads nothing beyond the table.
    if (state == nullptr || ! juce::isPositiveAndBelow (midiNoteNumber, CustomKeyboardState::numKeyColours))
        return juce::Colour (CustomKeyboardState::defaultKeyColour);

    return state->getColourForSingleKey (midiNoteNumber);
}

// The activity fill goes on last and so covers the outline too. Its default is fully transparent,
// so a pressed key looks like a released one until another colour is set.
void CustomKeyboardLookAndFeel::drawFlatKey (juce::Graphics& g, juce::Rectangle<float> r, float corner, juce::Colour fill,
                                             bool isDown) const
{
    g.setColour (fill);
    g.fillRoundedRectangle (r, corner);
    g.setColour (overlayColour);
    g.drawRoundedRectangle (r, corner, 1.0f);

    if (isDown)
    {
        g.setColour (activityColour);
        g.fillRoundedRectangle (r, corner);
    }
}

void CustomKeyboardLookAndFeel::drawKeyboardBackground (juce::Graphics& g, int width, int height)
{
    if (useFlatStyle)
        return;

    // Equal y values make the gradient purely horizontal. It fades out at x = 5, so the rest of
    // the 16-pixel strip gets the transparent end colour and stays as it was.
    fillWithGradient (g, juce::Colour (0x7d000000), 0.0f, 80.0f, juce::Colour (0x00008000), 5.0f, 80.0f);
    g.fillRect (0, 0, 16, height);

    // The same shading mirrored: darkest at the right edge, gone 5 pixels further in.
    fillWithGradient (g, juce::Colour (0x7d000000), (float) width, 80.0f, juce::Colour (0x00008000), (float) width - 5.0f, 80.0f);
    g.fillRect (width - 16, 0, 16, height);
}

void CustomKeyboardLookAndFeel::drawWhiteNote (CustomKeyboardState* state, int midiNoteNumber, juce::Graphics& g, int x,
                                               int y, int w, int h, bool isDown, bool isOver, const juce::Colour&,
                                               const juce::Colour&)
{
    const auto keyColour = keyColourFor (state, midiNoteNumber);

    if (useVectorGraphics && useFlatStyle)
    {
        const auto corner = (float) juce::roundToInt ((float) w * 0.05f);
        auto r = juce::Rectangle<float> ((float) x, (float) y, (float) w, (float) h).reduced (2.0f, 1.0f);
        // The removed strip is discarded; the call matters because it shrinks r. A 40 x 100 key at
        // the origin becomes 36 x 98 at (2, 1), then 36 x 94 at (2, 5).
        r.removeFromTop (juce::jmin (4.0f, r.getHeight()));

        drawFlatKey (g, r, corner, bright, isDown);
        return;
    }

    if (useVectorGraphics)
    {
        const float corner = (float) w * 0.1f;
        // A released key is a twentieth shorter, so pressing seems to lengthen it: with h = 100 it
        // is 95 long released and 100 pressed. Integer division removes the difference below h =
        // 20.
        const int keyLength = isDown ? h : h - h / 20;
        // Starting one corner radius above y puts the upper rounding outside the key's area, so
        // only the lower corners look round. The added height keeps the bottom at y + keyLength.
        const juce::Rectangle<float> key ((float) x + 1.0f, (float) y - corner, (float) w - 2.0f, (float) keyLength + corner);

        fillWithGradient (g, juce::Colour (0xffeeeeee), 0.0f, 0.0f, juce::Colour (isDown ? 0xffaaaaaa : 0xffcccccc), 0.0f,
                          (float) (y + keyLength));
        g.fillRoundedRectangle (key, corner);

        if (isOver)
        {
            g.setColour (overlayColour);
            g.fillRoundedRectangle (key, corner);
        }

        fillWithGradient (g, juce::Colour (0x33000000), 0.0f, 0.0f, juce::Colours::transparentBlack, 0.0f, 8.0f);
        g.fillRect (x, y, w, 8);

        g.setColour (juce::Colour (0xff646464));
        g.drawLine ((float) x, (float) y, (float) (x + w), (float) y, 2.0f);

        // Painted over shading, hover and shadow, so the colour's alpha decides how much of them
        // remains visible; an opaque one hides the pressed look.
        if (! keyColour.isTransparent())
        {
            g.setColour (keyColour);
            g.fillRoundedRectangle (key, corner);
        }

        return;
    }

    // Images are drawn with the opacity of the current fill, so a translucent colour left by
    // earlier drawing would fade the key without this reset.
    g.setOpacity (1.0f);

    if (isDown)
    {
        drawStretched (g, whiteDown, x, y, w, h);
    }
    else
    {
        drawStretched (g, whiteUp, x, y, w, h);
        g.setColour (juce::Colour (0x33808080));
        g.fillRect (x, y, w, h);
    }

    // Each C is labelled, with octaves counted so that note 60 reads "C3" and note 0 "C-2". The
    // box ends 3 pixels early to lift the text off the key's edge.
    if (midiNoteNumber % 12 == 0)
    {
        g.setColour (juce::Colour (0x7f000000));
        g.setFont (juce::Font (9.0f));
        g.drawText (juce::MidiMessage::getMidiNoteName (midiNoteNumber, true, true, 3), x, y, w, h - 3,
                    juce::Justification::centredBottom, true);
    }

    if (isOver)
    {
        g.setColour (findColour (juce::MidiKeyboardComponent::mouseOverKeyOverlayColourId));
        g.fillRect (x, y, w, h);
    }

    if (! keyColour.isTransparent())
    {
        g.setColour (keyColour);
        g.fillRect (x, y, w, h);
    }
}

void CustomKeyboardLookAndFeel::drawBlackNote (CustomKeyboardState* state, int midiNoteNumber, juce::Graphics& g, int x,
                                               int y, int w, int h, bool isDown, bool isOver, const juce::Colour&)
{
    const auto keyColour = keyColourFor (state, midiNoteNumber);

    if (useVectorGraphics && useFlatStyle)
    {
        const auto corner = (float) juce::roundToInt ((float) w * 0.09f);
        const auto r = juce::Rectangle<float> ((float) x, (float) y, (float) w, (float) h).reduced (1.0f);

        drawFlatKey (g, r, corner, dark, isDown);
        return;
    }

    if (useVectorGraphics)
    {
        const float corner = (float) w * 0.1f;
        // The body ends above the bottom of its area whether pressed or not: with w = 20 and h =
        // 100 the corner is 2, so it runs from y - 2 to y + 86.2.
        const juce::Rectangle<float> body ((float) x, (float) y - corner, (float) w, ((float) h - corner) * 0.9f);

        g.setColour (juce::Colour (0xff333333));
        g.fillRoundedRectangle (body, corner);

        const float dx = (float) w * 0.22f;
        // The inset of the raised face, in pixels. Released, h = 100 gives 18 and leaves a visible
        // slope below the face; pressed, 0.05 stretches the face over nearly the whole body and
        // flattens the slope.
        const float dy = isDown ? 0.05f : (float) h * 0.18f;

        fillWithGradient (g, juce::Colour (0xff333333), 0.0f, 0.0f, juce::Colour (isDown ? 0xff333333 : 0xff505050), 0.0f,
                          (float) h);
        g.fillRect (body.reduced (dx, dy));

        if (isOver)
        {
            g.setColour (overlayColour);
            g.fillRoundedRectangle (body, corner);
        }

        const float bottom = body.getBottom();
        juce::Path bevel;
        // A trapezoid from the full width of the body's lower edge up to the narrower lower edge
        // of the face. It shares dx and dy with the face, so the two must change together.
        bevel.startNewSubPath ((float) x, bottom);
        bevel.lineTo ((float) x + dx, bottom - dy);
        bevel.lineTo ((float) (x + w) - dx, bottom - dy);
        bevel.lineTo ((float) (x + w), bottom);
        bevel.closeSubPath();

        fillWithGradient (g, juce::Colour (0x36ffffff), 0.0f, bottom - dy, juce::Colour (0x00ffffff), 0.0f, bottom);
        g.fillPath (bevel);

        if (! keyColour.isTransparent())
        {
            g.setColour (keyColour);
            g.fillRoundedRectangle (body, corner);
        }

        return;
    }

    g.setOpacity (1.0f);

    const int offset = blackImageOffset (midiNoteNumber % 12);
    // The shift moves the image without changing its width, and the image stops 4 pixels above the
    // bottom of the area.
    drawStretched (g, isDown ? blackDown : blackUp, x + offset, y, w, h - 4);

    if (isOver)
    {
        g.setColour (juce::Colour (0x19ff0000));
        // Hover and key colour use the same offset as the image, or they would tint the
        // neighbouring white key; both are 2 pixels narrower than the image.
        g.fillRect (x + offset, y, w - 2, h - 4);
    }

    if (! keyColour.isTransparent())
    {
        g.setColour (keyColour);
        g.fillRect (x + offset, y, w - 2, h - 4);
    }
}

} // namespace ovra
