#include "sampler/ModulatorSampler.h"
#include "tests/sampler/SamplerRig.h"
#include "tests/vq_modules/synthesisers/SynthRenderRig.h"
#include "vq_core/util/ModalDialogs.h"
#include "vq_modules/synthesisers/ModulatorSynthGroup.h"
#include "vq_modules/synthesisers/SineSynth.h"

#include <gtest/gtest.h>

namespace samplerInSynthGroupTest
{

using namespace ovra;

namespace
{
struct Answers : ModalDialogs::Handler
{
    void showMessage (const juce::String&, const juce::String&, int) override {}
    bool askYesNo (const juce::String&, const juce::String&, int) override { return false; }
    bool askOkCancel (const juce::String& title, const juce::String& text, int) override
    {
        titles.add (title);
        texts.add (text);
        return ok;
    }
    juce::String askForName (const juce::String&, const juce::String&, const juce::String&) override { return {}; }

    bool ok = true;
    juce::StringArray titles, texts;
};

int activeGroupVoices (const ModulatorSynthGroup& g, int note)
{
    int n = 0;

    for (auto* v : g.getActiveVoices())
        if (v->isActive() && v->getCurrentlyPlayingNote() == note)
            ++n;

    return n;
}
} // namespace

// A sampler whose voice count differs from the group's is added only after the question, with
// the group's voice count; one with the same count is added without a question.
TEST (SamplerInSynthGroup, ADifferentVoiceAmountIsAskedAboutAndResized)
{
    const juce::String text = "StreamingSamplers that are added to a SynthGroup must have the same voice number as the SynthGroup\n "
                              "Press OK to resize the voice amount.";

    for (bool ok : { true, false })
    {
        test::SynthRenderRig rig;
        auto& group = rig.add<ModulatorSynthGroup> ("group", 32);
        Answers answers;
        answers.ok = ok;
        ModalDialogs::ScopedHandler scope (answers);

        auto* sampler = new ModulatorSampler (&rig.mc, "sampler", 8);
        ASSERT_NE (sampler->getAttribute (ModulatorSampler::VoiceAmount), 32.0f);
        group.getHandler()->add (sampler, nullptr);

        ASSERT_EQ (answers.titles, juce::StringArray ("Different Voice Amount detected")) << ok;
        EXPECT_EQ (answers.texts[0], text);

        if (ok)
        {
            EXPECT_EQ (group.getNumChildSynths(), 1);
            EXPECT_EQ (sampler->getAttribute (ModulatorSampler::VoiceAmount), 32.0f);
        }
        else
        {
            EXPECT_EQ (group.getNumChildSynths(), 0);
            delete sampler; // still the caller's
        }
    }

    test::SynthRenderRig rig;
    auto& group = rig.add<ModulatorSynthGroup> ("group", 16);
    Answers answers;
    ModalDialogs::ScopedHandler scope (answers);
    auto* matching = new ModulatorSampler (&rig.mc, "sampler", 16);
    matching->setAttribute (ModulatorSampler::VoiceAmount, 16.0f, juce::dontSendNotification);
    group.getHandler()->add (matching, nullptr);
    EXPECT_TRUE (answers.titles.isEmpty());
    EXPECT_EQ (group.getNumChildSynths(), 1);
}

// With "KillSecondVoices" off, a retriggered note of a group whose carrier is a sampler ends its
// group voice by the sampler's repeat mode: "Do nothing" keeps both group voices sounding, "Kill
// note" fades the old one out. Rendered through the engine with the sampler streaming real
// recordings from its monolith.
TEST (SamplerInSynthGroup, ASamplerCarrierRetriggersGroupVoicesByItsRepeatMode)
{
    struct Case
    {
        const char* name;
        int repeatMode;
        int voicesLeft;
    };

    const Case cases[] = { { "do nothing", 2, 2 }, { "kill note", 0, 1 } };
    const auto& recordings = samplerFixtures::recordings (1, 20000);
    ASSERT_FALSE (recordings.empty());
    const int note = recordings[0].rootNote;

    for (const auto& c : cases)
    {
        test::SamplerRig rig (recordings, recordings[0].sampleRate, 512, 16);
        ASSERT_NE (rig.sampler, nullptr);
        Answers answers;
        ModalDialogs::ScopedHandler scope (answers);

        // The rig's sampler moves from the root into a group of as many voices.
        auto* group = new ModulatorSynthGroup (&rig.mc, "group", 16);
        group->addProcessorsWhenEmpty();
        rig.mc.root->getHandler()->remove (rig.sampler, false);
        rig.mc.root->getHandler()->add (group, nullptr);
        group->getHandler()->add (rig.sampler, nullptr);
        ASSERT_EQ (group->getNumChildSynths(), 1);

        group->setAttribute (ModulatorSynthGroup::KillSecondVoices, 0.0f, juce::dontSendNotification);
        group->setAttribute (ModulatorSynthGroup::CarrierIndex, 1.0f, juce::dontSendNotification);
        rig.sampler->setAttribute (ModulatorSampler::SamplerRepeatMode, (float) c.repeatMode, juce::dontSendNotification);

        rig.start();
        ASSERT_TRUE (rig.settle());
        rig.setOffline (true);

        rig.play ({ note }, 1024, false);
        EXPECT_EQ (activeGroupVoices (*group, note), 1) << c.name;
        rig.play ({ note }, 4096, false); // past the kill fade

        EXPECT_EQ (activeGroupVoices (*group, note), c.voicesLeft) << c.name;
        rig.stopAll();
    }
}
} // namespace samplerInSynthGroupTest
