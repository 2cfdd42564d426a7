// The controller-driven time-variant modulators (MIDI controller, pitch wheel, CC ducker) in the
// gain chain of a sine generator, fed with events through the render.

#include "tests/vq_modules/synthesisers/SynthRenderRig.h"

#include "frontend/automation/MacroManager.h"
#include "vq_modules/modulators/controllers/CCDucker.h"
#include "vq_modules/modulators/controllers/ControlModulator.h"
#include "vq_modules/modulators/controllers/PitchwheelModulator.h"
#include "vq_modules/synthesisers/SineSynth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace controllerModulatorsTest
{

using namespace ovra;
using Type = OvraEvent::Type;

// Checks how modulators turn events into control values, mostly inside a playing synth and
// otherwise on a bare modulator. ControllerRig builds the synth, starts a note and renders one
// block, so an event passed to send meets a running voice and its effect is read from the
// modulator afterwards. The glide test and most ducker tests skip the synth: they prepare the
// modulator, hand it events directly and pull values with referToScratch followed by computeBlock.
// A control value covers 8 samples, so one block of 512 samples holds 64 of them.
constexpr int block = 512;

OvraEvent makeEvent (Type t, int number, int value, int channel = 1)
{
    return OvraEvent (t, (juce::uint8) number, (juce::uint8) value, (juce::uint8) channel);
}

OvraEvent wheel (int position, int channel = 1)
{
    // The two data bytes start at 0 because setPitchWheelValue supplies the whole position, 0 to
    // 16383, which does not fit in one byte.
    OvraEvent e (Type::PitchBend, 0, 0, (juce::uint8) channel);
    e.setPitchWheelValue (position);
    return e;
}

/** One modulator of type T in the gain chain of a sine generator that plays a note. */
template <class T>
struct ControllerRig
{
    explicit ControllerRig (double sampleRate = 44100.0) : rig (sampleRate, block)
    {
        synth = &rig.add<SineSynth> ("sine", 2);
        mod = new T (&rig.mc, "mod", Modulation::Mode::Gain);
        synth->getGainModulatorChain()->getHandler()->add (mod, nullptr);
        // The note starts and one block passes before a test sends anything, so the modulator is
        // already being rendered when its first event arrives.
        rig.noteOn (60);
        rig.render (block);
    }

    void set (int index, float value) { mod->setAttribute (index, value, juce::dontSendNotification); }

    /** Renders one block with the event. */
    void send (const OvraEvent& e, int numSamples = block)
    {
        rig.addEvent (e);
        rig.render (numSamples);
    }

    // The MPE switch lives in the main controller's shared data, not in the modulator, so it can
    // be flipped between two events of the same rig.
    void setMpe (bool on) { rig.mc.getMacroManager().getMidiControlAutomationHandler()->getMPEData().setMpeMode (on); }

    // Declared first because synth and mod are built from it. Both are plain pointers that this
    // struct never deletes; mod is handed to the gain chain's handler.
    test::SynthRenderRig rig;
    SineSynth* synth = nullptr;
    T* mod = nullptr;
};

// ------------------------------------------------------------------------------ MIDI controller

TEST (ControlModulator, TakesOnlyItsControllerAndMapsIt)
{
    // In the rows that expect 1.0 the event must be ignored, as 1.0 is the value the modulator
    // holds before any event. The wheel at 16383 is the exception: it maps to 1.0 itself.
    struct Case { int controller; bool inverted; OvraEvent event; float expected; };
    const Case cases[] = {
        { 1, false, makeEvent (Type::Controller, 1, 64), 64.0f / 127.0f },
        { 1, true, makeEvent (Type::Controller, 1, 64), 1.0f - 64.0f / 127.0f },
        { 1, false, makeEvent (Type::Controller, 2, 64), 1.0f },          // another controller
        { 1, false, makeEvent (Type::NoteOff, 1, 64), 1.0f },             // a note-off never moves it
        { 128, false, makeEvent (Type::Aftertouch, 0, 100), 100.0f / 127.0f },
        { 128, false, makeEvent (Type::Controller, 128 & 0x7f, 100), 1.0f }, // 128 takes only aftertouch
        { 128, false, makeEvent (Type::Controller, 1, 100), 1.0f },
        { 129, false, wheel (8192), 8192.0f / 16383.0f },
        { 129, false, wheel (16383), 1.0f },
        { 129, false, makeEvent (Type::Aftertouch, 0, 100), 1.0f },
    };

    for (const auto& c : cases)
    {
        ControllerRig<ControlModulator> r;
        r.set (ControlModulator::ControllerNumber, (float) c.controller);
        r.set (ControlModulator::Inverted, c.inverted ? 1.0f : 0.0f);
        // Without smoothing, the current value must equal the target after a single block, so both
        // can be checked against the same number.
        r.set (ControlModulator::SmoothTime, 0.0f);
        r.send (c.event);
        EXPECT_FLOAT_EQ (r.mod->getTargetValue(), c.expected) << "controller " << c.controller << " " << c.event.getTypeAsString();
        EXPECT_FLOAT_EQ (r.mod->getCurrentValue(), c.expected) << "SmoothTime 0 jumps";
    }
}

TEST (ControlModulator, GlidesAndThenHoldsTheExactTarget)
{
    ControllerRig<ControlModulator> r;
    r.send (makeEvent (Type::Controller, 1, 0)); // 200 ms from 1 towards 0
    // By the one-pole formula of the next test, 200 ms gives b = 0.9943, and 64 values bring the
    // output from 1 to about 0.69, well inside both bounds.
    const float first = r.mod->getCurrentValue();
    EXPECT_GT (first, 0.0f);
    EXPECT_LT (first, 1.0f);

    // The glide comes within 0.001 after roughly 1,213 control values, about 9,700 samples, so
    // 44,100 samples leave a long stretch at the target.
    r.rig.render (44100);
    EXPECT_EQ (r.mod->getCurrentValue(), 0.0f) << "once within 0.001 the output is the target itself";
    EXPECT_EQ (r.mod->getCurrentValue(), 0.0f);
}

TEST (ControlModulator, TheGlideIsTheSameWhateverTheBlocks)
{
    // Whether a value glides or holds the target is decided value by value: the controller's
    // values are the same for every block length (in control values, 1 to 512) and follow the
    // one-pole glide in double precision, y = (1 - b) x + b y', until within 0.001 of the target.
    constexpr int numValues = 4096;
    constexpr double smoothMs = 20.0, controlRate = 44100.0 / 8.0;
    // With 20 ms, b = exp(-2 pi * 50 / 5512.5), about 0.9446.
    const double b = std::exp (-2.0 * juce::MathConstants<double>::pi * (1000.0 / smoothMs) / controlRate);

    std::vector<double> model;
    // The target is 0, so the (1 - b) x term drops out and only b * y remains. The distance is
    // tested before each step, so one value below 0.001 still comes out: the 122nd is about
    // 0.00096 and the 123rd is exactly 0.
    for (double y = 1.0; (int) model.size() < numValues;)
        model.push_back (y = std::abs (y) > 0.001 ? b * y : 0.0);

    std::vector<float> reference;

    for (int blockValues = 1; blockValues <= 512; ++blockValues)
    {
        // A fresh modulator for each block length, so every run starts its glide from 1 with no
        // state left from the run before.
        test::TestMainController mc;
        ControlModulator mod (&mc, "wheel", Modulation::Mode::Gain);
        mod.setAttribute (ControlModulator::SmoothTime, (float) smoothMs, juce::dontSendNotification);
        // 4096 samples are 512 control values, the longest block the loop asks for.
        mod.prepareToPlay (44100.0, 4096);
        mod.handleEvent (makeEvent (Type::Controller, 1, 0)); // from 1 towards 0

        std::vector<float> values (numValues), scratch (512);
        for (int done = 0; done < numValues; done += blockValues)
        {
            // The last block is cut short when the length does not divide 4096: blocks of 3 end
            // with a single value.
            const int n = std::min (blockValues, numValues - done);
            mod.referToScratch (scratch.data(), n);
            mod.computeBlock (0, n);
            std::copy (scratch.begin(), scratch.begin() + n, values.begin() + done);
        }

        // Blocks of one value run first and become the reference. Only they are held against the
        // double-precision model, with a tolerance; all longer blocks must match them exactly.
        if (reference.empty())
        {
            reference = values;
            for (int k = 0; k < numValues; ++k)
                ASSERT_NEAR (values[(size_t) k], model[(size_t) k], 2.0e-6) << "value " << k;
            continue;
        }

        const auto m = std::mismatch (values.begin(), values.end(), reference.begin());
        ASSERT_TRUE (m.first == values.end()) << "blocks of " << blockValues << " values differ at value " << (m.first - values.begin());
    }
}

TEST (ControlModulator, WithMpeOnOnlyTheFirstChannelCounts)
{
    ControllerRig<ControlModulator> r;
    r.set (ControlModulator::SmoothTime, 0.0f);
    r.setMpe (true);
    r.send (makeEvent (Type::Controller, 1, 10, 2));
    EXPECT_EQ (r.mod->getTargetValue(), 1.0f);
    r.send (makeEvent (Type::Controller, 1, 10, 1));
    EXPECT_FLOAT_EQ (r.mod->getTargetValue(), 10.0f / 127.0f);

    // With MPE off again the same modulator takes channel 2, so the channel filter follows the
    // switch at the time of the event.
    r.setMpe (false);
    r.send (makeEvent (Type::Controller, 1, 20, 2));
    EXPECT_FLOAT_EQ (r.mod->getTargetValue(), 20.0f / 127.0f);
}

TEST (ControlModulator, StoredStateAndDefaultValue)
{
    ControllerRig<ControlModulator> r;
    r.set (ControlModulator::DefaultValue, 64.0f);
    EXPECT_FLOAT_EQ (r.mod->getTargetValue(), 64.0f / 127.0f) << "as if the controller had sent it";

    r.set (ControlModulator::UseTable, 1.0f);
    r.mod->getTable (0)->setTablePoint (1, 1.0f, 0.5f, 0.5f);
    auto v = r.mod->exportAsValueTree();
    EXPECT_TRUE (v.hasProperty ("ControllerTableData"));
    EXPECT_EQ ((double) v.getProperty ("DefaultValue"), 64.0);

    ControllerRig<ControlModulator> copy;
    copy.mod->restoreFromValueTree (v);
    EXPECT_EQ (copy.mod->getAttribute (ControlModulator::UseTable), 1.0f);
    EXPECT_EQ (copy.mod->getTable (0)->getTableValue (511), r.mod->getTable (0)->getTableValue (511));

    // Without "DefaultValue" the default is 0: the target 0 for a controller, 1 when inverted.
    for (bool inverted : { false, true })
    {
        // The copy still holds the default of 64 from the first restore, so a target of 0 or 1
        // shows that a missing key overwrites the old value. Dropping UseTable as well keeps the
        // table, which now ends at 0.5, out of the result.
        auto partial = r.mod->exportAsValueTree();
        partial.removeProperty ("DefaultValue", nullptr);
        partial.removeProperty ("UseTable", nullptr);
        partial.setProperty ("Inverted", inverted ? 1.0 : 0.0, nullptr);
        copy.mod->restoreFromValueTree (partial);
        EXPECT_EQ (copy.mod->getTargetValue(), inverted ? 1.0f : 0.0f);
    }

    EXPECT_EQ (copy.mod->getAttribute (5), -1.0f);
}

// ---------------------------------------------------------------------------------- pitch wheel

TEST (PitchwheelModulator, FollowsTheWheelOnly)
{
    // The wheel's middle, 8192 / 16383, is about 0.50003 and not the 0.5 held before any bend, so
    // the first row proves that the event arrived. With the table, 16367 / 16383 * 127 is 126.88,
    // cut to entry 126.
    struct Case { bool inverted, useTable; OvraEvent event; float expected; };
    const Case cases[] = {
        { false, false, wheel (8192), 8192.0f / 16383.0f },
        { false, false, wheel (0), 0.0f },
        { false, false, wheel (16383), 1.0f },
        { true, false, wheel (16383), 0.0f },
        { false, true, wheel (16383), 127.0f / 128.0f },  // input 1.0: entry 127
        { false, true, wheel (16367), 126.0f / 128.0f },  // input 0.999: entry 126, truncated
        { false, false, makeEvent (Type::Controller, 1, 0), 0.5f },
        { false, false, makeEvent (Type::Aftertouch, 0, 0), 0.5f },
    };

    for (const auto& c : cases)
    {
        ControllerRig<PitchwheelModulator> r;
        EXPECT_EQ (r.mod->getCurrentValue(), 0.5f) << "the wheel's centre before any bend";
        r.set (PitchwheelModulator::SmoothTime, 0.0f);
        r.set (PitchwheelModulator::Inverted, c.inverted ? 1.0f : 0.0f);
        r.set (PitchwheelModulator::UseTable, c.useTable ? 1.0f : 0.0f);
        r.send (c.event);
        EXPECT_FLOAT_EQ (r.mod->getTargetValue(), c.expected) << c.event.getPitchWheelValue() << " " << c.event.getTypeAsString();
        EXPECT_FLOAT_EQ (r.mod->getCurrentValue(), c.expected);
    }
}

TEST (PitchwheelModulator, WithMpeOnBendsOfOtherChannelsChangeNothing)
{
    ControllerRig<PitchwheelModulator> r;
    r.setMpe (true);
    r.send (wheel (0, 2));
    EXPECT_EQ (r.mod->getTargetValue(), 0.5f);
    r.send (wheel (0, 1));
    EXPECT_EQ (r.mod->getTargetValue(), 0.0f);

    auto v = r.mod->exportAsValueTree();
    // UseTable was never switched on here, and the table data is then left out of the stored
    // state.
    EXPECT_FALSE (v.hasProperty ("PitchwheelTableData"));
    EXPECT_EQ ((double) v.getProperty ("SmoothTime"), 200.0);
}

// ------------------------------------------------------------------------------------ CC ducker

/** The ducker on its own, block by block of control values, as its chain renders it. */
struct DuckerValues
{
    explicit DuckerValues (CCDucker& d) : ducker (d) {}

    float next()
    {
        // The output is pointed at scratch before each computeBlock. Taking one value per call
        // lets a test read the ducker's position after every single value.
        ducker.referToScratch (scratch, 1);
        ducker.computeBlock (0, 1);
        return scratch[0];
    }

    CCDucker& ducker;
    float scratch[1] {};
};

TEST (CCDucker, APassSpansEightTimesItsTimeInControlValues)
{
    test::SynthRenderRig rig (48000.0, block);
    CCDucker d (&rig.mc, "duck", Modulation::Mode::Gain);
    d.prepareToPlay (48000.0, block);
    // The step is table entries per control value, but the 100 ms are counted as 4,800 audio
    // samples. As a control value lasts 8 samples, the pass takes 4,800 values, or 0.8 s.
    EXPECT_FLOAT_EQ (d.getStep(), 512.0f / 4800.0f); // 100 ms at the audio rate
    DuckerValues values (d);

    // The pass that runs after the first preparation: the default table rises from 0 to 1.
    int length = 0;

    // The limit of 10,000 ends the loop if the pass never does; the length check below then fails.
    while (d.getPosition() != CCDucker::noPass && length < 10000)
    {
        values.next();
        ++length;
    }

    EXPECT_NEAR (length, 4800, 2);
    EXPECT_EQ (values.next(), 1.0f) << "no smoothing: back to 1.0 at once";

    // A matching controller restarts a running pass at 0; other events change nothing.
    d.handleEvent (makeEvent (Type::Controller, 1, 0));

    // 1,000 values move the position to about 106.7 of 512 entries, so the pass is still running
    // when the other events arrive.
    for (int i = 0; i < 1000; ++i)
        values.next();

    for (const auto& e : { makeEvent (Type::Controller, 2, 127), makeEvent (Type::NoteOn, 60, 127), wheel (0) })
        d.handleEvent (e);

    EXPECT_NEAR (d.getPosition(), 1000.0f * d.getStep(), 0.01f);
    d.handleEvent (makeEvent (Type::Controller, 1, 127, 5)); // the value and channel do not matter
    // The position is back at 0 as soon as the event is handled, before another value is computed.
    EXPECT_EQ (d.getPosition(), 0.0f);
    EXPECT_NEAR (values.next(), 0.0f, 1.0e-6f);
}

TEST (CCDucker, SmoothedReturnEndsOnExactlyOne)
{
    test::SynthRenderRig rig (48000.0, block);
    CCDucker d (&rig.mc, "duck", Modulation::Mode::Gain);
    d.setAttribute (CCDucker::DuckingTime, 10.0f, juce::dontSendNotification);
    d.setAttribute (CCDucker::SmoothingTime, 5.0f, juce::dontSendNotification);
    d.prepareToPlay (48000.0, block);
    d.getTable (0)->setTablePoint (1, 1.0f, 0.0f, 0.5f); // a constant 0: a full duck

    DuckerValues values (d);

    // At 10 ms the pass takes about 480 values, and the table holds the output down until its end.
    while (d.getPosition() != CCDucker::noPass)
        values.next();

    float previous = values.next();
    EXPECT_LT (previous, 0.999f);
    int settled = -1;

    for (int i = 0; i < 20000 && settled < 0; ++i)
    {
        const float v = values.next();
        ASSERT_GE (v, previous) << "it glides back up";
        previous = v;

        if (v == 1.0f)
            settled = i;
    }

    // An index above 0 means that 1.0 was not reached at once, so the return really was a glide.
    // The comparison is exact: coming close to 1.0 is not enough.
    ASSERT_GT (settled, 0);
    EXPECT_EQ (values.next(), 1.0f);
}

TEST (CCDucker, AttributesAndStoredState)
{
    test::SynthRenderRig rig;
    CCDucker d (&rig.mc, "duck", Modulation::Mode::Gain);
    EXPECT_EQ (d.getDescription(), "deprecated");
    EXPECT_EQ (d.getNumParameters(), 0);
    EXPECT_EQ (d.getDefaultValue (CCDucker::DuckingTime), 100.0f);
    EXPECT_EQ (d.getAttribute (7), 0.0f);

    // The fraction is dropped, not rounded: 64.7 comes back as 64 from the restored copy.
    d.setAttribute (CCDucker::CCNumber, 64.7f, juce::dontSendNotification);
    d.setAttribute (CCDucker::DuckingTime, 250.0f, juce::dontSendNotification);
    const auto v = d.exportAsValueTree();

    CCDucker copy (&rig.mc, "duck", Modulation::Mode::Gain);
    copy.restoreFromValueTree (v);
    EXPECT_EQ (copy.getAttribute (CCDucker::CCNumber), 64.0f);
    EXPECT_EQ (copy.getAttribute (CCDucker::DuckingTime), 250.0f);

    auto partial = v.createCopy();
    partial.removeProperty ("DuckingTime", nullptr);
    // The copy holds 250 at this point and the default is 100, so the 0 can only come from the
    // restore itself.
    copy.restoreFromValueTree (partial);
    EXPECT_EQ (copy.getAttribute (CCDucker::DuckingTime), 0.0f) << "a missing key restores 0";
}

TEST (CCDucker, DucksTheSoundOfItsGenerator)
{
    ControllerRig<CCDucker> r (48000.0);

    // Past the first pass (38,400 samples at 48 kHz), the note sounds at full level ...
    r.rig.render (48000);
    const auto full = test::rms (r.rig.renderLeft (block * 4));
    EXPECT_GT (full, 0.01);

    // ... and controller 1 starts a pass whose table starts at 0.
    r.rig.addEvent (makeEvent (Type::Controller, 1, 127));
    // These 2,048 samples are 256 control values, which take the pass only to entry 27 of 512. The
    // rising table is still near 0.05 there, far below the limit of 0.2.
    const auto ducked = test::rms (r.rig.renderLeft (block * 4));
    EXPECT_LT (ducked, 0.2 * full);
}

} // namespace controllerModulatorsTest
