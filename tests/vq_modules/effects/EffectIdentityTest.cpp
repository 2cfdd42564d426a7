// What every effect type built so far answers about itself (type id, name, description, colour,
// icon) as the effect chain's factory makes it, and the routing rule every master effect's
// matrix keeps.

#include "tests/vq_modules/effects/EffectTestRig.h"
#include "vq_core/effects/EffectIcons.h"
#include "vq_modules/effects/RouteEffect.h"

#include <gtest/gtest.h>

namespace EffectIdentityTest
{

using namespace ovra;
using namespace ovra::test;

struct Identity
{
    const char* type;
    const char* name;
    const char* description;
};

const Identity identities[] = {
    { "SimpleReverb", "Simple Reverb", "a algorithmic reverb based on Freeverb." },
    { "Delay", "Delay", "A stereo delay effect" },
    { "SimpleGain", "Simple Gain", "A utility effect that allows smooth gain changes, static delays and panning." },
    { "Chorus", "Chorus", "A simple chorus effect." },
    { "Dynamics", "Dynamics", "A general purpose dynamics processor based on chunkware's SimpleCompressor" },
    { "Saturator", "Saturator", "deprecated" },
    { "AudioProcessorWrapper", "Plugin Wrapper", "deprecated" },
    { "EmptyFX", "Empty", "A simple effect that does nothing." },
    { "RouteFX", "Routing Matrix",
      "A signal chain tool that allows to duplicate and send the signal to other channels to build AUX signal paths." },
    { "SlotFX", "Effect Slot", "A placeholder for another effect that can be swapped dynamically." },
    { "ShapeFX", "Shape FX", "A general purpose waveshaper effect. " },
    { "GainCollector", "Gain Collector", "deprecated" },
    { "PhaseFX", "Phase FX", "A general purpose phase effect used for phasers." },
    { "Degrade", "Degrade", "deprecated" },
    { "Limiter", "Limiter", "deprecated" },
    { "MidiMetronome", "MidiMetronome", "A simple metronome that connects to a MIDI player." },
    { "Convolution", "Convolution Reverb", "A convolution reverb effect." },
};

TEST (EffectIdentity, EachTypeAnswersItsIdNameDescriptionColourAndIcon)
{
    EffectRig rig;
    auto* factory = rig.chain().getFactoryType();
    const auto masterIcon = EffectIcons::createMasterEffectIcon();

    for (const auto& c : identities)
    {
        std::unique_ptr<Processor> p (factory->createProcessor (factory->getProcessorTypeIndex (c.type), "fx"));
        ASSERT_NE (p, nullptr) << c.type;
        EXPECT_EQ (p->getType(), juce::Identifier (c.type));
        EXPECT_EQ (p->getName(), c.name) << c.type;
        EXPECT_EQ (p->getDescription(), c.description) << c.type;
        EXPECT_EQ (p->getColour(), juce::Colour (0xff3a6666)) << c.type;
        EXPECT_EQ (p->getSymbol().toString(), masterIcon.toString()) << c.type;
    }
}

// Voice and monophonic effects carry their base's icon.
struct PolyIdentity
{
    const char* type;
    const char* name;
    const char* description;
    bool monophonic;
};

const PolyIdentity polyIdentities[] = {
    { "PolyshapeFX", "Polyshape FX", "A polyphonic wave shaper.", false },
    { "StereoFX", "Stereo FX", "A polyphonic stereo panner.", false },
    { "HarmonicFilter", "Harmonic Filter",
      "A set of tuned hi-resonant peak filters that are set to the root frequency and harmonics of each note", false },
    { "HarmonicFilterMono", "Harmonic Filter Monophonic",
      "A set of tuned hi-resonant peak filters that are set to the root frequency and harmonics of the last played note",
      true },
};

TEST (EffectIdentity, VoiceAndMonophonicTypesAnswerTheirIdNameDescriptionAndIcon)
{
    EffectRig rig;
    auto* factory = rig.chain().getFactoryType();

    for (const auto& c : polyIdentities)
    {
        std::unique_ptr<Processor> p (factory->createProcessor (factory->getProcessorTypeIndex (c.type), "fx"));
        ASSERT_NE (p, nullptr) << c.type;
        EXPECT_EQ (p->getType(), juce::Identifier (c.type));
        EXPECT_EQ (p->getName(), c.name) << c.type;
        EXPECT_EQ (p->getDescription(), c.description) << c.type;
        const auto icon = c.monophonic ? EffectIcons::createMonophonicEffectIcon() : EffectIcons::createVoiceEffectIcon();
        EXPECT_EQ (p->getSymbol().toString(), icon.toString()) << c.type;
    }
}

TEST (EffectIdentity, TheThreeBaseIconsAreDistinctShapesInTheUnitSquare)
{
    const juce::Path icons[] = { EffectIcons::createMasterEffectIcon(), EffectIcons::createVoiceEffectIcon(),
                                 EffectIcons::createMonophonicEffectIcon() };

    for (int i = 0; i < 3; ++i)
    {
        EXPECT_FALSE (icons[i].isEmpty()) << i;
        EXPECT_TRUE (juce::Rectangle<float> (0.0f, 0.0f, 100.0f, 100.0f).contains (icons[i].getBounds())) << i;

        for (int j = i + 1; j < 3; ++j)
            EXPECT_NE (icons[i].toString(), icons[j].toString()) << i << " " << j;
    }

    // The master icon is a frame: its centre between the bars is not filled, its border is.
    EXPECT_TRUE (icons[0].contains (5.0f, 50.0f));
    EXPECT_FALSE (icons[0].contains (50.0f, 50.0f));
}

// A master effect's matrix on four channels, driven through connect and disconnect.
TEST (EffectIdentity, AMasterEffectsMatrixKeepsAtMostTwoConnections)
{
    TestMainController mc;
    RouteEffect fx (&mc, "fx");
    auto& m = fx.getMatrix();
    m.setNumSourceChannels (4);
    m.setNumDestinationChannels (4);
    EXPECT_EQ (m.getNumAllowedConnections(), 2);

    auto destinations = [&m] {
        juce::String s;
        for (int i = 0; i < 4; ++i)
            s << m.getDestinationForSource (i) << " ";
        return s.trim();
    };

    struct Step
    {
        bool connect;
        int source, destination;
        const char* after;
    };

    // Starting from 0 -> 0, 1 -> 1.
    const Step steps[] = {
        { true, 2, 0, "-1 1 0 -1" },   // a third even source drops the other even one
        { true, 3, 1, "-1 -1 0 1" },   // and a third odd one the other odd one
        { true, 1, 1, "-1 1 0 -1" },   // 1 joins: 3 (odd) goes
        { false, 1, 1, "-1 1 0 -1" },  // one would remain: source 1 is routed to 1 again
        { false, 2, 0, "0 1 -1 -1" },  // dropping 2 leaves one: source 0 comes back to 0
        { false, 3, 0, "0 1 -1 -1" },  // two remain: nothing is reconnected
    };

    for (const auto& s : steps)
    {
        EXPECT_TRUE (s.connect ? m.addConnection (s.source, s.destination) : m.removeConnection (s.source, s.destination));
        EXPECT_EQ (destinations(), s.after) << (s.connect ? "connect " : "disconnect ") << s.source;
    }

    EXPECT_EQ (fx.getFirstSourceChannel(), 0);
    EXPECT_EQ (fx.getLastSourceChannel(), 1);

    // Any other allowed count leaves connections free, as a sound generator's matrix has them.
    m.setNumAllowedConnections (16);
    m.addConnection (2, 2);
    m.addConnection (3, 3);
    m.removeConnection (0, 0);
    EXPECT_EQ (destinations(), "-1 1 2 3");
}

} // namespace EffectIdentityTest
