/*
 * Exercises the script-side Sampler object by compiling short scripts whose owner is a real
 * sampler with three generated samples. Each test builds a fresh SamplerTree, lets the script pass
 * results to Probe.record, and reads them back with value (i) in the order they were recorded.
 * Other checks look at the sampler and its sounds directly. Effects that can arrive after compile
 * has returned, such as purging or loading and clearing a map, are awaited with pumpUntil. The
 * last test also compiles a script whose owner is no sampler.
 */
#include "tests/scripting/api/ApiTreeFixture.h"

#include "scripting/api/ScriptingApiSampler.h"
#include "sampler/ModulatorSampler.h"
#include "sampler/ModulatorSamplerSound.h"
#include "sampler/SampleMap.h"
#include "vq_core/synth/ModulatorSynthChain.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace SamplerObjectTest
{
using namespace ovra;
using namespace ovra::test;
using ScriptingObjects::ScriptingSamplerSound;

/** A mono sine of a second as a 16-bit WAV file. */
void writeWav (const juce::File& f, double frequency)
{
    // A FileOutputStream on an existing file appends to it, so a leftover file would put stale
    // bytes in front of the new header.
    f.deleteFile();
    juce::WavAudioFormat wav;
    // The writer takes over the stream. Its destruction at the end of the function completes the
    // WAV header and closes the file, so the file can be read as soon as this function returns.
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (f), 44100.0, 1, 16, {}, 0));
    juce::AudioSampleBuffer b (1, 44100);

    for (int i = 0; i < b.getNumSamples(); ++i)
        b.setSample (0, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / 44100.0));

    writer->writeFromAudioSampleBuffer (b, 0, b.getNumSamples());
}

/** A sampler (the script's owner) playing a map of three WAV files in a temporary folder:
    "low" (notes 0-59), "mid" (60-71) and "high" (72-127). */
struct SamplerTree : public ApiTree
{
    // The steps depend on each other: the map needs the sampler and the files it names, and the
    // script is attached to a sampler that already has its map. prepare() comes last, so a test
    // can compile straight after construction.
    SamplerTree() : ApiTree (false)
    {
        sampler = dynamic_cast<ModulatorSampler*> (addModule (mc.root.get(), "StreamingSampler", "Sampler"));

        juce::ValueTree map ("samplemap");
        map.setProperty ("ID", "TestMap", nullptr);

        const struct
        {
            const char* name;
            int lo, hi;
        } sounds[] = { { "low", 0, 59 }, { "mid", 60, 71 }, { "high", 72, 127 } };

        for (auto& s : sounds)
        {
            const auto f = folder.getFile().getChildFile (juce::String (s.name) + ".wav");
            // Integer division: s.lo / 60 is 0, 1 and 1 for the three sounds, which gives 220, 440
            // and 440 Hz.
            writeWav (f, 220.0 * (1 + s.lo / 60));

            juce::ValueTree sample ("sample");
            sample.setProperty ("FileName", f.getFullPathName(), nullptr);
            // The middle of the key range, rounded down: 29 for "low", 65 for "mid" and 99 for
            // "high".
            sample.setProperty ("Root", (s.lo + s.hi) / 2, nullptr);
            sample.setProperty ("LoKey", s.lo, nullptr);
            sample.setProperty ("HiKey", s.hi, nullptr);
            // All three sounds cover the whole velocity range, so the note alone decides which one
            // is meant.
            sample.setProperty ("LoVel", 0, nullptr);
            sample.setProperty ("HiVel", 127, nullptr);
            sample.setProperty ("RRGroup", 1, nullptr);
            map.appendChild (sample, nullptr);
        }

        sampler->getSampleMap()->loadFromValueTree (map);
        attachScript (sampler);
        prepare();
    }

    // The index follows the order in which the map was built: 0 is "low", 1 is "mid" and 2 is
    // "high". The tests rely on this order.
    ModulatorSamplerSound* sound (int i) const { return sampler->getSamplerSound (i); }

    juce::TemporaryFile folder { "samplerobject" };
    // TemporaryFile only picks an unused name, so the folder has to be created here. Members are
    // initialised in declaration order and before the constructor body, so this must stay below
    // folder, and the folder exists by the time the WAV files are written.
    bool folderMade = folder.getFile().createDirectory().wasOk();
    ModulatorSampler* sampler = nullptr;
};

// All steps run in one script, so each starts from the selection the step before has left.
// Reordering the table changes the expected counts: "add:high" gives 2 only because "low" is
// already selected.
TEST (SamplerObject, SelectionExpressions)
{
    SamplerTree t;
    // The counts in the table assume three loaded sounds, so the test stops here if the map did
    // not load.
    ASSERT_EQ (t.sampler->getNumSamplerSounds(), 3);

    const struct
    {
        const char* expression;
        int selected;
    } steps[] = {
        { ".*", 3 },       // a pattern that matches any text
        { "low", 1 },      // plain: replaces
        { "add:high", 2 }, // adds
        { "add:low", 2 },  // already selected
        { "sub:low", 1 },  // removes
        { "add:[", 1 },    // invalid after a prefix: unchanged
        { "sub:[", 1 },
        { "[", 0 },        // invalid and plain: emptied
    };

    // Each step adds one selectSounds and one record, so the probe value at index i belongs to
    // steps[i].
    juce::String script;
    for (auto& s : steps)
        script << "Sampler.selectSounds(\"" << s.expression << "\");\nProbe.record(Sampler.getNumSelectedSounds());\n";

    ASSERT_TRUE (t.compile (script).result.wasOk());
    // A missing or extra value would shift every later comparison, so the size is asserted before
    // the values are read.
    ASSERT_EQ (t.p->probe.size(), (int) std::size (steps));

    for (int i = 0; i < (int) std::size (steps); ++i)
        EXPECT_EQ ((int) t.value (i), steps[i].selected) << steps[i].expression;
}

// Reading and writing use different indexes. getSoundProperty counts through the sampler's sounds,
// while setSoundProperty counts through the selection: with only "high" selected, index 0 writes
// to sound 2 but reads from sound 0.
TEST (SamplerObject, PropertiesAreReadFromTheSamplerAndWrittenToTheSelection)
{
    SamplerTree t;
    ASSERT_TRUE (t.compile ("Sampler.selectSounds(\"high\");\n"
                            "Sampler.setSoundProperty(0, Sampler.Volume, -6);\n"
                            "Probe.record(Sampler.getSoundProperty(Sampler.Volume, 0));\n"
                            "Probe.record(Sampler.getSoundProperty(Sampler.HiKey, 2));\n"
                            "Probe.record(Sampler.getSoundProperty(Sampler.HiKey, 3));\n"
                            "Sampler.selectSounds(\"low|mid\");\n"
                            "Sampler.setSoundPropertyForSelection(Sampler.Pan, 10);\n"
                            "Sampler.setSoundPropertyForAllSamples(Sampler.Pitch, 7);\n"
                            "Probe.record(Sampler.Reversed);\n")
                     .result.wasOk());

    EXPECT_EQ ((int) t.sound (2)->getSoundProperty ("Volume"), -6);
    EXPECT_EQ ((int) t.value (0), (int) t.sound (0)->getSoundProperty ("Volume"));
    // The comparison above would also hold if the write had reached sound 0 as well, so this rules
    // that out.
    EXPECT_NE ((int) t.value (0), -6);
    EXPECT_EQ ((int) t.value (1), 127);
    // Index 3 is one past the last sound; the read gives an undefined value and the script runs
    // on.
    EXPECT_TRUE (t.value (2).isVoid());
    // The property names are number constants in the script. This pins one of them, so a change in
    // their numbering shows up here.
    EXPECT_EQ ((int) t.value (3), 22);

    // Sound 2 is outside the "low|mid" selection. Its expected value is its own current pan, so
    // the loop proves nothing about it; the comparison with 10 after the loop does.
    const int pans[] = { 10, 10, (int) t.sound (2)->getSoundProperty ("Pan") };
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ ((int) t.sound (i)->getSoundProperty ("Pan"), pans[i]) << i;
        EXPECT_EQ ((int) t.sound (i)->getSoundProperty ("Pitch"), 7) << i;
    }
    EXPECT_NE (pans[2], 10);
}

// The argument's type decides the result. An array gives one entry per index, with duplicates kept
// and an unbound entry where no sound exists; the number -1 gives all the sounds, but [-1] gives a
// single unbound entry. A double or a string gives an empty list. The expression "i" matches "mid"
// and "high", hence 2.
TEST (SamplerObject, SamplesFromIndexesAndExpressions)
{
    const struct
    {
        const char* call;
        int count;
        int unboundAt; // index of a Sample bound to no sound, -1 for none
    } cases[] = {
        { "Sampler.createSelectionFromIndexes([0, 0, 999])", 3, 2 },
        { "Sampler.createSelectionFromIndexes([-1])", 1, 0 },
        { "Sampler.createSelectionFromIndexes(-1)", 3, -1 },
        { "Sampler.createSelectionFromIndexes(1)", 1, -1 },
        { "Sampler.createSelectionFromIndexes(2.0)", 0, -1 },
        { "Sampler.createSelectionFromIndexes(\"0\")", 0, -1 },
        { "Sampler.createSelection(\"i\")", 2, -1 },
        { "Sampler.createSelection(\"sub:i\")", 0, -1 },
        { "Sampler.createListFromScriptSelection()", 1, -1 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.call);
        // A new tree for each case, so that no selection carries over from the case before.
        SamplerTree t;
        // Selecting "mid" first gives createListFromScriptSelection its one entry. The count
        // recorded after the call shows whether the call has changed that selection.
        ASSERT_TRUE (t.compile (juce::String ("Sampler.selectSounds(\"mid\");\nProbe.record(") + c.call + ");\n"
                                + "Probe.record(Sampler.getNumSelectedSounds());\n")
                         .result.wasOk());

        const auto list = t.value (0);
        ASSERT_TRUE (list.isArray());
        ASSERT_EQ (list.size(), c.count);

        for (int i = 0; i < list.size(); ++i)
        {
            auto* sample = dynamic_cast<ScriptingSamplerSound*> (list[i].getObject());
            ASSERT_NE (sample, nullptr);
            // With unboundAt at -1 the right side is false for every i, so each entry must have a
            // sound.
            EXPECT_EQ (sample->getSound() == nullptr, i == c.unboundAt) << i;
        }

        // createSelection leaves the script selection alone.
        EXPECT_EQ ((int) t.value (1), 1);
    }

    SamplerTree t;
    ASSERT_TRUE (t.compile ("Probe.record(Sampler.createSelectionFromIndexes([0, 0]));").result.wasOk());
    // The second entry of [0, 0] refers to the same sound as the first, not to the next one.
    EXPECT_EQ (dynamic_cast<ScriptingSamplerSound*> (t.value (0)[1].getObject())->getSound(), t.sound (0));
}

// The manual group methods take effect only after enableRoundRobin (false). Until then
// getRRGroupsForMessage answers 0 and setActiveGroup is ignored, so the order of the script lines
// matters.
TEST (SamplerObject, RoundRobinMethodsWaitForManualGroups)
{
    SamplerTree t;
    ASSERT_TRUE (t.compile ("Probe.record(Sampler.getRRGroupsForMessage(60, 100));\n" // 0: round robin on
                            "Sampler.setActiveGroup(2);\n"
                            "Sampler.enableRoundRobin(false);\n"
                            "Sampler.refreshRRMap();\n"
                            "Probe.record(Sampler.getRRGroupsForMessage(128, 0));\n"  // 1
                            "Probe.record(Sampler.getRRGroupsForMessage(-1, 0));\n"   // 2
                            "Probe.record(Sampler.getRRGroupsForMessage(60, 100));\n" // 3
                            "Sampler.setActiveGroup(0);\n")
                     .result.wasOk());

    EXPECT_EQ ((int) t.value (0), 0);
    // Notes 128 and -1 lie outside 0 to 127 and give -1, which a script can tell apart from the 0
    // it gets while round robin is on.
    EXPECT_EQ ((int) t.value (1), -1);
    EXPECT_EQ ((int) t.value (2), -1);
    EXPECT_EQ ((int) t.value (3), 1);
    EXPECT_FALSE (t.sampler->isRoundRobinEnabled());
    EXPECT_EQ (t.sampler->getCurrentRRGroup(), 0);

    // The group amount is 1: group 2 is refused, no lower bound.
    ASSERT_TRUE (t.compile ("Sampler.enableRoundRobin(false);\nSampler.setActiveGroup(-3);\nSampler.setActiveGroup(2);").result.wasOk());
    EXPECT_EQ (t.sampler->getCurrentRRGroup(), -3);

    // With round robin on again, setActiveGroup changes nothing.
    ASSERT_TRUE (t.compile ("Sampler.enableRoundRobin(true);\nSampler.setActiveGroup(1);").result.wasOk());
    // The sampler keeps its group when the script is compiled again, so -3 is what the previous
    // script left. Had the call worked, this would be 1.
    EXPECT_EQ (t.sampler->getCurrentRRGroup(), -3);
}

// How often the purger runs can't be read directly. The test therefore sets a sound's purge flag
// by hand to the opposite of the requested state and watches whether it gets overwritten.
TEST (SamplerObject, PurgingAMicPositionTwiceTriggersThePurgerOnce)
{
    SamplerTree t;
    t.sampler->setMicPositionName (0, "Close");

    // One mic position and no static matrix: not a multi-mic sampler.
    ASSERT_TRUE (t.compile ("Probe.record(Sampler.getMicPositionName(0));\nSampler.purgeMicPosition(\"Close\", true);").result.wasOk());
    EXPECT_EQ (t.value (0).toString(), "");
    // The purge request above had no effect: the channel is still enabled.
    EXPECT_TRUE (t.sampler->getChannelData (0).enabled.load());

    const auto purge = [&t] (bool shouldPurge)
    {
        // Emptied first, so that value (0) and value (1) belong to this run and not to an earlier
        // one.
        t.p->probe.clear();
        return t.compile (juce::String ("Sampler.setUseStaticMatrix(true);\nSampler.purgeMicPosition(\"Close\", ")
                          + (shouldPurge ? "true" : "false") + ");\nProbe.record(Sampler.isMicPositionPurged(0));\n"
                          + "Probe.record(Sampler.getMicPositionName(5));\n")
            .result.wasOk();
    };

    ASSERT_TRUE (purge (true));
    EXPECT_TRUE ((bool) t.value (0));
    // Index 5 is past the only mic position, yet the name of position 0 comes back.
    EXPECT_EQ (t.value (1).toString(), "Close");
    // This has to be reached before the flag is cleared by hand below; a purger still on its way
    // would set it again and look like a second run.
    ASSERT_TRUE (pumpUntil ([&] { return t.sound (0)->isChannelPurged (0); }));

    // The purger applies the flags to the sounds; a second run would purge the channel again.
    t.sound (0)->setChannelPurged (0, false);
    ASSERT_TRUE (purge (true));
    // The condition is never true, so this pumps for the whole time span and gives an unwanted
    // second run the chance to show itself.
    pumpUntil ([] { return false; }, 200);
    EXPECT_FALSE (t.sound (0)->isChannelPurged (0));

    // Restoring is a change again: the purger runs and brings the sounds in line.
    t.sound (0)->setChannelPurged (0, true);
    ASSERT_TRUE (purge (false));
    EXPECT_FALSE ((bool) t.value (0));
    EXPECT_TRUE (pumpUntil ([&] { return ! t.sound (0)->isChannelPurged (0); }));
}

TEST (SamplerObject, MapsAttributesAndAnUnboundObject)
{
    SamplerTree t;
    ASSERT_TRUE (t.compile ("Probe.record(Sampler.getCurrentSampleMapId());\n"
                            "Probe.record(Sampler.isNoteNumberMapped(65));\n"
                            "Probe.record(Sampler.getNumAttributes() > 0);\n"
                            "Probe.record(Sampler.saveCurrentSampleMap(\"x\"));\n"
                            "Probe.record(Sampler.clearSampleMap());\n")
                     .result.wasOk());
    EXPECT_EQ (t.value (0).toString(), "TestMap");
    EXPECT_TRUE ((bool) t.value (1));
    EXPECT_TRUE ((bool) t.value (2));
    EXPECT_FALSE ((bool) t.value (3));
    EXPECT_TRUE ((bool) t.value (4));
    // clearSampleMap has already returned true to the script, but the sounds may go later, so
    // their number is polled.
    EXPECT_TRUE (pumpUntil ([&] { return t.sampler->getNumSamplerSounds() == 0; }));

    // A map file of its own, loaded by name: the load goes to the sample-loading thread.
    SamplerTree u;
    // ValueTree objects share their data, so without the copy the edits below would change the map
    // the sampler is using.
    auto map = u.sampler->getSampleMap()->getValueTree().createCopy();
    map.setProperty ("ID", "OtherMap", nullptr);
    // Dropping "low" leaves two samples, so a count of 2 can only come from the new map and not
    // from the three sounds loaded at the start.
    map.removeChild (0, nullptr);
    const auto xml = u.folder.getFile().getChildFile ("OtherMap.xml");
    ASSERT_TRUE (xml.replaceWithText (map.toXmlString()));
    // The empty name comes first: it must neither fail the compile nor keep the load after it from
    // arriving.
    ASSERT_TRUE (u.compile ("Sampler.loadSampleMap(\"\");\n"
                            "Sampler.loadSampleMap(\"" + xml.getFullPathName() + "\");\n")
                     .result.wasOk());
    EXPECT_TRUE (pumpUntil ([&] { return u.sampler->getNumSamplerSounds() == 2; }));
    EXPECT_EQ (u.sampler->getSampleMap()->getValueTree().getProperty ("ID").toString(), "OtherMap");

    // A script whose owner is no sampler gets an unbound object.
    ApiTree sine;
    sine.prepare();
    ASSERT_TRUE (sine.compile ("Probe.record(Sampler.getNumSelectedSounds());\n"
                               "Probe.record(Sampler.getNumMicPositions());\n"
                               "Probe.record(Sampler.getCurrentSampleMapId());\n"
                               "Probe.record(Sampler.clearSampleMap());\n"
                               "Probe.record(Sampler.getSoundProperty(1, 0));\n"
                               "Probe.record(Sampler.getSampleMapList());\n"
                               "Probe.record(Sampler.createSelection(\".*\"));\n"
                               "Probe.record(Sampler.getRRGroupsForMessage(60, 100));\n"
                               "Sampler.loadSampleMap(\"\");\n")
                     .result.wasOk());
    // -1 and not 0, so a script can tell a missing sampler from an empty selection, which gives 0.
    EXPECT_EQ ((int) sine.value (0), -1);
    EXPECT_EQ ((int) sine.value (1), 0);
    EXPECT_EQ (sine.value (2).toString(), "");
    EXPECT_FALSE ((bool) sine.value (3));
    EXPECT_TRUE (sine.value (4).isVoid());
    // The list of maps is still an array without a sampler, while createSelection, checked next,
    // gives an undefined value.
    EXPECT_TRUE (sine.value (5).isArray());
    EXPECT_TRUE (sine.value (6).isVoid());
    EXPECT_EQ ((int) sine.value (7), 0);
}
} // namespace SamplerObjectTest
