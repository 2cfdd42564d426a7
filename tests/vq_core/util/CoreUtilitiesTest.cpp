#include "vq_core/util/DeviceType.h"
#include "vq_core/util/GlobalSettingGetters.h"
#include "vq_core/util/HostTransportIds.h"
#include "vq_core/util/ModalDialogs.h"
#include "vq_core/util/RampHelpers.h"
#include "vq_core/util/TempoNames.h"

#include <gtest/gtest.h>

#include <thread>

namespace coreUtilitiesTest
{

using namespace ovra;

TEST (CoreUtilitiesTest, TempoNames)
{
    EXPECT_EQ (getTempoName (0), "1/1");
    EXPECT_EQ (getTempoName (5), "1/4");
    EXPECT_EQ (getTempoName (13), "1/32D");
    EXPECT_EQ (getTempoName (18), "1/64T");
    // Names end at index 18. An index past them gives a visible "Invalid", while -1 gives an empty
    // string.
    EXPECT_EQ (getTempoName (19), "Invalid");
    EXPECT_EQ (getTempoName (-1), juce::String());
    EXPECT_EQ (HostTransportIds::ppqPosition.toString(), "ppqPosition");
    EXPECT_EQ (HostTransportIds::isPlaying.toString(), "isPlaying");
}

TEST (CoreUtilitiesTest, SettingGettersApplyTheirLimits)
{
    juce::NamedValueSet settings;
    // Captures the set by reference, so each later settings.set() is seen by the next read; a key
    // that was never set reads as a void var.
    GlobalSettingReader read = [&] (const juce::Identifier& key) { return settings[key]; };

    struct Case { juce::var value; int minutes; };
    // Minutes from 1 to 30 are taken as they are. Values outside, and a void var, fall back to 5
    // instead of being clamped: 31 gives 5, not 30.
    const Case intervals[] = { { 0, 5 }, { 31, 5 }, { -3, 5 }, { 1, 1 }, { 30, 30 }, { 12, 12 }, { juce::var(), 5 } };

    for (auto& c : intervals)
    {
        settings.set ("AutosaveInterval", c.value);
        EXPECT_EQ (GlobalSettingGetters::getIntervalInMinutes (read), c.minutes) << c.value.toString();
    }

    settings.set ("CompileTimeout", 0.5);
    // The timeout, unlike the interval, is raised to its lower limit: 0.5 becomes 2.0.
    EXPECT_EQ (GlobalSettingGetters::getCompileTimeout (read), 2.0);
    settings.set ("CompileTimeout", 7.5);
    EXPECT_EQ (GlobalSettingGetters::getCompileTimeout (read), 7.5);

    settings.set ("EnableAutosave", true);
    settings.set ("EnableCallstack", false);
    AutoSaver saver (nullptr, read);
    EXPECT_TRUE (saver.isAutoSaving());
    EXPECT_FALSE (GlobalSettingGetters::isCallstackEnabled (read));
    // The loop above left a void var under "AutosaveInterval", so the saver, which reads through
    // the same reader, reports the default.
    EXPECT_EQ (saver.getIntervalInMinutes(), 5);
}

TEST (CoreUtilitiesTest, RampRestartsOnlyWhenTargetOrLengthChange)
{
    LinearSmoothedValue v (0.0f);

    // 1000 steps per second for 0.01 seconds are 10 steps of 0.1 each.
    setTargetAndRampLength (v, 1.0f, 1000.0, 0.01); // 10 steps
    EXPECT_EQ (v.getStepsToTarget(), 10);
    EXPECT_FLOAT_EQ (v.getNextValue(), 0.1f);
    v.skip (4);
    EXPECT_FLOAT_EQ (v.getCurrentValue(), 0.5f);

    // Same target and length: the ramp keeps going.
    setTargetAndRampLength (v, 1.0f, 1000.0, 0.01);
    // 0.5 plus one step of the old ramp. A restart would have spread the remaining 0.5 over 10 new
    // steps and given 0.55 here.
    EXPECT_FLOAT_EQ (v.getNextValue(), 0.6f);

    // A new length restarts from the current value.
    setTargetAndRampLength (v, 1.0f, 1000.0, 0.004); // 4 steps from 0.6
    // The remaining 0.4 over 4 steps is again 0.1 per step; the 3 steps skipped next end the ramp
    // exactly at its target.
    EXPECT_FLOAT_EQ (v.getNextValue(), 0.7f);
    v.skip (3);
    EXPECT_FLOAT_EQ (v.getCurrentValue(), 1.0f);
    EXPECT_FALSE (v.isSmoothing());

    // No steps: the value jumps.
    setTargetAndRampLength (v, 0.25f, 1000.0, 0.0);
    EXPECT_FLOAT_EQ (v.getCurrentValue(), 0.25f);
    EXPECT_FALSE (v.isSmoothing());
}

namespace
{
// Answers dialogs without a window and logs each request. With yes set to false it acts like a
// user who cancels: false, an empty name or an empty File.
struct ScriptedAnswers : ModalDialogs::Handler
{
    void showMessage (const juce::String& title, const juce::String& text, int) override { log.add ("message " + title + ": " + text); }
    bool askYesNo (const juce::String& title, const juce::String&, int) override { log.add ("ask " + title); return yes; }
    juce::String askForName (const juce::String& title, const juce::String& text, const juce::String& initial) override
    {
        log.add ("name " + title + ": " + text + " [" + initial + "]");
        return yes ? initial + "2" : juce::String();
    }

    juce::File chooseFile (const juce::String& title, const juce::File& start, const juce::String& wildcard, bool saving) override
    {
        log.add ((saving ? "save " : "file ") + title + " " + start.getFullPathName() + " " + wildcard);
        return yes ? start.getChildFile ("picked") : juce::File();
    }

    juce::StringArray log;
    bool yes = true;
};
} // namespace

TEST (CoreUtilitiesTest, DialogsGoThroughTheSeamAndAreRefusedOnAudioThreads)
{
    ScriptedAnswers answers;
    // Declared after answers, so the handler is taken out again before the object it refers to is
    // destroyed.
    ModalDialogs::ScopedHandler scope (answers);

    showMessageWindow ("Title", "Text");
    EXPECT_TRUE (showYesNoWindow ("Already there", "Replace it?"));
    EXPECT_EQ (getCustomName ("Sampler"), "Sampler2");
    EXPECT_EQ (getCustomName ("Sampler", "Pick one"), "Sampler2");
    answers.yes = false;
    EXPECT_FALSE (showYesNoWindow ("Already there", "Replace it?"));
    EXPECT_EQ (getCustomName ("Sampler"), juce::String());

    // The log shows the title and text that getCustomName() builds: without a text of its own it
    // uses the long title and the CamelCase hint, with one only "Enter Sampler" and that text.
    EXPECT_EQ (answers.log, juce::StringArray ({ "message Title: Text", "ask Already there",
                                                 "name Enter name for Sampler: Enter the unique Name for the Sampler.\nCamelCase is recommended. [Sampler]",
                                                 "name Enter Sampler: Pick one [Sampler]", "ask Already there",
                                                 "name Enter name for Sampler: Enter the unique Name for the Sampler.\nCamelCase is recommended. [Sampler]" }));

    // The file chooser: a blank wildcard asks for every file; "Cancel" is an empty File.
    answers.log.clear();
    answers.yes = true;
    const juce::File start ("/tmp/start");
    EXPECT_EQ (chooseFileWindow ("Archive", start, " ", false), start.getChildFile ("picked"));
    answers.yes = false;
    EXPECT_EQ (chooseFileWindow ("Archive", start, "*.zt1", true), juce::File());
    EXPECT_EQ (answers.log, juce::StringArray ({ "file Archive /tmp/start *", "save Archive /tmp/start *.zt1" }));

    answers.log.clear();
    // Set to yes, so a refusal inside the thread can't be mistaken for the handler's own no.
    answers.yes = true;
    std::thread ([] {
        const ModalDialogs::ScopedAudioThread audioThread;
        EXPECT_FALSE (showYesNoWindow ("t", "q"));
        EXPECT_EQ (getCustomName ("x"), juce::String());
        EXPECT_EQ (chooseFileWindow ("t", juce::File ("/tmp"), "*", false), juce::File());
        showMessageWindow ("t", "m");
    }).join();
    // The handler wasn't asked at all; the refusals came before it. The join above makes the log
    // readable here without a lock.
    EXPECT_TRUE (answers.log.isEmpty());
}
} // namespace coreUtilitiesTest

TEST (CoreUtilitiesTest, DeviceTypeNamesAndTheCurrentType)
{
    EXPECT_EQ (ovra::getCurrentDeviceType(), 0) << "this build runs as the desktop";
    EXPECT_EQ (ovra::getDeviceTypeName (-1), "Desktop");

    // exchange() returns the old value for the restore at the end. The checks between are EXPECTs,
    // so a failed one doesn't skip that restore.
    const int before = ovra::currentDeviceType.exchange (3);
    // -1 asks for the current type, now 3. Other indices name a type directly, and those outside
    // the table, such as 5 or -2, give an empty string.
    EXPECT_EQ (ovra::getDeviceTypeName (-1), "iPhone");
    EXPECT_EQ (ovra::getDeviceTypeName (2), "iPadAUv3");
    EXPECT_EQ (ovra::getDeviceTypeName (5), "");
    EXPECT_EQ (ovra::getDeviceTypeName (-2), "");
    ovra::currentDeviceType.store (before);
}
