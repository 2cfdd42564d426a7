#pragma once

// A main controller with a real root container holding a small sine generator (with its
// envelope), the global settings base for the fixed tempo, and a real audio thread that runs the
// audio callback one block at a time.

#include "settings/GlobalSettingManager.h"
#include "tests/support/JobThread.h"
#include "tests/vq_core/synth/SynthTestHelpers.h"
#include "vq_core/main/MainController.h"
#include "vq_core/threading/KillStateHandler.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

namespace ovra::test
{
class AudioTestController : public MainController,
                            public GlobalSettingManager
{
public:
    explicit AudioTestController (bool withSynth = true, bool dcVoices = true, int numVoices = 8)
    {
        // Every voice counts here (the settings' default halves them), so that a test's voice
        // count is the one it asks for.
        voiceAmountMultiplier = 1;

        root = std::make_unique<ModulatorSynthChain> (this, "Master Chain", 256);

        if (withSynth)
        {
            synth = new SineSynth (this, "Sine", numVoices, dcVoices);
            synth->addProcessorsWhenEmpty();
            root->getHandler()->add (synth, nullptr);

            if (auto* env = dynamic_cast<SimpleEnvelope*> (synth->getGainModulatorChain()->getChildProcessor (0)))
            {
                env->setAttribute (SimpleEnvelopeRenderer::Attack, 0.0f, juce::dontSendNotification);
                env->setAttribute (SimpleEnvelopeRenderer::Release, 0.0f, juce::dontSendNotification);
            }
        }
    }

    ~AudioTestController() override
    {
        stopWorkerThreads();
        setDeletionPending();
        root.reset();
    }

    ModulatorSynthChain* getMainSynthChain() override { return root.get(); }
    const ModulatorSynthChain* getMainSynthChain() const override { return root.get(); }

    std::unique_ptr<ModulatorSynthChain> root;
    SineSynth* synth = nullptr;
};

/** The host's audio thread: runs one callback per request and waits for it. */
class HostAudioThread : public JobThread
{
public:
    explicit HostAudioThread (MainController& c) : JobThread ("Host Audio Thread", juce::Thread::Priority::highest), mc (c) {}

    /** One callback with buffer and midi. */
    void process (juce::AudioSampleBuffer& buffer, juce::MidiBuffer& midi)
    {
        call ([&] { mc.processBlockCommon (buffer, midi); });
    }

    /** One callback of numSamples stereo samples without MIDI; returns the output. */
    juce::AudioSampleBuffer& block (int numSamples, juce::MidiBuffer midi = {})
    {
        output.setSize (2, numSamples, false, false, true);
        process (output, midi);
        return output;
    }

    /** Renders blocks (pumping the message loop between them) until the condition holds. */
    bool renderUntil (std::function<bool()> condition, int numSamples = 512, int maxBlocks = 2000)
    {
        for (int i = 0; i < maxBlocks; ++i)
        {
            if (condition())
                return true;

            block (numSamples);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        }

        return condition();
    }

    juce::AudioSampleBuffer output;

private:
    MainController& mc;
};

inline juce::MidiBuffer midiOf (std::initializer_list<std::pair<juce::MidiMessage, int>> messages)
{
    juce::MidiBuffer b;

    for (auto& m : messages)
        b.addEvent (m.first, m.second);

    return b;
}

inline int countEvents (OvraEventBuffer& b, OvraEvent::Type type)
{
    int n = 0;

    for (auto& e : b)
        if (e.getType() == type)
            ++n;

    return n;
}
} // namespace ovra::test
