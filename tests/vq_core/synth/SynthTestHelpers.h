#pragma once

#include <functional>

// A small sound generator for the sound-generator tests and benchmarks ("TestSine"), a main
// controller whose root is a container, and helpers to build and render a tree.

#include "vq_core/main/MainController.h"
#include "vq_core/modulation/ModulatorChain.h"
#include "vq_core/synth/ModulatorSynth.h"
#include "vq_core/synth/ModulatorSynthChain.h"
#include "vq_core/synth/ModulatorSynthSound.h"
#include "vq_core/synth/ModulatorSynthVoice.h"
#include "vq_modules/modulators/envelopes/SimpleEnvelope.h"

#include <cmath>
#include <memory>
#include <utility>

namespace ovra::test
{

/** Every note, channel and velocity. */
class SineSound : public ModulatorSynthSound
{
public:
    bool appliesToNote (int) override { return true; }
    bool appliesToChannel (int) override { return true; }
};

/** A sine at the note's frequency with the gain modulation applied, or (dc) a constant 1.0
    without it, which shows sample-exact where a voice starts and how gains combine. */
class SineVoice : public ModulatorSynthVoice
{
public:
    explicit SineVoice (ModulatorSynth* owner) : ModulatorSynthVoice (owner) {}

    void startNote (int note, float velocity, juce::SynthesiserSound* s, int pitchWheel) override
    {
        ModulatorSynthVoice::startNote (note, velocity, s, pitchWheel);
        const double hz = juce::MidiMessage::getMidiNoteInHertz (note + getTransposeAmount());
        uptimeDelta = juce::MathConstants<double>::twoPi * hz / getSampleRate();
    }

    /** Called at the start of every rendered block of any sine voice (tests that look inside a
        callback). */
    static inline std::function<void()> onCalculateBlock;

    void calculateBlock (int startSample, int numSamples) override
    {
        if (onCalculateBlock)
            onCalculateBlock();

        auto* l = voiceBuffer.getWritePointer (0);
        auto* r = voiceBuffer.getWritePointer (1);

        if (dc)
        {
            juce::FloatVectorOperations::fill (l + startSample, 1.0f, numSamples);
            juce::FloatVectorOperations::fill (r + startSample, 1.0f, numSamples);
            return;
        }

        const float* pitch = getOwnerSynth()->getPitchValues (startSample);

        for (int i = 0; i < numSamples; ++i)
        {
            const float x = (float) std::sin (voiceUptime);
            l[startSample + i] = x;
            r[startSample + i] = x;
            voiceUptime += pitch != nullptr ? getBaseUptimeDelta() * pitch[i] : uptimeDelta;
        }

        applyGainModulation (startSample, numSamples);
    }

    bool dc = false;
};

class SineSynth : public ModulatorSynth
{
public:
    SineSynth (MainController* mc, const juce::String& id, int numVoices, bool dcVoices = false)
        : ModulatorSynth (mc, id, numVoices)
    {
        for (int i = 0; i < numVoices; ++i)
        {
            auto* v = new SineVoice (this);
            v->dc = dcVoices;
            addVoice (v);
        }

        addSound (new SineSound());
        finaliseModulationChains();
    }

    static juce::Identifier getClassType() { return "TestSine"; }
    juce::Identifier getType() const override { return getClassType(); }
    juce::String getDescription() const override { return "a test sine generator"; }

    SineVoice* getSineVoice (int i) { return static_cast<SineVoice*> (getVoice (i)); }
};

/** A main controller whose root is a container. */
class SynthTestMainController : public MainController
{
public:
    ~SynthTestMainController() override
    {
        setDeletionPending();
        root.reset();
    }

    // Follows the return type of the main controller's declaration.
    decltype (std::declval<MainController&>().getMainSynthChain()) getMainSynthChain() override { return root.get(); }
    decltype (std::declval<const MainController&>().getMainSynthChain()) getMainSynthChain() const override { return root.get(); }

    std::unique_ptr<ModulatorSynthChain> root;
};

/** A root with one sound generator that has a SimpleEnvelope (release 0 ms unless told). */
struct SynthTree
{
    explicit SynthTree (int numVoices = 8, bool dcVoices = false, double sampleRate = 44100.0, int blockSize = 512)
    {
        mc.root = std::make_unique<ModulatorSynthChain> (&mc, "Master Chain", 256);
        root = mc.root.get();
        root->prepareToPlay (sampleRate, blockSize);

        synth = new SineSynth (&mc, "Sine", numVoices, dcVoices);
        synth->addProcessorsWhenEmpty();
        root->getHandler()->add (synth, nullptr);

        envelope = dynamic_cast<SimpleEnvelope*> (synth->getGainModulatorChain()->getChildProcessor (0));

        if (envelope != nullptr)
        {
            envelope->setAttribute (SimpleEnvelopeRenderer::Attack, 0.0f, juce::dontSendNotification);
            envelope->setAttribute (SimpleEnvelopeRenderer::Release, 0.0f, juce::dontSendNotification);
        }

        output.setSize (2, blockSize);
    }

    static OvraEvent noteOn (int note, int timestamp, int eventId, int channel = 1, int velocity = 127)
    {
        OvraEvent e (OvraEvent::Type::NoteOn, (juce::uint8) note, (juce::uint8) velocity, (juce::uint8) channel);
        e.setTimestamp (timestamp);
        e.setEventId ((juce::uint16) eventId);
        return e;
    }

    static OvraEvent noteOff (int note, int timestamp, int eventId, int channel = 1)
    {
        OvraEvent e (OvraEvent::Type::NoteOff, (juce::uint8) note, 0, (juce::uint8) channel);
        e.setTimestamp (timestamp);
        e.setEventId ((juce::uint16) eventId);
        return e;
    }

    /** Renders one block of numSamples with the events into a cleared output. */
    juce::AudioSampleBuffer& render (int numSamples, std::initializer_list<OvraEvent> list = {})
    {
        events.clear();

        for (auto& e : list)
            events.addEvent (e);

        output.setSize (2, numSamples, false, false, true);
        output.clear();
        root->renderNextBlockWithModulators (output, events);
        return output;
    }

    SynthTestMainController mc;
    ModulatorSynthChain* root = nullptr;
    SineSynth* synth = nullptr;
    SimpleEnvelope* envelope = nullptr;
    OvraEventBuffer events;
    juce::AudioSampleBuffer output;
};

/** The first sample index whose absolute value is above the threshold, or -1. */
inline int firstNonZero (const juce::AudioSampleBuffer& b, int channel, float threshold = 0.0f)
{
    for (int i = 0; i < b.getNumSamples(); ++i)
        if (std::abs (b.getSample (channel, i)) > threshold)
            return i;

    return -1;
}

} // namespace ovra::test
