// The audio looper with real WAV files loaded through the audio-file pool: loop regions, reverse,
// the loop switch, random starts, pitch detection, tempo sync, the stored state, reads that stay
// inside the buffer whatever the range, and file swaps during a render.
#include "sampler/pitch/PitchDetection.h"
#include "tests/pools/PoolTestHelpers.h"
#include "tests/support/AllocationCounter.h"
#include "tests/vq_modules/synthesisers/SynthRenderRig.h"
#include "vq_modules/synthesisers/AudioLooper.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <set>
#include <thread>

namespace audioLooperTest
{
using namespace ovra;

/** A stereo WAV in the AudioFiles folder: the left channel is (i + 1) / n, the right one 0.5,
    so left / right tells the index a sample was read from whatever gain the chain applies. */
juce::File writeIndexFile (const juce::File& folder, const juce::String& name, int n, double rate = 44100.0)
{
    auto file = folder.getChildFile ("AudioFiles").getChildFile (name);
    file.getParentDirectory().createDirectory();
    // A JUCE FileOutputStream opens an existing file at its end, so without the delete a second
    // call with the same name would append to the old WAV.
    file.deleteFile();
    juce::WavAudioFormat wav;
    // 32 bits makes JUCE write float samples, so the ramp is not rounded to integer steps. The
    // writer owns the stream and completes the file when it is destroyed at the return.
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), rate, 2, 32, {}, 0));
    juce::AudioBuffer<float> b (2, n);

    for (int i = 0; i < n; ++i)
    {
        // Starting at 1 / n rather than 0 gives index 0 a value of its own. playedIndices takes
        // the 1 off again.
        b.setSample (0, i, (float) (i + 1) / (float) n);
        b.setSample (1, i, 0.5f);
    }

    writer->writeFromAudioSampleBuffer (b, 0, n);
    return file;
}

juce::File writeSine (const juce::File& folder, const juce::String& name, double frequency, int n)
{
    auto file = folder.getChildFile ("AudioFiles").getChildFile (name);
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), 44100.0, 1, 24, {}, 0));
    juce::AudioBuffer<float> b (1, n);

    for (int i = 0; i < n; ++i)
        b.setSample (0, i, 0.8f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * i / 44100.0));

    writer->writeFromAudioSampleBuffer (b, 0, n);
    return file;
}

// The end is the last sample played, so (200, 599) describes a loop of 400 samples. The juce::var
// holds the reference that keeps the object alive.
juce::var loopMetadata (int start, int endInclusive)
{
    auto* m = new juce::DynamicObject();
    m->setProperty ("LoopEnabled", true);
    m->setProperty ("LoopStart", start);
    m->setProperty ("LoopEnd", endInclusive);
    return juce::var (m);
}

// Each test gets a fresh home folder, rig and looper. The home is declared before the rig, so it
// exists before the rig is built and outlives it.
struct LooperFixture : public ::testing::Test
{
    test::ScopedHome home;
    test::SynthRenderRig rig;
    AudioLooper* looper = nullptr;

    void SetUp() override
    {
        // Installed before a test can load a file, because the root note is detected during
        // loading when pitch tracking is on.
        AudioLooper::setFrequencyDetector (&detectFrequency);
        looper = &rig.add<AudioLooper> ("looper", 8);
    }

    /** The index each output sample was read from (n = file length), -1 where silent. */
    std::vector<int> playedIndices (int numSamples, int n)
    {
        // Each call renders on from where the last one stopped, so entry 0 is the first new output
        // sample, not the start of the note.
        const auto out = rig.render (numSamples);
        std::vector<int> indices;

        // The right channel is 0.5 at every index, so 0 there can only mean silence. For n = 1000,
        // index 200 holds 0.201 on the left: 0.201 / 0.5 x 0.5 x 1000 = 201, less 1 is 200. A
        // wrong n scales every index.
        for (size_t k = 0; k < out[0].size(); ++k)
            indices.push_back (out[1][k] == 0.0f ? -1 : (int) std::lround (out[0][k] / out[1][k] * 0.5 * n) - 1);

        return indices;
    }

    AudioLooperVoice* voice (int i) { return dynamic_cast<AudioLooperVoice*> (looper->getSynthVoice (i)); }
};

TEST_F (LooperFixture, LoopRegionReverseAndTheLoopSwitchDecideWhatIsRead)
{
    writeIndexFile (home.appData(), "ramp.wav", 1000);

    {
        looper->setLoadedFile ("{AUDIO_FILES}ramp.wav");
        ASSERT_EQ (looper->getSampleLength(), 1000);
        looper->setLoopFromMetadata (loopMetadata (200, 599));
        looper->setRange ({ 0, 1000 });
        ASSERT_TRUE (looper->isLoopEnabled());

        rig.noteOn (60);
        const auto idx = playedIndices (1024, 1000);
        // Entry 0 is skipped because the envelope starts at 0 there and the ratio has nothing to
        // read.
        EXPECT_EQ (idx[1], 1);
        EXPECT_EQ (idx[599], 599);
        EXPECT_EQ (idx[600], 200) << "after sample 599 the voice continues at the loop start";
        // The loop is 400 samples long, so outputs 600 to 999 read 200 to 599 and output 1000 is
        // at 200 again.
        EXPECT_EQ (idx[1000], 200);
        rig.noteOff (60);
        // Lets the release run out. A voice still sounding would mix into the reversed note below
        // and spoil its indices.
        rig.render (4096);
    }

    {
        looper->setAttribute (AudioLooper::LoopEnabled, 0.0f, juce::dontSendNotification);
        looper->setAttribute (AudioLooper::Reversed, 1.0f, juce::dontSendNotification);
        rig.noteOn (60);
        const auto idx = playedIndices (1024, 1000);
        // Reversed, output k reads index 999 - k: 1 gives 998, 500 gives 499 and 998 gives 1.
        EXPECT_EQ (idx[1], 998) << "reversed, the first sample read is the last one";
        EXPECT_EQ (idx[500], 499);
        EXPECT_EQ (idx[998], 1);
        EXPECT_EQ (idx[1000], -1) << "without loop the voice ends at the range end";
        EXPECT_TRUE (looper->getActiveVoices().isEmpty());
    }
}

TEST_F (LooperFixture, SwitchingTheLoopOnWithAnEmptyLoopRangeLoopsTheWholeRange)
{
    writeIndexFile (home.appData(), "ramp.wav", 1000);
    looper->setLoadedFile ("{AUDIO_FILES}ramp.wav");
    ASSERT_FALSE (looper->isLoopEnabled());
    ASSERT_TRUE (looper->getLoopRange().isEmpty());

    // Switching on is what fills the empty loop range. The two assertions above make sure that
    // loading the file had not already done so.
    looper->setAttribute (AudioLooper::LoopEnabled, 1.0f, juce::dontSendNotification);
    EXPECT_EQ (looper->getLoopRange(), juce::Range<int> (0, 1000));

    rig.noteOn (60);
    const auto idx = playedIndices (2048, 1000);
    EXPECT_EQ (idx[999], 999);
    EXPECT_EQ (idx[1000], 0);
    // Output 2047 is in the third pass over the 1000 samples: 2047 - 2 x 1000 = 47.
    EXPECT_EQ (idx[2047], 1047 - 1000);
}

TEST_F (LooperFixture, SampleStartModulationStartsEachNoteUpToItsRangeIn)
{
    writeIndexFile (home.appData(), "long.wav", 20000);
    looper->setLoadedFile ("{AUDIO_FILES}long.wav");
    // The value is in milliseconds: 100 ms at 44100 Hz is 4410 samples, the upper bound checked
    // below.
    looper->setAttribute (AudioLooper::SampleStartMod, 100.0f, juce::dontSendNotification);

    std::set<int> starts;

    for (int note = 0; note < 8; ++note)
    {
        rig.noteOn (60 + note);
        const auto idx = playedIndices (512, 20000);
        // The first sample is the envelope's 0; the second one is read one sample further in.
        const auto start = idx[1] - 1;
        EXPECT_GE (start, 0);
        EXPECT_LE (start, 4410);
        starts.insert (start);
        rig.noteOff (60 + note);
        // Even from the latest start, 4410 + 512 + 8192 = 13114 samples stay inside the 20000 of
        // the file, so it is the release that ends the voice and not the end of the file.
        rig.render (8192);
        ASSERT_TRUE (looper->getActiveVoices().isEmpty());
    }

    // Five different starts out of eight are enough, which leaves room for a few equal draws.
    EXPECT_GT (starts.size(), 4u) << "every note draws its own offset";

    looper->setAttribute (AudioLooper::SampleStartMod, -5.0f, juce::dontSendNotification);
    EXPECT_EQ (looper->getAttribute (AudioLooper::SampleStartMod), 0.0f);
}

TEST_F (LooperFixture, PitchTrackingSetsTheRootNoteOnLoadAndAStoredRootNoteWins)
{
    writeSine (home.appData(), "a440.wav", 440.0, 44100);
    // Tracking has to be on before the load, which is when the detector runs.
    looper->setAttribute (AudioLooper::PitchTracking, 1.0f, juce::dontSendNotification);
    looper->setLoadedFile ("{AUDIO_FILES}a440.wav");
    EXPECT_EQ (looper->getRootNote(), 69);

    auto state = looper->exportAsValueTree();
    // 57 differs from the 69 that detection finds for this file, so the restored value shows which
    // of the two was written last.
    state.setProperty ("RootNote", 57.0, nullptr);

    auto* other = new AudioLooper (&rig.mc, "other", 2);
    rig.root->getHandler()->add (other, nullptr);
    other->setAttribute (AudioLooper::PitchTracking, 1.0f, juce::dontSendNotification);
    other->restoreFromValueTree (state);
    EXPECT_EQ (other->getRootNote(), 57) << "the file loads first, then the stored keys";

    // A note at the root plays the file unchanged; an octave up plays it twice as fast.
    EXPECT_EQ (AudioLooper::getMidiNoteForFrequency (440.0), 69);
    // A frequency below the lowest MIDI note (about 8.2 Hz) gives note 0, while one far above the
    // highest gives -1.
    EXPECT_EQ (AudioLooper::getMidiNoteForFrequency (2.0), 0);
    EXPECT_EQ (AudioLooper::getMidiNoteForFrequency (1.0e6), -1);
}

TEST_F (LooperFixture, PitchTrackingRepitchesRelativeToTheRootNote)
{
    writeIndexFile (home.appData(), "ramp.wav", 4000);
    looper->setLoadedFile ("{AUDIO_FILES}ramp.wav");
    // Set after the load, so the root is the known value 60 whatever the file contains.
    looper->setAttribute (AudioLooper::RootNote, 60.0f, juce::dontSendNotification);
    looper->setAttribute (AudioLooper::PitchTracking, 1.0f, juce::dontSendNotification);

    rig.noteOn (72);
    const auto idx = playedIndices (512, 4000);
    // Note 72 is twelve semitones above the root, a speed of 2, so output 100 reads index 200.
    EXPECT_EQ (idx[100], 200);
}

TEST_F (LooperFixture, SyncModeFitsTheRangeToTheTempoForEveryVoice)
{
    writeIndexFile (home.appData(), "two-seconds.wav", 88200);
    looper->setLoadedFile ("{AUDIO_FILES}two-seconds.wav");
    rig.mc.setBpm (120.0);

    // The factor is the range length over the synced length. At 120 BPM a quarter note is 22050
    // samples, so mode 5 gives 88200 / (8 x 22050) = 0.5 and mode 2 gives 88200 / 22050 = 4.
    // Without sync, or at the unrealistic tempo, it is 1.
    struct Case { int mode; double bpm; float factor; };
    const Case cases[] = {
        { 5, 120.0, 0.5f },   // 8 quarter notes of 22,050 samples
        { 5, 240.0, 1.0f },   // re-applied when the tempo changes
        { 1, 240.0, 1.0f },   // no sync
        { 2, 120.0, 4.0f },   // one quarter note
        { 6, 120.0, 0.25f },
        { 9, 120.0, 4.0f },   // an unknown mode counts as one quarter note
        { 5, 1000.0, 1.0f },  // an unrealistic tempo
    };

    for (const auto& c : cases)
    {
        looper->setAttribute (AudioLooper::SyncMode, (float) c.mode, juce::dontSendNotification);
        // The second row keeps the mode of the first, so there the tempo change alone has to
        // update the factor.
        rig.mc.setBpm (c.bpm);

        // No note is playing here, so idle voices must carry the factor too, ready for their next
        // note.
        for (int i = 0; i < looper->getNumVoices(); ++i)
            EXPECT_FLOAT_EQ (voice (i)->getTempoFactor(), c.factor) << "mode " << c.mode << " at " << c.bpm << ", voice " << i;
    }

    // The last row left the tempo at 1000 BPM, where the factor is 1.
    rig.mc.setBpm (120.0);
    looper->setAttribute (AudioLooper::SyncMode, 5.0f, juce::dontSendNotification);
    rig.noteOn (60);
    const auto idx = playedIndices (512, 88200);
    EXPECT_EQ (idx[200], 100) << "the factor slows the reading";
}

TEST_F (LooperFixture, StateStoresTheKeysAndTheFile)
{
    writeIndexFile (home.appData(), "ramp.wav", 1000);
    looper->setLoadedFile ("{AUDIO_FILES}ramp.wav");
    looper->setLoopFromMetadata (loopMetadata (100, 499));
    looper->setRange ({ 50, 900 });

    const std::pair<int, float> values[] = { { AudioLooper::SyncMode, 3.0f }, { AudioLooper::PitchTracking, 1.0f },
                                             { AudioLooper::RootNote, 48.0f }, { AudioLooper::SampleStartMod, 20.0f },
                                             { AudioLooper::Reversed, 1.0f } };

    for (auto [index, value] : values)
        looper->setAttribute (index, value, juce::dontSendNotification);

    const auto state = looper->exportAsValueTree();

    for (auto key : { "SyncMode", "PitchTracking", "LoopEnabled", "RootNote", "SampleStartMod", "Reversed", "FileName", "min", "max", "loopStart", "loopEnd" })
        EXPECT_TRUE (state.hasProperty (key)) << key;

    auto* other = new AudioLooper (&rig.mc, "other", 2);
    rig.root->getHandler()->add (other, nullptr);
    other->restoreFromValueTree (state);

    // RootNote must come back as 48 although PitchTracking is restored as on.
    for (auto [index, value] : values)
        EXPECT_EQ (other->getAttribute (index), value) << index;

    // Checked apart from the list because the loop was switched on by the metadata, not by
    // setAttribute.
    EXPECT_EQ (other->getAttribute (AudioLooper::LoopEnabled), 1.0f);
    EXPECT_EQ (other->getFileName(), "{AUDIO_FILES}ramp.wav");
    EXPECT_EQ (other->getRange(), juce::Range<int> (50, 900));
    // The parameter count is one past the last index, so it stands for an index without a
    // parameter.
    EXPECT_EQ (other->getAttribute (AudioLooper::numAudioLooperParameters), -1.0f);
    EXPECT_EQ (other->getDefaultValue (AudioLooper::numAudioLooperParameters), -1.0f);
}

TEST_F (LooperFixture, ARangeOrLoopPastTheBufferNeverReadsPastIt)
{
    writeIndexFile (home.appData(), "ramp.wav", 1000);
    looper->setLoadedFile ("{AUDIO_FILES}ramp.wav");
    // Loop points of a file's metadata are taken as they are, even beyond the file's end.
    looper->setLoopFromMetadata (loopMetadata (200, 4999));
    // Confirms that the range really reaches past the 1000 samples. Otherwise the loop below would
    // prove nothing.
    ASSERT_GT (looper->getRange().getEnd(), 1000);

    for (float reversed : { 0.0f, 1.0f })
    {
        looper->setAttribute (AudioLooper::Reversed, reversed, juce::dontSendNotification);
        rig.noteOn (60);
        // The loop end becomes 5000, so 8192 samples carry the voice past the end of the buffer
        // and also round the loop seam.
        const auto idx = playedIndices (8192, 1000);

        for (auto i : idx)
            EXPECT_TRUE (i >= -1 && i < 1000) << i;

        rig.noteOff (60);
        rig.render (2048);
    }
}

TEST_F (LooperFixture, SwappingFilesDuringARenderNeverBlocksAndRenderingAllocatesNothing)
{
    writeIndexFile (home.appData(), "a.wav", 3000);
    writeIndexFile (home.appData(), "b.wav", 5000);
    looper->setLoadedFile ("{AUDIO_FILES}a.wav");
    looper->setAttribute (AudioLooper::LoopEnabled, 1.0f, juce::dontSendNotification);

    rig.noteOn (60);
    rig.noteOn (64);
    // Starts both voices before counting begins. With the loop on they do not run out at the end
    // of the file.
    rig.render (512);

    {
        // The buffers are made before the counter, so that their own allocations are not counted.
        juce::AudioSampleBuffer out (2, rig.block);
        OvraEventBuffer events;
        test::ScopedAllocationCount count;

        // No note-off is sent, so with the two notes above 18 note-ons meet 8 voices, and the
        // count also covers starting notes when no voice is free.
        for (int b = 0; b < 16; ++b)
        {
            events.clear();
            OvraEvent on (OvraEvent::Type::NoteOn, (juce::uint8) (60 + b % 5), 100, 1);
            on.setEventId ((juce::uint16) (500 + b));
            on.setTimestamp (32);
            events.addEvent (on);
            out.clear();
            rig.root->renderNextBlockWithModulators (out, events);
        }

        EXPECT_EQ (test::allocationCount.load(), 0);
    }

    std::atomic<bool> done { false };
    std::thread loader ([&] {
        // The calls run b, a, empty, a, b, empty and so on. The files hold 3000 and 5000 samples,
        // so a swap also changes the buffer length under voices that are playing.
        for (int i = 0; i < 40; ++i)
            looper->setLoadedFile (i % 3 == 2 ? juce::String() : (i % 2 == 0 ? "{AUDIO_FILES}b.wav" : "{AUDIO_FILES}a.wav"));

        done = true;
    });

    int blocks = 0;

    // Renders for as long as the loader runs, and for at least 20 passes should it finish early.
    while (! done.load() || blocks < 20)
    {
        const auto out = rig.render (512);

        for (auto v : out[0])
            ASSERT_TRUE (std::isfinite (v));

        // A new note every fourth pass keeps voices starting while files come and go.
        if (blocks % 4 == 0)
            rig.noteOn (60 + blocks % 12);

        ++blocks;
    }

    // The thread uses done and the looper by reference, so it must end before the test body does.
    loader.join();
}
} // namespace audioLooperTest
