/*
 * Runs short scripts against the script object for one sampler sound and checks that it reads and
 * writes properties, loads audio into buffers, replaces the files on disk and duplicates the
 * sound. Each test builds a sampler over generated audio files, compiles a script, and reads back
 * what the script passed to Probe.record through value(i), where i counts the record calls in
 * order. The results are then held against state outside the script: the sound's ValueTree, the
 * bytes and number of files in the folder, and the console messages. Reading the console empties
 * it, so a test that looks for several messages takes the list once and searches that copy.
 */
#include "tests/scripting/api/ApiTreeFixture.h"
#include "tests/support/HostileAudioFiles.h"
#include "tests/support/TestPaths.h"
#include "tools/samplefixtures/MonolithFixture.h"

#include "frontend/files/FrontendHandler.h"
#include "sampler/ModulatorSampler.h"
#include "sampler/ModulatorSamplerSound.h"
#include "sampler/SampleMap.h"
#include "scripting/api/ScriptingApiSampler.h"
#include "vq_core/data/VariantBuffer.h"
#include "vq_core/main/CodeHandler.h"
#include "vq_core/threading/KillStateHandler.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <sys/stat.h>

namespace SampleObjectTest
{
using namespace ovra;
using namespace ovra::test;
using ScriptingObjects::ScriptingSamplerSound;

// Shared by the writer and the expectations: it is the default SampleEnd of an untouched sound and
// the length of each loaded buffer.
constexpr int fileLength = 1000;

/** A 16-bit WAV whose channel c holds a sine of frequency * (c + 1). */
void writeWav (const juce::File& f, int numChannels, double frequency)
{
    // FileOutputStream opens an existing file at its end, so without this a second call would put
    // the new WAV behind the old bytes.
    f.deleteFile();
    juce::WavAudioFormat wav;
    // The writer owns the stream once it is created, and its destructor completes the file when
    // the function returns. Nothing may read the file before then.
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (f), 44100.0, (unsigned int) numChannels, 16, {}, 0));
    juce::AudioSampleBuffer b (numChannels, fileLength);

    // Giving each channel its own frequency makes swapped channels visible: at 220 Hz, channel 0
    // holds 220 Hz and channel 1 holds 440 Hz.
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < fileLength; ++i)
            b.setSample (c, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * (c + 1) * i / 44100.0));

    writer->writeFromAudioSampleBuffer (b, 0, fileLength);
}

// Decodes with JUCE directly, independent of the sampler, so that it can serve as the reference. A
// file that cannot be read as WAV gives a buffer with no channels and no samples.
juce::AudioSampleBuffer readWav (const juce::File& f)
{
    juce::WavAudioFormat wav;
    // The reader takes over the released stream; the final true has the stream deleted if no
    // reader can be made.
    std::unique_ptr<juce::AudioFormatReader> r (wav.createReaderFor (f.createInputStream().release(), true));
    juce::AudioSampleBuffer b;

    if (r != nullptr)
    {
        b.setSize ((int) r->numChannels, (int) r->lengthInSamples);
        r->read (&b, 0, b.getNumSamples(), 0, true, true);
    }

    return b;
}

// Used to prove that a refused operation left a file untouched: blocks taken before and after must
// be equal byte for byte.
juce::MemoryBlock bytesOf (const juce::File& f)
{
    juce::MemoryBlock m;
    f.loadFileAsData (m);
    return m;
}

/** The home comes first, so that the controller sees the temporary one. */
struct HomeFirst
{
    // Base classes are constructed in the order they are listed, and before any member. The home
    // therefore has to sit in a base named ahead of ApiTree; as a member of the tree it would come
    // too late. It is also destroyed after ApiTree.
    ScopedHome home;
};

/** A sampler (the script's owner) over three stereo WAV sounds "s0", "s1", "s2" (roots 40, 50,
    60), each with numMics microphone positions (files "s<i>_m<j>.wav"), in a temporary folder. */
struct SampleTree : public HomeFirst, public ApiTree
{
    // Writes the WAV files and the map that names them, loads the map, then attaches the script to
    // the sampler and prepares. By the time a test compiles its script, indexes 0 to 2 refer to
    // existing sounds.
    explicit SampleTree (int numMics = 1) : ApiTree (false)
    {
        sampler = dynamic_cast<ModulatorSampler*> (addModule (mc.root.get(), "StreamingSampler", "Sampler"));
        juce::ValueTree map ("samplemap");
        map.setProperty ("ID", "TestMap", nullptr);

        for (int i = 0; i < 3; ++i)
        {
            juce::ValueTree sample ("sample");
            // The three sounds split the keys without overlap: 0 to 29, 30 to 59 and 60 to 89. A
            // note therefore picks one sound; note 10, for instance, falls to sound 0.
            sample.setProperty ("Root", 40 + 10 * i, nullptr);
            sample.setProperty ("LoKey", 30 * i, nullptr);
            sample.setProperty ("HiKey", 30 * i + 29, nullptr);
            sample.setProperty ("LoVel", 0, nullptr);
            sample.setProperty ("HiVel", 127, nullptr);

            for (int m = 0; m < numMics; ++m)
            {
                const auto f = folder().getChildFile ("s" + juce::String (i) + "_m" + juce::String (m) + ".wav");
                // Within one sound the channels all differ, so a mixed-up position or channel
                // shows. Sound 2 with two positions holds 660 and 1320 Hz in its first file, 715
                // and 1430 Hz in its second.
                writeWav (f, 2, 220.0 * (i + 1) + 55.0 * m);

                // A sound with one position names its file on the sample itself; with more, each
                // position is a "file" child, and the order of the children is the order of the
                // positions.
                if (numMics == 1)
                    sample.setProperty ("FileName", f.getFullPathName(), nullptr);
                else
                    sample.appendChild (juce::ValueTree ("file", { { "FileName", f.getFullPathName() } }), nullptr);
            }

            map.appendChild (sample, nullptr);
        }

        sampler->getSampleMap()->loadFromValueTree (map);
        attachScript (sampler);
        prepare();
    }

    juce::File folder() const
    {
        // The folder is created on demand, since the constructor asks for it before anything else
        // has made it. Repeated calls do no harm, as creating an existing directory succeeds.
        auto f = home.temp.dir.getChildFile ("sounds");
        f.createDirectory();
        return f;
    }

    juce::File file (int sound, int mic = 0) const { return folder().getChildFile ("s" + juce::String (sound) + "_m" + juce::String (mic) + ".wav"); }

    ModulatorSamplerSound* sound (int i) const { return sampler->getSamplerSound (i); }

    /** Every console message so far. */
    juce::StringArray messages()
    {
        // Popping removes the messages, so a second call returns just those that arrived in
        // between. Calling it and ignoring the result clears the console before the step under
        // test.
        juce::StringArray texts;
        MainController::CodeHandler::ConsoleMessage m;

        while (mc.getConsoleHandler().popMessage (m))
            texts.add (m.text);

        return texts;
    }

    ModulatorSampler* sampler = nullptr;
};

/** "const var s = ..." for the sound at index i, then the statements. */
juce::String withSample (int i, const juce::String& statements)
{
    // The selection is an array even for one index, hence the [0]. Because s is declared in the
    // init script, callbacks such as onNoteOn can use it too.
    return "const var s = Sampler.createSelectionFromIndexes(" + juce::String (i) + ")[0];\n" + statements;
}

// Looks for the text anywhere inside a message, case-sensitively, so expectations can leave out
// whatever surrounds it.
bool containsMessage (const juce::StringArray& messages, const juce::String& text)
{
    for (auto& m : messages)
        if (m.contains (text))
            return true;

    return false;
}

TEST (SampleObject, PropertiesAreReadAndWrittenByIndex)
{
    SampleTree t;
    ASSERT_EQ (t.sampler->getNumSamplerSounds(), 3);
    // Root is already in the map, so setting it must not change this count. Had set(23) or set(-1)
    // stored something under a new name, the count would have grown.
    const int numPropertiesBefore = t.sound (1)->getData().getNumProperties();

    ASSERT_TRUE (t.compile (withSample (1, "Probe.record(s.get(0));\n"          // 0: its index
                                           "Probe.record(s.get(2));\n"          // 1: root
                                           "Probe.record(s.get(23));\n"         // 2
                                           "Probe.record(s.get(-1));\n"         // 3
                                           "s.set(23, 5);\n"
                                           "s.set(-1, 5);\n"
                                           "s.set(s.Root, 200);\n"
                                           "Probe.record(s.get(s.Root));\n"     // 4: clamped to 127
                                           "Probe.record(s.get(s.SampleEnd));\n" // 5: default, the length
                                           "Probe.record(s.Reversed);\n"        // 6
                                           "Probe.record(s.FileName);\n"))      // 7
                    .result.wasOk());

    // One entry per Probe.record call above, in the same order; adding a call to the script shifts
    // the entries after it. The last two are the index constants s.Reversed and s.FileName
    // themselves, not the values of those properties.
    const int expected[] = { 1, 50, 0, 0, 127, fileLength, 22, 1 };

    for (int i = 0; i < (int) std::size (expected); ++i)
        EXPECT_EQ ((int) t.value (i), expected[i]) << i;

    // The casts to int above would also accept a double or a string "50"; this pins down the type.
    EXPECT_TRUE (t.value (1).isInt());
    // The tree keeps the 200 that was written although get returned 127, so the limit is applied
    // on reading and not on storing.
    EXPECT_EQ ((int) t.sound (1)->getData().getProperty ("Root"), 200);
    EXPECT_EQ (t.sound (1)->getData().getNumProperties(), numPropertiesBefore); // nothing else was written

    // Built here without a script, to reach methods that the script does not call.
    ScriptingSamplerSound direct (t.p, t.sampler, t.sound (2));
    EXPECT_EQ (direct.getDebugValue(), t.file (2).getFullPathName());
    EXPECT_EQ (direct.getNumConstants(), 24);
}

TEST (SampleObject, SetFromJSONWritesEveryNameWithUndo)
{
    SampleTree t;
    // Starts from an empty history, so that the undo below can take back nothing but the script's
    // own writes.
    t.mc.getControlUndoManager()->clearUndoHistory();

    // "Custom" is a name outside the sound's own properties and must be written all the same. The
    // second call passes a number instead of an object and must neither fail the script nor alter
    // the values.
    ASSERT_TRUE (t.compile (withSample (0, "s.setFromJSON({\"Volume\": -6, \"Custom\": 3});\n"
                                           "s.setFromJSON(4);\n"
                                           "Probe.record(s.get(s.Volume));\n"))
                    .result.wasOk());

    // A ValueTree is a handle to shared data, so this one also shows the state after the undo.
    auto tree = t.sound (0)->getData();
    EXPECT_EQ ((int) t.value (0), -6);
    EXPECT_EQ ((int) tree.getProperty ("Custom"), 3);

    // One undo has to remove both names, which holds only if they were written in one transaction.
    // Neither was in the map before, so they vanish instead of going back to an older value.
    ASSERT_TRUE (t.mc.getControlUndoManager()->undo());
    EXPECT_FALSE (tree.hasProperty ("Custom"));
    EXPECT_FALSE (tree.hasProperty ("Volume"));
}

TEST (SampleObject, ASampleWithoutSoundReportsAndChangesNothing)
{
    SampleTree t;
    // Index 999 has no sound, yet the selection still hands out an object, and each call on it
    // must return an empty result without stopping the script. The set call records nothing, so
    // the four records are values 0 to 3.
    ASSERT_TRUE (t.compile ("const var s = Sampler.createSelectionFromIndexes([999])[0];\n"
                            "Probe.record(s.get(2));\n"
                            "s.set(2, 5);\n"
                            "Probe.record(s.loadIntoBufferArray().length);\n"
                            "Probe.record(s.replaceAudioFile([]));\n"
                            "Probe.record(s.duplicateSample());\n")
                     .result.wasOk());

    EXPECT_TRUE (t.value (0).isUndefined());
    EXPECT_EQ ((int) t.value (1), 0);
    EXPECT_FALSE ((bool) t.value (2));
    EXPECT_TRUE (t.value (3).isUndefined());
    EXPECT_TRUE (containsMessage (t.messages(), "Sound does not exist"));
    EXPECT_EQ (t.sampler->getNumSamplerSounds(), 3);
}

TEST (SampleObject, LoadIntoBufferArrayGivesEveryChannelOfEveryPosition)
{
    SampleTree t (2);
    ASSERT_TRUE (t.compile (withSample (2, "Probe.record(s.loadIntoBufferArray());\n")).result.wasOk());

    const auto buffers = t.value (0);
    ASSERT_TRUE (buffers.isArray());
    // Two positions of two channels each.
    ASSERT_EQ (buffers.size(), 4);

    for (int mic = 0; mic < 2; ++mic)
    {
        const auto file = readWav (t.file (2, mic));

        for (int c = 0; c < 2; ++c)
        {
            // Buffers are ordered by position first, then channel: position 1, channel 0 is buffer
            // 2.
            auto* b = juce::VariantBuffer::getBuffer (buffers[mic * 2 + c]);
            ASSERT_NE (b, nullptr);
            ASSERT_EQ (b->getNumSamples(), fileLength);

            // Sample 0 is left out because a sine starts at zero in each channel and would match
            // any of them. Exact equality is fair here, since both sides decode the same 16-bit
            // file.
            for (int i : { 1, 333, fileLength - 1 })
                EXPECT_EQ (b->getReadPointer()[i], file.getSample (c, i)) << mic << " " << c << " " << i;
        }
    }
}

TEST (SampleObject, LoadIntoBufferArrayReturnsForAFifoOrALyingHeaderAndSaysWhy)
{
    SampleTree t;

    // The files change under the loaded sounds: a FIFO (opened, it would block the script
    // thread for ever) and a data chunk claiming 4 GB in 4 KB.
    ASSERT_TRUE (t.file (1).deleteFile());
    // mkfifo fails if the name exists, so the WAV has to be deleted first.
    ASSERT_EQ (::mkfifo (t.file (1).getFullPathName().toRawUTF8(), 0600), 0);
    // The claimed size 0xfffffff0 is the 4294967280 bytes that the expected message quotes.
    const auto liar = ovra::test::hostileAudio::wave (2, 44100, 0xfffffff0u, 4000);
    ASSERT_TRUE (t.file (2).replaceWithData (liar.getData(), liar.getSize()));
    // Drops what building the tree may have printed, so that the messages checked below come from
    // the script.
    t.messages();

    ASSERT_TRUE (t.compile ("Probe.record(Sampler.createSelectionFromIndexes(1)[0].loadIntoBufferArray());\n"
                            "Probe.record(Sampler.createSelectionFromIndexes(2)[0].loadIntoBufferArray());\n")
                     .result.wasOk());

    EXPECT_EQ (t.value (0).size(), 0);
    EXPECT_EQ (t.value (1).size(), 0);

    const auto messages = t.messages();
    EXPECT_TRUE (containsMessage (messages, t.file (1).getFileName() + " was not loaded: the file is not a regular file"))
        << messages.joinIntoString ("\n");
    EXPECT_TRUE (containsMessage (messages, t.file (2).getFileName() + " was not loaded: the \"data\" chunk claims 4294967280 bytes"))
        << messages.joinIntoString ("\n");
}

TEST (SampleObject, ReplaceAudioFileChecksEverythingBeforeWriting)
{
    // Sound 0 is stereo with one position, so a valid argument is an array of exactly two buffers
    // of equal length. Each case breaks one of these conditions; data is script text pasted in as
    // the argument.
    const struct
    {
        const char* data;
        const char* message;
    } cases[] = {
        { "[Buffer.create(100), Buffer.create(100), Buffer.create(100)]", "Channel amount doesn't match." },
        { "[Buffer.create(100)]", "Channel amount doesn't match." },
        { "[Buffer.create(100), Buffer.create(99)]", "channel length mismatch: 99, Expected: 100" },
        { "[Buffer.create(100), 5]", "Invalid channel data at index 1" },
        { "Buffer.create(100)", "You need to pass in an array of buffers." },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.data);
        // A fresh tree per case keeps files and messages of one case out of the next.
        SampleTree t;
        const auto before = bytesOf (t.file (0));

        ASSERT_TRUE (t.compile (withSample (0, juce::String ("Probe.record(s.replaceAudioFile(") + c.data + "));\n")).result.wasOk());

        EXPECT_FALSE ((bool) t.value (0));
        EXPECT_TRUE (containsMessage (t.messages(), c.message));
        EXPECT_EQ (bytesOf (t.file (0)), before);
        EXPECT_EQ (t.folder().getNumberOfChildFiles (juce::File::findFiles), 3); // no temporary file left
    }
}

/** Script statements that fill buffers b0..b3 of n samples with ramps that differ per buffer. */
juce::String rampBuffers (int n)
{
    // Buffer k holds (j - 100) / 1024 * (k + 1) / 4 at sample j. In steps of 1/32768 that is 8 *
    // (j - 100) * (k + 1), a whole number, so 16-bit files can hold the ramp without rounding. The
    // steepest buffer, 3, stays below 1 as long as n is at most 1124.
    const juce::String size (n);
    return "var bs = [];\n"
           "var i = 0;\n"
           "var j = 0;\n"
           "for (i = 0; i < 4; i++) {\n"
           "  var b = Buffer.create(" + size + ");\n"
           "  for (j = 0; j < " + size + "; j++) b[j] = (j - 100) / 1024.0 * (i + 1) / 4.0;\n"
           "  bs.push(b);\n"
           "}\n";
}

// Must stay the same formula as in the script text of rampBuffers. For buffer 3 at j = 299 it
// gives 199 / 1024, about 0.194; for buffer 0 a quarter of that.
float rampValue (int buffer, int j) { return (float) ((j - 100) / 1024.0 * (buffer + 1) / 4.0); }

TEST (SampleObject, AValidReplaceReadsBackAtEveryPosition)
{
    SampleTree t (2);
    // Differs from fileLength, so the replacement also has to change the length of the files.
    const int n = 300;

    ASSERT_TRUE (t.compile (withSample (1, rampBuffers (n) + "Probe.record(s.replaceAudioFile(bs));\n"
                                                             "Probe.record(s.loadIntoBufferArray());\n"))
                     .result.wasOk());

    EXPECT_TRUE ((bool) t.value (0)) << t.messages().joinIntoString ("|");
    // Three sounds with two positions each make six files; a seventh would be a leftover temporary
    // file.
    EXPECT_EQ (t.folder().getNumberOfChildFiles (juce::File::findFiles), 6);

    const auto back = t.value (1);
    ASSERT_EQ (back.size(), 4);

    for (int k = 0; k < 4; ++k)
    {
        // Undoes the buffer order: k / 2 is the position and k % 2 the channel, so k = 3 is
        // channel 1 of s1_m1.wav.
        const auto file = readWav (t.file (1, k / 2));
        ASSERT_EQ (file.getNumChannels(), 2);
        ASSERT_EQ (file.getNumSamples(), n);
        auto* b = juce::VariantBuffer::getBuffer (back[k]);
        ASSERT_NE (b, nullptr);
        ASSERT_EQ (b->getNumSamples(), n);

        // Covers the negative start of the ramp, its zero at 100, a positive value and the last
        // sample.
        for (int j : { 0, 100, 150, n - 1 })
        {
            // Checks the file on disk and, below, the buffer the script loaded after replacing,
            // each to within one 16-bit step.
            EXPECT_NEAR (file.getSample (k % 2, j), rampValue (k, j), 1.0 / 32768.0) << k << " " << j;
            EXPECT_NEAR (b->getReadPointer()[j], rampValue (k, j), 1.0 / 32768.0) << k << " " << j;
        }
    }
}

// The buffers themselves are valid for both positions, and the first file could be rewritten. The
// call must still be all or nothing: the failure at the second position may not leave the first
// one changed.
TEST (SampleObject, AFailedWriteAtALaterPositionLeavesEveryFileAsItWas)
{
    SampleTree t (2);
    const auto first = bytesOf (t.file (0, 0));

    // The second position's file turns into something no audio format reads, so it cannot be
    // rewritten in its own format.
    ASSERT_TRUE (t.file (0, 1).replaceWithText ("not audio"));
    // Taken after the file was overwritten, so the comparison below is with the broken text and
    // not with the WAV.
    const auto second = bytesOf (t.file (0, 1));

    ASSERT_TRUE (t.compile (withSample (0, rampBuffers (200) + "Probe.record(s.replaceAudioFile(bs));\n")).result.wasOk());

    EXPECT_FALSE ((bool) t.value (0));
    EXPECT_TRUE (containsMessage (t.messages(), "Error writing sample " + t.file (0, 1).getFullPathName()));
    EXPECT_EQ (bytesOf (t.file (0, 0)), first);
    EXPECT_EQ (bytesOf (t.file (0, 1)), second);
    EXPECT_EQ (t.folder().getNumberOfChildFiles (juce::File::findFiles), 6);
}

TEST (SampleObject, DuplicatingOneOfThreeSoundsAppendsTheFourth)
{
    SampleTree t;
    ASSERT_TRUE (t.compile (withSample (1, "const var d = s.duplicateSample();\n"
                                           "Probe.record(d.get(0));\n"
                                           "Probe.record(d.get(d.Root));\n"
                                           "Probe.record(s.get(0));\n"))
                     .result.wasOk());

    // The copy goes to the end as index 3, and s keeps index 1, so existing script objects still
    // point at their sounds.
    EXPECT_EQ ((int) t.value (0), 3);
    EXPECT_EQ ((int) t.value (1), 50);
    EXPECT_EQ ((int) t.value (2), 1);
    ASSERT_EQ (t.sampler->getNumSamplerSounds(), 4);
    EXPECT_EQ (t.sampler->getSampleMap()->getValueTree().getNumChildren(), 4);
    for (auto id : { "FileName", "Root", "LoKey", "HiKey" })
        EXPECT_EQ (t.sound (3)->getData().getProperty (id), t.sound (1)->getData().getProperty (id)) << id;
    // ValueTree compares identity, not content: equal properties with unequal trees mean that the
    // copy has data of its own and can be edited separately.
    EXPECT_NE (t.sound (3)->getData(), t.sound (1)->getData());
    // The map must have left its direct-adding mode again once the duplicate is in.
    EXPECT_FALSE (t.sampler->getSampleMap()->isAddingSoundsDirectly());
}

TEST (SampleObject, DuplicatingWhileAudioRunsSuspendsItAndLetsItGoOn)
{
    SampleTree t;
    // Renders a block first, so that the duplication meets audio that has already been running.
    t.block();
    ASSERT_TRUE (t.compile (withSample (0, "Probe.record(s.duplicateSample().get(0));\n")).result.wasOk());

    EXPECT_EQ ((int) t.value (0), 3);
    // The probe notes the thread of each record call; this confirms that the script ran on the
    // scripting thread.
    EXPECT_EQ (t.p->probe.get()[0].threadKind, (int) MainController::KillStateHandler::ScriptingThread);
    EXPECT_EQ (t.sampler->getNumSamplerSounds(), 4);
    // A ticket left pending here would mean that a suspension was not given back.
    EXPECT_EQ (t.mc.getKillStateHandler().getNumPendingTickets(), 0);

    // The state may take up to four blocks to become Clear again.
    for (int i = 0; i < 4; ++i)
        t.block();

    EXPECT_EQ (t.mc.getKillStateHandler().getState(), MainController::KillStateHandler::State::Clear);
}

TEST (SampleObject, TheAudioThreadCannotDuplicateOrTouchFiles)
{
    SampleTree t;
    const auto before = bytesOf (t.file (0));
    // The buffers are made in the init script and fit sound 0 in number and length, so the thread
    // is the reason left for refusing the replacement in the callback.
    ASSERT_TRUE (t.compile (withSample (0, "const var data = [Buffer.create(100), Buffer.create(100)];\n"),
                            "function onNoteOn() {\n"
                            "  Probe.record(s.duplicateSample());\n"
                            "  Probe.record(s.replaceAudioFile(data));\n"
                            "  Probe.record(s.loadIntoBufferArray().length);\n"
                            "}\n")
                     .result.wasOk());

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 10, (juce::uint8) 100), 0);
    t.block (midi);
    // Three records show that the callback ran to its end: a refused call returns an empty result
    // and lets the script go on.
    ASSERT_EQ (t.p->probe.size(), 3);

    EXPECT_TRUE (t.value (0).isUndefined());
    EXPECT_FALSE ((bool) t.value (1));
    EXPECT_EQ ((int) t.value (2), 0);
    const auto messages = t.messages();
    EXPECT_TRUE (containsMessage (messages, "duplicateSample() can't be called on the audio thread"));
    EXPECT_TRUE (containsMessage (messages, "replaceAudioFile() can't be called on the audio thread"));
    EXPECT_EQ (t.sampler->getNumSamplerSounds(), 3);
    EXPECT_EQ (bytesOf (t.file (0)), before);
}

/** The sampler plays a monolith map of two mono recordings in the default sample folder. */
struct MonolithTree : public HomeFirst, public ApiTree
{
    MonolithTree() : ApiTree (false)
    {
        // Points the sample location at the folder that the set is written to below, before the
        // map is loaded.
        FrontendHandler::setSampleLocation (home.defaultSamples());

        for (int r = 0; r < 2; ++r)
        {
            fixtures::Recording rec;
            rec.name = "tone" + juce::String (r);
            // The lengths are 2000 and 2500 samples; the test relies on the second one.
            rec.audio.setSize (1, 2000 + 500 * r);
            // Rounding to whole steps of 1/32767 puts the signal on a 16-bit grid, so the values
            // read back can be compared within 1/32768.
            for (int i = 0; i < rec.audio.getNumSamples(); ++i)
                rec.audio.setSample (0, i, (float) std::round (8000.0 * std::sin (0.01 * (r + 1) * i)) / 32767.0f);
            rec.rootNote = 60 + r;
            recordings.push_back (std::move (rec));
        }

        set = fixtures::writeMonolithSet (recordings, home.defaultSamples(), "Tones", fixtures::MonolithLayout::onePart);
        sampler = dynamic_cast<ModulatorSampler*> (addModule (mc.root.get(), "StreamingSampler", "Sampler"));
        sampler->getSampleMap()->loadFromValueTree (set.sampleMap);
        attachScript (sampler);
        prepare();
    }

    // Kept after writing, as the reference for the samples that the script loads.
    std::vector<fixtures::Recording> recordings;
    fixtures::MonolithSet set;
    ModulatorSampler* sampler = nullptr;
};

TEST (SampleObject, MonolithSoundsAreReadButNeverWritten)
{
    MonolithTree t;
    ASSERT_EQ (t.sampler->getNumSamplerSounds(), 2);
    // Without this the refusal below would prove nothing, since it has to come from the sound
    // lying in a monolith.
    ASSERT_TRUE (t.sampler->getSamplerSound (1)->getReferenceToSound()->isMonolithic());
    const auto before = bytesOf (t.set.files[0]);

    // One buffer of 2500 samples matches the mono recording in channels and length, so the
    // arguments give no other ground for refusal.
    ASSERT_TRUE (t.compile (withSample (1, "Probe.record(s.loadIntoBufferArray());\n"
                                           "Probe.record(s.replaceAudioFile([Buffer.create(2500)]));\n"))
                     .result.wasOk());

    const auto buffers = t.value (0);
    ASSERT_EQ (buffers.size(), 1);
    auto* b = juce::VariantBuffer::getBuffer (buffers[0]);
    ASSERT_NE (b, nullptr);
    ASSERT_EQ (b->getNumSamples(), 2500);

    for (int i : { 0, 700, 2499 })
        EXPECT_NEAR (b->getReadPointer()[i], t.recordings[1].audio.getSample (0, i), 1.0 / 32768.0) << i;

    EXPECT_FALSE ((bool) t.value (1));
    MainController::CodeHandler::ConsoleMessage m;
    juce::StringArray messages;
    while (t.mc.getConsoleHandler().popMessage (m))
        messages.add (m.text);
    EXPECT_TRUE (containsMessage (messages, "Can't write to monolith files"));
    // Both sounds are packed into one part, so a stray write to sound 1 would show in this file.
    EXPECT_EQ (bytesOf (t.set.files[0]), before);
}
} // namespace SampleObjectTest
