// The global settings' scale-factor delivery and the voice limits each instance takes from its
// own settings.
#include <gtest/gtest.h>

#include "settings/GlobalSettingManager.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/TestPaths.h"
#include "tests/vq_core/main/MainControllerTestHelpers.h"

#include <functional>
#include <thread>

namespace
{
using namespace ovra;
using ovra::test::ScopedHome;

struct ScaleListener : public GlobalSettingManager::ScaleFactorListener
{
    void scaleFactorChanged (float newScale) override
    {
        // The value is stored before the callback runs, so a callback that removes this listener
        // still leaves its call on record.
        values.push_back (newScale);

        if (onCall)
            onCall();
    }

    std::vector<float> values;
    std::function<void()> onCall;
};

/** Runs the message loop until everything posted so far has run (posted calls run in order). */
void deliverPosted()
{
    bool reached = false;
    juce::MessageManager::callAsync ([&reached] { reached = true; });
    ASSERT_TRUE (ovra::test::pumpUntil ([&] { return reached; }));
}

TEST (ScaleFactor, SyncTellsAtOnceAndTheOthersPost)
{
    ScopedHome home;
    GlobalSettingManager settings;
    ScaleListener a, b;
    settings.addScaleFactorListener (&a);
    settings.addScaleFactorListener (&a);
    settings.addScaleFactorListener (&b);

    settings.setGlobalScaleFactor (1.0, juce::sendNotificationSync);
    settings.setGlobalScaleFactor (1.0, juce::sendNotificationAsync);
    deliverPosted();
    EXPECT_TRUE (a.values.empty()) << "the stored value tells no one";

    settings.setGlobalScaleFactor (1.5, juce::sendNotificationSync);
    EXPECT_EQ (a.values, std::vector<float> ({ 1.5f })) << "held once although added twice";
    EXPECT_EQ (b.values, std::vector<float> ({ 1.5f }));

    for (auto n : { juce::sendNotificationAsync, juce::dontSendNotification })
    {
        a.values.clear();
        // dontSendNotification posts here as well; of the three kinds only sendNotificationSync
        // tells at once. The two values differ from each other and from the 1.5 before them,
        // because a value already stored would tell no one.
        settings.setGlobalScaleFactor (n == juce::dontSendNotification ? 0.75 : 1.25, n);
        EXPECT_TRUE (a.values.empty()) << "posted, not at once";
        deliverPosted();
        EXPECT_EQ (a.values.size(), 1u);
    }

    EXPECT_EQ (settings.getScaleFactor(), 0.75f);

    // Neither is a usable scale: both have to be dropped and leave the stored 0.75 in place.
    for (double hostile : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
        settings.setGlobalScaleFactor (hostile, juce::sendNotificationSync);

    EXPECT_EQ (settings.getScaleFactor(), 0.75f);

    // One removal undoes both additions of a, as it is held only once.
    settings.removeScaleFactorListener (&a);
    a.values.clear();
    settings.setGlobalScaleFactor (2.0, juce::sendNotificationSync);
    EXPECT_TRUE (a.values.empty()) << "removed completely";
}

TEST (ScaleFactor, AListenerRemovedOrDeletedDuringDeliveryIsNotTold)
{
    ScopedHome home;
    GlobalSettingManager settings;
    ScaleListener first, second, third;
    auto gone = std::make_unique<ScaleListener>();

    for (auto* l : { &first, gone.get(), &second, &third })
        settings.addScaleFactorListener (l);

    // Deleted while still registered, between first and second: the delivery has to step over it
    // and go on to the next.
    gone.reset();

    // The first removes itself and the third: the second keeps its turn, the third is not told.
    first.onCall = [&]
    {
        // The list changes while it is being walked. The order is first, gone, second, third, so
        // removing first must not shift second out of its turn.
        settings.removeScaleFactorListener (&first);
        settings.removeScaleFactorListener (&third);
    };

    settings.setGlobalScaleFactor (1.5, juce::sendNotificationSync);
    EXPECT_EQ (first.values.size(), 1u);
    EXPECT_EQ (second.values.size(), 1u);
    EXPECT_TRUE (third.values.empty());
}

TEST (ScaleFactor, APostedDeliveryAfterTheSettingsAreGoneDoesNothing)
{
    ScopedHome home;
    ScaleListener l;
    auto settings = std::make_unique<GlobalSettingManager>();
    settings->addScaleFactorListener (&l);
    settings->setGlobalScaleFactor (1.5, juce::sendNotificationAsync);
    // The delivery is still waiting in the message queue here, because no message loop has run
    // since it was posted.
    settings.reset();

    deliverPosted();
    EXPECT_TRUE (l.values.empty());
}

TEST (ScaleFactor, ASecondThreadOnlyWritesTheValueAndPosts)
{
    ScopedHome home;
    GlobalSettingManager settings;
    ScaleListener l;
    settings.addScaleFactorListener (&l);

    std::thread script ([&]
    {
        // The values alternate so that every call is a change and posts: 200 calls give 200
        // deliveries, none merged. The last i is 199, which is odd, so the final value is 1.5.
        for (int i = 0; i < 200; ++i)
            settings.setGlobalScaleFactor (i % 2 == 0 ? 0.5 : 1.5, juce::sendNotificationAsync);
    });

    float seen = 0.0f;
    for (int i = 0; i < 2000; ++i)
        seen = juce::jmax (seen, settings.getScaleFactor());

    // Joined before deliverPosted() so that its marker is queued behind all 200 posts; otherwise
    // the count could come out short.
    script.join();
    deliverPosted();

    EXPECT_LE (seen, 1.5f);
    EXPECT_EQ (l.values.size(), 200u);
    EXPECT_EQ (l.values.back(), 1.5f);
    EXPECT_EQ (settings.getScaleFactor(), 1.5f);
}

TEST (VoiceLimits, TwoInstancesKeepTheirOwnMultiplier)
{
    ScopedHome home;
    test::AudioTestController one (true, true, 64), eight (true, true, 64);

    one.voiceAmountMultiplier = 1;
    eight.voiceAmountMultiplier = 8;

    for (auto* mc : { &one, &eight })
    {
        mc->synth->setAttribute (ModulatorSynth::VoiceLimit, 64.0f, juce::dontSendNotification);
        // The multipliers were written straight to the fields, so the limits have to be worked out
        // again here: 64 / 1 = 64 and 64 / 8 = 8. The getter returns the factor instead, 1 / 8 =
        // 0.125.
        mc->rebuildVoiceLimits();
    }

    EXPECT_EQ (one.synth->getEffectiveVoiceLimit(), 64);
    EXPECT_EQ (eight.synth->getEffectiveVoiceLimit(), 8);
    EXPECT_EQ (one.getVoiceAmountMultiplier(), 1.0f);
    EXPECT_EQ (eight.getVoiceAmountMultiplier(), 0.125f);

    // A multiplier that is none of 1, 2, 4, 8 counts every voice.
    eight.voiceAmountMultiplier = 3;
    eight.rebuildVoiceLimits();
    EXPECT_EQ (eight.synth->getEffectiveVoiceLimit(), 64);
    EXPECT_EQ (one.synth->getEffectiveVoiceLimit(), 64);
}
} // namespace
