// The node editor's icons (NodeComponent::Factory): our own drawings, each made in code in a
// 100 x 100 box; buttons scale them to their size.
#include "nodegraph/editor/NodeComponent.h"
#include "ui/buttons/PathFactory.h"

#include "ui/markdown/MarkdownUrl.h"

#include <array>

namespace vennet
{
namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

// The usual power symbol: a ring open at the top and the stroke through the gap.
juce::Path onIcon()
{
    juce::Path ring;
    ring.addCentredArc (50.0f, 55.0f, 36.0f, 36.0f, 0.0f, pi * 0.2f, pi * 1.8f, true);
    auto p = ovra::strokedWithRoundEnds (ring, 10.0f);
    p.addPath (ovra::strokedWithRoundEnds (ovra::lineSegment (50.0f, 8.0f, 50.0f, 48.0f), 10.0f));
    return p;
}

// Two chevrons pointing at each other: the node closes up.
juce::Path foldIcon()
{
    juce::Path upper;
    upper.startNewSubPath (20.0f, 15.0f);
    upper.lineTo (50.0f, 42.0f);
    upper.lineTo (80.0f, 15.0f);
    juce::Path lower;
    lower.startNewSubPath (20.0f, 85.0f);
    lower.lineTo (50.0f, 58.0f);
    lower.lineTo (80.0f, 85.0f);
    auto p = ovra::strokedWithRoundEnds (upper, 9.0f);
    p.addPath (ovra::strokedWithRoundEnds (lower, 9.0f));
    return p;
}

// A cross in a ring.
juce::Path deleteIcon()
{
    juce::Path ring;
    ring.addEllipse (8.0f, 8.0f, 84.0f, 84.0f);
    auto p = ovra::strokedWithRoundEnds (ring, 8.0f);
    p.addPath (ovra::strokedWithRoundEnds (ovra::lineSegment (32.0f, 32.0f, 68.0f, 68.0f), 10.0f));
    p.addPath (ovra::strokedWithRoundEnds (ovra::lineSegment (68.0f, 32.0f, 32.0f, 68.0f), 10.0f));
    return p;
}

// Arrows to the four sides.
juce::Path moveIcon()
{
    juce::Path p;
    p.addArrow ({ 50.0f, 50.0f, 50.0f, 2.0f }, 8.0f, 24.0f, 18.0f);
    p.addArrow ({ 50.0f, 50.0f, 50.0f, 98.0f }, 8.0f, 24.0f, 18.0f);
    p.addArrow ({ 50.0f, 50.0f, 2.0f, 50.0f }, 8.0f, 24.0f, 18.0f);
    p.addArrow ({ 50.0f, 50.0f, 98.0f, 50.0f }, 8.0f, 24.0f, 18.0f);
    return p;
}

// An arrow leaving a box to the upper right.
juce::Path gotoIcon()
{
    juce::Path box;
    box.startNewSubPath (55.0f, 15.0f);
    box.lineTo (15.0f, 15.0f);
    box.lineTo (15.0f, 85.0f);
    box.lineTo (85.0f, 85.0f);
    box.lineTo (85.0f, 45.0f);
    auto p = ovra::strokedWithRoundEnds (box, 8.0f);
    p.addArrow ({ 40.0f, 60.0f, 92.0f, 8.0f }, 9.0f, 28.0f, 24.0f);
    return p;
}

// A knob with its pointer.
juce::Path parameterIcon()
{
    juce::Path ring;
    ring.addEllipse (12.0f, 12.0f, 76.0f, 76.0f);
    auto p = ovra::strokedWithRoundEnds (ring, 9.0f);
    p.addPath (ovra::strokedWithRoundEnds (ovra::lineSegment (50.0f, 50.0f, 28.0f, 28.0f), 10.0f));
    return p;
}

// One line that parts into three.
juce::Path splitIcon()
{
    juce::Path fork;
    fork.startNewSubPath (8.0f, 50.0f);
    fork.lineTo (40.0f, 50.0f);

    for (float y : { 15.0f, 50.0f, 85.0f })
    {
        fork.startNewSubPath (40.0f, 50.0f);
        fork.lineTo (62.0f, y);
        fork.lineTo (92.0f, y);
    }

    return ovra::strokedWithRoundEnds (fork, 9.0f);
}

// Three blocks one after the other.
juce::Path chainIcon()
{
    juce::Path p;

    for (int i = 0; i < 3; ++i)
        p.addRoundedRectangle (4.0f + (float) i * 34.0f, 34.0f, 24.0f, 32.0f, 4.0f);

    p.addPath (ovra::strokedWithRoundEnds (ovra::lineSegment (28.0f, 50.0f, 38.0f, 50.0f), 6.0f));
    p.addPath (ovra::strokedWithRoundEnds (ovra::lineSegment (62.0f, 50.0f, 72.0f, 50.0f), 6.0f));
    return p;
}

// Parallel channels, each its own lane.
juce::Path multiIcon()
{
    juce::Path p;

    for (float y : { 20.0f, 50.0f, 80.0f })
    {
        p.addPath (ovra::strokedWithRoundEnds (ovra::lineSegment (10.0f, y, 90.0f, y), 8.0f));
        p.addEllipse (44.0f, y - 8.0f, 16.0f, 16.0f);
    }

    return p;
}

// A slow wave over a base line: modulation.
juce::Path modchainIcon()
{
    juce::Path wave;
    wave.startNewSubPath (6.0f, 45.0f);

    for (int i = 1; i <= 32; ++i)
    {
        const float x = 6.0f + (float) i * (88.0f / 32.0f);
        wave.lineTo (x, 45.0f - 28.0f * std::sin ((float) i / 32.0f * 2.0f * pi));
    }

    auto p = ovra::strokedWithRoundEnds (wave, 8.0f);
    p.addPath (ovra::strokedWithRoundEnds (ovra::lineSegment (6.0f, 88.0f, 94.0f, 88.0f), 6.0f));
    return p;
}

// A round five-pin socket.
juce::Path midichainIcon()
{
    juce::Path ring;
    ring.addEllipse (8.0f, 8.0f, 84.0f, 84.0f);
    auto p = ovra::strokedWithRoundEnds (ring, 7.0f);

    for (int i = 0; i < 5; ++i)
    {
        const auto c = juce::Point<float> (50.0f, 52.0f).getPointOnCircumference (25.0f, -pi * 0.5f + (float) i * pi * 0.25f);
        p.addEllipse (c.x - 6.0f, c.y - 6.0f, 12.0f, 12.0f);
    }

    p.addRectangle (43.0f, 76.0f, 14.0f, 8.0f);
    return p;
}

// As many narrow bars as the factor, under a bracket as wide as one plain sample.
juce::Path oversampleIcon (int factor)
{
    juce::Path p;
    const float gap = 80.0f / (float) factor;

    for (int i = 0; i < factor; ++i)
    {
        const float height = 30.0f + 40.0f * std::sin (((float) i + 0.5f) / (float) factor * pi);
        p.addRectangle (10.0f + (float) i * gap + gap * 0.2f, 92.0f - height, gap * 0.6f, height);
    }

    juce::Path bracket;
    bracket.startNewSubPath (10.0f, 16.0f);
    bracket.lineTo (10.0f, 6.0f);
    bracket.lineTo (90.0f, 6.0f);
    bracket.lineTo (90.0f, 16.0f);
    p.addPath (ovra::strokedWithRoundEnds (bracket, 5.0f));
    return p;
}

// A board with its clip.
juce::Path clipboardIcon()
{
    juce::Path board;
    board.addRoundedRectangle (16.0f, 14.0f, 68.0f, 80.0f, 6.0f);
    auto p = ovra::strokedWithRoundEnds (board, 8.0f);
    p.addRoundedRectangle (34.0f, 4.0f, 32.0f, 18.0f, 4.0f);

    for (float y : { 44.0f, 60.0f, 76.0f })
        p.addPath (ovra::strokedWithRoundEnds (ovra::lineSegment (32.0f, y, 68.0f, y), 6.0f));

    return p;
}

// A node box with a plus: a new (copied) node.
juce::Path newnodeIcon()
{
    juce::Path box;
    box.addRoundedRectangle (8.0f, 8.0f, 84.0f, 84.0f, 10.0f);
    auto p = ovra::strokedWithRoundEnds (box, 8.0f);
    p.addPath (ovra::strokedWithRoundEnds (ovra::lineSegment (50.0f, 28.0f, 50.0f, 72.0f), 11.0f));
    p.addPath (ovra::strokedWithRoundEnds (ovra::lineSegment (28.0f, 50.0f, 72.0f, 50.0f), 11.0f));
    return p;
}

// The plain node box.
juce::Path oldnodeIcon()
{
    juce::Path box;
    box.addRoundedRectangle (8.0f, 8.0f, 84.0f, 84.0f, 10.0f);
    return ovra::strokedWithRoundEnds (box, 8.0f);
}

// A block of samples: a grid.
juce::Path fixedBlockMark()
{
    juce::Path grid;
    grid.addRectangle (10.0f, 10.0f, 80.0f, 80.0f);

    for (float v : { 36.0f, 63.0f })
    {
        grid.startNewSubPath (v, 10.0f);
        grid.lineTo (v, 90.0f);
        grid.startNewSubPath (10.0f, v);
        grid.lineTo (90.0f, v);
    }

    return ovra::strokedWithRoundEnds (grid, 6.0f);
}

// One frame: a single sample across all channels, a dot in a narrow box.
juce::Path frameMark()
{
    juce::Path box;
    box.addRoundedRectangle (34.0f, 6.0f, 32.0f, 88.0f, 6.0f);
    auto p = ovra::strokedWithRoundEnds (box, 7.0f);
    p.addEllipse (40.0f, 40.0f, 20.0f, 20.0f);
    return p;
}

using Maker = juce::Path (*)();

struct Entry
{
    const char* id;
    Maker make;
};

const std::array<Entry, 17>& iconTable()
{
    static const std::array<Entry, 17> table { {
        { "on", &onIcon },
        { "fold", &foldIcon },
        { "delete", &deleteIcon },
        { "move", &moveIcon },
        { "goto", &gotoIcon },
        { "parameter", &parameterIcon },
        { "split", &splitIcon },
        { "chain", &chainIcon },
        { "multi", &multiIcon },
        { "modchain", &modchainIcon },
        { "midichain", &midichainIcon },
        { "oversample2x", [] { return oversampleIcon (2); } },
        { "oversample4x", [] { return oversampleIcon (4); } },
        { "oversample8x", [] { return oversampleIcon (8); } },
        { "newnode", &newnodeIcon },
        { "oldnode", &oldnodeIcon },
        { "clipboard", &clipboardIcon },
    } };

    return table;
}
} // namespace

NodeComponent::Factory::Factory()
{
    for (const auto& e : iconTable())
        registerId (e.id);
}

juce::Path NodeComponent::Factory::createPath (const juce::String& requested)
{
    const auto id = ovra::MarkdownUrl::getSanitizedUrl (requested);
    juce::Path p;

    for (const auto& e : iconTable())
        if (id == e.id)
            p = e.make();

    // Both rules may add to one path ("fix_frame...").
    if (id.startsWith ("fix"))
        p.addPath (fixedBlockMark());

    if (id.contains ("frame"))
        p.addPath (frameMark());

    return p;
}

// A hex nut: built once, fixed.
juce::Path NodeComponent::Factory::createCompiledMark()
{
    juce::Path hex;

    for (int i = 0; i < 6; ++i)
    {
        const auto c = juce::Point<float> (50.0f, 50.0f).getPointOnCircumference (46.0f, (float) i * pi / 3.0f);
        i == 0 ? hex.startNewSubPath (c) : hex.lineTo (c);
    }

    hex.closeSubPath();
    hex.addEllipse (32.0f, 32.0f, 36.0f, 36.0f);
    hex.setUsingNonZeroWinding (false);
    return hex;
}

// A lightning bolt: compiled while it runs.
juce::Path NodeComponent::Factory::createJitMark()
{
    juce::Path bolt;
    bolt.startNewSubPath (60.0f, 2.0f);
    bolt.lineTo (18.0f, 56.0f);
    bolt.lineTo (46.0f, 56.0f);
    bolt.lineTo (36.0f, 98.0f);
    bolt.lineTo (82.0f, 40.0f);
    bolt.lineTo (54.0f, 40.0f);
    bolt.closeSubPath();
    return bolt;
}
} // namespace vennet
