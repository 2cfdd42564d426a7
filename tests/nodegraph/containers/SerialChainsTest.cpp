/*
 * Checks containers that run their children in series but change the shape of the blocks: the
 * modulation chain calls them on an eighth of the samples, the midi chain cuts at events, the
 * framex block goes frame by frame. A recorder child logs the calls and prepare values it gets,
 * and the tests compare that log with the expected text. The block and frame steps at control rate
 * are also called directly, with no network around them.
 */
#include "tests/nodegraph/containers/ContainerTestHelpers.h"

#include "nodegraph/containers/ControlRateBlock.h"

using namespace vennet;
using namespace vennet::test;


TEST (ModulationChainNode, RunsItsChildrenAtAnEighthOnSilenceAndLeavesTheAudio)
{
    NetworkRig t;
    auto& mod = addContainer<ModulationChainNode> (t, "container.modchain", "m");
    auto* r = addTo<RecorderNode> (t, mod, "test.recorder", "r");

    t.network().prepareToPlay (44100.0, 512);
    // Channels, block size and rate: 512 / 8 = 64 samples at 44100 / 8 = 5512.5.
    EXPECT_EQ (r->prepares(), juce::StringArray ({ "2/64/5512.5" }));
    r->clear();
    t.network().prepareToPlay (48000.0, 4);
    // 4 / 8 would round down to 0, so the block size is raised to 1.
    EXPECT_EQ (r->prepares(), juce::StringArray ({ "2/1/6000" }));
    // Back to 512, or the blocks that follow would be longer than prepared.
    t.network().prepareToPlay (44100.0, 512);

    const auto events = eventsOf ({ event (1, 3) });

    // Lengths are divided by eight and rounded down. At 7 the children are still called, with 0
    // samples.
    for (auto [length, expected] : { std::pair<int, const char*> { 64, "process 8" }, { 7, "process 0" }, { 512, "process 64" } })
    {
        r->clear();
        auto b = testInput (2, length);
        ASSERT_TRUE (t.network().process (b, &events));
        EXPECT_EQ (r->describe(), expected);
        EXPECT_EQ ((*r)[0].numChannels, 1);
        EXPECT_TRUE ((*r)[0].hadEvents) << "the control block carries the events";
        EXPECT_EQ (maxError (b, [] (int c, int i) { return (double) (float) testSignal (i, c); }), 0.0) << "the audio is untouched";
    }

    // Frames: the children run on the 1st, 9th and 17th call after a reset.
    mod.reset();
    r->clear();
    std::vector<int> ranOn;

    for (int call = 1; call <= 20; ++call)
    {
        // A longer log after the call means the children ran. The recorder adds 1 to what it is
        // given, so the unchanged 0.3 shows that it worked on the control channel and not on this
        // frame.
        const int before = r->size();
        std::array<float, 2> frame { 0.3f, 0.3f };
        mod.processFrame (frame.data(), 2);
        EXPECT_EQ (frame[0], 0.3f);

        if (r->size() > before)
            ranOn.push_back (call);
    }

    EXPECT_EQ (ranOn, std::vector<int> ({ 1, 9, 17 }));

    // Bypassed, nothing runs.
    mod.getValueTree().setProperty ("Bypassed", true, nullptr);
    r->clear();
    auto b = testInput (1, 64);
    ASSERT_TRUE (t.network().process (b, &events));
    float frame = 0.0f;
    mod.processFrame (&frame, 1);
    EXPECT_EQ (r->describe(), "");
}

TEST (ControlRateBlock, HoldsALongBlockToThePreparedLengthOnAClearedChannel)
{
    juce::AudioBuffer<float> control (1, ControlRateBlock::getControlSize (64));
    ASSERT_EQ (control.getNumSamples(), 8);
    EXPECT_EQ (ControlRateBlock::getControlSize (7), 1) << "a block shorter than eight still gets a sample";

    const auto events = eventsOf ({ event (1, 3) });
    std::vector<float> in (200, 0.5f);
    float* channels[] = { in.data(), in.data() };

    // Block length, control samples run, whether it fitted.
    for (auto [length, expected, fits] : { std::tuple { 64, 8, true }, { 63, 7, true }, { 200, 8, false }, { 7, 0, true } })
    {
        // Of 200 / 8 = 25 control samples only the 8 that were prepared run, and the false return
        // reports it.
        control.clear();
        control.setSample (0, 0, 9.0f);
        ProcessBlockData d;
        d.data = channels;
        d.numChannels = 2;
        d.numSamples = length;
        d.eventBuffer = &events;

        // Starting at -1 tells a callback that was never called from one called with 0 samples, as
        // at length 7.
        int ran = -1, numChannels = 0;
        float first = 1.0f;
        const ovra::OvraEventBuffer* seen = nullptr;
        const bool result = ControlRateBlock::process (control, d, [&] (ProcessBlockData& c) {
            ran = c.numSamples;
            numChannels = c.numChannels;
            seen = c.eventBuffer;
            first = c.numSamples > 0 ? c.data[0][0] : 0.0f;
        });

        EXPECT_EQ (result, fits) << length;
        EXPECT_EQ (ran, expected) << length;
        EXPECT_EQ (numChannels, 1);
        EXPECT_EQ (seen, &events);
        EXPECT_EQ (first, 0.0f) << "the control channel is cleared before the children run";
        EXPECT_EQ (in[0], 0.5f) << "the audio is left as it is";
    }

    // The frame step: due at once after a reset, then every eighth frame.
    int counter = 0;
    // isFrameDue moves the counter on itself, so the same variable has to go into each call.
    std::vector<int> due;
    for (int call = 1; call <= 17; ++call)
        if (ControlRateBlock::isFrameDue (counter))
            due.push_back (call);
    EXPECT_EQ (due, std::vector<int> ({ 1, 9, 17 }));
}

TEST (MidiChainNode, SplitsAtItsEventsUnlessBypassed)
{
    NetworkRig t;
    auto& midi = addContainer<MidiChainNode> (t, "container.midichain", "m");
    auto* r = addTo<RecorderNode> (t, midi, "test.recorder", "r");
    t.network().prepareToPlay (44100.0, 256);

    // Both events at 100 share one cut, with no empty block between them. The event at 50 made
    // with true neither cuts nor reaches the child, so the pieces are 100 and 256 - 100 = 156.
    const auto events = eventsOf ({ event (1, 0), event (2, 100), event (3, 100), event (4, 50, true) });
    r->clear();
    juce::AudioSampleBuffer b (1, 256);
    b.clear();
    ASSERT_TRUE (t.network().process (b, &events));
    EXPECT_EQ (r->describe(), "event 1, process 100, event 2, event 3, process 156");
    EXPECT_EQ (b.getSample (0, 255), 1.0f) << "every sample processed once";

    midi.getValueTree().setProperty ("Bypassed", true, nullptr);
    r->clear();
    ASSERT_TRUE (t.network().process (b, &events));
    EXPECT_EQ (r->describe(), "process 256") << "bypassed: the whole block, no event calls";
}

TEST (SingleSampleBlockX, RunsFramesOfTheBlocksChannelsOrTheBlockWhenBypassed)
{
    NetworkRig t;
    auto& frames = addContainer<SingleSampleBlockX> (t, "container.framex_block", "f");
    auto* r = addTo<RecorderNode> (t, frames, "test.recorder", "r");
    auto* g = addTo (t, frames, "test.gain", "g");
    t.network().prepareToPlay (44100.0, 512);
    EXPECT_EQ (r->prepares(), juce::StringArray ({ "2/1/44100" }));
    EXPECT_EQ (dynamic_cast<GainNode*> (g)->prepared.blockSize, 1);

    r->clear();
    auto b = testInput (2, 3);
    ASSERT_TRUE (t.network().process (b, nullptr));
    EXPECT_EQ (r->describe(), "frame 2, frame 2, frame 2");
    // The children run in the order they were added: the recorder adds 1, then the gain halves, so
    // an input of 0 becomes 0.5.
    EXPECT_LT (maxError (b, [] (int c, int i) { return (testSignal (i, c) + 1.0) * 0.5; }), 1e-6);

    // Bypass here switches off the cutting into frames and not the children: they get the block
    // whole.
    frames.getValueTree().setProperty ("Bypassed", true, nullptr);
    r->clear();
    ASSERT_TRUE (t.network().process (b, nullptr));
    EXPECT_EQ (r->describe(), "process 3");

    // Prepared while bypassed: the children get the block size; the state then changes nothing.
    r->clear();
    t.network().prepareToPlay (44100.0, 512);
    EXPECT_EQ (r->prepares(), juce::StringArray ({ "2/512/44100" }));
}
