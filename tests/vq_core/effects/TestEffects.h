/*
 * Supplies a master, a monophonic and a voice effect whose render calls end up in a log that the
 * test reads afterwards. The log is a raw pointer the effects don't own, so it must outlive their
 * rendering, and effects sharing one log interleave their entries in call order. Only the master
 * effect changes audio; the other two just record. One macro answers the processor queries that
 * don't matter for rendering.
 */
#pragma once

// Effects that record their calls, for the effect-chain and effect-base tests. Test-only type ids.

#include "vq_core/chains/EffectProcessorChain.h"
#include "vq_core/effects/MasterEffectProcessor.h"
#include "vq_core/effects/MonophonicEffectProcessor.h"
#include "vq_core/effects/VoiceEffectProcessor.h"

#include <string>
#include <vector>

namespace ovra::test
{

/** The calls of every test effect, in order. */
struct EffectLog
{
    // An entry is the effect's id, with a colon and the voice index added by voice effects.
    std::vector<std::string> calls;
    // Sample counts come from monophonic and voice effects only. Once a master effect shares the
    // log, an index here no longer matches the same index in calls.
    std::vector<int> pieces;
};

// Expands inside a class body and sets no access level, so it belongs in a public section.
// Attributes read as 0 and ignore writes.
#define OVRA_TEST_EFFECT_ANSWERS(typeName)                                                    \
    juce::Identifier getType() const override { return typeName; }                            \
    juce::String getDescription() const override { return "a test effect"; }                  \
    float getAttribute (int) const override { return 0.0f; }                                   \
    void applyInternalAttribute (int, float) override {}                                         \
    const Processor* getChildProcessor (int) const override { return nullptr; }                \
    Processor* getChildProcessor (int) override { return nullptr; }                            \
    int getNumChildProcessors() const override { return 0; }

/** Multiplies by a gain; optionally has a tail. */
class TestMasterEffect : public MasterEffectProcessor
{
public:
    TestMasterEffect (MainController* mc, const juce::String& id, EffectLog* l = nullptr, bool tail = false)
        : MasterEffectProcessor (mc, id), log (l), withTail (tail)
    {
        finaliseModChains();
    }

    OVRA_TEST_EFFECT_ANSWERS ("TestMasterEffect")

    void applyEffect (juce::AudioSampleBuffer& b, int startSample, int numSamples) override
    {
        // The log is optional for this effect only, hence the null test.
        if (log != nullptr)
            log->calls.push_back (getId().toStdString());
        // Scales the channels in place, so two effects in a row at the default 0.5 turn 1.0 into
        // 0.25.
        b.applyGain (startSample, numSamples, gain);
    }

    bool hasTail() const override { return withTail; }
    // Only counts the calls. Tests can compare the count before and after a step to see whether
    // that step cleared the tail.
    void clearTail() override { ++tailsCleared; }

    EffectLog* log;
    bool withTail;
    float gain = 0.5f;
    int tailsCleared = 0;
};

class TestMonoEffect : public MonophonicEffectProcessor
{
public:
    TestMonoEffect (MainController* mc, const juce::String& id, EffectLog* l) : MonophonicEffectProcessor (mc, id), log (l)
    {
        finaliseModChains();
    }

    OVRA_TEST_EFFECT_ANSWERS ("TestMonoEffect")

    void applyEffect (juce::AudioSampleBuffer&, int, int numSamples) override
    {
        log->calls.push_back (getId().toStdString());
        log->pieces.push_back (numSamples);
    }

    EffectLog* log;
};

class TestVoiceEffect : public VoiceEffectProcessor
{
public:
    TestVoiceEffect (MainController* mc, const juce::String& id, EffectLog* l) : VoiceEffectProcessor (mc, id, 256), log (l)
    {
        finaliseModChains();
    }

    OVRA_TEST_EFFECT_ANSWERS ("TestVoiceEffect")

    void renderSubBlock (juce::AudioSampleBuffer&, int, int) override {}

    // renderSubBlock is empty, so this is the only place where a voice effect leaves a trace:
    // voice 3 of the id "voice" gives "voice:3".
    void applyEffect (int voiceIndex, juce::AudioSampleBuffer&, int, int numSamples) override
    {
        log->calls.push_back (getId().toStdString() + ":" + std::to_string (voiceIndex));
        log->pieces.push_back (numSamples);
    }

    EffectLog* log;
};

} // namespace ovra::test
