// The user-preset handler: loads on the sample-loading thread with the voices killed, what a
// preset without a part keeps or resets, front-end macros, listeners, the later of two pending
// requests, undo, stepping through the preset folder, the shared tag cache and the stored path.
#include "tests/support/MessageLoop.h"
#include "tests/support/TestPaths.h"
#include "tests/vq_core/main/MainControllerTestHelpers.h"

#include "frontend/automation/MacroManager.h"
#include "frontend/files/FrontendHandler.h"
#include "frontend/presets/PresetListingCache.h"
#include "frontend/presets/UserPresetFiles.h"
#include "frontend/presets/UserPresetHandler.h"
#include "vq_core/main/CodeHandler.h"
#include "vq_core/main/SampleManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <optional>

namespace userPresetHandlerTest
{

using namespace ovra;
using namespace ovra::test;
using Handler = MainController::UserPresetHandler;
using Thread = MainController::KillStateHandler::TargetThread;

// Both accessors hand out references reached through mc, so use the result only while that
// controller lives.
MidiControllerAutomationHandler& learned (MainController& mc) { return *mc.getMacroManager().getMidiControlAutomationHandler(); }
MidiControllerAutomationHandler::MPEData& mpe (MainController& mc) { return learned (mc).getMPEData(); }

/** "MidiAutomation" with one mapping of the sine's gain per controller number. */
juce::ValueTree automationFor (std::initializer_list<int> controllers)
{
    juce::ValueTree v ("MidiAutomation");
    // An empty list leaves the tree valid but without children. A load treats that differently
    // from a missing part: it clears the mappings instead of keeping them.
    for (int cc : controllers)
    {
        juce::ValueTree c ("Controller");
        c.setProperty ("Controller", cc, nullptr);
        c.setProperty ("Processor", "Sine", nullptr);
        c.setProperty ("Attribute", "Gain", nullptr);
        c.setProperty ("MacroIndex", -1, nullptr);
        c.setProperty ("Start", 0.0, nullptr);
        c.setProperty ("End", 1.0, nullptr);
        v.appendChild (c, nullptr);
    }
    return v;
}

// Each part can be left out: an invalid automation tree adds no MidiAutomation, and nullopt adds
// no MPEData. Passing false is a third case, an MPEData that is there and says off.
juce::ValueTree preset (juce::ValueTree automation, std::optional<bool> mpeEnabled)
{
    juce::ValueTree p ("Preset");
    p.setProperty ("Version", "3.0.0", nullptr);
    // The node itself is added, not a copy, and a tree node has one parent, so each preset needs
    // an automation tree of its own.
    if (automation.isValid())
        p.appendChild (automation, nullptr);
    if (mpeEnabled.has_value())
    {
        juce::ValueTree m ("MPEData");
        m.setProperty ("Enabled", *mpeEnabled, nullptr);
        p.appendChild (m, nullptr);
    }
    return p;
}

/** The controller numbers that have a mapping, in order. */
std::vector<int> mappedControllers (MainController& mc)
{
    // Goes through the 128 MIDI controller numbers, 0 to 127, so the result is ascending and free
    // of duplicates whatever order the preset had. Expected vectors must be written in ascending
    // order too.
    std::vector<int> ccs;
    for (int cc = 0; cc < 128; ++cc)
        if (learned (mc).getNumAssignments (cc) > 0)
            ccs.push_back (cc);
    return ccs;
}

// Samples the controller's state from inside a load: mpeModeChanged is called while the preset is
// being applied, so the thread and the skipping flag seen there are those of the load itself.
struct ThreadRecorder : public MpeListener
{
    void mpeModeChanged (bool) override
    {
        kind = mc->getKillStateHandler().getCurrentThread();
        skipping = mc->getSampleManager().isSkippingPreloading();
        ++calls;
    }
    void mpeModulatorAssigned (MPEModulator*, bool) override {}
    void mpeDataReloaded() override {}

    // Set this before registering the recorder, since the callback dereferences it without a
    // check.
    MainController* mc = nullptr;
    // Atomic because the callback writes them on the loading thread while the test reads them on
    // its own.
    std::atomic<int> kind { -1 }, calls { 0 };
    std::atomic<bool> skipping { false };
};

// Plain fields are enough as long as the callbacks run on the thread that reads them.
// onMessageThread lets a test check this for presetChanged.
struct PresetListener : public Handler::Listener
{
    void presetChanged (const juce::File& f) override
    {
        files.push_back (f);
        onMessageThread = juce::MessageManager::existsAndIsCurrentThread();
    }
    void presetListUpdated() override
    {
        ++listUpdates;
        // The hook is optional, and calling an empty std::function throws. The count is raised
        // first, so it already includes this call when the hook runs.
        if (onListUpdated)
            onListUpdated();
    }

    std::vector<juce::File> files;
    bool onMessageThread = false;
    int listUpdates = 0;
    std::function<void()> onListUpdated;
};

/** A controller whose audio runs on its own thread, so that tree work is deferred. */
struct Rig
{
    Rig()
    {
        mc.prepareToPlay (44100.0, 512);
        // One block goes through before a test begins, so the audio is already running on its own
        // thread when the first load is requested.
        audio.block (512);
    }

    Handler& handler() { return mc.getUserPresetHandler(); }

    // Keeps rendering while it waits, and returns false if the count is not reached in time. The
    // count runs over the handler's whole life, so n is a total, not a number of further loads.
    // Using >= keeps an extra load from making the wait fail.
    bool renderUntilApplied (int n)
    {
        return audio.renderUntil ([&] { return handler().getNumPresetsApplied() >= n; });
    }

    // Order matters: audio is built from mc, and members are destroyed in reverse, so the audio
    // thread goes away before the controller it renders.
    AudioTestController mc;
    HostAudioThread audio { mc };
};

TEST (UserPresetHandler, ALoadRunsOnTheLoadingThreadWithVoicesKilledAndPreloadingDeferred)
{
    Rig r;
    juce::MidiBuffer note;
    note.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    // A sounding note is the precondition for the last check: zero voices at the end mean
    // something only if there was one before.
    EXPECT_GT (r.audio.block (512, note).getMagnitude (0, 512), 0.0f);
    ASSERT_EQ (r.mc.getNumActiveVoices(), 1);

    ThreadRecorder rec;
    rec.mc = &r.mc;
    mpe (r.mc).addListener (&rec);
    rec.calls = 0;

    // False says that the load was put off to the loading thread. With no audio thread running,
    // the same call works at once and returns true, as the undo test shows.
    EXPECT_FALSE (r.handler().loadUserPresetFromValueTree (preset (automationFor ({ 3 }), true))) << "scheduled, not run within the call";
    EXPECT_TRUE (r.mc.hasStateChanged());
    ASSERT_TRUE (r.renderUntilApplied (1));

    EXPECT_EQ (rec.kind.load(), (int) Thread::SampleLoadingThread);
    EXPECT_TRUE (rec.skipping.load()) << "preloading waits for the end of the load";
    // The count goes up before the load's last step, which lets preloading run again.
    EXPECT_TRUE (r.audio.renderUntil ([&] { return ! r.mc.getSampleManager().isSkippingPreloading(); }));
    EXPECT_TRUE (r.mc.isMpeEnabled());
    EXPECT_EQ (mappedControllers (r.mc), std::vector<int> { 3 });
    EXPECT_EQ (r.mc.getNumActiveVoices(), 0) << "the held note was killed";

    // rec is destroyed before r, so it has to leave the listener list while both still exist.
    mpe (r.mc).removeListener (&rec);
}

TEST (UserPresetHandler, APresetWithoutAPartResetsMpeButKeepsTheLearnedControllers)
{
    struct Case
    {
        const char* what;
        juce::ValueTree automation;
        std::optional<bool> mpeOn;
        std::vector<int> expectedControllers;
        bool expectedMpe;
    };

    // The second and fourth rows differ only in what the automation tree is. An invalid tree
    // leaves the part out and mapping 1 survives; a valid, empty one is a part with nothing in it
    // and wipes the mapping.
    const Case cases[] = {
        { "both parts", automationFor ({ 7, 9 }), true, { 7, 9 }, true },
        { "no MidiAutomation", {}, true, { 1 }, true },
        { "no MPEData", automationFor ({ 2 }), std::nullopt, { 2 }, false },
        { "an empty MidiAutomation", automationFor ({}), false, {}, false },
    };

    for (const auto& c : cases)
    {
        // A new controller for each row, so no state carries over and the applied count is 1 each
        // time.
        AudioTestController mc;
        // The starting state makes both outcomes visible: controller 1 in the result means the
        // mappings were kept, and MPE going from on to off means it was reset.
        learned (mc).restoreFromValueTree (automationFor ({ 1 }));
        mpe (mc).setMpeMode (true);

        // No audio runs here, so the load is finished when the call returns and the checks need no
        // waiting.
        mc.getUserPresetHandler().loadUserPresetFromValueTree (preset (c.automation, c.mpeOn));

        EXPECT_EQ (mappedControllers (mc), c.expectedControllers) << c.what;
        EXPECT_EQ (mc.isMpeEnabled(), c.expectedMpe) << c.what;
        EXPECT_EQ (mc.getUserPresetHandler().getNumPresetsApplied(), 1) << c.what;
    }
}

TEST (UserPresetHandler, FrontEndMacrosLoadTheirConnectionsBeforeTheirValues)
{
    // The preset of an instrument whose macro 1 drives the sine's gain, set to 127 * 0.25.
    juce::ValueTree p ("Preset");
    {
        AudioTestController source;
        source.root->addControlledParameter (0, "Sine", ModulatorSynth::Gain, "Gain", { 0.0, 1.0 });
        // Macro values run from 0 to 127. 127 * 0.25 = 31.75 is a quarter of the way, which the
        // connection's range of 0 to 1 turns into a gain of 0.25.
        source.root->setMacroControl (0, 127.0f * 0.25f, juce::dontSendNotification);
        source.root->saveMacrosToValueTree (p);
    }
    ASSERT_TRUE (p.getChildWithName ("macro_controls").isValid());

    for (bool enabled : { true, false })
    {
        AudioTestController mc;
        mc.setFrontendMacrosEnabled (enabled);
        // Deliberately far from 0.25, so that both a load that sets the gain and one that leaves
        // it alone can be told apart.
        mc.synth->setAttribute (ModulatorSynth::Gain, 0.9f, juce::dontSendNotification);

        mc.getUserPresetHandler().loadUserPresetFromValueTree (p);

        if (enabled)
        {
            EXPECT_EQ (mc.root->getMacroControlIndexForProcessorParameter (mc.synth, ModulatorSynth::Gain), 0);
            // If the value were restored first, it would find no connection to act on and the gain
            // would stay at 0.9.
            EXPECT_NEAR (mc.synth->getAttribute (ModulatorSynth::Gain), 0.25f, 1.0e-5f) << "the value reached the new connection";
        }
        else
        {
            EXPECT_EQ (mc.root->getMacroControlIndexForProcessorParameter (mc.synth, ModulatorSynth::Gain), -1);
            EXPECT_FLOAT_EQ (mc.synth->getAttribute (ModulatorSynth::Gain), 0.9f);
        }
    }
}

TEST (UserPresetHandler, ListenersHearOfALoadOnceOnTheMessageThread)
{
    ScopedHome home;
    Rig r;

    const auto file = Handler::getUserPresetRoot().getChildFile ("Lead.kvx");
    ASSERT_TRUE (UserPresetFiles::replaceFileWithText (file, UserPresetFiles::createDocument (preset (automationFor ({ 4 }), false))).wasOk());

    PresetListener l;
    r.handler().addListener (&l);
    // Adding the same listener again is ignored. Without that, l would be told twice and the size
    // check below would find two files.
    r.handler().addListener (&l);
    EXPECT_EQ (r.handler().getNumListeners(), 1);

    {
        auto* shortLived = new PresetListener();
        r.handler().addListener (shortLived);
        delete shortLived; // skipped when the notification runs
    }

    loadUserPreset (r.mc.getMainSynthChain(), file);
    // Checked before the wait on purpose: the file becomes current when the load is requested, not
    // when it has been applied. The current file alone does not prove that the preset's state is
    // in place.
    EXPECT_EQ (r.handler().getCurrentlyLoadedFile(), file);
    ASSERT_TRUE (r.renderUntilApplied (1));
    // A second wait is needed, because the applied count rises on the loading thread and the
    // listener is told later, on the message thread.
    ASSERT_TRUE (r.audio.renderUntil ([&] { return ! l.files.empty(); }));

    ASSERT_EQ (l.files.size(), 1u);
    EXPECT_EQ (l.files[0], file);
    EXPECT_TRUE (l.onMessageThread);
    EXPECT_EQ (l.listUpdates, 0);
    EXPECT_EQ (mappedControllers (r.mc), std::vector<int> { 4 });

    // An unreadable file changes nothing.
    const auto broken = file.getSiblingFile ("Broken.kvx");
    ASSERT_TRUE (broken.replaceWithText ("<Preset"));
    loadUserPreset (r.mc.getMainSynthChain(), broken);
    EXPECT_EQ (r.handler().getCurrentlyLoadedFile(), file);

    r.handler().removeListener (&l);
    // getNumListeners counts entries, not living listeners: l is gone, and the one left belongs to
    // the deleted shortLived.
    EXPECT_EQ (r.handler().getNumListeners(), 1) << "the dead entry stays until removed";
}

TEST (UserPresetHandler, TwoRequestsBeforeTheJobApplyOnlyTheLaterPreset)
{
    Rig r;

    // The loading thread is busy until released: both requests are pending when their jobs run.
    juce::WaitableEvent release;
    std::atomic<bool> busy { false };
    // The job holds release and busy by reference and sets busy before it blocks, so the test
    // knows that the loading thread is taken. The wait ends after ten seconds at the latest, so a
    // lost signal does not block the thread for good.
    r.mc.killAndCallOnLoadingThread ([&] (SuspendableProcessor*) {
        busy = true;
        release.wait (10000);
        return SafeFunctionCall::Done;
    });
    ASSERT_TRUE (r.audio.renderUntil ([&] { return busy.load(); }));

    r.handler().loadUserPresetFromValueTree (preset (automationFor ({ 10 }), true));
    r.handler().loadUserPresetFromValueTree (preset (automationFor ({ 11 }), std::nullopt));
    release.signal();

    ASSERT_TRUE (r.renderUntilApplied (1));
    // A condition that stays false uses up the whole allowance of blocks. That gives an unwanted
    // second load time to appear before the count is checked.
    r.audio.renderUntil ([] { return false; }, 512, 20);

    EXPECT_EQ (r.handler().getNumPresetsApplied(), 1);
    EXPECT_EQ (mappedControllers (r.mc), std::vector<int> { 11 });
    // The later preset has no MPEData, which resets MPE, so the "on" of the first request leaves
    // no trace.
    EXPECT_FALSE (r.mc.isMpeEnabled());
}

TEST (UserPresetHandler, WithUndoTwoLoadsUndoInOneStep)
{
    AudioTestController mc;
    auto& h = mc.getUserPresetHandler();
    learned (mc).restoreFromValueTree (automationFor ({ 5 }));
    h.setUseUndoForPresetLoad (true);

    auto* undo = mc.getControlUndoManager();
    // Opens the transaction that both loads share. Together they become one action, so undo goes
    // from 7 straight back to 5 and does not stop at 6.
    undo->beginNewTransaction();
    EXPECT_TRUE (h.loadUserPresetFromValueTree (preset (automationFor ({ 6 }), true)));
    // This one goes through the controller instead of the handler, and the undo switch holds for
    // it just the same.
    mc.loadUserPresetFromValueTree (preset (automationFor ({ 7 }), false));

    EXPECT_EQ (mappedControllers (mc), std::vector<int> { 7 });
    EXPECT_EQ (undo->getNumActionsInCurrentTransaction(), 1) << "the two loads coalesced";

    ASSERT_TRUE (undo->undo());
    EXPECT_EQ (mappedControllers (mc), std::vector<int> { 5 });
    EXPECT_FALSE (mc.isMpeEnabled());
    // Both loads were the only step in the history.
    EXPECT_FALSE (undo->canUndo());

    ASSERT_TRUE (undo->redo());
    EXPECT_EQ (mappedControllers (mc), std::vector<int> { 7 });

    // Without the switch a load is no undo step.
    h.setUseUndoForPresetLoad (false);
    h.loadUserPresetFromValueTree (preset (automationFor ({ 8 }), false));
    EXPECT_EQ (mappedControllers (mc), std::vector<int> { 8 });
    // Still true because of the redone step from 5 to 7, which the unrecorded load leaves in the
    // history.
    EXPECT_TRUE (undo->canUndo());
}

// A preset folder with three usable files, A/1, A/2 and B/3. Each maps the controller number in
// its name, so mappedControllers tells which one was loaded. The files that must be passed over
// map 90 to 92 and would show up if one were loaded. Create a ScopedHome first, because the
// constructor writes into the user preset root.
struct StepFolder
{
    StepFolder()
    {
        root = Handler::getUserPresetRoot();
        for (const auto& [path, cc] : { std::pair { "A/1.kvx", 1 }, std::pair { "A/2.kvx", 2 }, std::pair { "B/3.kvx", 3 },
                                        std::pair { "B/.hidden.kvx", 90 }, std::pair { "B/notes.txt", 91 } })
            write (root.getChildFile (path), preset (automationFor ({ cc }), false));

        auto bound = preset (automationFor ({ 92 }), false);
        bound.setProperty ("RequiredExpansions", "Missing;", nullptr);
        write (root.getChildFile ("B/4.kvx"), bound);
    }

    // A function of its own because ASSERT_TRUE needs a function that returns void and cannot
    // stand in a constructor. A failure returns from here only; the caller goes on. Folders on the
    // way, such as A, are created by the write.
    static void write (const juce::File& f, const juce::ValueTree& p)
    {
        ASSERT_TRUE (UserPresetFiles::replaceFileWithText (f, UserPresetFiles::createDocument (p)).wasOk());
    }

    juce::File file (const char* path) const { return root.getChildFile (path); }

    juce::File root;
};

TEST (UserPresetHandler, SteppingWalksTheUsablePresetsInPathOrder)
{
    ScopedHome home;
    StepFolder f;
    AudioTestController mc;
    auto& h = mc.getUserPresetHandler();
    // Returns the current file together with the mappings, so each check covers both what the
    // handler reports and what was applied. With stay set, stepping keeps to the current preset's
    // folder.
    auto step = [&] (bool next, bool stay = false) {
        h.incPreset (next, stay);
        return std::pair { h.getCurrentlyLoadedFile(), mappedControllers (mc) };
    };
    using Step = std::pair<juce::File, std::vector<int>>;

    // The extra parentheses are needed: the preprocessor would otherwise split the macro's
    // arguments at the commas inside the braces.
    EXPECT_EQ (step (true), (Step { f.file ("A/1.kvx"), { 1 } })) << "no current preset: the first";
    EXPECT_EQ (step (true), (Step { f.file ("A/2.kvx"), { 2 } }));
    EXPECT_EQ (step (true), (Step { f.file ("B/3.kvx"), { 3 } })) << "hidden, foreign and expansion-bound files are left out";
    EXPECT_EQ (step (true), (Step { f.file ("A/1.kvx"), { 1 } })) << "wraps to the first";
    EXPECT_EQ (step (false), (Step { f.file ("B/3.kvx"), { 3 } })) << "back from the first: the last";
    EXPECT_EQ (step (true, true), (Step { f.file ("B/3.kvx"), { 3 } })) << "alone in its folder: nothing changes";
    // Setting the current file loads nothing. The mappings stay those of the last load until a
    // step applies a preset, which is why the step back from "outside" below still shows 1 and not
    // 50.
    h.setCurrentlyLoadedFile (f.file ("A/1.kvx"));
    EXPECT_EQ (step (true, true), (Step { f.file ("A/2.kvx"), { 2 } }));
    EXPECT_EQ (step (true, true), (Step { f.file ("A/1.kvx"), { 1 } }));

    // A current preset that exists but is not listed: back clears it and loads nothing, forward
    // then starts again at the first.
    const auto outside = home.temp.dir.getChildFile ("elsewhere/Other.kvx");
    StepFolder::write (outside, preset (automationFor ({ 50 }), false));
    h.setCurrentlyLoadedFile (outside);
    EXPECT_EQ (step (false), (Step { juce::File(), { 1 } }));
    EXPECT_EQ (step (true), (Step { f.file ("A/1.kvx"), { 1 } }));

    // An empty preset folder with a missing current file leaves no current preset.
    ASSERT_TRUE (f.root.deleteRecursively());
    ASSERT_TRUE (f.root.createDirectory());
    h.setCurrentlyLoadedFile (f.file ("A/1.kvx"));
    // Clearing the current file does not reset the instrument: mapping 1 from the last load is
    // still there.
    EXPECT_EQ (step (true), (Step { juce::File(), { 1 } }));
}

TEST (UserPresetHandler, SteppingPassesOverFilesThatDoNotLoadAndKeepsTheCurrentPresetWhenNoneDoes)
{
    ScopedHome home;
    StepFolder f;
    // The order goes by characters, not by number: 1.kvx, 15.kvx, 2.kvx, since '.' sorts before
    // '5' and '1' before '2'. That puts the broken file between two good ones.
    ASSERT_TRUE (f.file ("A/15.kvx").replaceWithText ("<Preset"));
    AudioTestController mc;
    auto& h = mc.getUserPresetHandler();
    auto& console = mc.getConsoleHandler();
    // Reading takes the messages out of the console. Calls whose result is dropped empty it, so
    // the next check sees only what its own step wrote.
    auto consoleText = [&console] {
        juce::String text;
        MainController::CodeHandler::ConsoleMessage m;
        while (console.popMessage (m))
            text << m.text << "\n";
        return text;
    };

    h.incPreset (true, false);
    ASSERT_EQ (h.getCurrentlyLoadedFile(), f.file ("A/1.kvx"));
    consoleText();

    h.incPreset (true, false);
    EXPECT_EQ (h.getCurrentlyLoadedFile(), f.file ("A/2.kvx")) << "the broken file between them is passed over";
    EXPECT_EQ (mappedControllers (mc), (std::vector<int> { 2 }));
    EXPECT_TRUE (consoleText().contains ("The user preset " + f.file ("A/15.kvx").getFullPathName() + " was skipped: "));

    h.incPreset (false, false);
    EXPECT_EQ (h.getCurrentlyLoadedFile(), f.file ("A/1.kvx")) << "backwards too";

    // Every other preset breaks: the current one stays current and keeps its state.
    for (const auto* path : { "A/2.kvx", "B/3.kvx" })
        ASSERT_TRUE (f.file (path).replaceWithText ("no preset at all"));
    consoleText();

    // Starting at A/1, the step tries A/15, A/2 and B/3, finds that none loads and gives up after
    // one round instead of looping.
    h.incPreset (true, false);
    EXPECT_EQ (h.getCurrentlyLoadedFile(), f.file ("A/1.kvx"));
    EXPECT_EQ (mappedControllers (mc), (std::vector<int> { 1 }));
    const auto said = consoleText();
    for (const auto* path : { "A/15.kvx", "A/2.kvx", "B/3.kvx" })
        EXPECT_TRUE (said.contains (f.file (path).getFullPathName() + " was skipped")) << path << ": " << said;
}

TEST (UserPresetHandler, SteppingListsTheFolderAgainOnlyWhenAFolderInItChanged)
{
    ScopedHome home;
    StepFolder f;
    AudioTestController mc;
    auto& h = mc.getUserPresetHandler();

    // Past the margin in which a folder's time may still move within one tick of its clock.
    auto settle = [] { juce::Thread::sleep (PresetListingCache::trustMarginMs + 50); };
    // The folder was written a moment ago, and a listing made that soon would not be relied on by
    // the next step.
    settle();

    h.incPreset (true, false);
    ASSERT_EQ (h.getCurrentlyLoadedFile(), f.file ("A/1.kvx"));
    // Taken as the baseline instead of assuming a number; only the difference after the next steps
    // matters.
    const int afterFirst = h.getNumPresetListingsMade();

    h.incPreset (true, false);
    h.incPreset (true, false);
    EXPECT_EQ (h.getCurrentlyLoadedFile(), f.file ("B/3.kvx"));
    EXPECT_EQ (h.getNumPresetListingsMade(), afterFirst) << "nothing changed: the kept listing";

    // Changes in any folder of the listing, each seen by the very next step; the steps right
    // after a change list again (the change is recent), and once it has settled they do not.
    struct Change { const char* what; std::function<void()> apply; juce::File from; juce::File expected; };
    // The rows build on each other and must stay in this order: the second deletes the file the
    // first one added, and the third renames B/3, so from then on B starts with B/0. In the last
    // row AB/5 comes between A/2 and B/0, because '/' sorts before 'B'.
    const Change changes[] = {
        { "a preset added", [&] { StepFolder::write (f.file ("A/1b.kvx"), preset (automationFor ({ 11 }), false)); }, f.file ("A/1.kvx"), f.file ("A/1b.kvx") },
        { "a preset removed", [&] { ASSERT_TRUE (f.file ("A/1b.kvx").deleteFile()); }, f.file ("A/1.kvx"), f.file ("A/2.kvx") },
        { "a preset renamed", [&] { ASSERT_TRUE (f.file ("B/3.kvx").moveFileTo (f.file ("B/0.kvx"))); }, f.file ("A/2.kvx"), f.file ("B/0.kvx") },
        { "a folder added", [&] { StepFolder::write (f.file ("AB/5.kvx"), preset (automationFor ({ 5 }), false)); }, f.file ("A/2.kvx"), f.file ("AB/5.kvx") },
    };

    for (const auto& c : changes)
    {
        h.setCurrentlyLoadedFile (c.from);
        c.apply();
        const int before = h.getNumPresetListingsMade();
        h.incPreset (true, false);
        EXPECT_EQ (h.getCurrentlyLoadedFile(), c.expected) << c.what;
        // Only asks for more than before; how many listings a recent change costs is left open.
        EXPECT_GT (h.getNumPresetListingsMade(), before) << c.what;

        settle();
        h.setCurrentlyLoadedFile (c.from);
        h.incPreset (true, false);
        // Read after the first step past the pause, because that step may still have to list once
        // more. The listing it leaves is then old enough to be kept, so the repeated step must not
        // add to the count.
        const int settled = h.getNumPresetListingsMade();
        h.setCurrentlyLoadedFile (c.from);
        h.incPreset (true, false);
        EXPECT_EQ (h.getCurrentlyLoadedFile(), c.expected) << c.what;
        EXPECT_EQ (h.getNumPresetListingsMade(), settled) << c.what << ": kept once settled";
    }
}

TEST (UserPresetFiles, MetadataIsReadOnceAndAgainWhenTheFileChanges)
{
    ScopedHome home;
    const auto file = home.temp.dir.getChildFile ("Meta.kvx");
    auto tagged = preset ({}, false);
    // Split at the semicolons this gives "Warm", an empty text, a blank, "Pad" and another empty
    // text, of which two names remain.
    tagged.setProperty ("RequiredExpansions", "Warm;; ;Pad;", nullptr);
    StepFolder::write (file, tagged);

    // A stamp of whole seconds, which the file system keeps exactly and can be given again.
    const juce::Time modified (2024, 0, 1, 12, 0);
    ASSERT_TRUE (file.setLastModificationTime (modified));

    auto m = UserPresetFiles::readPresetFileInfo (file);
    EXPECT_TRUE (m.readable);
    EXPECT_EQ (m.requiredExpansions, juce::StringArray ({ "Warm", "Pad" })) << "empty and blank names are no names";

    // The same size and modification time: the kept metadata, not the file, answers.
    const auto text = file.loadFileAsString();
    // "Cold" is as long as "Warm", so the size stays the same, and the next line puts the time
    // back. Size and time are all that is compared: an edit that keeps both goes unnoticed.
    ASSERT_TRUE (file.replaceWithText (text.replace ("Warm", "Cold")));
    ASSERT_TRUE (file.setLastModificationTime (modified));
    EXPECT_EQ (UserPresetFiles::readPresetFileInfo (file).requiredExpansions, juce::StringArray ({ "Warm", "Pad" }));

    // Another modification time, or another size, reads it again.
    ASSERT_TRUE (file.setLastModificationTime (modified + juce::RelativeTime::seconds (2.0)));
    EXPECT_EQ (UserPresetFiles::readPresetFileInfo (file).requiredExpansions, juce::StringArray ({ "Cold", "Pad" }));

    ASSERT_TRUE (file.replaceWithText ("<Preset"));
    // Same time as at the last read, so here it is the size alone that causes the new read. The
    // failed result carries an error text and none of the names read earlier.
    ASSERT_TRUE (file.setLastModificationTime (modified + juce::RelativeTime::seconds (2.0)));
    m = UserPresetFiles::readPresetFileInfo (file);
    EXPECT_FALSE (m.readable);
    EXPECT_TRUE (m.error.isNotEmpty());
    EXPECT_TRUE (m.requiredExpansions.isEmpty());

    ASSERT_TRUE (file.deleteFile());
    EXPECT_FALSE (UserPresetFiles::readPresetFileInfo (file).readable);
}

TEST (UserPresetHandler, TheTagCacheIsSharedAndKeyedByTheFullPathHash)
{
    ScopedHome home;
    const auto root = home.temp.dir.getChildFile ("tags");
    auto tagged = preset ({}, false);
    tagged.setProperty ("Tags", "Warm;Pad", nullptr);
    // The path holds a character outside ASCII on purpose: C3 BC is two bytes in UTF-8 but one
    // code point, FC, so a hash over bytes would come out different. CharPointer_UTF8 is needed
    // because juce::String expects plain ASCII from a char pointer.
    const auto tagFile = root.getChildFile (juce::String (juce::CharPointer_UTF8 ("Bank/Gr\xc3\xbcn.kvx")));
    StepFolder::write (tagFile, tagged);
    StepFolder::write (root.getChildFile ("Plain.kvx"), preset ({}, false));
    StepFolder::write (root.getChildFile (".Hidden.kvx"), tagged);

    AudioTestController a, b;
    auto& cache = a.getUserPresetHandler().getTagDataBase();
    ASSERT_EQ (&cache, &b.getUserPresetHandler().getTagDataBase()) << "one cache per process";

    // The cache outlives this test and may hold what other code in the process put there, so the
    // root is set first. That only marks it dirty; buildDataBase does the reading and has to run
    // before findEntry.
    cache.setRootDirectory (root);
    EXPECT_TRUE (cache.isDirty());
    cache.buildDataBase();
    EXPECT_FALSE (cache.isDirty());
    ASSERT_EQ (cache.getCachedTags().size(), 2);

    // h = h * 101 + c over the Unicode code points of the full path, wrapping at 64 bits.
    juce::uint64 h = 0;
    for (auto p = tagFile.getFullPathName().getCharPointer(); ! p.isEmpty();)
        h = h * 101 + (juce::uint64) p.getAndAdvance();

    // Asked through b although a built it, so the entries are shared and not just the address.
    auto* entry = b.getUserPresetHandler().getTagDataBase().findEntry (tagFile);
    ASSERT_NE (entry, nullptr);
    EXPECT_EQ (entry->hashCode, (juce::int64) h);
    EXPECT_EQ (entry->tags, (juce::Array<juce::Identifier> { "Warm", "Pad" }));
    EXPECT_FALSE (entry->matchesSelection);

    auto* plain = cache.findEntry (root.getChildFile ("Plain.kvx"));
    ASSERT_NE (plain, nullptr);
    // A preset without a Tags property still has an entry, with an empty list; a null result is
    // left to files that are not in the cache.
    EXPECT_TRUE (plain->tags.isEmpty());
    EXPECT_EQ (cache.findEntry (root.getChildFile (".Hidden.kvx")), nullptr);

    cache.setRootDirectory (home.temp.dir);
    EXPECT_TRUE (cache.isDirty());
}

TEST (UserPresetHandler, ThePresetListJobCallsEachListenerWithTheLockReleased)
{
    AudioTestController mc;
    auto& h = mc.getUserPresetHandler();
    PresetListener first, second, added;

    // The first listener lets another thread add a third while it is being called: that thread
    // would wait for ever if the listener lock were held.
    first.onListUpdated = [&] {
        // A real second thread is essential. A JUCE CriticalSection can be entered again by the
        // thread that holds it, so adding from this callback directly would succeed even with the
        // lock held. launch::async rules out a deferred call.
        auto other = std::async (std::launch::async, [&] { h.addListener (&added); });
        EXPECT_EQ (other.wait_for (std::chrono::seconds (5)), std::future_status::ready);
    };
    h.addListener (&first);
    h.addListener (&second);

    h.sendPresetListUpdated(); // on the message thread: at once

    EXPECT_EQ (first.listUpdates, 1);
    EXPECT_EQ (second.listUpdates, 1);
    // This means the walk looks at the live list as it goes and not at a copy made at the start.
    EXPECT_EQ (added.listUpdates, 1) << "a listener added during the walk is reached";
    EXPECT_TRUE (first.files.empty());
}

TEST (UserPresetHandler, AStoredPathBecomesCurrentOnlyInsideTheUserPresetFolder)
{
    ScopedHome home;
    AudioTestController mc;
    auto& h = mc.getUserPresetHandler();
    const auto root = Handler::getUserPresetRoot().getFullPathName();
    const auto inside = juce::File (root + "/Bank/Lead.kvx");

    struct Case
    {
        juce::String path;
        bool accepted;
    };

    // The second row turns every separator but the first into a backslash and must still give the
    // same file. The third and fourth begin with the root's text yet climb out of it, so comparing
    // the start of the path is not enough. The rest fail for lying elsewhere, a wrong extension,
    // being relative, or being the root itself. No file is created here, so the path alone
    // decides.
    const Case cases[] = {
        { root + "/Bank/Lead.kvx", true },
        { (root + "/Bank/Lead.kvx").replaceCharacter ('/', '\\').replaceFirstOccurrenceOf ("\\", "/"), true },
        { root + "/../Elsewhere/Lead.kvx", false },
        { root + "/Bank/../../x.kvx", false },
        { home.temp.dir.getChildFile ("Lead.kvx").getFullPathName(), false },
        { root + "/Bank/Lead.xml", false },
        { "Bank/Lead.kvx", false },
        { root, false },
    };

    for (const auto& c : cases)
    {
        // Cleared for each row, so a refused path must leave it empty and an earlier accepted file
        // cannot stay behind.
        h.setCurrentlyLoadedFile ({});
        EXPECT_EQ (h.restoreCurrentlyLoadedFile (c.path), c.accepted) << c.path;
        EXPECT_EQ (h.getCurrentlyLoadedFile(), c.accepted ? inside : juce::File()) << c.path;
    }
}

/** Renders blocks without pause, with a note now and then, until stopped. */
class FreeRunningAudio : public juce::Thread
{
public:
    // Starting the thread in the constructor body works because mc and blocks are initialised
    // before the body runs, and run() uses both.
    explicit FreeRunningAudio (MainController& c) : juce::Thread ("Free Audio"), mc (c) { startThread (juce::Thread::Priority::highest); }
    // Stops the thread while its members still exist, waiting up to four seconds; run() looks at
    // the exit flag once per block. The controller must outlive this object, so declare it first.
    ~FreeRunningAudio() override { stopThread (4000); }

    std::atomic<int> blocks { 0 };

private:
    void run() override
    {
        juce::AudioSampleBuffer buffer (2, 512);
        juce::MidiBuffer midi;
        // Reserves room up front so that adding events in the loop does not have to allocate.
        midi.ensureSize (1024);

        while (! threadShouldExit())
        {
            midi.clear();
            // A note every eighth block, moving through three pitches: block 0 gives 60, block 8
            // gives 68, block 16 gives 64 and block 24 is back at 60.
            if (blocks.load() % 8 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 60 + blocks.load() % 12, (juce::uint8) 100), 0);
            // Falls halfway between the notes. Controller 10 is the one the withMacros preset
            // maps, so messages for it arrive while the mappings are being exchanged.
            if (blocks.load() % 8 == 4)
                midi.addEvent (juce::MidiMessage::controllerEvent (1, 10, 64), 0);

            mc.processBlockCommon (buffer, midi);
            // Raised after the block is done, so a count above zero proves that one full block was
            // rendered. Only this thread writes it, so the value is the same throughout one round.
            blocks.fetch_add (1);
            // The thread has the highest priority, and this short sleep leaves time for the
            // loading and message threads.
            juce::Thread::sleep (1);
        }
    }

    MainController& mc;
};

TEST (UserPresetHandler, LoadsDuringARenderPassEndInTheLastPreset)
{
    AudioTestController mc;
    mc.prepareToPlay (44100.0, 512);
    mc.setFrontendMacrosEnabled (true);

    juce::ValueTree withMacros = preset (automationFor ({ 10 }), true);
    {
        AudioTestController source;
        source.root->addControlledParameter (0, "Sine", ModulatorSynth::Gain, "Gain", { 0.0, 1.0 });
        source.root->setMacroControl (0, 64.0f, juce::dontSendNotification);
        source.root->saveMacrosToValueTree (withMacros);
    }

    // The loads begin once the audio runs: a loaded machine may start the thread late.
    FreeRunningAudio audio (mc);
    ASSERT_TRUE (pumpUntil ([&] { return audio.blocks.load() > 0; }, 10000));
    auto& h = mc.getUserPresetHandler();
    PresetListener l;
    h.addListener (&l);

    for (int i = 0; i < 12; ++i)
    {
        // Even rounds turn MPE on and bring macros; odd ones have no MPEData and so reset it. Each
        // load therefore changes what the one before it set.
        h.loadUserPresetFromValueTree (i % 2 == 0 ? withMacros : preset (automationFor ({ 11, 12 }), std::nullopt));
        // Rounds 0, 3, 6 and 9 go on at once, so the next request may overtake a waiting one. The
        // others leave 15 ms in which a load can finish.
        runMessageLoopFor (i % 3 == 0 ? 0 : 15);
    }
    h.loadUserPresetFromValueTree (preset (automationFor ({ 13 }), false));

    // The last request wins, whatever ran before it.
    EXPECT_TRUE (pumpUntil ([&] { return mappedControllers (mc) == std::vector<int> { 13 } && ! mc.getSampleManager().isPreloading(); }, 10000));
    EXPECT_TRUE (pumpUntil ([&] { return ! l.files.empty(); }, 5000));
    EXPECT_FALSE (mc.isMpeEnabled());
    // Thirteen requests were made, but how many were applied depends on timing, since a waiting
    // request gives way to a later one. At least the last one must have run.
    EXPECT_GE (h.getNumPresetsApplied(), 1);
    EXPECT_GT (audio.blocks.load(), 0);
    h.removeListener (&l);
}
} // namespace userPresetHandlerTest
