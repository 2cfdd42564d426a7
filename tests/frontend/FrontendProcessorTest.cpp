// The plug-in's processor built from the embedded product, with HOME pointed at a fresh folder.
#include <gtest/gtest.h>

#include "frontend/FrontendFactory.h"
#include "frontend/FrontendProcessor.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/TestPaths.h"
#include "vq_core/main/CodeHandler.h"
#include "vq_core/synth/ModulatorSynthChain.h"
#include "vq_core/threading/KillStateHandler.h"

#include <memory>

namespace frontendProcessorTest
{

using ovra::FrontendProcessor;
using ovra::ModulatorSynthChain;
using ovra::OvraEvent;
using ovra::test::ScopedHome;

namespace
{
// Builds whole processors, mostly from the embedded product, and drives them through the calls a
// host makes: prepareToPlay, processBlock, state bytes, a play head and the count of open editors.
// Each test creates its ScopedHome first, because construction already writes files under HOME,
// and prepares the processor before rendering. render() plays one note in blocks of chosen sizes
// and joins the output, so that the sound tests can compare or measure one long buffer.
std::unique_ptr<FrontendProcessor> createProcessor()
{
    return std::unique_ptr<FrontendProcessor> (ovra::createFrontendProcessorFromEmbeddedData());
}

/** Renders `total` samples in host blocks cycling through `sizes`, with one note (A4, 440 Hz) at
    `notePos`. */
juce::AudioSampleBuffer render (FrontendProcessor& p, int total, const std::vector<int>& sizes, int notePos)
{
    juce::AudioSampleBuffer out (2, total);
    out.clear();
    juce::MidiBuffer midi;
    int pos = 0;

    // The loop ends by position; i just picks the next size. sizes must not be empty, and its
    // values must be above zero, or pos would stop moving.
    for (size_t i = 0; pos < total; ++i)
    {
        // The last block is cut to fit: 22050 samples in blocks of 512 make 43 full blocks and one
        // of 34.
        const int n = juce::jmin (sizes[i % sizes.size()], total - pos);
        juce::AudioSampleBuffer block (2, n);
        block.clear();
        // The MIDI buffer is reused, so it is emptied first; a note left from the block before
        // would be played twice.
        midi.clear();
        // The range is half open, so exactly one block gets the note, at an offset counted from
        // its own start. With blocks of 512 and notePos 1000 that is the second block, at 1000 -
        // 512 = 488.
        if (pos <= notePos && notePos < pos + n)
            midi.addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100), notePos - pos);

        p.processBlock (block, midi);
        for (int ch = 0; ch < 2; ++ch)
            out.copyFrom (ch, pos, block, ch, 0, n);
        pos += n;
    }
    return out;
}
} // namespace

TEST (FrontendProcessor, IsBuiltFromTheEmbeddedProduct)
{
    ScopedHome home;
    auto p = createProcessor();

    EXPECT_EQ (p->getName(), "Orvenilde3");
    ASSERT_NE (p->getMainSynthChain(), nullptr);
    EXPECT_EQ (p->getMainSynthChain()->getId(), "Orvenilde3") << "the product names the root";
    EXPECT_FALSE (p->isSuspended());
    EXPECT_TRUE (p->getExternalScriptFiles().isValid());
    EXPECT_TRUE (p->getDocumentation().isValid());

    // Host-facing answers.
    EXPECT_EQ (p->getNumPrograms(), 1);
    // There is one program, so a request for number 3 leaves the reported index at 0, inside the
    // range the host was told.
    p->setCurrentProgram (3);
    EXPECT_EQ (p->getCurrentProgram(), 0);
    EXPECT_EQ (p->getProgramName (0), "Default");
    EXPECT_DOUBLE_EQ (p->getTailLengthSeconds(), 0.96); // the longest release of the layers: the piano's
    EXPECT_TRUE (p->acceptsMidi());
    EXPECT_FALSE (p->producesMidi());
    EXPECT_EQ (p->getTotalNumOutputChannels(), 2);
    EXPECT_EQ (p->getTotalNumInputChannels(), 0);
}

TEST (FrontendProcessor, TakesOverTheFontsAndScriptsOfTheExternalFiles)
{
    ScopedHome home;
    juce::MemoryBlock font;
    // The test depends on this font being installed; without the file it stops here instead of
    // failing later on an empty typeface.
    ASSERT_TRUE (juce::File ("/usr/share/fonts/truetype/oxygen/OxygenMono-Regular.ttf").loadFileAsData (font));

    juce::ValueTree files ("ExternalFiles"), scripts ("ExternalScripts"), fonts ("CustomFonts"), script ("File"),
        entry ("Font");
    script.setProperty ("FileName", "Desktop/lib.js", nullptr);
    script.setProperty ("Content", "var x = 1;", nullptr);
    scripts.appendChild (script, nullptr);
    entry.setProperty ("Data", juce::var (font), nullptr);
    entry.setProperty ("FontId", "Mono", nullptr);
    fonts.appendChild (entry, nullptr);
    files.appendChild (scripts, nullptr);
    files.appendChild (fonts, nullptr);

    // The tree is handed over by address and is declared before the processor, so it outlives it.
    FrontendProcessor p ({}, nullptr, nullptr, nullptr, nullptr, &files);
    EXPECT_EQ (p.getNumCustomTypefaces(), 1);
    // Pointers are compared: the font made from the name has to use the registered typeface
    // itself, not a system fallback of the same name.
    EXPECT_EQ (p.getFontFromString ("Mono", 12.0f).getTypefacePtr(), p.getTypefaceByName ("Mono"));
    // The script was stored under Desktop/lib.js; {DEVICE} resolves to Desktop in this build,
    // which leads to the same entry.
    EXPECT_EQ (p.getEmbeddedFileContent ("{DEVICE}/lib.js"), "var x = 1;");
}

TEST (FrontendProcessor, InstallsTheFactoryPresetsOnce)
{
    ScopedHome home;
    const auto init = home.appData().getChildFile ("Quenthal Presets/Factory/Basic/Init.kvx");

    // The returned pointer is not kept, so the processor is built and destroyed in this statement,
    // and what is checked next is what it left on disk.
    createProcessor();
    ASSERT_TRUE (init.existsAsFile());
    const auto text = init.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << text;
    auto xml = juce::parseXML (init);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("Preset"));

    // The folder now belongs to the user: a second instance leaves it alone.
    ASSERT_TRUE (init.replaceWithText ("edited by the user"));
    // The extra file shows that the second start neither rewrites the folder's presets nor removes
    // files it did not install.
    ASSERT_TRUE (init.getSiblingFile ("Mine.kvx").create());
    createProcessor();
    EXPECT_EQ (init.loadFileAsString(), "edited by the user");
    EXPECT_TRUE (init.getSiblingFile ("Mine.kvx").existsAsFile());
}

TEST (FrontendProcessor, AMissingPoolFileIsReported)
{
    ScopedHome home;
    auto p = createProcessor();
    // A fresh home has no samples: the overlay may say so, but nothing is in error yet.
    EXPECT_NE (p->getCurrentOverlayState(), ovra::OverlayMessageBroadcaster::CriticalErrorState);

    // With a null stream the data is looked for as a file of this name in the app-data folder,
    // where a fresh home has none.
    p->loadPoolData (nullptr, 3, "MidiFilesResources.dat");
    EXPECT_EQ (p->getCurrentOverlayState(), ovra::OverlayMessageBroadcaster::CriticalErrorState);
    EXPECT_EQ (p->getCurrentOverlayMessage(),
               "The file " + home.appData().getChildFile ("MidiFilesResources.dat").getFullPathName() + " can't be found.");
}

TEST (FrontendProcessor, HostBlocksOfAnySizeGiveTheSameSignal)
{
    ScopedHome home;
    auto whole = createProcessor();
    // Two processors are needed: a second render on the same one would start with the first note
    // still sounding.
    auto pieces = createProcessor();
    whole->prepareToPlay (44100.0, 1024);
    pieces->prepareToPlay (44100.0, 1024);

    // The total is 208, the sum of the four sizes below, so each piece is used once at its full
    // length and both runs cover the same samples.
    const int total = 100 + 3 + 101 + 4;
    const auto a = render (*whole, total, { total }, 10);
    const auto b = render (*pieces, total, { 100, 3, 101, 4 }, 10);
    // Two silent buffers would also match, so the comparison below means something only if the
    // note is heard.
    EXPECT_GT (a.getMagnitude (0, 0, total), 0.01f) << "the note sounds";

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < total; ++i)
            ASSERT_NEAR (a.getSample (ch, i), b.getSample (ch, i), 1e-6) << "channel " << ch << " sample " << i;
}

TEST (FrontendProcessor, BypassedBlocksAreSilentAndTheNextBlockStartsWithAllNotesOff)
{
    ScopedHome home;
    auto p = createProcessor();
    p->prepareToPlay (44100.0, 512);

    juce::AudioSampleBuffer buffer (2, 512);
    // A new buffer holds whatever was in memory. It is zeroed and the left channel then filled
    // with 0.5, so the silence found afterwards has to come from the bypassed call.
    buffer.applyGain (0.0f);
    for (int i = 0; i < 512; ++i)
        buffer.setSample (0, i, 0.5f);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);

    p->processBlockBypassed (buffer, midi);
    EXPECT_EQ (buffer.getMagnitude (0, 512), 0.0f);
    // The note is swallowed, not kept: the same buffer goes into the next processBlock, which
    // therefore starts without it.
    EXPECT_TRUE (midi.isEmpty());
    // Bypassing just leaves a request. The next normal block carries it out and clears the flag,
    // so that notes held before the bypass don't hang when the sound returns.
    EXPECT_TRUE (p->isAllNotesOffPending());

    p->processBlock (buffer, midi);
    EXPECT_FALSE (p->isAllNotesOffPending());
}

TEST (FrontendProcessor, HostStateRoundTrips)
{
    ScopedHome home;
    auto p = createProcessor();
    juce::MemoryBlock state;
    p->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    auto q = createProcessor();
    q->setStateInformation (state.getData(), (int) state.getSize());
    juce::MemoryBlock again;
    q->getStateInformation (again);
    // The raw bytes are compared, so saving has to be repeatable: a changing property order or a
    // time stamp in the state would fail here.
    EXPECT_EQ (again, state);
}

TEST (FrontendProcessor, HostileHostStatesAreRefusedWithAReasonAndTheStateStays)
{
    ScopedHome home;
    auto p = createProcessor();
    const auto corpus = ovra::test::sourceDir().getChildFile ("tests/fuzz/corpus/HostState");

    auto setFromFile = [&] (const juce::String& name) {
        juce::MemoryBlock bytes;
        EXPECT_TRUE (corpus.getChildFile (name).loadFileAsData (bytes)) << name;
        p->setStateInformation (bytes.getData(), (int) bytes.getSize());
    };

    // A state that differs from the start-up one is loaded first; otherwise a refusal that reset
    // the processor would look the same as one that left it alone.
    setFromFile ("valid-program-3.bin");
    juce::MemoryBlock before;
    p->getStateInformation (before);
    EXPECT_EQ ((int) juce::ValueTree::readFromData (before.getData(), before.getSize())["Program"], 3);

    auto& console = p->getConsoleHandler();
    ovra::MainController::CodeHandler::ConsoleMessage m;
    // Older messages are drained so that the first one popped in the loop belongs to the refused
    // state.
    while (console.popMessage (m)) {}

    for (auto name : { "deep-nesting-50000.bin", "claims-2e31-properties.bin", "claims-2e31-children.bin",
                       "binary-claims-1GB.bin", "nested-arrays-1000.bin", "properties-20000.bin", "truncated.bin" })
    {
        setFromFile (name);
        juce::MemoryBlock after;
        p->getStateInformation (after);
        EXPECT_EQ (after, before) << name;

        ASSERT_TRUE (console.popMessage (m)) << name;
        EXPECT_TRUE (m.text.startsWith ("The host state was refused: ")) << m.text;
        // A refusal has to end the restore as well; a flag left set would make the engine look as
        // if it were still loading.
        EXPECT_FALSE (p->getKillStateHandler().isStateRestoreInProgress());
    }
}

TEST (FrontendProcessor, ANoteInTheVeryFirstBlockSounds)
{
    ScopedHome home;
    auto p = createProcessor();
    // A request pending from construction would be carried out in the first block, the very one
    // that holds the note.
    EXPECT_FALSE (p->isAllNotesOffPending());
    p->prepareToPlay (44100.0, 512);

    const auto out = render (*p, 4096, { 512 }, 0);
    // Measures samples 1024 to 3071, well after the note-on at 0.
    EXPECT_GT (out.getRMSLevel (0, 1024, 2048), 0.01f);
}

TEST (FrontendProcessor, ANoteOfTheProductSoundsAtItsPitch)
{
    ScopedHome home;
    auto p = createProcessor();
    p->prepareToPlay (44100.0, 512);

    const auto out = render (*p, 44100 / 2, { 512 }, 1000);
    EXPECT_EQ (out.getMagnitude (0, 0, 1000), 0.0f) << "silent before the note";
    // The window runs from 0.1 s to 0.3 s and opens 3410 samples after the note-on, past its very
    // beginning.
    EXPECT_GT (out.getRMSLevel (0, 4410, 8820), 0.01f);
    EXPECT_GT (out.getRMSLevel (1, 4410, 8820), 0.01f);

    // Note 69 is 440 Hz: count rising zero crossings over a steady stretch of one second's tenth.
    int crossings = 0;
    // Starts at 4411 because each sample is compared with the one before. The stretch is a tenth
    // of a second, so 440 Hz gives 44 crossings, one more or less depending on the phase at its
    // edges.
    for (int i = 4411; i < 4410 + 4410; ++i)
        if (out.getSample (0, i - 1) < 0.0f && out.getSample (0, i) >= 0.0f)
            ++crossings;
    EXPECT_NEAR (crossings, 44, 1);
}

TEST (FrontendProcessor, InterfaceTimersRestWhileNoEditorIsOpen)
{
    ScopedHome home;
    auto p = createProcessor();
    auto* updater = p->getGlobalUIUpdater();

    EXPECT_FALSE (updater->isSuspended());
    // The suspension comes from a timer, which needs a running message loop; the limit of 2000 ms
    // leaves room for a slow machine.
    EXPECT_TRUE (ovra::test::pumpUntil ([&] { return updater->isSuspended(); }, 2000)) << "half a second after construction";

    p->incActiveEditors();
    EXPECT_FALSE (updater->isSuspended()) << "an editor resumes them at once";
    p->incActiveEditors();
    p->decActiveEditors();
    p->decActiveEditors();
    // Two editors were opened and both closed, but the timers stop after the delay and not at the
    // last close.
    EXPECT_FALSE (updater->isSuspended());

    // Reopened before the delay ends: the timers keep running.
    ovra::test::runMessageLoopFor (100);
    p->incActiveEditors();
    // 700 ms is longer than the half-second delay, so a stop still pending from the last close
    // would have struck by now.
    ovra::test::runMessageLoopFor (700);
    EXPECT_FALSE (updater->isSuspended());
    EXPECT_EQ (p->getNumActiveEditors(), 1);

    p->decActiveEditors();
    // One close more than there were opens: the count stays at 0 instead of going negative, so the
    // next editor is counted as the first.
    p->decActiveEditors();
    EXPECT_EQ (p->getNumActiveEditors(), 0);
    EXPECT_TRUE (ovra::test::pumpUntil ([&] { return updater->isSuspended(); }, 2000));
}

TEST (FrontendProcessor, TheFixedTempoLivesInTheSettings)
{
    ScopedHome home;
    auto p = createProcessor();
    p->prepareToPlay (44100.0, 512);

    // No play head is attached, so getBpm() has no host tempo to report and returns the value set
    // here.
    p->setHostBpm (100.0);
    EXPECT_EQ (p->globalBPM.load(), 100.0);
    EXPECT_EQ (p->getBpm(), 100.0);
}

namespace
{
/** A host transport the test moves by hand. */
struct TestPlayHead : public juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo p;
        p.setIsPlaying (playing);
        p.setBpm (120.0);
        // The position stands still between blocks unless the test moves it; nothing here advances
        // ppq while playing is true.
        p.setPpqPosition (ppq);
        return p;
    }

    bool playing = false;
    double ppq = 0.0;
};

/** The transport events the root added to its block (type, timestamp). */
std::vector<std::pair<OvraEvent::Type, int>> transportEvents (const ModulatorSynthChain& root)
{
    std::vector<std::pair<OvraEvent::Type, int>> found;
    // Read after processBlock, while the root's buffer still holds that block's events. Notes and
    // other types are skipped, so the lists compared by the test hold transport events alone.
    const auto& events = root.getEventBuffer();

    for (int i = 0; i < events.getNumUsed(); ++i)
    {
        const auto& e = events.getEvent (i);

        if (e.getType() == OvraEvent::Type::MidiStart || e.getType() == OvraEvent::Type::MidiStop
            || e.getType() == OvraEvent::Type::SongPosition)
            found.emplace_back (e.getType(), e.getTimestamp());
    }

    return found;
}
} // namespace

TEST (FrontendProcessor, TheHostTransportBecomesEventsOfTheRoot)
{
    using T = OvraEvent::Type;
    using List = std::vector<std::pair<OvraEvent::Type, int>>;

    ScopedHome home;
    auto p = createProcessor();
    TestPlayHead head;
    p->setPlayHead (&head);
    p->prepareToPlay (44100.0, 512);
    auto& root = *p->getMainSynthChain();

    auto block = [&]
    {
        juce::AudioSampleBuffer b (2, 512);
        juce::MidiBuffer midi;
        p->processBlock (b, midi);
        return transportEvents (root);
    };

    EXPECT_EQ (block(), List {}) << "stopped";
    head.playing = true;
    // The event comes from the change between two blocks, not from the playing flag itself, hence
    // the empty list for the block after it.
    EXPECT_EQ (block(), (List { { T::MidiStart, 0 } })) << "the first playing block starts";
    EXPECT_EQ (block(), List {}) << "later playing blocks add nothing";
    head.playing = false;
    EXPECT_EQ (block(), (List { { T::MidiStop, 0 } })) << "the first stopped block stops";
    EXPECT_TRUE (p->isHostPlaying() == false);

    // A grid of quarter notes at 120 bpm: the beat at ppq 1.0 falls 220 samples into a block that
    // starts at 0.99, and lands on the raster at 216.
    root.setClockExponent (0);
    head.playing = true;
    head.ppq = 0.99;
    // At 120 bpm a quarter note lasts 22050 samples, and 0.01 of it is 220.5, hence 220. The block
    // spans about 0.023 quarters, from 0.99 to 1.013, so just one beat falls inside. The transport
    // had stopped, so a new MidiStart comes first.
    EXPECT_EQ (block(), (List { { T::MidiStart, 0 }, { T::SongPosition, 216 } }));
}
} // namespace frontendProcessorTest
