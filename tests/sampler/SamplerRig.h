#pragma once

// A running engine with one factory-made sampler playing a monolith map of real recordings:
// the sample folder is found through the "LW" link of a temporary application-data folder, the
// audio callback runs on its own thread. Used by the sampler tests and benchmarks.

#include "frontend/files/FrontendHandler.h"
#include "pools/PoolReference.h"
#include "sampler/ModulatorSampler.h"
#include "sampler/ModulatorSamplerSound.h"
#include "sampler/ModulatorSamplerVoice.h"
#include "sampler/SampleMap.h"
#include "tests/sampler/SamplerTestFixtures.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/TestPaths.h"
#include "tests/vq_core/main/MainControllerTestHelpers.h"
#include "vq_core/factory/FactoryTypeTables.h"
#include "vq_core/factory/ModulatorSynthChainFactoryType.h"
#include "vq_core/main/SampleManager.h"

#include <gtest/gtest.h>

#include <thread>

namespace ovra::test
{
class SamplerRig
{
public:
    /** recordings: the map's samples; a map without loops, so every note plays its whole sample. */
    SamplerRig (const std::vector<fixtures::Recording>& recordings, double rate, int blockSize = 512, int numVoices = 16,
                fixtures::MonolithLayout layout = fixtures::MonolithLayout::onePart)
        : sampleRate (rate), block (blockSize)
    {
        samples = home.temp.dir.getChildFile ("Linked Samples");
        samples.createDirectory();
        FrontendHandler::setSampleLocation (samples);
        set = fixtures::writeMonolithSet (recordings, samples, "Strings/Long", layout);

        for (auto child : set.sampleMap)
            child.setProperty ("LoopEnabled", false, nullptr);

        ModulatorSynthChainFactoryType factory (numVoices, mc.root.get());
        const int index = FactoryTypeTables::soundGenerators().indexOf ("StreamingSampler");
        sampler = dynamic_cast<ModulatorSampler*> (factory.createProcessor (index, "Sampler"));

        if (sampler == nullptr)
            return;

        // The default gain envelope, opened at once and closed at once: a held note plays at gain 1.
        sampler->addProcessorsWhenEmpty();
        if (auto* env = dynamic_cast<SimpleEnvelope*> (sampler->getGainModulatorChain()->getChildProcessor (0)))
        {
            env->setAttribute (SimpleEnvelopeRenderer::Attack, 0.0f, juce::dontSendNotification);
            env->setAttribute (SimpleEnvelopeRenderer::Release, 0.0f, juce::dontSendNotification);
        }

        mc.root->getHandler()->add (sampler, nullptr);
    }

    ~SamplerRig()
    {
        audio.reset();
        runMessageLoopFor (10);
    }

    /** Loads the map through a pool reference of its file, then prepares and starts the audio. */
    void start (int preloadSize = 2048, int bufferSize = 4096)
    {
        sampler->setAttribute (ModulatorSampler::PreloadSize, (float) preloadSize, juce::dontSendNotification);
        sampler->setAttribute (ModulatorSampler::BufferSize, (float) bufferSize, juce::dontSendNotification);

        const auto xml = home.temp.dir.getChildFile ("Long.xml");
        xml.replaceWithText (set.sampleMap.toXmlString());
        sampler->loadSampleMap (PoolReference (&mc, xml.getFullPathName(), 2));

        mc.prepareToPlay (sampleRate, block);
        audio = std::make_unique<HostAudioThread> (mc);
        audio->block (block);
    }

    /** The same with an embedded map. */
    void startWithTree (const juce::ValueTree& map, int preloadSize = 2048, int bufferSize = 4096)
    {
        sampler->setAttribute (ModulatorSampler::PreloadSize, (float) preloadSize, juce::dontSendNotification);
        sampler->setAttribute (ModulatorSampler::BufferSize, (float) bufferSize, juce::dontSendNotification);
        sampler->getSampleMap()->loadFromValueTree (map);

        mc.prepareToPlay (sampleRate, block);
        audio = std::make_unique<HostAudioThread> (mc);
        audio->block (block);
    }

    /** Blocks until the loading thread has nothing left to do. */
    bool settle()
    {
        // The loading thread of a sanitizer build is several times slower against the rendered
        // blocks (a restored buffer of 2^22 samples per voice ran out of 2,000 blocks there).
        return audio->renderUntil ([this] { return ! mc.getSampleManager().isPreloading(); }, block, sanitizerBuild ? 20000 : 2000);
    }

    /** Renders blocks, pumping the message loop, so that asynchronous messages go out; then
        settles. */
    bool settleAfterMessages (int blocks = 10)
    {
        int n = 0;
        audio->renderUntil ([&n, blocks] { return ++n > blocks; }, block);
        return settle();
    }

    void setOffline (bool offline)
    {
        mc.getSampleManager().setNonRealtime (offline);
        audio->block (block);
    }

    /** Renders numSamples after the note-ons (at sample 0 of the first block). With stepLoader
        (real-time mode), each block is followed by waiting until the loading thread has done
        everything queued so far (stepLoader): the streaming hand-over runs as in a host whose
        loading thread always keeps up, whatever the machine's load. Whether it keeps up in real
        time is a figure of sampler_bench. */
    std::vector<std::vector<float>> play (const std::vector<int>& notes, int numSamples, bool stepLoader, int velocity = 127)
    {
        return playSpread (notes, (int) notes.size(), numSamples, stepLoader, velocity);
    }

    /** The same with the note-ons spread over blocks, perBlock at a time. While countAllocations
        is set, the heap allocations of the audio callbacks are added to audioAllocations. */
    std::vector<std::vector<float>> playSpread (const std::vector<int>& notes, int perBlock, int numSamples, bool stepLoader, int velocity = 127)
    {
        std::vector<std::vector<float>> out (2);
        std::vector<juce::MidiBuffer> midi;

        for (size_t i = 0; i < notes.size(); ++i)
        {
            if (i % (size_t) juce::jmax (1, perBlock) == 0)
                midi.emplace_back();
            midi.back().addEvent (juce::MidiMessage::noteOn (1, notes[i], (juce::uint8) velocity), 0);
        }

        juce::AudioSampleBuffer buffer (2, block);
        juce::MidiBuffer none;

        for (int done = 0, index = 0; done < numSamples; done += block, ++index)
        {
            auto& m = (size_t) index < midi.size() ? midi[(size_t) index] : none;
            auto& b = buffer;
            b.clear();

            audio->call ([&] {
                if (countAllocations)
                {
                    ScopedAllocationCount count;
                    mc.processBlockCommon (b, m);
                    audioAllocations += allocationCount.load();
                }
                else
                    mc.processBlockCommon (b, m);
            });

            for (int c = 0; c < 2; ++c)
                out[(size_t) c].insert (out[(size_t) c].end(), b.getReadPointer (c), b.getReadPointer (c) + juce::jmin (block, numSamples - done));

            if (stepLoader)
                stepLoadingThread();
        }

        return out;
    }

    /** Waits until the loading thread has run every job queued before this call: it runs jobs one
        after the other in their order, so a marker job queued now runs after all of them. False
        (and a test failure) if that takes longer than a minute. */
    bool stepLoadingThread()
    {
        struct Marker : public SampleThreadPool::Job
        {
            Marker() : Job ("Test marker") {}
            ~Marker() override { detachJob(); }
            JobStatus runJob() override { return jobHasFinished; }
        } marker;

        mc.getSampleManager().getSampleThreadPool().addJob (&marker);
        const auto until = juce::Time::getMillisecondCounter() + 60000;

        while (marker.isQueued())
        {
            if (juce::Time::getMillisecondCounter() > until)
            {
                ADD_FAILURE() << "the loading thread did not run its jobs within a minute";
                return false;
            }

            std::this_thread::yield();
        }

        return true;
    }

    /** Note-offs for all notes and blocks until every voice has ended. */
    void stopAll()
    {
        juce::MidiBuffer off;
        for (int n = 0; n < 128; ++n)
            off.addEvent (juce::MidiMessage::noteOff (1, n), 0);
        audio->block (block, off);
        audio->renderUntil ([this] { return sampler->getNumActiveVoices() == 0; }, block, 4000);
    }

    /** Late requests and silenced block parts of all loaders. */
    int countLateBlocks()
    {
        int n = 0;

        for (int i = 0; i < sampler->getNumVoices(); ++i)
            if (auto* v = dynamic_cast<ModulatorSamplerVoice*> (sampler->getVoice (i)))
                n += v->getLateBlocks();

        return n;
    }

    bool countAllocations = false;
    int audioAllocations = 0;

    ScopedHome home;
    juce::File samples;
    fixtures::MonolithSet set;
    AudioTestController mc { false };
    ModulatorSampler* sampler = nullptr;
    std::unique_ptr<HostAudioThread> audio;
    const double sampleRate;
    const int block;
};
} // namespace ovra::test
