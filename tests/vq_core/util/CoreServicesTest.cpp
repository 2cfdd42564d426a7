/*
 * Checks services that the main controller offers to the rest of the engine: shutdown notices,
 * voice limits, the audio lock probe, shared script files and embedded file contents, and beside
 * them the frequency and pan texts. Each controller test builds its own controller, changes its
 * state in steps and reads the result back between the steps. The lock test also needs a second
 * thread, since a lock's owner can't tell whether others could take it.
 */
#include "tests/vq_core/main/MainControllerTestHelpers.h"
#include "tests/support/TestPaths.h"
#include "tests/vq_core/processor/TestProcessorTree.h"

#include "devtools/DebugLogger.h"
#include "vq_core/data/ControlledObject.h"
#include "vq_core/util/ExternalScriptFile.h"
#include "vq_core/util/ValueTexts.h"

#include <gtest/gtest.h>

#include <thread>

using namespace ovra;
using namespace ovra::test;

namespace
{
// Counts the shutdown calls it gets; the flag decides whether it joins the controller's list at
// all.
struct ShutdownCounter : public ControlledObject
{
    ShutdownCounter (MainController* mc, bool registered) : ControlledObject (mc, registered) {}
    void onMainControllerShutdown() override { ++calls; }
    int calls = 0;
};
} // namespace

TEST (CoreServices, RegisteredObjectsHearOfTheShutdownOnce)
{
    TestMainController mc;
    // Counted relative to the start, so objects that the controller itself may register don't
    // matter.
    const int before = mc.getNumRegisteredObjects();
    ShutdownCounter registered (&mc, true), unregistered (&mc, false);
    auto gone = std::make_unique<ShutdownCounter> (&mc, true);
    EXPECT_EQ (mc.getNumRegisteredObjects(), before + 2);
    // Destruction alone takes an object off the list, so the notification below can't reach a dead
    // one.
    gone.reset();
    EXPECT_EQ (mc.getNumRegisteredObjects(), before + 1);

    // The first call empties the list, which is why the second finds nobody and the count stays at
    // 1.
    mc.notifyShutdownToRegisteredObjects();
    mc.notifyShutdownToRegisteredObjects();
    EXPECT_EQ (registered.calls, 1);
    EXPECT_EQ (unregistered.calls, 0);
    EXPECT_EQ (mc.getNumRegisteredObjects(), 0);
}

TEST (CoreServices, VoiceLimitsFollowTheMultiplierAfterARefresh)
{
    AudioTestController mc (true, true, 64);
    auto* synth = mc.synth;
    synth->setAttribute (ModulatorSynth::VoiceLimit, 64.0f, juce::dontSendNotification);
    ASSERT_EQ (synth->getEffectiveVoiceLimit(), 64);

    mc.voiceAmountMultiplier = 4;
    EXPECT_EQ (synth->getEffectiveVoiceLimit(), 64); // nothing changes until the rebuild
    mc.rebuildVoiceLimits();
    // 64 voices divided by the multiplier 4. The limit that was set stays at 64, so going back to
    // a multiplier of 1 restores the full number.
    EXPECT_EQ (synth->getEffectiveVoiceLimit(), 16);
    EXPECT_EQ (synth->getVoiceLimit(), 64);

    mc.voiceAmountMultiplier = 1;
    mc.rebuildVoiceLimits();
    EXPECT_EQ (synth->getEffectiveVoiceLimit(), 64);

    mc.prepareToPlay (44100.0, 512);
    HostAudioThread audio (mc);
    audio.block (512);
    // Two different notes at sample 0 of the same block, each of which starts one voice.
    audio.block (512, midiOf ({ { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0 },
                                { juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), 0 } }));
    EXPECT_EQ (mc.getNumActiveVoices(), 2);
}

TEST (CoreServices, TheLockProbeNeverLeavesTheAudioLockHeld)
{
    TestMainController mc;
    EXPECT_TRUE (mc.getLastLockBacktrace().isEmpty());
    mc.getLock();
    EXPECT_TRUE (mc.getLastLockBacktrace().isEmpty()); // the logger is off

    // Has to stand before startLogging(), or the log file would be created in the real home
    // folder.
    const ovra::test::ScopedHome logHome; // the log file goes into a fresh application-data folder
    getDebugLogger (mc).startLogging();
    auto& lock = mc.getLock();
    EXPECT_FALSE (mc.getLastLockBacktrace().isEmpty());

    // Asks from a thread of its own because juce::CriticalSection is re-entrant: tryEnter() on the
    // thread that holds the lock would succeed and prove nothing. The join comes before free is
    // read, so a plain bool is enough.
    auto freeForOthers = [&] {
        bool free = false;
        std::thread other ([&] {
            free = lock.tryEnter();
            if (free)
                lock.exit();
        });
        other.join();
        return free;
    };
    EXPECT_TRUE (freeForOthers());

    // Held by another thread: the try fails, the backtrace stays, and nothing is left held.
    std::atomic<bool> held { false }, release { false };
    std::thread holder ([&] {
        const juce::ScopedLock sl (lock);
        held = true;
        while (! release)
            juce::Thread::yield();
    });
    // Without this wait the probe could run before the holder has the lock, and its try would
    // succeed.
    while (! held)
        juce::Thread::yield();
    const auto previous = mc.getLastLockBacktrace();
    mc.getLock();
    // EXPECT rather than ASSERT while the holder runs: an early return would destroy a joinable
    // std::thread, which ends the process.
    EXPECT_EQ (mc.getLastLockBacktrace(), previous);
    release = true;
    holder.join();
    EXPECT_TRUE (freeForOthers());

    // Held by the caller itself: the probe's own entry is undone, the caller's stays.
    {
        const juce::ScopedLock sl (lock);
        mc.getLock();
        // Fails if the probe released one entry too many; the check after the scope fails if it
        // left one behind.
        EXPECT_FALSE (freeForOthers());
    }
    EXPECT_TRUE (freeForOthers());
    getDebugLogger (mc).stopLogging();
}

TEST (CoreServices, ScriptFilesAreSharedAndEmbeddedFilesResolveTheDevice)
{
    TestMainController mc;
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory);
    auto a = mc.getExternalScriptFile (folder.getChildFile ("Scripts/Main.js"));
    auto again = mc.getExternalScriptFile (folder.getChildFile ("Scripts/Main.js"));
    EXPECT_EQ (a.get(), again.get());
    EXPECT_EQ (mc.getNumExternalScriptFiles(), 1);
    EXPECT_TRUE (a->getText().isEmpty() && a->getFileDocument().getAllContent().isEmpty());

    // Linux paths are case-sensitive: another case is another file.
    auto other = mc.getExternalScriptFile (folder.getChildFile ("Scripts/main.js"));
    EXPECT_NE (a.get(), other.get());
    EXPECT_EQ (mc.getNumExternalScriptFiles(), 2);

    juce::ValueTree files ("ExternalScripts");
    // The same path is stored under the device's name and under the literal placeholder, and
    // "lib.js" twice, so that each lookup below has a wrong entry it could return.
    for (auto [name, content] : { std::pair { "ui/Desktop/Main.js", "desktop" }, std::pair { "ui/{DEVICE}/Main.js", "raw" },
                                  std::pair { "lib.js", "first" }, std::pair { "lib.js", "second" } })
    {
        juce::ValueTree f ("File");
        f.setProperty ("FileName", name, nullptr);
        f.setProperty ("Content", content, nullptr);
        files.appendChild (f, nullptr);
    }
    mc.setExternalScriptData (files);

    EXPECT_EQ (mc.getEmbeddedFileContent ("ui/{DEVICE}/Main.js"), "desktop"); // replaced before the lookup
    // Of two entries with the same name the first one wins.
    EXPECT_EQ (mc.getEmbeddedFileContent ("lib.js"), "first");
    EXPECT_EQ (mc.getEmbeddedFileContent ("Lib.js"), "");
    EXPECT_EQ (mc.getEmbeddedFileContent ("missing.js"), "");
}

TEST (CoreServices, FrequencyAndPanTexts)
{
    // One decimal below 30 Hz, none up to 1 kHz, then kHz with one decimal. The format is picked
    // from the unrounded value: 29.96 still counts as below 30 and gives "30.0 Hz", and 999.6
    // gives "1000 Hz" instead of "1.0 kHz".
    const std::pair<float, const char*> frequencies[] = { { 12.5f, "12.5 Hz" }, { 29.96f, "30.0 Hz" }, { 30.0f, "30 Hz" },
                                                          { 440.4f, "440 Hz" }, { 999.6f, "1000 Hz" }, { 1000.0f, "1.0 kHz" },
                                                          { 2500.0f, "2.5 kHz" } };
    for (auto [hz, text] : frequencies)
        EXPECT_EQ (getFrequencyText (hz), text) << hz;

    EXPECT_EQ (getPanText (0), "C");
    EXPECT_EQ (getPanText (-25), "25 L");
    EXPECT_EQ (getPanText (100), "100 R");
}
