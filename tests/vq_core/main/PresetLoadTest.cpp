/*
 * Loads exported container trees into a running controller and checks what the root chain, the
 * dialogs and the preload state look like afterwards. Presets are made by exporting a second,
 * temporary controller, so the tests feed the loader trees of the same form the program writes. A
 * load counts as finished only when the expected result is there and both the preload and the
 * preset-loading flags have dropped. The last two tests skip presets and queue functions on the
 * sample manager directly, to watch the engine state and the listener calls around one job.
 */
#include "tests/vq_core/main/MainControllerTestHelpers.h"
#include "tests/vq_core/threading/ThreadingTestHelpers.h"

#include "devtools/DebugLogger.h"
#include "vq_core/main/CodeHandler.h"
#include "vq_core/main/SampleManager.h"
#include "vq_core/util/ModalDialogs.h"

#include <gtest/gtest.h>

namespace presetLoadTest
{

using namespace ovra;
using namespace ovra::test;

namespace
{
// Stands in for the real dialogs: messages are kept in call order, a question is answered with no
// and a name request with an empty string, so nothing waits for a user.
struct RecordingDialogs : ModalDialogs::Handler
{
    void showMessage (const juce::String& title, const juce::String& text, int type) override
    {
        titles.add (title);
        texts.add (text);
        lastType = type;
    }

    bool askYesNo (const juce::String&, const juce::String&, int) override { return false; }
    juce::String askForName (const juce::String&, const juce::String&, const juce::String&) override { return {}; }

    juce::StringArray titles, texts;
    int lastType = -1;
};

/** A preset of a root container holding one nested container. */
juce::ValueTree makePreset (const juce::String& id)
{
    // The source has no synth, so the nested chain is the only child exported. The returned tree
    // shares its data by reference count and outlives the source.
    AudioTestController source (false);
    source.root->getHandler()->add (new ModulatorSynthChain (&source, "Nested", 16), nullptr);

    auto v = source.root->exportAsValueTree();

    // An empty id drops the property altogether instead of storing an empty string, which makes
    // the loader fall back to its own ID.
    if (id.isEmpty())
        v.removeProperty ("ID", nullptr);
    else
        v.setProperty ("ID", id, nullptr);

    return v;
}

bool waitForLoad (MainController& mc, std::function<bool()> done)
{
    // All conditions must hold in the same poll, since the root can already carry its new ID while
    // the load is still under way.
    return waitUntil ([&] { return done() && ! mc.getSampleManager().isPreloading() && ! mc.isLoadingPreset(); }, 5000, true);
}
} // namespace

TEST (PresetLoad, LoadsAContainerTreeIntoTheRoot)
{
    struct Case
    {
        juce::String id, expectedId;
        bool prepared;
    };

    for (auto c : { Case { "", "MainSynthChain", false }, Case { "Loaded", "Loaded", true } })
    {
        AudioTestController mc;

        if (c.prepared)
            mc.prepareToPlay (44100.0, 512);

        mc.loadPresetFromValueTree (makePreset (c.id));

        ASSERT_TRUE (waitForLoad (mc, [&] { return mc.root->getId() == c.expectedId; }))
            << c.expectedId << " / " << mc.root->getId();

        // the old child is gone, the preset's nested container is in place
        ASSERT_EQ (mc.root->getNumChildSynths(), 1);
        // The default controller also has one child, its sine synth, so the count alone would not
        // show a replacement; the ID does.
        EXPECT_EQ (mc.root->getChildSynth (0)->getId(), "Nested");
        EXPECT_TRUE (mc.isAllNotesOffPending());

        // Never prepared: the load leaves the audio alone ("Initialising audio..." is skipped).
        EXPECT_EQ (mc.root->getChildSynth (0)->getSampleRate() > 0.0, c.prepared);
        EXPECT_EQ (mc.getSampleRate(), c.prepared ? 44100.0 : -1.0);
    }
}

TEST (PresetLoad, RefusesTreesThatAreNotContainers)
{
    RecordingDialogs dialogs;
    ModalDialogs::ScopedHandler scope (dialogs);

    juce::ValueTree notAContainer ("Processor");
    notAContainer.setProperty ("Type", "Preset", nullptr);

    // The first tree is invalid, the second is valid but of the wrong type. Each gets a fresh
    // controller, while the one recorder collects both messages.
    for (auto tree : { juce::ValueTree(), notAContainer })
    {
        AudioTestController mc;
        mc.loadPresetFromValueTree (tree);
        pumpMessages (50);

        EXPECT_EQ (mc.root->getId(), "Master Chain");
        EXPECT_EQ (mc.root->getNumChildSynths(), 1);
        EXPECT_FALSE (mc.getSampleManager().isPreloading());
    }

    EXPECT_EQ (dialogs.titles, juce::StringArray ({ "No valid container", "No valid container" }));
    EXPECT_EQ (dialogs.texts[0], "This preset is not a container file");
    EXPECT_EQ (dialogs.lastType, 3);
}

TEST (PresetLoad, PreloadJobRunsAChangeAtOnceWhenTheHostHasStopped)
{
    // The audio thread has run once and then the host stops calling: the change runs, with the
    // engine held in Suspended, instead of waiting for a callback that does not come.
    TestController mc;
    AudioThread at (mc);
    at.renderBlock();

    std::atomic<int> stateSeen { -1 };
    mc.getSampleManager().addPreloadFunction (&mc.root, [&] (SuspendableProcessor*) {
        stateSeen = (int) mc.getKillStateHandler().getState();
        return SafeFunctionCall::Done;
    });

    ASSERT_TRUE (waitUntil ([&] { return ! mc.getSampleManager().isPreloading(); }, 5000));
    EXPECT_EQ (stateSeen.load(), (int) MainController::KillStateHandler::State::Suspended);
    EXPECT_FALSE (mc.getSampleManager().isPreloadPending (&mc.root));
    EXPECT_EQ (mc.getConsoleHandler().getNumQueuedMessages(), 0);

    // The host comes back: the engine resumes.
    EXPECT_TRUE (at.renderBlock());
    EXPECT_EQ (mc.getKillStateHandler().getState(), MainController::KillStateHandler::State::Clear);
}

TEST (PresetLoad, PreloadListenersHearStartAndEndOnTheMessageThread)
{
    struct Listener : MainController::SampleManager::PreloadListener
    {
        using PreloadListener::PreloadListener;
        void preloadStateChanged (bool isPreloading) override { states.add (isPreloading); }
        juce::Array<bool> states;
    };

    TestController mc;
    AudioThread at (mc, true);
    Listener l (mc.getSampleManager());
    mc.getSampleManager().addPreloadListener (&l);

    std::atomic<bool> release { false };
    mc.getSampleManager().addPreloadFunction (&mc.root, [&] (SuspendableProcessor*) {
        while (! release.load())
            juce::Thread::sleep (1);
        return SafeFunctionCall::Done;
    });

    // Must not be an ASSERT: returning here would leave the queued function looping on a flag that
    // no longer exists. The held job also keeps the list at one entry long enough for this poll to
    // see it.
    EXPECT_TRUE (waitUntil ([&] { return l.states.size() == 1; }, 5000, true));
    release = true;
    EXPECT_TRUE (waitUntil ([&] { return l.states.size() == 2; }, 5000, true));
    EXPECT_EQ (l.states, juce::Array<bool> ({ true, false }));
    EXPECT_TRUE (mc.getSampleManager().hasPreloadedOnce());
}
} // namespace presetLoadTest
