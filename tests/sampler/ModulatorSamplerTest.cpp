#include "sampler/ModulatorSamplerSoundPool.h"
#include "tests/sampler/SamplerRig.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <thread>

namespace ModulatorSamplerTest
{
using namespace ovra;
using ovra::fixtures::Recording;
using ovra::test::SamplerRig;

const std::vector<Recording>& monoRecordings()
{
    // An audio buffer made before the cached recordings starts JUCE's leak count of audio buffers
    // first, so that the count outlives the cache and does not report the cache at exit.
    { juce::AudioBuffer<float> first; }
    return samplerFixtures::recordings (1, 20000);
}

/** The recording's value at frame i as the engine plays it: the 16-bit value times the float
    nearest 1/32767. */
float expectedSample (const Recording& r, int channel, int i)
{
    return (float) r.value (juce::jmin (channel, r.audio.getNumChannels() - 1), i) * (1.0f / 32767.0f);
}

/** The first frame where out differs from the recording, or -1. */
int firstMismatch (const std::vector<float>& out, const Recording& r, int channel)
{
    for (int i = 0; i < juce::jmin ((int) out.size(), r.audio.getNumSamples()); ++i)
        if (out[(size_t) i] != expectedSample (r, channel, i))
        {
            ADD_FAILURE() << "frame " << i << ": " << out[(size_t) i] << " instead of " << expectedSample (r, channel, i)
                          << " (" << out[(size_t) juce::jmin (i + 100, (int) out.size() - 1)] << " / " << expectedSample (r, channel, juce::jmin (i + 100, r.audio.getNumSamples() - 1)) << " 100 later)";
            return i;
        }

    return -1;
}

TEST (ModulatorSampler, NotesAtTheirRootKeysPlayTheRecordingsBitExactlyOfflineAndInRealTime)
{
    const auto& recordings = monoRecordings();
    ASSERT_FALSE (recordings.empty());

    for (size_t k = 0; k < recordings.size(); ++k)
    {
        const auto& r = recordings[k];
        SCOPED_TRACE (r.name);

        // The engine runs at the recording's rate: the pitch ratio at the root key is exactly 1.
        SamplerRig rig ({ r }, r.sampleRate);
        ASSERT_NE (rig.sampler, nullptr);
        rig.start (2048, 4096);
        ASSERT_EQ (rig.sampler->getNumSamplerSounds(), 1);

        // The preload ends at 2048, then buffers of 4096 swap several times.
        ASSERT_GT (r.audio.getNumSamples(), 2048 + 3 * 4096);
        const int length = r.audio.getNumSamples() + 2 * rig.block;

        // Offline the voice reads inline; in real time the loading thread fills the buffers
        // and the test steps it after each block, so a loaded machine cannot make it late.
        for (bool offline : { true, false })
        {
            SCOPED_TRACE (offline ? "offline" : "real time");
            rig.setOffline (offline);

            const auto out = rig.play ({ r.rootNote }, length, ! offline);
            EXPECT_EQ (firstMismatch (out[0], r, 0), -1);
            EXPECT_EQ (firstMismatch (out[1], r, 0), -1);

            // The voice ends with its sample.
            for (int i = r.audio.getNumSamples(); i < length; ++i)
                ASSERT_EQ (out[0][(size_t) i], 0.0f) << i;

            EXPECT_EQ (rig.sampler->getNumActiveVoices(), 0);
            EXPECT_EQ (rig.countLateBlocks(), 0);
        }
    }
}

/** A map of single WAV files with three microphone positions per sample, each position a file
    of the same recording. */
juce::ValueTree writeThreeMicMap (const std::vector<Recording>& recordings, const juce::File& folder)
{
    juce::ValueTree map ("samplemap");
    map.setProperty ("ID", "Mics", nullptr);
    map.setProperty ("SaveMode", 0, nullptr);
    map.setProperty ("MicPositions", "Close;Mid;Room;", nullptr);

    for (size_t i = 0; i < recordings.size(); ++i)
    {
        const auto& r = recordings[i];
        juce::ValueTree s ("sample");
        s.setProperty ("Root", r.rootNote, nullptr);
        s.setProperty ("LoKey", r.rootNote, nullptr);
        s.setProperty ("HiKey", r.rootNote, nullptr);
        s.setProperty ("LoVel", 0, nullptr);
        s.setProperty ("HiVel", 127, nullptr);
        s.setProperty ("RRGroup", 1, nullptr);

        for (int m = 0; m < 3; ++m)
        {
            const auto name = "mic" + juce::String ((int) i) + "_" + juce::String (m) + ".wav";
            fixtures::writeWavFile (r, folder.getChildFile (name));
            juce::ValueTree file ("file");
            file.setProperty ("FileName", "{PROJECT_FOLDER}" + name, nullptr);
            s.appendChild (file, nullptr);
        }

        map.appendChild (s, nullptr);
    }

    return map;
}

TEST (ModulatorSampler, AFreshSamplerReportsItsParametersTextsAndChains)
{
    SamplerRig rig (monoRecordings(), 44100.0, 512, 24);
    auto* s = rig.sampler;
    ASSERT_NE (s, nullptr);

    struct Case { int index; float value; };
    const Case cases[] = { { ModulatorSampler::Gain, 1.0f },          { ModulatorSampler::PreloadSize, 8192.0f },
                           { ModulatorSampler::BufferSize, 4096.0f },  { ModulatorSampler::VoiceAmount, 24.0f },
                           { ModulatorSampler::RRGroupAmount, 1.0f },  { ModulatorSampler::SamplerRepeatMode, 3.0f },
                           { ModulatorSampler::PitchTracking, 1.0f },  { ModulatorSampler::OneShot, 0.0f },
                           { ModulatorSampler::CrossfadeGroups, 0.0f }, { ModulatorSampler::Purged, 0.0f },
                           { ModulatorSampler::Reversed, 0.0f },       { ModulatorSampler::UseStaticMatrix, 0.0f },
                           { 15, -1.0f },                               { -1, 0.0f } };

    for (const auto& c : cases)
        EXPECT_EQ (s->getAttribute (c.index), c.value) << c.index;

    EXPECT_EQ (s->getNumVoices(), 24);
    EXPECT_EQ (s->getNumChildProcessors(), 6);
    EXPECT_EQ (s->getChildProcessor (4)->getId(), "Sample Start");
    EXPECT_EQ (s->getChildProcessor (5)->getId(), "Group Fade");
    EXPECT_EQ (s->getChildProcessor (6), nullptr);
    EXPECT_EQ (s->getName(), "Sampler");
    EXPECT_EQ (s->getDescription(), "The main sampler class of OVRA.");
    EXPECT_EQ (s->getIdentifierForParameterIndex (ModulatorSampler::UseStaticMatrix).toString(), "UseStaticMatrix");
    EXPECT_TRUE (s->getEditorState (ModulatorSampler::MapPanelShown));
    EXPECT_TRUE (s->getEditorState (ModulatorSampler::BigSampleMap));
    EXPECT_FALSE (s->getEditorState (ModulatorSampler::TableShown));
    EXPECT_EQ (s->getTable (7), s->getTable (7));
    EXPECT_NE (s->getTable (7), nullptr);
    EXPECT_EQ (s->getTable (8), nullptr);

    // Its routing follows its microphone positions, as the root's follows the outputs; a plain
    // generator's is edited by hand.
    EXPECT_TRUE (s->getMatrix().isResizedByOwner());
    EXPECT_TRUE (rig.mc.root->getMatrix().isResizedByOwner());
    ovra::test::SineSynth plain (&rig.mc, "Plain", 2, true);
    EXPECT_FALSE (plain.getMatrix().isResizedByOwner());

    std::unique_ptr<ProcessorDocumentation> doc (s->createDocumentation());
    ASSERT_NE (doc, nullptr);
    EXPECT_EQ (doc->name, "Sampler");
    EXPECT_TRUE (doc->description.startsWith ("A Sampler is a synthesiser which allows playback of samples.Features:- Disk Streaming"));
    EXPECT_TRUE (doc->description.endsWith ("- Different playback modes(pitch tracking / one shot, etc.)\n"));
    ASSERT_EQ (doc->attributes.size(), 15);
    EXPECT_EQ (doc->attributes[0].id.toString(), "Gain");
    EXPECT_EQ (doc->attributes[6].name, "Soft Limit");
    EXPECT_TRUE (doc->attributes[7].description.contains ("round robin manier."));
    EXPECT_TRUE (doc->attributes[11].description.contains ("played simultanously and"));
    EXPECT_EQ (doc->attributes[8].description, "Determines how the sampler treats repeated notes.  ");
    ASSERT_EQ (doc->chains.size(), 6);
    EXPECT_EQ (doc->chains[4].id.toString(), "SampleStartModulation");
    EXPECT_EQ (doc->chains[5].name, "Group Fade");
}

TEST (ModulatorSampler, VoiceAmountIsCappedAndPullsTheVoiceLimitDown)
{
    SamplerRig rig (monoRecordings(), 44100.0);
    auto* s = rig.sampler;

    s->setAttribute (ModulatorSampler::VoiceAmount, 300.0f, juce::dontSendNotification);
    EXPECT_EQ (s->getNumVoices(), 256);
    EXPECT_EQ (s->getAttribute (ModulatorSampler::VoiceAmount), 256.0f);

    s->setAttribute (ModulatorSampler::VoiceLimit, 256.0f, juce::dontSendNotification);
    s->setAttribute (ModulatorSampler::VoiceAmount, 100.0f, juce::dontSendNotification);
    EXPECT_EQ (s->getNumVoices(), 100);
    EXPECT_EQ (s->getAttribute (ModulatorSampler::VoiceLimit), 100.0f);

    // A limit below the amount stays.
    s->setAttribute (ModulatorSampler::VoiceLimit, 40.0f, juce::dontSendNotification);
    s->setAttribute (ModulatorSampler::VoiceAmount, 120.0f, juce::dontSendNotification);
    EXPECT_EQ (s->getAttribute (ModulatorSampler::VoiceLimit), 40.0f);
}

TEST (ModulatorSampler, RestoreAppliesTheDefaultsStoredStatesRelyOn)
{
    SamplerRig rig (monoRecordings(), 44100.0);
    auto* s = rig.sampler;
    rig.start (4096, 4096);

    // A stored state with only the base properties and a channel list shorter than its count.
    auto state = s->exportAsValueTree();
    for (auto id : { "SamplerRepeatMode", "PitchTracking", "PreloadSize", "RRGroupAmount", "SampleMapID" })
        state.removeProperty (id, nullptr);
    state.setProperty ("NumChannels", 3, nullptr);
    auto channels = state.getChildWithName ("channels");
    ASSERT_EQ (channels.getNumChildren(), 1);
    channels.getChild (0).setProperty ("level", -6.0, nullptr);
    state.removeChild (state.getChildWithName ("samplemap"), nullptr);

    s->restoreFromValueTree (state);
    ASSERT_FALSE (s->restoreWasRefused());

    EXPECT_EQ (s->getAttribute (ModulatorSampler::SamplerRepeatMode), 0.0f);
    EXPECT_EQ (s->getAttribute (ModulatorSampler::PitchTracking), 0.0f);
    EXPECT_EQ (s->getAttribute (ModulatorSampler::PreloadSize), 4096.0f);
    EXPECT_EQ (s->getAttribute (ModulatorSampler::RRGroupAmount), 1.0f);
    EXPECT_EQ (s->getNumMicPositions(), 3);

    EXPECT_TRUE (s->getChannelData (0).enabled.load());
    EXPECT_NEAR (s->getChannelData (0).level, std::pow (10.0f, -0.3f), 1e-6f);

    for (int i : { 1, 2 })
    {
        EXPECT_FALSE (s->getChannelData (i).enabled.load()) << i;
        EXPECT_EQ (s->getChannelData (i).level, 1.0f) << i;
        EXPECT_TRUE (s->getChannelData (i).suffix.isEmpty()) << i;
    }

    // An invalid map id loads nothing and the sounds stay.
    EXPECT_EQ (s->getNumSamplerSounds(), (int) monoRecordings().size());

    // A "level" of -100 dB is silence.
    ModulatorSampler::ChannelData d;
    juce::ValueTree silent ("channelData");
    silent.setProperty ("enabled", true, nullptr);
    silent.setProperty ("level", -100.0, nullptr);
    d.restoreFromValueTree (silent);
    EXPECT_EQ (d.level, 0.0f);
    EXPECT_EQ ((double) d.exportAsValueTree().getProperty ("level"), -100.0);
}

TEST (ModulatorSampler, ExportThenRestoreRoundTripsPooledAndEmbeddedMaps)
{
    SamplerRig rig (monoRecordings(), 44100.0);
    auto* s = rig.sampler;

    // A fresh sampler: one enabled position at 0 dB, eight tables, no map to store.
    const auto fresh = s->exportAsValueTree();
    EXPECT_EQ ((int) fresh.getProperty ("NumChannels"), 1);
    const auto channel = fresh.getChildWithName ("channels").getChild (0);
    EXPECT_TRUE (channel.hasType ("channelData"));
    EXPECT_TRUE ((bool) channel.getProperty ("enabled"));
    EXPECT_EQ ((double) channel.getProperty ("level"), 0.0);
    EXPECT_EQ (channel.getProperty ("suffix").toString(), "");
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE (fresh.hasProperty ("Group" + juce::String (i) + "Table")) << i;
    EXPECT_FALSE (fresh.hasProperty ("Group8Table"));

    rig.start (4096, 2048);
    s->setAttribute (ModulatorSampler::SamplerRepeatMode, 1.0f, juce::dontSendNotification);
    s->setAttribute (ModulatorSampler::OneShot, 1.0f, juce::dontSendNotification);
    s->setAttribute (ModulatorSampler::VoiceAmount, 40.0f, juce::dontSendNotification);

    const auto pooled = s->exportAsValueTree();
    EXPECT_TRUE (pooled.getProperty ("SampleMapID").toString().endsWith ("Long.xml"));
    EXPECT_FALSE (pooled.getChildWithName ("samplemap").isValid());

    // The same state restored into a second sampler of the same engine.
    ModulatorSynthChainFactoryType factory (8, rig.mc.root.get());
    std::unique_ptr<ModulatorSampler> copy (dynamic_cast<ModulatorSampler*> (
        factory.createProcessor (FactoryTypeTables::soundGenerators().indexOf ("StreamingSampler"), "Sampler")));
    // With audio running, the deferred work runs on the loading thread.
    auto settle = [&rig] { rig.audio->renderUntil ([&rig] { return ! rig.mc.getSampleManager().isPreloading(); }); };

    copy->restoreFromValueTree (pooled);
    settle();
    EXPECT_EQ (copy->getNumSamplerSounds(), s->getNumSamplerSounds());

    auto again = copy->exportAsValueTree();
    for (int i = 0; i < pooled.getNumProperties(); ++i)
    {
        const auto id = pooled.getPropertyName (i);
        EXPECT_EQ (again.getProperty (id), pooled.getProperty (id)) << id.toString();
    }

    // A map built in memory is embedded instead, and restores as such.
    juce::ValueTree built ("samplemap");
    built.setProperty ("SaveMode", 0, nullptr);
    juce::ValueTree sample ("sample");
    fixtures::writeWavFile (monoRecordings()[0], rig.samples.getChildFile ("one.wav"));
    sample.setProperty ("FileName", "{PROJECT_FOLDER}one.wav", nullptr);
    built.appendChild (sample, nullptr);
    copy->killVoicesAndCall ([built] (SuspendableProcessor* p) {
        static_cast<ModulatorSampler*> (p)->getSampleMap()->loadFromValueTree (built);
        return SafeFunctionCall::Done;
    }, false);
    settle();

    const auto embedded = copy->exportAsValueTree();
    EXPECT_FALSE (embedded.hasProperty ("SampleMapID"));
    ASSERT_TRUE (embedded.getChildWithName ("samplemap").isValid());

    copy->restoreFromValueTree (pooled);
    settle();
    EXPECT_EQ (copy->getNumSamplerSounds(), s->getNumSamplerSounds());
    copy->restoreFromValueTree (embedded);
    settle();
    EXPECT_EQ (copy->getNumSamplerSounds(), 1);
    copy.reset();
}

TEST (ModulatorSampler, StoredSizesAndSwitchesAreHeldToTheirRangeBeforeAnythingIsSizedByThem)
{
    SamplerRig rig (monoRecordings(), 44100.0);
    auto* s = rig.sampler;
    rig.start (2048, 4096);
    ASSERT_TRUE (rig.settle());

    struct Case
    {
        const char* what;
        const char* property;
        juce::var stored;
        int attribute;
        float expected;
    };

    const Case cases[] = {
        { "buffer size 2^31", "BufferSize", 2147483648.0, ModulatorSampler::BufferSize, (float) (1 << 22) },
        { "buffer size 1e30", "BufferSize", 1.0e30, ModulatorSampler::BufferSize, (float) (1 << 22) },
        { "preload size 2^31", "PreloadSize", 2147483648.0, ModulatorSampler::PreloadSize, (float) (1 << 24) },
        { "voice amount 1e9", "VoiceAmount", 1.0e9, ModulatorSampler::VoiceAmount, (float) ModulatorSampler::maxVoices },
        { "round-robin groups 1e9", "RRGroupAmount", 1.0e9, ModulatorSampler::RRGroupAmount, 256.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto state = s->exportAsValueTree();
        state.setProperty (c.property, c.stored, nullptr);
        state.setProperty ("Bypassed", std::numeric_limits<double>::quiet_NaN(), nullptr);

        test::ScopedLargestAllocation largest;
        s->restoreFromValueTree (state);
        ASSERT_TRUE (rig.settle());

        EXPECT_EQ (s->getAttribute (c.attribute), c.expected);
        EXPECT_LT (largest.get(), (size_t) 64 * 1024 * 1024);
    }
}

TEST (ModulatorSampler, PreloadSizeChangesReachEverySampleOnlyWhenTheyChangeSomething)
{
    SamplerRig rig (monoRecordings(), 44100.0);
    auto* s = rig.sampler;
    rig.start (2048, 4096);
    const int n = s->getNumSamplerSounds();
    ASSERT_GT (n, 0);

    auto preloadOf = [s] (int i) { return s->getSamplerSound (i)->getReferenceToSound()->getPreloadSize(); };
    auto setPreload = [&] (float v) {
        s->setAttribute (ModulatorSampler::PreloadSize, v, juce::dontSendNotification);
        rig.audio->renderUntil ([&] { return ! rig.mc.getSampleManager().isPreloading(); });
    };

    // A sample given another size behind the sampler's back keeps it while the value stays.
    s->getSamplerSound (0)->getReferenceToSound()->setPreloadSize (4096, true);
    setPreload (2048.0f);
    EXPECT_EQ (preloadOf (0), 4096);
    setPreload (0.0f);
    EXPECT_EQ (preloadOf (0), 4096);
    EXPECT_EQ (s->getPreloadSize(), 2048);

    setPreload (8192.0f);
    for (int i = 0; i < n; ++i)
        EXPECT_EQ (preloadOf (i), 8192) << i;

    // The slow disk mode doubles the sizes, but whole samples stay whole samples.
    s->setDiskModeMultiplier (2);
    rig.audio->renderUntil ([&] { return ! rig.mc.getSampleManager().isPreloading(); });
    EXPECT_EQ (preloadOf (0), 16384);
    EXPECT_EQ (s->getEffectivePreloadSize(), 16384);

    setPreload (-1.0f);
    EXPECT_EQ (s->getEffectivePreloadSize(), -1);
    for (int i = 0; i < n; ++i)
        EXPECT_TRUE (s->getSamplerSound (i)->getReferenceToSound()->isEntireSampleLoaded()) << i;

    // Voices stream with the doubled buffers.
    auto* v = dynamic_cast<ModulatorSamplerVoice*> (s->getVoice (0));
    ASSERT_NE (v, nullptr);
    EXPECT_EQ (v->getStreamingBufferSize(), 4 * 8192);
}

TEST (ModulatorSampler, TheTopBufferSizeOnEveryVoiceStaysWithinTheStreamingBudget)
{
    // 256 voices at the top BufferSize (1 << 22) would ask for 16 GB of streaming buffers. Whether
    // a refresh ever sees that value used to depend on when the loading thread ran (a loaded
    // machine let it run while a hostile value was set); here it runs with the value in place.
    SamplerRig rig (monoRecordings(), 44100.0, 512, ModulatorSynth::maxVoices);
    auto* s = rig.sampler;
    rig.start (2048, 4096);

    s->setAttribute (ModulatorSampler::BufferSize, 1.0e30f, juce::dontSendNotification);
    EXPECT_EQ (s->getBufferSize(), 1 << 22) << "the attribute keeps its value";

    // The loading thread fills 512 MB of buffers meanwhile, which on a loaded machine takes far
    // longer than the rig's usual allowance of blocks.
    ASSERT_TRUE (rig.audio->renderUntil ([&] { return ! rig.mc.getSampleManager().isPreloading(); }, rig.block, 60000));

    juce::int64 bytes = 0;
    for (int i = 0; i < s->getNumVoices(); ++i)
    {
        auto* v = dynamic_cast<ModulatorSamplerVoice*> (s->getVoice (i));
        ASSERT_NE (v, nullptr);
        EXPECT_GE (v->getStreamingBufferSize(), 4 * SampleLoader::defaultMinimumBufferSize) << i;
        bytes += 4 * v->getStreamingBufferSize(); // samples x 2 buffers x 2 channels x float
    }

    EXPECT_EQ (s->getNumVoices(), ModulatorSynth::maxVoices);
    EXPECT_LE (bytes, ModulatorSampler::maxStreamingBufferBytes);
    EXPECT_GT (bytes, ModulatorSampler::maxStreamingBufferBytes / 2) << "the budget is used, not the old 4096";

    // Back at a size that fits, every voice streams with exactly that size again.
    s->setAttribute (ModulatorSampler::BufferSize, 8192.0f, juce::dontSendNotification);
    ASSERT_TRUE (rig.settle());
    EXPECT_EQ (s->getStreamingBufferSizePerVoice(), 8192);
}

TEST (ModulatorSampler, TheMemoryFigureCountsPreloadsAndStreamingBuffersAndTheBufferFollowsTheMap)
{
    SamplerRig rig (monoRecordings(), 44100.0, 512, 20);
    auto* s = rig.sampler;
    rig.start (8192, 4096);

    auto samplesMemory = [s] {
        juce::int64 bytes = 0;
        for (int i = 0; i < s->getNumSamplerSounds(); ++i)
            bytes += s->getSamplerSound (i)->getReferenceToSound()->getMemoryUsage();
        return bytes;
    };

    EXPECT_GT (samplesMemory(), 0);
    EXPECT_EQ (s->getMemoryUsage(), samplesMemory() + 8 * 1 * 4096 * 20);

    // Monolith samples are 16-bit, so is the shared buffer; a map of files makes it float.
    EXPECT_FALSE (s->getTemporaryVoiceBuffer().isFloatingPointBuffer());
    EXPECT_GE (s->getTemporaryVoiceBuffer().getNumSamples(), 8 * 512);

    juce::ValueTree files ("samplemap");
    files.setProperty ("SaveMode", 0, nullptr);
    fixtures::writeWavFile (monoRecordings()[0], rig.samples.getChildFile ("one.wav"));
    juce::ValueTree sample ("sample");
    sample.setProperty ("FileName", "{PROJECT_FOLDER}one.wav", nullptr);
    sample.setProperty ("Root", 36, nullptr);
    sample.setProperty ("HiKey", 36 + 48, nullptr);
    files.appendChild (sample, nullptr);

    s->killVoicesAndCall ([files] (SuspendableProcessor* p) {
        auto* sampler = static_cast<ModulatorSampler*> (p);
        sampler->getSampleMap()->loadFromValueTree (files);
        sampler->refreshTemporaryVoiceBuffer();
        return SafeFunctionCall::Done;
    }, false);
    ASSERT_TRUE (rig.settle());
    ASSERT_EQ (s->getNumSamplerSounds(), 1);

    EXPECT_TRUE (s->getTemporaryVoiceBuffer().isFloatingPointBuffer());
    // Four octaves up: pitch ratio 16, so the buffer holds round (16 x 1.2 x 512) samples.
    EXPECT_EQ (s->getTemporaryVoiceBuffer().getNumSamples(), juce::roundToInt (16.0 * 1.2 * 512));
    EXPECT_EQ (s->getMemoryUsage(), samplesMemory() + 16 * 1 * 4096 * 20);
}

TEST (ModulatorSampler, PurgingEmptiesEverySampleSilencesTheSamplerAndUnpurgingPlaysAgain)
{
    const auto& r = monoRecordings()[0];
    SamplerRig rig ({ r }, r.sampleRate);
    auto* s = rig.sampler;
    rig.start (2048, 4096);

    auto* sound = s->getSamplerSound (0);
    rig.setOffline (true);
    auto idle = [&] { return ! rig.mc.getSampleManager().isPreloading(); };

    s->setAttribute (ModulatorSampler::Purged, 1.0f, juce::dontSendNotification);
    ASSERT_TRUE (rig.audio->renderUntil (idle));
    EXPECT_TRUE (s->isPurged());
    EXPECT_TRUE (sound->isPurged());
    EXPECT_EQ (sound->getReferenceToSound()->getPreloadBuffer().getNumSamples(), 0);
    EXPECT_EQ (s->getMemoryUsage(), 8 * 4096 * s->getNumVoices());

    auto out = rig.play ({ r.rootNote }, 4096, false);
    EXPECT_EQ (juce::FloatVectorOperations::findMinAndMax (out[0].data(), (int) out[0].size()).getLength(), 0.0f);
    EXPECT_EQ (s->getNumActiveVoices(), 0);
    rig.stopAll();

    s->setAttribute (ModulatorSampler::Purged, 0.0f, juce::dontSendNotification);
    ASSERT_TRUE (rig.audio->renderUntil (idle));
    EXPECT_FALSE (sound->isPurged());
    EXPECT_EQ (sound->getReferenceToSound()->getPreloadBuffer().getNumSamples(), 2048);

    out = rig.play ({ r.rootNote }, 4096, false);
    EXPECT_EQ (firstMismatch (out[0], r, 0), -1) << "plays the recording again";
}

TEST (ModulatorSampler, ReversingLoadsWholeSamplesAndPlaysThemBackwards)
{
    const auto& r = monoRecordings()[0];
    SamplerRig rig ({ r }, r.sampleRate);
    auto* s = rig.sampler;
    rig.start (2048, 4096);

    s->setAttribute (ModulatorSampler::Reversed, 1.0f, juce::dontSendNotification);
    ASSERT_TRUE (rig.audio->renderUntil ([&] { return ! rig.mc.getSampleManager().isPreloading() && s->isReversed(); }));
    auto* streaming = s->getSamplerSound (0)->getReferenceToSound();
    EXPECT_TRUE (streaming->isEntireSampleLoaded());

    const auto out = rig.play ({ r.rootNote }, 1024, false);
    const int last = r.audio.getNumSamples() - 1;
    for (int i = 0; i < 1024; ++i)
        ASSERT_EQ (out[0][(size_t) i], expectedSample (r, 0, last - i)) << i;
}

TEST (ModulatorSampler, MicrophoneCountsSizeTheRecordsTheRoutingAndTheVoices)
{
    SamplerRig rig (monoRecordings(), 44100.0);
    auto* s = rig.sampler;
    auto& matrix = s->getMatrix();
    ASSERT_EQ (matrix.getNumDestinationChannels(), 2);

    s->setNumMicPositions (3);
    EXPECT_EQ (s->getNumMicPositions(), 3);

    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ (s->getChannelData (i).enabled.load(), i <= 3) << i;
        EXPECT_EQ (s->getChannelData (i).level, i <= 3 ? 1.0f : 0.0f) << i;
        EXPECT_TRUE (s->getChannelData (i).suffix.isEmpty()) << i;
    }

    ASSERT_EQ (matrix.getNumSourceChannels(), 6);
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ (matrix.getDestinationForSource (c), c & 1) << c;

    auto* voice = dynamic_cast<MultiMicModulatorSamplerVoice*> (s->getVoice (0));
    ASSERT_NE (voice, nullptr);
    EXPECT_EQ (voice->getNumPositions(), 3);
    EXPECT_EQ (voice->voiceBuffer.getNumChannels(), 6);

    s->setNumMicPositions (12);
    EXPECT_EQ (s->getNumMicPositions(), 8);
    EXPECT_EQ (matrix.getNumSourceChannels(), 16);

    s->setNumMicPositions (0);
    EXPECT_EQ (s->getNumMicPositions(), 1);
    EXPECT_NE (dynamic_cast<ModulatorSamplerVoice*> (s->getVoice (0)), nullptr);
    EXPECT_EQ (dynamic_cast<MultiMicModulatorSamplerVoice*> (s->getVoice (0)), nullptr);

    // A static matrix stays as it is.
    s->setNumMicPositions (4);
    s->setAttribute (ModulatorSampler::UseStaticMatrix, 1.0f, juce::dontSendNotification);
    s->setNumMicPositions (2);
    EXPECT_EQ (matrix.getNumSourceChannels(), 8);

    s->setMicPositionSuffixes ({ "Close", "Room" });
    EXPECT_EQ (s->getMicPositionName (1), "Room");
}

TEST (ModulatorSampler, ADisabledPositionHoldsNoDataAndStopsSounding)
{
    const auto& r = monoRecordings()[0];
    SamplerRig rig ({ r }, r.sampleRate);
    auto* s = rig.sampler;
    rig.startWithTree (writeThreeMicMap ({ r }, rig.samples));
    ASSERT_EQ (s->getNumMicPositions(), 3);
    ASSERT_EQ (s->getNumSamplerSounds(), 1);
    EXPECT_EQ (s->getMicPositionName (2), "Room");
    auto* sound = s->getSamplerSound (0);
    rig.setOffline (true);

    // All three positions play the same recording (a WAV file each) into the stereo pair.
    auto out = rig.play ({ r.rootNote }, 8192, false);
    EXPECT_EQ (s->getNumActiveVoices(), 3);
    for (int i : { 0, 100, 3000, 8000 })
    {
        const float e = (float) r.value (0, i) / 32768.0f; // WAV files read on JUCE's scale
        EXPECT_EQ (out[0][(size_t) i], e + e + e) << i;
    }
    rig.stopAll();

    s->setMicEnabled (1, false);
    auto* second = sound->getReferenceToSound (1);
    ASSERT_TRUE (rig.settleAfterMessages());
    EXPECT_TRUE (second->isPurged());
    EXPECT_EQ (second->getPreloadBuffer().getNumSamples(), 0);
    EXPECT_GT (sound->getReferenceToSound (0)->getPreloadBuffer().getNumSamples(), 0);
    EXPECT_GT (sound->getReferenceToSound (2)->getPreloadBuffer().getNumSamples(), 0);

    out = rig.play ({ r.rootNote }, 8192, false);
    EXPECT_EQ (s->getNumActiveVoices(), 2);
    for (int i : { 0, 100, 3000, 8000 })
    {
        const float e = (float) r.value (0, i) / 32768.0f; // WAV files read on JUCE's scale
        EXPECT_EQ (out[0][(size_t) i], e + e) << i;
    }

    // The switch is stored with the state.
    const auto state = s->exportAsValueTree();
    EXPECT_FALSE ((bool) state.getChildWithName ("channels").getChild (1).getProperty ("enabled"));
    EXPECT_EQ ((int) state.getProperty ("NumChannels"), 3);
    rig.stopAll();

    s->setMicEnabled (1, true);
    ASSERT_TRUE (rig.settleAfterMessages());
    EXPECT_FALSE (second->isPurged());
    EXPECT_GT (second->getPreloadBuffer().getNumSamples(), 0);
}

TEST (ModulatorSampler, StartOffsetsAndPitchTracking)
{
    // A start value of 0 or above is a share of the start-modulation range, a negative one an
    // offset in samples within it.
    struct Case { float value; int offset; };
    const Case cases[] = { { 0.5f, 500 }, { -300.0f, 300 }, { -5000.0f, 1000 }, { 2.0f, 1000 }, { 0.0f, 0 } };

    const auto& r = monoRecordings()[0];
    SamplerRig rig ({ r }, r.sampleRate);
    rig.start (2048, 4096);
    auto* streaming = rig.sampler->getSamplerSound (0)->getReferenceToSound();
    streaming->setSampleStartModulation (1000);

    for (const auto& c : cases)
        EXPECT_EQ (ModulatorSamplerVoice::calculateStartOffset (*streaming, c.value), c.offset) << c.value;

    // Without pitch tracking, a note two keys up plays the sample at its own pitch.
    rig.setOffline (true);
    rig.sampler->setAttribute (ModulatorSampler::PitchTracking, 0.0f, juce::dontSendNotification);
    const auto up = rig.play ({ r.rootNote + 2 }, 8192, false);
    EXPECT_EQ (firstMismatch (up[0], r, 0), -1);
    rig.stopAll();

    rig.sampler->setAttribute (ModulatorSampler::PitchTracking, 1.0f, juce::dontSendNotification);
    const auto tracked = rig.play ({ r.rootNote + 2 }, 8192, false);
    EXPECT_NE (tracked[0], up[0]);

    // The start offset of the note's event reaches the voice as a negative start value.
    EXPECT_EQ (dynamic_cast<ModulatorSamplerVoice*> (rig.sampler->getVoice (0))->getSampleStartModValue(), -0.0f);
}

TEST (ModulatorSampler, PreloadRefreshesWaitWhilePreloadingIsDeferred)
{
    SamplerRig rig (monoRecordings(), 44100.0);
    auto* s = rig.sampler;
    rig.start (2048, 4096);
    auto& sm = rig.mc.getSampleManager();
    auto preload = [s] { return s->getSamplerSound (0)->getReferenceToSound()->getPreloadSize(); };

    sm.setShouldSkipPreloading (true);
    s->setAttribute (ModulatorSampler::PreloadSize, 4096.0f, juce::dontSendNotification);
    ASSERT_TRUE (rig.settle());
    EXPECT_EQ (s->getPreloadSize(), 4096);
    EXPECT_EQ (preload(), 2048);
    EXPECT_TRUE (s->hasPendingPreloadRefresh());

    sm.runDeferredPreloading();
    ASSERT_TRUE (rig.audio->renderUntil ([&] { return ! s->hasPendingPreloadRefresh() && ! sm.isPreloading(); }));
    EXPECT_EQ (preload(), 4096);
}

TEST (ModulatorSampler, ManyVoicesStreamInRealTimeWithoutLateBlocksOrAllocations)
{
    // The loading thread is stepped after each block (SamplerRig::play), so the hand-overs of 128
    // voices are checked whatever the machine's load; keeping up in real time is a benchmark's.
    const auto& recordings = monoRecordings();
    // Voices to spare: the voice limit keeps one free voice in reserve.
    SamplerRig rig (recordings, 44100.0, 512, 256);
    auto* s = rig.sampler;
    s->setKillRetriggeredNotes (false);
    s->setAttribute (ModulatorSampler::SamplerRepeatMode, 2.0f, juce::dontSendNotification);

    // Each sample on five keys of its own, so that every note starts one voice.
    auto rootOf = [] (size_t k) { return 40 + 5 * (int) k; };
    for (size_t k = 0; k < recordings.size(); ++k)
    {
        auto child = rig.set.sampleMap.getChild ((int) k);
        child.setProperty ("Root", rootOf (k), nullptr);
        child.setProperty ("LoKey", rootOf (k) - 2, nullptr);
        child.setProperty ("HiKey", rootOf (k) + 2, nullptr);
    }

    rig.start (StreamingSamplerSound::minimumPreloadSize, 4096);

    // 128 notes over the mapped keys, 16 new ones per block.
    std::vector<int> notes;
    for (int i = 0; notes.size() < 128; ++i)
        notes.push_back (rootOf ((size_t) i % recordings.size()) - 2 + (i / (int) recordings.size()) % 5);

    // As long as the shortest sample lasts at the highest note, so that every voice streams to
    // the end of the render.
    double shortest = 1.0e9;
    for (const auto& r : recordings)
        shortest = juce::jmin (shortest, r.audio.getNumSamples() * 44100.0 / (r.sampleRate * std::pow (2.0, 2.0 / 12.0)));
    const int length = (int) shortest - 16 * rig.block;
    ASSERT_GT (length, StreamingSamplerSound::minimumPreloadSize + 2 * 4096);

    rig.setOffline (true);
    const auto offline = rig.playSpread (notes, 16, length, false);
    EXPECT_EQ (s->getNumActiveVoices(), 128) << "every voice still streams at the end";
    rig.stopAll();

    rig.setOffline (false);
    const int lateBefore = rig.countLateBlocks();
    rig.countAllocations = true;
    const auto realTime = rig.playSpread (notes, 16, length, true);
    rig.countAllocations = false;

    EXPECT_EQ (rig.countLateBlocks() - lateBefore, 0);
    EXPECT_EQ (rig.audioAllocations, 0);
    EXPECT_TRUE (realTime == offline);
    rig.stopAll();
}

TEST (ModulatorSampler, SettingsChangeSafelyWhileARenderThreadPlays)
{
    const std::vector<Recording> two (monoRecordings().begin(), monoRecordings().begin() + 2);
    SamplerRig rig (two, 44100.0, 256, 16);
    auto* s = rig.sampler;
    rig.startWithTree (writeThreeMicMap (two, rig.samples));

    std::atomic<bool> stop { false };
    std::thread render ([&] {
        for (int b = 0; ! stop.load(); ++b)
        {
            juce::MidiBuffer midi;
            if (b % 8 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, two[(size_t) (b / 8) % 2].rootNote, (juce::uint8) 100), 0);
            if (b % 8 == 5)
                midi.addEvent (juce::MidiMessage::noteOff (1, two[(size_t) (b / 8) % 2].rootNote), 0);
            rig.audio->block (rig.block, midi);
        }
    });

    auto pump = [] { juce::MessageManager::getInstance()->runDispatchLoopUntil (5); };

    for (int i = 0; i < 12; ++i)
    {
        s->setAttribute (ModulatorSampler::PreloadSize, i % 2 == 0 ? 4096.0f : 2048.0f, juce::dontSendNotification);
        pump();
        s->setAttribute (ModulatorSampler::BufferSize, i % 3 == 0 ? 8192.0f : 4096.0f, juce::dontSendNotification);
        pump();
        s->setMicEnabled (1 + i % 2, i % 4 < 2);
        pump();
        s->setAttribute (ModulatorSampler::Reversed, i % 5 == 0 ? 1.0f : 0.0f, juce::dontSendNotification);
        pump();
        s->setAttribute (ModulatorSampler::Purged, i % 6 == 3 ? 1.0f : 0.0f, juce::dontSendNotification);
        pump();
        juce::ignoreUnused (s->getMemoryUsage()); // the voice count belongs to the audio thread
    }

    s->setAttribute (ModulatorSampler::Purged, 0.0f, juce::dontSendNotification);
    s->setAttribute (ModulatorSampler::Reversed, 0.0f, juce::dontSendNotification);
    s->setMicEnabled (1, true);
    s->setMicEnabled (2, true);

    // The purger runs on the message thread, then its work on the loading thread.
    for (int i = 0; i < 40; ++i)
        pump();

    stop = true;
    render.join();
    ASSERT_TRUE (rig.settle());

    EXPECT_FALSE (s->isPurged());
    EXPECT_EQ (s->getBufferSize(), 4096);
    for (int i = 0; i < s->getNumSamplerSounds(); ++i)
        for (int m = 0; m < 3; ++m)
            EXPECT_EQ (s->getSamplerSound (i)->getReferenceToSound (m)->getPreloadSize(), 2048) << i << " " << m;
}

TEST (ModulatorSampler, VoiceCountChangesMeetTheKillFadeSetterSafely)
{
    // A voice-count change rebuilds the voices on the loading thread; the kill fade time is set
    // on the message thread and walks the same voices. The setter runs again and again for as
    // long as the rebuild is queued or running, so the two meet in every round.
    const std::vector<Recording> two (monoRecordings().begin(), monoRecordings().begin() + 2);
    SamplerRig rig (two, 44100.0, 256, 16);
    auto* s = rig.sampler;
    rig.start();

    std::atomic<bool> stop { false };
    std::thread render ([&] {
        for (int b = 0; ! stop.load(); ++b)
        {
            juce::MidiBuffer midi;
            if (b % 4 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, two[(size_t) (b / 4) % 2].rootNote, (juce::uint8) 100), 0);
            if (b % 4 == 3)
                midi.addEvent (juce::MidiMessage::noteOff (1, two[(size_t) (b / 4) % 2].rootNote), 0);
            rig.audio->block (rig.block, midi);
        }
    });

    auto& samples = rig.mc.getSampleManager();

    for (int i = 0; i < 40; ++i)
    {
        s->setAttribute (ModulatorSampler::VoiceAmount, i % 2 == 0 ? 40.0f : 8.0f, juce::dontSendNotification);

        for (int k = 0; k < 20 || samples.isPreloading(); ++k)
            s->setAttribute (ModulatorSynth::KillFadeTime, (float) (k % 20 + i % 7), juce::dontSendNotification);

        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    s->setAttribute (ModulatorSynth::KillFadeTime, 35.0f, juce::dontSendNotification);
    stop = true;
    render.join();
    ASSERT_TRUE (rig.settleAfterMessages());

    ASSERT_EQ (s->getNumVoices(), 8);
    const float expected = ModulatorSynth::calculateKillFadeFactor (35.0, 44100.0);
    for (int i = 0; i < s->getNumVoices(); ++i)
        EXPECT_EQ (s->getSynthVoice (i)->getKillFadeFactor(), expected) << i;
}
} // namespace ModulatorSamplerTest
