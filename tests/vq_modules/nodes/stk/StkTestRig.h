/*
 * Builds the two sides of a comparison: Rig sends a signal and its notes through a real network
 * block by block, while renderReference sends the same input through a bare toolkit object frame
 * by frame. Both work on their own copy of the signal and return it, so maxDifference can compare
 * the results sample by sample. The sides agree only when they share the rate, the parameter order
 * and the seed of the C generator before a note-on. The toolkit's rate and that generator are
 * process-wide state, so the rate is changed in a LibraryRate scope and the generator is reseeded
 * at note-ons.
 */
#pragma once

// Networks that render "stk" node paths (mono through the network's audio entry, polyphonic as
// one voice on a thread of the test's own), and the same toolkit classes made and ticked directly
// here, as the reference every rendering is compared with.

#include "tests/support/JobThread.h"
#include "tests/vq_modules/nodes/NodeTemplateTestObjects.h"
#include "vq_modules/nodes/stk/StkNodes.h"

#include <stk/Chorus.h>
#include <stk/DelayA.h>
#include <stk/DelayL.h>
#include <stk/FormSwep.h>
#include <stk/Guitar.h>
#include <stk/JCRev.h>
#include <stk/PRCRev.h>
#include <stk/Plucked.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

namespace vennet::stktest
{
using namespace vennet::nodetest;

using Signal = std::vector<std::vector<float>>;

/** Two channels of a noise-like signal, the same on every call. */
inline Signal testSignal (int numSamples, float level = 0.5f)
{
    Signal x (2, std::vector<float> ((size_t) numSamples));
    // The fixed seed makes every call repeat. Channel 0 is filled completely before channel 1, so
    // with another length channel 1 starts at a different draw: a 64-sample signal is no prefix of
    // a 2048-sample one there.
    juce::Random r (7);

    for (auto& c : x)
        for (auto& s : c)
            s = level * (r.nextFloat() * 2.0f - 1.0f);

    return x;
}

/** A note event at a sample of the signal: on (frequency from the note number) or off. */
struct Note
{
    // Counted from the start of the whole signal; Rig::render turns it into an offset within the
    // block.
    int position;
    bool on;
    int noteNumber = 57;
    int velocity = 100;
    // Keep it above 0 for mono rendering, where Rig::render takes 0 to mean that the block has no
    // note-on.
    unsigned int seed = 1;
};

/** The toolkit's rate for one stretch of direct calls, put back afterwards. */
struct LibraryRate
{
    // The old rate is read in the initialiser, before the body overwrites it. Toolkit objects size
    // and tune themselves from this global rate, so they must be made and set inside the scope.
    explicit LibraryRate (double r) : previous (::stk::Stk::sampleRate()) { ::stk::Stk::setSampleRate (r); }
    ~LibraryRate() { ::stk::Stk::setSampleRate (previous); }
    const double previous;
};

/** One node id's toolkit class driven directly, by the rules the nodes follow. */
struct Reference
{
    virtual ~Reference() = default;
    virtual void set (int index, double value) = 0;
    /** One frame: channel 0, and channel 1 for the two-channel kinds. */
    virtual void frame (float& x0, float& x1) = 0;
    virtual void noteOn (double, double) {}
    virtual void noteOff (double) {}
    // Only stored when the parameter is set; it takes effect when renderReference passes it to the
    // next note-off.
    float release = 0.0f;
};

template <class T>
struct ObjectReference : public Reference
{
    template <typename... Args>
    explicit ObjectReference (Args&&... args) : object (std::forward<Args> (args)...)
    {
        // Without this, a later change of the global rate, such as a LibraryRate scope ending,
        // could retune an object that is still alive.
        object.ignoreSampleRateChange (true);
        object.clear();
    }

    T object;
};

// Call it with the toolkit already at the wanted rate, since constructors and setters read it. An
// unknown id gives null.
inline std::unique_ptr<Reference> makeReference (const juce::String& id)
{
    using namespace ::stk;

    struct DelayARef : ObjectReference<DelayA>
    {
        DelayARef() : ObjectReference (0.5, 4095) {}
        // Milliseconds become samples and are held within the line: 10 ms at 44100 Hz is 441, but
        // at 500000 Hz it would be 5000 and is held at 4095.
        void set (int, double v) override { object.setDelay (juce::jlimit (0.5, 4095.0, v * 0.001 * Stk::sampleRate())); }
        void frame (float& x0, float&) override { x0 = (float) object.tick (x0); }
    };

    struct DelayLRef : ObjectReference<DelayL>
    {
        DelayLRef() : ObjectReference (0.0, 4095) {}
        // The linear line could go down to 0, yet the lower limit is half a sample here too: 0.005
        // ms at 44100 Hz is 0.2205 samples and becomes 0.5.
        void set (int, double v) override { object.setDelay (juce::jlimit (0.5, 4095.0, v * 0.001 * Stk::sampleRate())); }
        void frame (float& x0, float&) override { x0 = (float) object.tick (x0); }
    };

    struct FormSwepRef : ObjectReference<FormSwep>
    {
        void set (int k, double v) override
        {
            (k == 0 ? frequency : radius) = v;
            // The toolkit takes both halves at once, so the one not being set is sent again from
            // its stored value. Setting 1200 and then 0.9 sends (1200, 0) followed by (1200, 0.9).
            object.setResonance (frequency, radius);
        }

        void frame (float& x0, float& x1) override
        {
            // One filter serves both channels, so its state passes from channel 0 to channel 1
            // within a frame. Swapping the two ticks would change the output.
            x0 = (float) object.tick (x0);
            x1 = (float) object.tick (x1);
        }

        double frequency = 0.0, radius = 0.0;
    };

    struct JCRevRef : ObjectReference<JCRev>
    {
        JCRevRef() : ObjectReference (1.0) {}
        void set (int, double v) override { object.setT60 (v); }
        void frame (float& x0, float& x1) override
        {
            // Each tick advances the whole reverb and returns the chosen output, so a frame
            // advances it twice, with channel 0's input first.
            x0 = (float) object.tick (x0, 0);
            x1 = (float) object.tick (x1, 1);
        }
    };

    struct PRCRevRef : ObjectReference<PRCRev>
    {
        PRCRevRef() : ObjectReference (1.0) {}
        void set (int, double v) override { object.setT60 (v); }
        void frame (float& x0, float& x1) override
        {
            x0 = (float) object.tick (x0, 0);
            x1 = (float) object.tick (x1, 1);
        }
    };

    struct ChorusRef : ObjectReference<Chorus>
    {
        ChorusRef() : ObjectReference (6000.0) {}
        void set (int k, double v) override
        {
            // Index 0 is the depth and index 1 the frequency, matching the order in which the
            // parameters are listed.
            if (k == 0)
                object.setModDepth (v);
            else
                object.setModFrequency (v);
        }

        void frame (float& x0, float& x1) override
        {
            x0 = (float) object.tick (x0, 0);
            x1 = (float) object.tick (x1, 1);
        }
    };

    struct PluckedRef : ObjectReference<Plucked>
    {
        // The lowest playable frequency fixes the string's line length: 10 Hz at 44100 Hz needs
        // about 4410 samples.
        PluckedRef() : ObjectReference (10.0) {}
        void set (int k, double v) override
        {
            if (k == 0)
                object.setFrequency (v);
            else
                release = juce::jlimit (0.0f, 1.0f, (float) v);
        }

        // The string is added to the input, not put in its place; the sum is made in double and
        // rounded to float once.
        void frame (float& x0, float&) override { x0 = (float) ((double) x0 + object.tick()); }
        void noteOn (double f, double a) override { object.noteOn (f, a); }
        void noteOff (double a) override { object.noteOff (a); }
    };

    struct GuitarRef : ObjectReference<Guitar>
    {
        GuitarRef() : ObjectReference (6, "") {}
        void set (int k, double v) override
        {
            // Frequency, note-on and note-off all address string 0; the other five are never
            // played.
            if (k == 0)
                object.setFrequency (v, 0);
            else
                release = juce::jlimit (0.0f, 1.0f, (float) v);
        }

        void frame (float& x0, float&) override { x0 = (float) ((double) x0 + object.tick (0.0)); }
        void noteOn (double f, double a) override { object.noteOn (f, a, 0); }
        void noteOff (double a) override { object.noteOff (a, 0); }
    };

    if (id == "delay_a")
        return std::make_unique<DelayARef>();
    if (id == "delay_l")
        return std::make_unique<DelayLRef>();
    if (id == "formswep")
        return std::make_unique<FormSwepRef>();
    if (id == "jc_rev")
        return std::make_unique<JCRevRef>();
    if (id == "prc_rev")
        return std::make_unique<PRCRevRef>();
    if (id == "chorus")
        return std::make_unique<ChorusRef>();
    if (id == "plucked")
        return std::make_unique<PluckedRef>();
    if (id == "guitar")
        return std::make_unique<GuitarRef>();

    return nullptr;
}

inline double noteFrequency (int noteNumber)
{
    // Note 69 is 440 Hz and 57, an octave lower, is 220 Hz. The 12.0 keeps the division from
    // truncating to whole octaves.
    return 440.0 * std::pow (2.0, (noteNumber - 69) / 12.0);
}

/** The signal through the reference at a rate: parameters set in order, each note at its sample
    (the C generator seeded alike before a note-on). */
inline Signal renderReference (const juce::String& id, double rate, const std::vector<double>& values, Signal x,
                               const std::vector<Note>& notes = {})
{
    // Declared before the object, so the rate is set before it is made and put back only after it
    // is destroyed.
    const LibraryRate scope (rate);
    auto ref = makeReference (id);

    for (int k = 0; k < (int) values.size(); ++k)
        ref->set (k, values[(size_t) k]);

    for (size_t i = 0; i < x[0].size(); ++i)
    {
        // Notes go first, so a note at sample i is already heard in frame i; notes at one sample
        // act in list order.
        for (const auto& n : notes)
        {
            if (n.position != (int) i)
                continue;

            if (n.on)
            {
                // The pluck noise is drawn from the C generator, so the same seed gives the same
                // excitation on both sides.
                std::srand (n.seed);
                // Divided in float and only then widened; a double division would give a slightly
                // different amplitude.
                ref->noteOn (noteFrequency (n.noteNumber), (double) ((float) n.velocity / 127.0f));
            }
            else
            {
                ref->noteOff ((double) ref->release);
            }
        }

        ref->frame (x[0][i], x[1][i]);
    }

    return x;
}

inline juce::ValueTree stkTree (const juce::String& id, const std::vector<std::pair<const char*, double>>& values = {})
{
    auto tree = nodeTree (id, "stk." + id);

    if (! values.empty())
    {
        // Without values the tree gets no parameters child at all, which leaves a new node to
        // create its own.
        juce::ValueTree p (PropertyIds::Parameters);

        for (const auto& [name, value] : values)
            p.appendChild (parameterTree (name, value, 0.0, 20000.0), nullptr);

        tree.appendChild (p, nullptr);
    }

    return tree;
}

/** A network holding one "stk" node, directly in its root or inside a container. */
struct Rig
{
    explicit Rig (bool polyphonic = false) : holder (polyphonic), network (*holder.findOrCreateNetwork ("n")) {}

    NodeContainer& root() { return *dynamic_cast<NodeContainer*> (network.getRootNode()); }

    NodeBase* add (const juce::ValueTree& tree, NodeContainer* container = nullptr)
    {
        auto* node = network.createNodesFromTree (network.isPolyphonic(), tree, true);

        // A failed creation is not added anywhere; the null goes back to the caller to check.
        if (node != nullptr)
            (container != nullptr ? *container : root()).addNode (node);

        return node;
    }

    NodeContainer* addContainer (const char* path)
    {
        // The id is the part after the first dot, so "container.midichain" is named "midichain".
        return dynamic_cast<NodeContainer*> (add (nodeTree (juce::String (path).fromFirstOccurrenceOf (".", false, false), path)));
    }

    /** Renders x in blocks of that size: mono through the audio entry with the notes as events
        (seeding the C generator before a block that holds a note-on), poly as the voice on the
        voice thread with the notes as voice events at their block's start. */
    Signal render (Signal x, int blockSize, const std::vector<Note>& notes = {}, int voice = 5)
    {
        const int length = (int) x[0].size();

        for (int start = 0; start < length; start += blockSize)
        {
            // The last block may be shorter: 100 samples in blocks of 64 give 64 and 36.
            const int n = juce::jmin (blockSize, length - start);
            // These point into x itself, so the network renders in place and nothing is copied
            // back.
            float* channels[2] = { x[0].data() + start, x[1].data() + start };
            juce::AudioSampleBuffer view (channels, 2, n);
            ovra::OvraEventBuffer events;
            unsigned int seed = 0;

            for (const auto& note : notes)
            {
                if (note.position >= start && note.position < start + n)
                {
                    ovra::OvraEvent e (note.on ? ovra::OvraEvent::Type::NoteOn : ovra::OvraEvent::Type::NoteOff, (juce::uint8) note.noteNumber,
                                       (juce::uint8) note.velocity, 1);
                    e.setTimestamp (note.position - start);
                    events.addEvent (e);

                    if (note.on)
                        seed = note.seed;
                }
            }

            if (network.isPolyphonic())
            {
                // The job captures this block's locals by reference, so it has to finish before
                // the iteration ends.
                audio.call ([&]
                            {
                                for (const auto& e : events)
                                {
                                    // Seeded directly before each note-on, so earlier events in
                                    // the block cannot shift its noise.
                                    if (e.isNoteOn())
                                        std::srand (seed);

                                    network.handleVoiceEvent (e, voice);
                                }

                                Block b (view);
                                EXPECT_TRUE (network.renderVoice (b.d, voice));
                            });
            }
            else
            {
                // Seeded once for the whole block with the last note-on's seed, so use at most one
                // note-on per block when comparing with the reference.
                if (seed != 0)
                    std::srand (seed);

                EXPECT_TRUE (network.process (view, &events));
            }
        }

        return x;
    }

    // Must stay ahead of network, which refers to an object obtained from it; members are built in
    // declaration order.
    Holder holder;
    DspNetwork& network;
    ovra::test::JobThread audio { "voices" };
};

/** The largest difference between two signals over both channels. */
inline double maxDifference (const Signal& a, const Signal& b)
{
    double worst = 0.0;

    // The sizes come from a, so b needs at least as many channels and samples.
    for (size_t c = 0; c < a.size(); ++c)
        for (size_t i = 0; i < a[c].size(); ++i)
            worst = juce::jmax (worst, std::abs ((double) a[c][i] - (double) b[c][i]));

    return worst;
}
} // namespace vennet::stktest
