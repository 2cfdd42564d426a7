/*
 * Exercises the script content's waveform component against an audio looper and against a script
 * processor that holds audio files itself. The fixture writes WAV files into a scoped home and
 * adds the looper; a test then compiles a script and moves state between component and module with
 * exportAsValueTree and restoreFromValueTree. File name and range are read back from the looper,
 * so the checks restore edited copies of one exported tree. Checks within a test build on each
 * other: what one restore leaves in the looper is the starting point of the next.
 */
#include "tests/scripting/components/ComponentTestHelpers.h"

#include "pools/AudioSampleProcessor.h"
#include "tests/scripting/api/ApiTreeFixture.h"
#include "tests/support/TestPaths.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace AudioWaveformTest
{
using namespace ovra;
using namespace ovra::test;
using Waveform = ScriptingApi::Content::ScriptAudioWaveform;

/** A 6000-sample WAV in the user's audio-file folder, an audio looper holding it and a waveform
    connected to the looper. The home comes first: the controller finds its folders through it. */
struct Waveforms : public ::testing::Test
{
    Waveforms()
    {
        p = new FrontScriptProcessor (&mc);
        mc.synth->getMidiProcessorChain()->getHandler()->add (p, nullptr);
        looperModule = addModule (mc.root.get(), "AudioLooper", "Looper");
        // Null if the module is no AudioSampleProcessor. A constructor can't hold an ASSERT, so
        // that is left to the tests.
        looper = dynamic_cast<AudioSampleProcessor*> (looperModule);

        const auto folder = home.appData().getChildFile ("AudioFiles");
        write (folder.getChildFile ("long.wav"), 6000);
        write (folder.getChildFile ("short.wav"), 1000);
        write (outside, 1000);
    }

    static void write (const juce::File& f, int length)
    {
        // The output stream creates the file but not its folders.
        f.getParentDirectory().createDirectory();
        juce::WavAudioFormat wav;
        // The writer owns the stream. Its destruction at the end of this method completes the WAV
        // header, so the file is whole once write returns.
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (f), 44100.0, 1, 16, {}, 0));
        juce::AudioBuffer<float> b (1, length);
        b.clear();
        writer->writeFromAudioSampleBuffer (b, 0, length);
    }

    // Returns null when "W" is missing or of another type, so callers assert on the result. EXPECT
    // is used here because ASSERT needs a function returning void.
    Waveform* compileWaveform()
    {
        EXPECT_TRUE (p->compileNow ({ "const var w = Content.addAudioWaveform(\"W\", 0, 0);\nw.set(\"processorId\", \"Looper\");\n", "", "",
                                     "function onControl(number, value)\n{\n}\n" })
                         .result.wasOk());
        return dynamic_cast<Waveform*> (p->component ("W"));
    }

    ScopedHome home;
    AudioTestController mc;
    FrontScriptProcessor* p = nullptr;
    Processor* looperModule = nullptr;
    AudioSampleProcessor* looper = nullptr;
    // Has to stay below home, whose folder its initializer reads: members are built in declaration
    // order.
    juce::File outside { home.temp.dir.getChildFile ("outside.wav") };
};

TEST_F (Waveforms, TheLoopersFileAndRangeTravelWithTheComponent)
{
    ASSERT_NE (looper, nullptr);
    auto* w = compileWaveform();
    ASSERT_NE (w, nullptr);
    ASSERT_EQ (w->getAudioProcessor(), looper);

    looper->setLoadedFile ("{AUDIO_FILES}long.wav");
    // Fits the 6000 samples of long.wav; short.wav has only 1000.
    looper->setRange ({ 100, 5000 });
    const auto state = w->exportAsValueTree();
    EXPECT_EQ ((int) state.getProperty ("rangeStart"), 100);
    EXPECT_EQ ((int) state.getProperty ("rangeEnd"), 5000);
    EXPECT_EQ (state.getProperty ("fileName").toString(), "{AUDIO_FILES}long.wav");

    // A plain copy of a ValueTree shares its data, so without createCopy these edits would change
    // state too.
    auto reversed = state.createCopy();
    reversed.setProperty ("rangeStart", 300, nullptr);
    reversed.setProperty ("rangeEnd", 200, nullptr);
    w->restoreFromValueTree (reversed);
    EXPECT_EQ (looper->getRange(), juce::Range<int> (300, 300)) << "the end is raised to the start and the empty range kept";
    EXPECT_EQ (looper->getSampleLength(), 0);
    EXPECT_EQ (w->exportAsValueTree().getProperty ("rangeEnd"), juce::var (300)) << "and saved again as it came";

    // The looper still holds 300 to 300 from the step before, which differs from the exported 100
    // to 5000, so a range coming from anywhere else would show.
    auto noRange = state.createCopy();
    noRange.removeProperty ("rangeStart", nullptr);
    noRange.removeProperty ("rangeEnd", nullptr);
    w->restoreFromValueTree (noRange);
    EXPECT_EQ (looper->getRange(), juce::Range<int> (300, 300)) << "a state without a range leaves it";

    // The start is still 300 in this tree, so it now describes the valid range 300 to 2000.
    reversed.setProperty ("rangeEnd", 2000, nullptr);
    w->restoreFromValueTree (reversed);
    EXPECT_EQ (looper->getRange(), juce::Range<int> (300, 2000));

    // File and range in this tree both differ from the looper's, so applying either one would be
    // noticed.
    auto noId = state.createCopy();
    noId.setProperty ("id", "", nullptr);
    noId.setProperty ("fileName", "{AUDIO_FILES}short.wav", nullptr);
    w->restoreFromValueTree (noId);
    EXPECT_EQ (looper->getFileName(), "{AUDIO_FILES}long.wav") << "an empty id changes nothing";
    EXPECT_EQ (looper->getRange(), juce::Range<int> (300, 2000));

    // The same file change with the id kept: now it goes through, so it was the id that stopped it
    // above.
    auto other = state.createCopy();
    other.setProperty ("fileName", "{AUDIO_FILES}short.wav", nullptr);
    w->restoreFromValueTree (other);
    EXPECT_EQ (looper->getFileName(), "{AUDIO_FILES}short.wav");
}

TEST_F (Waveforms, ARestoredFileOutsideTheProjectIsRefused)
{
    auto* w = compileWaveform();
    ASSERT_NE (w, nullptr);
    looper->setLoadedFile ("{AUDIO_FILES}long.wav");
    const auto state = w->exportAsValueTree();

    // Otherwise the refusal below could simply mean that there is no such file.
    ASSERT_TRUE (outside.existsAsFile());

    // An absolute path, and one that starts in the audio-file folder and climbs out of it.
    for (const auto& name : { outside.getFullPathName(), juce::String ("{AUDIO_FILES}../../outside.wav") })
    {
        auto hostile = state.createCopy();
        hostile.setProperty ("fileName", name, nullptr);
        w->restoreFromValueTree (hostile);
        EXPECT_EQ (looper->getFileName(), "{AUDIO_FILES}long.wav") << name;
    }

    looper->setLoadedFile (outside.getFullPathName());
    EXPECT_EQ (looper->getFileName(), outside.getFullPathName()) << "the looper itself would have taken it";
}

TEST_F (Waveforms, SampleIndexSelectsAFileOfADataHolder)
{
    ASSERT_TRUE (p->compileNow ({ "const var w = Content.addAudioWaveform(\"W\", 0, 0);\n", "", "", "function onControl(number, value)\n{\n}\n" })
                     .result.wasOk());
    auto* w = dynamic_cast<Waveform*> (p->component ("W"));
    ASSERT_NE (w, nullptr);
    auto* first = p->getOrCreateAudioFile (0);
    ASSERT_NE (first, nullptr);
    // The script processor is its own data holder here; the looper plays no part.
    w->setScriptObjectProperty ("processorId", p->getId());

    w->setScriptObjectProperty ("sampleIndex", 0);
    EXPECT_EQ (w->getShownAudioFile(), first);

    // This test created a file at index 0 only. For -1 and 1 the component goes on showing that
    // file, while the property keeps the number as it was set.
    for (int index : { -1, 1 })
    {
        w->setScriptObjectProperty ("sampleIndex", index);
        EXPECT_EQ (w->getShownAudioFile(), first) << index;
        EXPECT_EQ ((int) w->getScriptObjectPropertyById ("sampleIndex"), index);
    }

    w->setScriptObjectProperty ("parameterId", "Gain");
    EXPECT_FALSE (w->getPropertyTree().hasProperty ("parameterId"));
}
} // namespace AudioWaveformTest
