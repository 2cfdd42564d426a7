// The test host's file helpers, round-tripped through real files.
#include <gtest/gtest.h>

#include "frontend/files/FrontendHandler.h"
#include "tests/sampler/SamplerTestFixtures.h"
#include "tests/support/SpawnedProcess.h"
#include "tests/support/TestPaths.h"
#include "tools/testhost/PluginHost.h"

namespace testHostTest
{

using ovra::testhost::PluginHost;

// The first tests call PluginHost's static helpers directly, for MIDI files, WAV files, levels and
// block size lists. The others start the host binary as a child process through runHost and judge
// it by its exit code, its printed text and, for the block size comparison, the WAV file it wrote,
// which readWav loads again. Those that render use a ScopedHome, which has to be made before the
// host starts and to live until the host has ended.
TEST (TestHost, MidiFileEventsLandOnSamplePositions)
{
    ovra::test::ScopedTempDir tmp;
    juce::MidiMessageSequence seq;
    seq.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0.0);
    seq.addEvent (juce::MidiMessage::noteOff (1, 60), 960.0); // two beats at 120 bpm = 1 s
    juce::MidiFile file;
    // With 480 ticks to a quarter note the note-off at tick 960 is two beats in. The file holds no
    // tempo event, so MIDI's default of 120 bpm applies.
    file.setTicksPerQuarterNote (480);
    file.addTrack (seq);
    auto f = tmp.dir.getChildFile ("x.mid");
    {
        // The inner scope closes the stream, which writes out what it still buffers, before the
        // file is read below.
        juce::FileOutputStream out (f);
        ASSERT_TRUE (file.writeTo (out));
    }

    juce::MidiBuffer events;
    int length = 0;
    juce::String error;
    ASSERT_TRUE (PluginHost::readMidiFile (f, 48000.0, events, length, error)) << error;
    std::vector<int> positions;
    for (const auto m : events)
        positions.push_back (m.samplePosition);
    EXPECT_EQ (positions, (std::vector<int> { 0, 48000 }));
    // The last event sits at sample 48000, so the length has to be one more for that position to
    // lie inside it.
    EXPECT_EQ (length, 48001);

    EXPECT_FALSE (PluginHost::readMidiFile (tmp.dir.getChildFile ("none.mid"), 48000.0, events, length, error));
}

TEST (TestHost, WavIsWrittenAndMeasured)
{
    ovra::test::ScopedTempDir tmp;
    juce::AudioBuffer<float> audio (2, 1000);
    for (int i = 0; i < 1000; ++i)
    {
        // Opposite signs tell the measurements apart: a peak without the absolute value would miss
        // the right channel, and an rms of the summed channels would be 0. A constant level of 0.5
        // has peak and rms both at 0.5.
        audio.setSample (0, i, 0.5f);
        audio.setSample (1, i, -0.5f);
    }
    EXPECT_FLOAT_EQ (PluginHost::peak (audio), 0.5f);
    EXPECT_NEAR (PluginHost::rms (audio), 0.5f, 1e-6);

    auto f = tmp.dir.getChildFile ("a.wav");
    ASSERT_TRUE (PluginHost::writeWav (f, audio, 44100.0));
    juce::WavAudioFormat wav;
    // release() hands the stream over to the reader; the true deletes it if the format can't read
    // it.
    std::unique_ptr<juce::AudioFormatReader> r (wav.createReaderFor (f.createInputStream().release(), true));
    ASSERT_NE (r, nullptr);
    EXPECT_EQ (r->lengthInSamples, 1000);
    EXPECT_EQ (r->numChannels, 2u);
    // A finished write must leave no .part file beside the result.
    EXPECT_FALSE (f.getSiblingFile ("a.wav.part").exists());
}

namespace
{
juce::File hostBinary() { return ovra::test::binaryDir().getChildFile ("bin/ovra-host"); }

/** Runs a host binary; returns its exit code and fills its output (stdout and stderr). */
int runHost (const juce::File& binary, const juce::StringArray& arguments, juce::String& output)
{
    juce::StringArray command { binary.getFullPathName() };
    command.addArray (arguments);

    return ovra::test::runToEnd (command, output, 120000);
}

/** The file's audio; an empty buffer when there is no readable file (a host that failed writes none). */
juce::AudioBuffer<float> readWav (const juce::File& f)
{
    juce::AudioBuffer<float> audio;
    auto in = f.createInputStream();

    // The reader reads from the stream it is given without checking it: no file, no reader.
    if (in == nullptr)
        return audio;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> r (wav.createReaderFor (in.release(), true));
    if (r != nullptr)
    {
        // The buffer takes its size from the file, so callers can compare channel count and length
        // with what they expect.
        audio.setSize ((int) r->numChannels, (int) r->lengthInSamples);
        r->read (&audio, 0, (int) r->lengthInSamples, 0, true, true);
    }
    return audio;
}

// Takes the number after the first "latency " up to the next space: "latency 256 samples" gives
// 256. Text without that word gives an empty string and so 0.
int reportedLatency (const juce::String& output)
{
    return output.fromFirstOccurrenceOf ("latency ", false, false).upToFirstOccurrenceOf (" ", false, false).getIntValue();
}
} // namespace

TEST (TestHost, HelpListsEveryOptionWithItsDefault)
{
    juce::String output;
    ASSERT_EQ (runHost (hostBinary(), { "--help" }, output), 0) << output;

    for (const auto* option : { "--plugin", "--midi", "--out", "--tail", "--length", "--sr", "--block", "--save-state",
                                "--load-state", "--editor-png", "--editor-wait", "--help" })
        EXPECT_TRUE (output.contains (option)) << option;

    for (const auto* defaultValue : { "(default: 1.0)", "(default: 44100)", "(default: 512)", "(default: off)" })
        EXPECT_TRUE (output.contains (defaultValue)) << defaultValue;

    // No bundle named x.vst3 exists here, so a failed exit alone could come from loading it. The
    // message checked after each run ties the failure to the option.
    EXPECT_NE (runHost (hostBinary(), { "--plugin", "x.vst3", "--block", "0" }, output), 0);
    EXPECT_TRUE (output.contains ("--block needs sizes")) << output;
    EXPECT_NE (runHost (hostBinary(), { "--plugin", "x.vst3", "--sr", "fast" }, output), 0);
    EXPECT_TRUE (output.contains ("--sr needs a positive number")) << output;
    // One letter more than a real option: a parser that only compared beginnings would take it for
    // --block.
    EXPECT_NE (runHost (hostBinary(), { "--plugin", "x.vst3", "--blocks", "8" }, output), 0);
    EXPECT_TRUE (output.contains ("unknown option")) << output;
}

TEST (TestHost, BlockSizeListsAreParsed)
{
    EXPECT_EQ (PluginHost::parseBlockSizes ("441"), (std::vector<int> { 441 }));
    // The order of the list is kept, and a space after a comma is allowed.
    EXPECT_EQ (PluginHost::parseBlockSizes ("1, 4096,3"), (std::vector<int> { 1, 4096, 3 }));
    // One bad entry empties the whole list: "8,,8" does not become two eights. "8x" and "1e3"
    // begin with digits, so a lenient number parser would read them as 8 and 1.
    for (const auto* bad : { "", "0", "-8", "65537", "8,,8", "8x", "1e3" })
        EXPECT_TRUE (PluginHost::parseBlockSizes (bad).empty()) << bad;
}

TEST (TestHost, TheRingBufferHostSoundsLikeTheReferenceOneInternalBlockLate)
{
    // Six renders compared to a millionth: every one reads the same settings in a home of this
    // test's own, never the run's shared one, which other programs of a parallel run write
    // meanwhile.
    ovra::test::ScopedHome home;

    // The host that needs fixed internal blocks is told apart by its file name.
    ovra::test::ScopedTempDir tmp;
    const auto ringHost = tmp.dir.getChildFile ("FL-ovra-host");
    ASSERT_TRUE (hostBinary().copyFileTo (ringHost));
    // Without the execute bit the copy could not be started.
    ASSERT_TRUE (ringHost.setExecutePermission (true));

    const auto demo = ovra::test::sourceDir().getChildFile ("frontend/data/demo.mid").getFullPathName();
    const auto bundle = ovra::test::vst3Bundle().getFullPathName();
    // Renders the demo with one binary and one block list, fills audio and returns the latency the
    // host printed. It uses EXPECT throughout, since gtest's ASSERT macros need a function that
    // returns void.
    const auto render = [&] (const juce::File& binary, const juce::String& blocks, juce::AudioBuffer<float>& audio) {
        // The binary's name and the block list both go into the file name, so no render overwrites
        // another; "1024,3,100,441,1" becomes 1024_3_100_441_1.
        const auto wav = tmp.dir.getChildFile ("out-" + juce::String (binary.getFileName().hashCode()) + "-"
                                               + blocks.replaceCharacter (',', '_') + ".wav");
        juce::String output;
        EXPECT_EQ (runHost (binary, { "--plugin", bundle, "--midi", demo, "--tail", "1.5", "--block", blocks, "--out",
                                      wav.getFullPathName() },
                            output),
                   0)
            << output;
        EXPECT_FALSE (output.contains ("Lock order broken")) << output;
        // The renders compared below are the files the host wrote: without one the comparison says nothing.
        EXPECT_TRUE (wav.existsAsFile()) << blocks << ": " << output;
        audio = readWav (wav);
        return reportedLatency (output);
    };

    juce::AudioBuffer<float> reference;
    // The reference must report no latency, because the comparison below shifts by the ring host's
    // latency alone.
    ASSERT_EQ (render (hostBinary(), "512", reference), 0);
    ASSERT_EQ (reference.getNumChannels(), 2);
    // Silence would match silence at any shift, so the reference has to contain sound.
    ASSERT_GT (PluginHost::rms (reference), 0.01f);

    for (const auto& [blocks, latency] : std::vector<std::pair<juce::String, int>> {
             { "7", 8 }, { "100", 96 }, { "441", 256 }, { "1024", 256 }, { "1024,3,100,441,1", 256 } })
    {
        juce::AudioBuffer<float> audio;
        EXPECT_EQ (render (ringHost, blocks, audio), latency) << blocks;
        // Equal lengths keep the index i - latency inside the reference.
        ASSERT_EQ (audio.getNumSamples(), reference.getNumSamples()) << blocks;
        ASSERT_EQ (audio.getNumChannels(), reference.getNumChannels()) << blocks;

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < audio.getNumSamples(); ++i)
            {
                // With blocks of 441 the latency is 256: samples 0 to 255 must be silent and
                // sample 256 must equal the reference's sample 0.
                const float expected = i < latency ? 0.0f : reference.getSample (ch, i - latency);
                ASSERT_NEAR (audio.getSample (ch, i), expected, 1.0e-6f) << blocks << ", channel " << ch << " sample " << i;
            }
    }
}

TEST (TestHost, AWrittenFileThatClipsIsReported)
{
    // The product limits its master; the one-sampler test product does not: twelve notes at full
    // velocity of its real recordings sum past full scale.
    { juce::AudioBuffer<float> first; } // JUCE's leak count of audio buffers outlives the cache
    const auto& recordings = samplerFixtures::recordings (1, 20000);
    ASSERT_FALSE (recordings.empty());

    ovra::test::ScopedHome home;
    const auto samples = home.temp.dir.getChildFile ("Samples");
    // The recordings lie inside the test's home, and the location is set after that home is in
    // place, so the setting and the files go together.
    ASSERT_TRUE (samples.createDirectory() && ovra::FrontendHandler::setSampleLocation (samples));
    const auto product = juce::XmlDocument::parse (ovra::test::sourceDir().getChildFile ("tests/frontend/SamplerProduct/Orvenilde3.xml"));
    ASSERT_NE (product, nullptr);
    // A lookup that finds nothing gives an invalid tree, on which the next lookup is harmless, so
    // the one isValid() below covers the whole chain.
    const auto map = juce::ValueTree::fromXml (*product).getChildWithName ("ChildProcessors")
                         .getChildWithProperty ("Type", "StreamingSampler").getChildWithName ("samplemap");
    ASSERT_TRUE (map.isValid());
    // The monolith is written under the ID of the product's own sample map; the layout of one part
    // must give exactly one file.
    ASSERT_EQ (ovra::fixtures::writeMonolithSet (recordings, samples, map["ID"].toString(), ovra::fixtures::MonolithLayout::onePart).files.size(), 1);

    ovra::test::ScopedTempDir tmp;
    juce::MidiMessageSequence seq;
    // All twelve notes start at tick 0 so that their levels add up. No note-off is written;
    // --length sets the end of the render.
    for (int note : { 36, 43, 48, 52, 55, 60, 64, 67, 72, 76, 79, 84 })
        seq.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 127), 0.0);
    juce::MidiFile file;
    file.setTicksPerQuarterNote (480);
    file.addTrack (seq);
    const auto midi = tmp.dir.getChildFile ("loud.mid");
    {
        juce::FileOutputStream out (midi);
        ASSERT_TRUE (file.writeTo (out));
    }

    juce::String output;
    ASSERT_EQ (runHost (hostBinary(), { "--plugin", ovra::test::samplerTestBundle().getFullPathName(), "--midi", midi.getFullPathName(),
                                        "--length", "0.3", "--out", tmp.dir.getChildFile ("loud.wav").getFullPathName() },
                        output),
              0)
        << output;
    // Clipping is a warning only: the exit code above is still 0, so the printed text is what
    // shows it.
    EXPECT_TRUE (output.contains ("warning: clipping")) << output;
}
} // namespace testHostTest
