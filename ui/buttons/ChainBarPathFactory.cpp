/*
 * Draws a fixed set of icons from basic shapes and stroked lines, and hands them out by name. Each
 * icon function returns a finished outline to be filled, so lines are stroked into shapes before
 * they join the filled parts. The outlines are built together on the first match and kept in a
 * table that runs parallel to the table of ids. A lookup cleans the requested name, finds its
 * index among the ids and returns a copy of the path at that index.
 */
#include "ui/buttons/ChainBarPathFactory.h"
#include "ui/buttons/PathFactory.h"

#include "ui/markdown/MarkdownUrl.h"

namespace ovra
{
namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

// Joins the points into one open line; callers stroke it to give it a width.
juce::Path polyline (std::initializer_list<juce::Point<float>> points)
{
    juce::Path p;
    bool first = true;

    // A path holding only its start point still counts as empty, so the first point is tracked.
    for (const auto& pt : points)
    {
        if (first)
            p.startNewSubPath (pt);
        else
            p.lineTo (pt);

        first = false;
    }

    return p;
}

// A round five-pin socket: the ring, the pins along its upper half and the key notch.
juce::Path midiIcon()
{
    juce::Path ring;
    ring.addEllipse (10.0f, 10.0f, 80.0f, 80.0f);
    auto p = ovra::strokedWithRoundEnds (ring, 8.0f);

    for (int i = 0; i < 5; ++i)
    {
        // JUCE measures these angles clockwise from the top, so the five pins run from the left
        // (-90 degrees) over the top to the right in steps of 45. Pin 0 is centred on (26, 52),
        // pin 2 on (50, 28).
        const float angle = -pi * 0.5f + (float) i * pi * 0.25f;
        const auto centre = juce::Point<float> (50.0f, 52.0f).getPointOnCircumference (24.0f, angle);
        p.addEllipse (centre.x - 5.5f, centre.y - 5.5f, 11.0f, 11.0f);
    }

    p.addRectangle (43.0f, 74.0f, 14.0f, 10.0f);
    return p;
}

// A rising wedge, as volume controls draw it.
juce::Path gainIcon()
{
    juce::Path p;
    p.addTriangle (10.0f, 82.0f, 90.0f, 82.0f, 90.0f, 18.0f);
    return p;
}

// Up and down.
juce::Path pitchIcon()
{
    juce::Path p;
    // The two shafts overlap between y 46 and 54, which joins the arrows into one double-headed
    // symbol.
    p.addArrow ({ 50.0f, 54.0f, 50.0f, 6.0f }, 9.0f, 34.0f, 26.0f);
    p.addArrow ({ 50.0f, 46.0f, 50.0f, 94.0f }, 9.0f, 34.0f, 26.0f);
    return p;
}

juce::Path sparkle (juce::Point<float> centre, float radius)
{
    juce::Path p;
    // Four tips at the full radius with the notches between them at 0.3 of it: radius 46 puts the
    // notches 13.8 from the centre.
    p.addStar (centre, 4, radius * 0.3f, radius);
    return p;
}

juce::Path fxIcon() { return sparkle ({ 50.0f, 50.0f }, 46.0f); }

// A start marker: a bar with the play triangle that follows it.
juce::Path sampleStartIcon()
{
    auto p = ovra::strokedWithRoundEnds (polyline ({ { 20.0f, 10.0f }, { 20.0f, 90.0f } }), 9.0f);
    p.addTriangle (34.0f, 24.0f, 88.0f, 50.0f, 34.0f, 76.0f);
    return p;
}

// Two crossing fades over their base line.
juce::Path groupFadeIcon()
{
    // Three separate lines in one path, so that a single stroke gives them the same width.
    juce::Path lines = polyline ({ { 10.0f, 80.0f }, { 90.0f, 14.0f } });
    lines.startNewSubPath (10.0f, 14.0f);
    lines.lineTo (90.0f, 80.0f);
    lines.startNewSubPath (10.0f, 92.0f);
    lines.lineTo (90.0f, 92.0f);
    return ovra::strokedWithRoundEnds (lines, 7.0f);
}

// A cone with two sound waves.
juce::Path speakerIcon()
{
    juce::Path p;
    p.addRectangle (8.0f, 36.0f, 18.0f, 28.0f);
    p.startNewSubPath (26.0f, 36.0f);
    p.lineTo (50.0f, 12.0f);
    p.lineTo (50.0f, 88.0f);
    p.lineTo (26.0f, 64.0f);
    p.closeSubPath();

    juce::Path waves;
    // From 45 to 135 degrees clockwise from the top, so both arcs bulge to the right, reaching x
    // 72 and 88 before stroking. The final true starts a new sub-path, without which a line would
    // join the two arcs.
    waves.addCentredArc (54.0f, 50.0f, 18.0f, 18.0f, 0.0f, pi * 0.25f, pi * 0.75f, true);
    waves.addCentredArc (54.0f, 50.0f, 34.0f, 34.0f, 0.0f, pi * 0.25f, pi * 0.75f, true);
    p.addPath (ovra::strokedWithRoundEnds (waves, 7.0f));
    return p;
}

// Three faders of a mixing desk.
juce::Path masterEffectsIcon()
{
    // Rails are collected apart from the knobs because they need stroking, while the knobs are
    // filled as they are.
    juce::Path rails;
    juce::Path p;
    const float xs[] = { 22.0f, 50.0f, 78.0f };
    const float knobs[] = { 62.0f, 28.0f, 48.0f };

    for (int i = 0; i < 3; ++i)
    {
        rails.startNewSubPath (xs[i], 8.0f);
        rails.lineTo (xs[i], 92.0f);
        p.addRoundedRectangle (xs[i] - 11.0f, knobs[i] - 7.0f, 22.0f, 14.0f, 3.0f);
    }

    p.addPath (ovra::strokedWithRoundEnds (rails, 5.0f));
    return p;
}

// Curly braces.
juce::Path scriptIcon()
{
    juce::Path brace;
    brace.startNewSubPath (42.0f, 10.0f);
    brace.quadraticTo (28.0f, 10.0f, 28.0f, 25.0f);
    brace.lineTo (28.0f, 40.0f);
    brace.quadraticTo (28.0f, 50.0f, 14.0f, 50.0f);
    brace.quadraticTo (28.0f, 50.0f, 28.0f, 60.0f);
    brace.lineTo (28.0f, 75.0f);
    brace.quadraticTo (28.0f, 90.0f, 42.0f, 90.0f);

    auto p = ovra::strokedWithRoundEnds (brace, 7.0f);
    auto right = p;
    // Mirrors the left brace about x = 50 by mapping x to 100 - x: its tip at 14 lands on 86, its
    // ends at 42 on 58.
    right.applyTransform (juce::AffineTransform::scale (-1.0f, 1.0f).translated (100.0f, 0.0f));
    p.addPath (right);
    return p;
}

// Several effects at once: three sparkles.
juce::Path polyphonicEffectsIcon()
{
    auto p = sparkle ({ 50.0f, 28.0f }, 26.0f);
    p.addPath (sparkle ({ 26.0f, 70.0f }, 26.0f));
    p.addPath (sparkle ({ 74.0f, 70.0f }, 26.0f));
    return p;
}

// A value set when the voice starts and held: a step with its onset marked.
juce::Path voiceStartModulatorIcon()
{
    auto p = ovra::strokedWithRoundEnds (polyline ({ { 8.0f, 84.0f }, { 32.0f, 84.0f }, { 32.0f, 22.0f }, { 92.0f, 22.0f } }), 8.0f);
    // Centred on (32, 22), the corner where the step reaches its held level.
    p.addEllipse (22.0f, 12.0f, 20.0f, 20.0f);
    return p;
}

// An oscillating value: two periods of a sine.
juce::Path timeVariantModulatorIcon()
{
    juce::Path wave;
    constexpr int steps = 64;

    for (int i = 0; i <= steps; ++i)
    {
        const float x = 8.0f + 84.0f * (float) i / (float) steps;
        // Subtracted because y grows downwards, so the wave rises first: step 8 is the first crest
        // at y 18. The angle covers 4 pi over 64 steps, 32 steps to a period.
        const float y = 50.0f - 32.0f * std::sin (4.0f * pi * (float) i / (float) steps);

        if (i == 0)
            wave.startNewSubPath (x, y);
        else
            wave.lineTo (x, y);
    }

    return ovra::strokedWithRoundEnds (wave, 8.0f);
}

// Attack, decay, sustain and release.
juce::Path envelopeIcon()
{
    return ovra::strokedWithRoundEnds (polyline ({ { 8.0f, 88.0f }, { 28.0f, 12.0f }, { 48.0f, 46.0f }, { 72.0f, 46.0f }, { 92.0f, 88.0f } }), 8.0f);
}

const std::array<juce::Path, ChainBarPathFactory::numIcons>& icons()
{
    // The order must match getIconIds, since createPath uses one index for both tables. A new icon
    // needs an entry at the same place in each, and numIcons raised.
    static const std::array<juce::Path, ChainBarPathFactory::numIcons> table {
        midiIcon(), gainIcon(), pitchIcon(), fxIcon(), sampleStartIcon(), groupFadeIcon(), speakerIcon(),
        masterEffectsIcon(), scriptIcon(), polyphonicEffectsIcon(), voiceStartModulatorIcon(),
        timeVariantModulatorIcon(), envelopeIcon()
    };

    return table;
}
} // namespace

const std::array<const char*, ChainBarPathFactory::numIcons>& ChainBarPathFactory::getIconIds()
{
    static const std::array<const char*, numIcons> table { "midi", "gain", "pitch", "fx", "sample-start", "group-fade",
                                                           "speaker", "master-effects", "script", "polyphonic-effects",
                                                           "voice-start-modulator", "time-variant-modulator", "envelope" };
    return table;
}

juce::Path ChainBarPathFactory::createPath (const juce::String& id)
{
    const auto url = MarkdownUrl::getSanitizedUrl (id);
    const auto& names = getIconIds();
    juce::Path result;

    // Runs to the end even after a match, because the loop also registers the ids. The isEmpty
    // test skips further comparisons once a path is found.
    for (size_t i = 0; i < names.size(); ++i)
    {
        registerId (names[i]);

        if (result.isEmpty() && url == names[i])
            result = icons()[i];
    }

    return result;
}
} // namespace ovra
