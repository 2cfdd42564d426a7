// Paints the look-and-feels' built-in images (knob and arc filmstrips, the toggle strip, the two
// bar strips, the check icons, the four message icons and the on-screen keyboard's four keys) and writes them as PNG files into the
// folder given on the command line. The committed PNGs in ui/look_and_feel/images/ are its output;
// ui/look_and_feel/images/repaint builds and runs it again.
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
// The frame count of all knob, arc and bar strips. barStrip() also has the halves 64 and 63
// written out, so a change here has to be made there too.
constexpr int numFrames = 128;
// The sweep is 4.8 radians, about 275 degrees, which leaves a gap of about 85 degrees centred at
// the bottom.
constexpr float startAngle = -2.4f; // radians, 0 = up, clockwise
constexpr float endAngle = 2.4f;

// Dividing by numFrames - 1 puts the last frame exactly on endAngle: frame 0 gives -2.4 and frame
// 127 gives 2.4. With an even count no frame points straight up; 63 and 64 lie about 0.019 radians
// to either side.
float angleOf (int frame) { return startAngle + (endAngle - startAngle) * (float) frame / (float) (numFrames - 1); }

bool write (const juce::Image& image, const juce::File& file)
{
    // FileOutputStream opens an existing file at its end, so without the delete a second run would
    // append a new PNG to the old one.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    if (! out.openedOk() || ! png.writeImageToStream (image, out))
        return false;
    out.flush();
    // The stream began with an empty file, so its position is the size of the PNG.
    std::printf ("%s: %d x %d, %lld bytes\n", file.getFileName().toRawUTF8(), image.getWidth(), image.getHeight(),
                 (long long) out.getPosition());
    return true;
}

/** A vertical strip of 128 square frames of the given side, each painted by paintFrame. */
template <typename Fn>
juce::Image strip (int side, Fn&& paintFrame)
{
    // The image is cleared to transparent, so whatever a frame leaves unpainted stays see-through.
    juce::Image image (juce::Image::ARGB, side, side * numFrames, true);
    juce::Graphics g (image);
    for (int i = 0; i < numFrames; ++i)
    {
        // setOrigin() is relative to the current origin, so the state has to be restored after
        // each frame or the offsets would add up. The clip keeps a frame's strokes out of its
        // neighbours. With side 96, frame 3 starts at y = 288.
        juce::Graphics::ScopedSaveState s (g);
        g.setOrigin (0, i * side);
        g.reduceClipRegion (0, 0, side, side);
        paintFrame (g, i);
    }
    return image;
}

// Paints into a 96 x 96 frame centred on (48, 48). The cap's radius of 34 leaves a dark rim out to
// 45, and the two arc painters draw their rings within that rim's bounds.
void knobBody (juce::Graphics& g, int frame)
{
    const juce::Point<float> c (48.0f, 48.0f);
    g.setColour (juce::Colour (0xff161616));
    g.fillEllipse (c.x - 45.0f, c.y - 45.0f, 90.0f, 90.0f);
    g.setColour (juce::Colour (0xff2c2c2c));
    g.drawEllipse (c.x - 44.5f, c.y - 44.5f, 89.0f, 89.0f, 1.0f);

    // Flat fills: each frame differs from the next only in the notch, which keeps the strip small.
    g.setColour (juce::Colour (0xff595959));
    g.fillEllipse (c.x - 34.0f, c.y - 34.0f, 68.0f, 68.0f);
    g.setColour (juce::Colour (0xff222222));
    g.drawEllipse (c.x - 34.0f, c.y - 34.0f, 68.0f, 68.0f, 1.5f);

    juce::Path notch;
    // The notch is laid out pointing up from the origin, from radius 14 to 32, so that the
    // rotation turns it about the knob's centre. Moving it to the centre has to come last.
    notch.addRoundedRectangle (-2.5f, -32.0f, 5.0f, 18.0f, 2.0f);
    g.setColour (juce::Colour (0xffdadada));
    g.fillPath (notch, juce::AffineTransform::rotation (angleOf (frame)).translated (c));
}

void valueArc (juce::Graphics& g, int frame)
{
    // At frame 0 the arc has no length, so the frame stays fully transparent.
    if (frame == 0)
        return;
    juce::Path arc;
    // The ring runs from radius 38.7 (0.86 x 45) to 45, clear of the cap in knobBody().
    arc.addPieSegment (3.0f, 3.0f, 90.0f, 90.0f, startAngle, angleOf (frame), 0.86f);
    g.setColour (juce::Colour (0xffa9bccc));
    g.fillPath (arc);
}

void segmentedArc (juce::Graphics& g, int frame)
{
    constexpr int dashes = 24;
    // Each step is 0.2 radians, of which the dash fills 0.12 and the gap 0.08.
    const float step = (endAngle - startAngle) / (float) dashes;
    for (int d = 0; d < dashes; ++d)
    {
        const float a0 = startAngle + (float) d * step;
        // A dash appears whole as soon as the frame's angle passes its start, so it is never cut
        // short. Frame 1 shows one dash, frame 64 (angle 0.019) shows 13, and all 24 are lit from
        // frame 122 on. Frame 0 is empty.
        if (a0 >= angleOf (frame) || frame == 0)
            break;
        juce::Path dash;
        dash.addPieSegment (3.0f, 3.0f, 90.0f, 90.0f, a0, a0 + step * 0.6f, 0.88f);
        g.setColour (juce::Colours::white);
        g.fillPath (dash);
    }
}

juce::Image toggleStrip()
{
    juce::Image image (juce::Image::ARGB, 32, 64, true);
    juce::Graphics g (image);
    // The loop value is both the state and the frame index: off in the upper 32 x 32 square, on in
    // the lower. Only the inner disc's colour differs.
    for (int on = 0; on < 2; ++on)
    {
        const float y = (float) on * 32.0f;
        g.setColour (juce::Colour (0xff151515));
        g.fillEllipse (2.0f, y + 2.0f, 28.0f, 28.0f);
        g.setColour (juce::Colour (0xff3a3a3a));
        g.drawEllipse (2.5f, y + 2.5f, 27.0f, 27.0f, 1.0f);
        g.setColour (on ? juce::Colour (0xff8ff0ff) : juce::Colour (0xff2e2e2e));
        g.fillEllipse (8.0f, y + 8.0f, 16.0f, 16.0f);
    }
    return image;
}

/** 128 frames of 170 x 12: a dark red bar on dark grey, filling from the left or, bipolar, from
    the centre (frame 0 full to the left, 64 empty, 127 full to the right). */
juce::Image barStrip (bool bipolar)
{
    constexpr int w = 170, h = 12;
    juce::Image image (juce::Image::ARGB, w, h * numFrames, true);
    juce::Graphics g (image);
    for (int i = 0; i < numFrames; ++i)
    {
        const int y = i * h;
        g.setColour (juce::Colour (0xff2a2a2a));
        g.fillRect (0, y, w, h);
        int x0 = 0, x1 = 0;
        if (! bipolar)
            x1 = juce::roundToInt ((float) w * (float) i / (float) (numFrames - 1));
        else if (i < 64)
        {
            // The left end moves towards the centre while the right end stays at 85: frame 16
            // fills from 21 to 85.
            x0 = juce::roundToInt (85.0f * (float) i / 64.0f);
            x1 = 85;
        }
        else
        {
            x0 = 85;
            // Frames 64 to 127 make 63 steps, so dividing by 63 lets the last frame reach 85 + 85
            // = 170. Dividing by 64 would stop it at 169.
            x1 = 85 + juce::roundToInt (85.0f * (float) (i - 64) / 63.0f);
        }
        g.setColour (juce::Colour (0xff8c1c1c));
        g.fillRect (x0, y + 1, x1 - x0, h - 2);
        g.setColour (juce::Colour (0xff444444));
        // The outline goes on last because the bar covers the frame's outermost columns when it
        // reaches an end.
        g.drawRect (0, y, w, h, 1);
    }
    return image;
}

// Both states share the same box, so switching between the two icons moves nothing but the tick.
juce::Image checkIcon (bool checked)
{
    juce::Image image (juce::Image::ARGB, 18, 18, true);
    juce::Graphics g (image);
    g.setColour (juce::Colour (0xccffffff));
    g.drawRoundedRectangle (1.5f, 1.5f, 15.0f, 15.0f, 2.0f, 1.5f);
    if (checked)
    {
        juce::Path tick;
        tick.startNewSubPath (4.5f, 9.0f);
        tick.lineTo (7.5f, 12.5f);
        tick.lineTo (13.5f, 5.0f);
        g.setColour (juce::Colour (0xffe6e6e6));
        g.strokePath (tick, juce::PathStrokeType (2.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
    return image;
}

/** 74 x 82: a coloured badge with a glyph, 0 info, 1 warning, 2 question, 3 error. */
juce::Image messageIcon (int type)
{
    // type indexes the colour table and has to be 0 to 3. The glyph chain below ends in a plain
    // else, which is the error cross.
    juce::Image image (juce::Image::ARGB, 74, 82, true);
    juce::Graphics g (image);
    const juce::Rectangle<float> badge (5.0f, 9.0f, 64.0f, 64.0f);
    const juce::Colour colours[] = { juce::Colour (0xff4a90d9), juce::Colour (0xffe0a030), juce::Colour (0xff5fb87a),
                                     juce::Colour (0xffd04545) };
    juce::Path shape;
    if (type == 1)
    {
        shape.addTriangle (37.0f, 8.0f, 71.0f, 72.0f, 3.0f, 72.0f);
        shape = shape.createPathWithRoundedCorners (6.0f);
    }
    else if (type == 3)
    {
        // An octagon.
        for (int k = 0; k < 8; ++k)
        {
            // Starting an eighth of pi off the vertical puts a flat side on top instead of a
            // corner: the first point is about (49.6, 10.5) and the last about (24.4, 10.5).
            const float a = juce::MathConstants<float>::pi * (0.125f + 0.25f * (float) k);
            const juce::Point<float> p (37.0f + 33.0f * std::sin (a), 41.0f - 33.0f * std::cos (a));
            if (k == 0)
                shape.startNewSubPath (p);
            else
                shape.lineTo (p);
        }
        shape.closeSubPath();
    }
    else
        shape.addEllipse (badge);

    // The shadow is the same shape moved down by 2 pixels. It has to be painted before the badge,
    // which then covers all but its lower rim.
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.fillPath (shape, juce::AffineTransform::translation (0.0f, 2.0f));
    g.setColour (colours[type]);
    g.fillPath (shape);
    g.setColour (colours[type].brighter (0.4f));
    g.strokePath (shape, juce::PathStrokeType (1.5f));

    g.setColour (juce::Colours::white);
    // Matches the 7 pixel wide bars of the info and warning glyphs, so all four look equally
    // heavy.
    const juce::PathStrokeType thick (7.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    if (type == 0)
    {
        g.fillEllipse (33.0f, 21.0f, 8.0f, 8.0f);
        g.fillRoundedRectangle (33.5f, 34.0f, 7.0f, 26.0f, 3.0f);
    }
    else if (type == 1)
    {
        g.fillRoundedRectangle (33.5f, 30.0f, 7.0f, 24.0f, 3.0f);
        g.fillEllipse (33.0f, 58.0f, 8.0f, 8.0f);
    }
    else if (type == 2)
    {
        juce::Path q;
        // The hook runs clockwise from the left, over the top, to about (45, 40), and the line
        // then slants back to the middle. The round cap ends at y = 53.5, just above the dot at
        // 55.
        q.addCentredArc (37.0f, 34.0f, 10.0f, 10.0f, 0.0f, -1.4f, 2.2f, true);
        q.lineTo (37.0f, 50.0f);
        g.strokePath (q, thick);
        g.fillEllipse (33.0f, 55.0f, 8.0f, 8.0f);
    }
    else
    {
        juce::Path x;
        x.startNewSubPath (26.0f, 30.0f);
        x.lineTo (48.0f, 52.0f);
        x.startNewSubPath (48.0f, 30.0f);
        x.lineTo (26.0f, 52.0f);
        g.strokePath (x, thick);
    }
    return image;
}

/** 48 x 48: the close button of popups, a white cross on a dark grey disc with a light ring,
    transparent outside the disc. */
juce::Image closeButton()
{
    juce::Image image (juce::Image::ARGB, 48, 48, true);
    juce::Graphics g (image);
    g.setColour (juce::Colour (0xff333333));
    g.fillEllipse (4.0f, 4.0f, 40.0f, 40.0f);
    g.setColour (juce::Colour (0xffbbbbbb));
    // The ring's centre line has radius 19 and its stroke is 2 wide, so its outer edge meets the
    // edge of the disc at 20.
    g.drawEllipse (5.0f, 5.0f, 38.0f, 38.0f, 2.0f);
    juce::Path x;
    x.startNewSubPath (17.0f, 17.0f);
    x.lineTo (31.0f, 31.0f);
    x.startNewSubPath (31.0f, 17.0f);
    x.lineTo (17.0f, 31.0f);
    g.setColour (juce::Colours::white);
    g.strokePath (x, juce::PathStrokeType (4.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    return image;
}
/** A piano key of the given size: a vertical gradient body with darker sides and a rounded lower
    end, and a lighter front edge at the bottom (shorter on a pressed key, which sits lower). */
juce::Image pianoKey (int width, int height, bool black, bool down)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    const auto w = (float) width, h = (float) height;
    // The height kept for the front edge, with the pixel row below it. A pressed key shows 3
    // pixels less than a raised one of the same colour.
    const float edge = black ? (down ? 4.0f : 7.0f) : (down ? 3.0f : 6.0f);

    const juce::Colour top = black ? juce::Colour (down ? 0xff1a1a1a : 0xff2a2a2a) : juce::Colour (down ? 0xffd8d8d4 : 0xfff4f4f0);
    const juce::Colour bottom = black ? juce::Colour (down ? 0xff262626 : 0xff3c3c3c) : juce::Colour (down ? 0xffc4c4c0 : 0xffe2e2de);

    juce::Path body;
    // Starting 4 pixels above the image pushes the rounded upper corners out of view, so only the
    // lower ones show. The corner radius has to stay below that offset.
    body.addRoundedRectangle (0.0f, -4.0f, w, h + 4.0f, black ? 2.0f : 3.0f);
    // The gradient ends where the front edge begins; the body below that line keeps the bottom
    // colour.
    g.setGradientFill (juce::ColourGradient (top, 0.0f, 0.0f, bottom, 0.0f, h - edge, false));
    g.fillPath (body);

    // The front edge the player sees.
    g.setColour (black ? juce::Colour (down ? 0xff3a3a3a : 0xff5a5a5a) : juce::Colour (down ? 0xffb0b0ac : 0xffcdcdc8));
    // Stops one pixel short of the image's end, so a line of the body shows beneath it. A raised
    // black key of height 92 has its edge from y = 85 to 91.
    g.fillRoundedRectangle (1.0f, h - edge, w - 2.0f, edge - 1.0f, 2.0f);

    // Sides, where one key meets the next.
    g.setColour (black ? juce::Colour (0xff101010) : juce::Colour (0xff8a8a86));
    // The side lines end 2 pixels early, where the lower corners curve inwards.
    g.fillRect (0.0f, 0.0f, 1.0f, h - 2.0f);
    g.fillRect (w - 1.0f, 0.0f, 1.0f, h - 2.0f);
    return image;
}
} // namespace

// Exits with 2 on a wrong argument count, 1 when the folder or an image could not be written, and
// 0 when all files are done.
int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    // JUCE has to be initialised before any image or graphics work, and this object keeps it so
    // until main() returns.
    juce::ScopedJuceInitialiser_GUI juce;
    // A relative argument is resolved against the working directory; an absolute path is taken as
    // it is.
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    if (! folder.createDirectory())
        return 1;

    const char* messageNames[] = { "message_info.png", "message_warning.png", "message_question.png", "message_error.png" };
    // The chain stops at the first failed write, so later images are not even painted. Files
    // written before that stay in the folder.
    bool ok = write (strip (96, knobBody), folder.getChildFile ("knob_body.png"))
              && write (strip (96, valueArc), folder.getChildFile ("knob_arc.png"))
              && write (strip (96, segmentedArc), folder.getChildFile ("knob_arc_segmented.png"))
              && write (toggleStrip(), folder.getChildFile ("toggle.png"))
              && write (barStrip (false), folder.getChildFile ("bar.png"))
              && write (barStrip (true), folder.getChildFile ("bar_bipolar.png"))
              && write (checkIcon (true), folder.getChildFile ("check_on.png"))
              && write (checkIcon (false), folder.getChildFile ("check_off.png"))
              && write (closeButton(), folder.getChildFile ("close_button.png"))
              && write (pianoKey (19, 92, true, true), folder.getChildFile ("key_black_down.png"))
              && write (pianoKey (20, 92, true, false), folder.getChildFile ("key_black_up.png"))
              && write (pianoKey (27, 150, false, true), folder.getChildFile ("key_white_down.png"))
              && write (pianoKey (27, 151, false, false), folder.getChildFile ("key_white_up.png"));
    // t is both the icon type and the index of its name, so messageNames has to keep the order of
    // messageIcon()'s types. After an earlier failure the loop does not run.
    for (int t = 0; t < 4 && ok; ++t)
        ok = write (messageIcon (t), folder.getChildFile (messageNames[t]));
    return ok ? 0 : 1;
}
