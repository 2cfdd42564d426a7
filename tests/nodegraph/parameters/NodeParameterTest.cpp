// Node parameters: per-voice records, the setter-call rules of single and all-records writes,
// script methods, the deferred store, and the value path without allocation.
#include <gtest/gtest.h>

#include "tests/nodegraph/NodeGraphTestHelpers.h"
#include "tests/support/AllocationCounter.h"

#include "nodegraph/core/RenderingLockMark.h"

#include <limits>
#include <thread>

namespace NodeParameterTest
{
using namespace vennet;
using namespace vennet::test;

/** Runs f on a thread of its own (a rendering thread: not the message thread) and waits. */
template <typename F>
void onOtherThread (F&& f)
{
    std::thread t (std::forward<F> (f));
    t.join();
}

struct ParameterRig : public NetworkRig
{
    ParameterRig()
    {
        gain = dynamic_cast<GainNode*> (add ("test.gain", "g"));
        parameter = gain->getParameter (0);
    }

    /** Points the parameter at a voice index of the test's own. */
    void prepareWithVoices()
    {
        PrepareSpecs specs;
        specs.numChannels = 2;
        specs.blockSize = 512;
        specs.sampleRate = 44100.0;
        specs.voiceIndex = &voice;
        parameter->prepare (specs);
    }

    std::atomic<int> voice { -1 };
    GainNode* gain = nullptr;
    NodeBase::Parameter* parameter = nullptr;
};

TEST (NodeParameter, GetModValueIsValuePlusOffsetTimesMultiplier)
{
    ParameterRig t;
    t.parameter->setOffset (0.1);
    t.parameter->setMultiplier (2.0);
    EXPECT_EQ (t.errorOf ("n.get(\"g\").getParameterReference(\"Gain\").setValueAndStoreAsync(0.5);"), "");
    EXPECT_NEAR ((double) t.eval ("n.get(\"g\").getParameterReference(0).getModValue()"), (0.5 + 0.1) * 2.0, 1e-15);
    EXPECT_DOUBLE_EQ ((double) t.eval ("n.get(\"g\").getParameterReference(0).getValue()"), 0.5);
    EXPECT_NEAR (t.gain->parameterValue(), 1.2, 1e-15) << "the DSP setter receives the resulting value";

    EXPECT_EQ (t.eval ("n.get(\"g\").getParameterReference(0).MidPoint").toString(), "MidPoint");
    EXPECT_EQ (t.eval ("n.get(\"g\").getParameterReference(0).StepSize").toString(), "StepSize");
}

TEST (NodeParameter, SingleRecordWritesCallTheSetterEveryTimeAllRecordWritesOnlyOnChange)
{
    ParameterRig t;
    auto& calls = t.gain->setterCalls;

    // No voice index: one record; storeVoiceValue calls even for the same value, the modulation
    // terms only when the result changes.
    calls = 0;
    t.parameter->storeVoiceValue (0.5);
    t.parameter->storeVoiceValue (0.5);
    EXPECT_EQ (calls.load(), 2);
    t.parameter->setMultiplier (1.0);
    t.parameter->setOffset (0.0);
    EXPECT_EQ (calls.load(), 2);
    t.parameter->setMultiplier (3.0);
    EXPECT_EQ (calls.load(), 3);
    EXPECT_DOUBLE_EQ (t.gain->parameterValue(), 1.5);
    t.parameter->setMultiplier (1.0);

    // With a voice index, on the message thread: every record, the setter per changed record.
    t.prepareWithVoices();
    calls = 0;
    t.parameter->storeVoiceValue (0.5);
    EXPECT_EQ (calls.load(), 0) << "no record changed";
    t.parameter->storeVoiceValue (0.25);
    EXPECT_EQ (calls.load(), 256);
    t.parameter->setOffset (0.0);
    EXPECT_EQ (calls.load(), 256);

    for (int v : { 0, 1, 200, 255 })
        EXPECT_DOUBLE_EQ (t.parameter->getRecord (v).modValue.load(), 0.25) << v;

    // Not finite: refused, nothing stored, no call.
    EXPECT_FALSE (t.parameter->storeVoiceValue (std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE (t.parameter->setMultiplier (std::numeric_limits<double>::infinity()));
    EXPECT_FALSE (t.parameter->setOffset (-std::numeric_limits<double>::infinity()));
    EXPECT_EQ (calls.load(), 256);
    EXPECT_DOUBLE_EQ (t.parameter->getValue(), 0.25);
}

TEST (NodeParameter, AWriteInsideAVoiceReachesThatVoiceAndAMessageThreadWriteReachesAll)
{
    ParameterRig t;
    t.prepareWithVoices();
    t.parameter->storeVoiceValue (0.1);

    onOtherThread ([&]
                   {
                       t.voice = 17;
                       t.parameter->storeVoiceValue (0.9);
                       t.parameter->setMultiplier (2.0);
                       EXPECT_DOUBLE_EQ (t.parameter->getModValue(), 1.8);
                       t.voice = -1;

                       // Outside voice rendering a rendering thread reaches every record too.
                       t.parameter->setOffset (0.05);
                   });

    for (int v = 0; v < 256; ++v)
    {
        const auto& r = t.parameter->getRecord (v);
        const bool voice17 = v == 17;
        ASSERT_DOUBLE_EQ (r.value.load(), voice17 ? 0.9 : 0.1) << v;
        ASSERT_DOUBLE_EQ (r.multiplier.load(), voice17 ? 2.0 : 1.0) << v;
        ASSERT_DOUBLE_EQ (r.offset.load(), 0.05) << v;
    }

    t.parameter->storeVoiceValue (0.3);

    for (int v : { 0, 17, 255 })
        EXPECT_DOUBLE_EQ (t.parameter->getRecord (v).value.load(), 0.3) << v;
}

TEST (NodeParameter, AWriteToEveryRecordHandsEachVoiceOfTheObjectItsOwnRecordOnce)
{
    // The object's per-voice store, written the way the objects write it: every voice outside
    // voice rendering, the current one inside.
    ParameterRig t;
    t.prepareWithVoices();
    PerVoiceData<double> store;
    store.prepare (&t.voice);
    int touched = 0;
    t.parameter->replaceCallback ([&] (double v) { store.forCurrentOrAll ([&] (double& x) { x = v; ++touched; }); });

    onOtherThread ([&]
                   {
                       t.voice = 17;
                       t.parameter->setMultiplier (2.0);
                       t.voice = -1;
                   });

    // From the message thread and from a rendering thread outside voice rendering alike.
    for (const bool messageThread : { true, false })
    {
        const double value = messageThread ? 0.3 : 0.4;
        touched = 0;

        if (messageThread)
            t.parameter->storeVoiceValue (value);
        else
            onOtherThread ([&] { t.parameter->storeVoiceValue (value); });

        EXPECT_EQ (touched, 256) << "one update per voice, not 256 per record";

        for (int v = 0; v < 256; ++v)
            ASSERT_DOUBLE_EQ (store[v], v == 17 ? 2.0 * value : value) << v << (messageThread ? ", message thread" : ", rendering thread");
    }

    // Outside such a write the message thread still reaches every voice.
    touched = 0;
    store.forCurrentOrAll ([&] (double&) { ++touched; });
    EXPECT_EQ (touched, 256);
}

TEST (NodeParameter, AValueStoredBeforePreparationReachesEveryVoiceAfterIt)
{
    ParameterRig t;
    t.parameter->storeVoiceValue (0.8);
    t.parameter->setMultiplier (0.5);
    EXPECT_DOUBLE_EQ (t.parameter->getRecord (200).value.load(), 0.0) << "one record before preparation";

    t.prepareWithVoices();

    double seen = -1.0, seenMod = -1.0;
    onOtherThread ([&]
                   {
                       t.voice = 200;
                       seen = t.parameter->getValue();
                       seenMod = t.parameter->getModValue();

                       // A voice's own write survives the next preparation.
                       t.voice = 3;
                       t.parameter->storeVoiceValue (0.6);
                       t.voice = -1;
                   });

    EXPECT_DOUBLE_EQ (seen, 0.8);
    EXPECT_DOUBLE_EQ (seenMod, 0.4);

    t.prepareWithVoices();
    EXPECT_DOUBLE_EQ (t.parameter->getRecord (3).value.load(), 0.6);
    EXPECT_DOUBLE_EQ (t.parameter->getRecord (4).value.load(), 0.8);
}

TEST (NodeParameter, ScriptStoresReachTheTreeAfterThePooledUpdateUnlessAModulationTarget)
{
    ParameterRig t;
    auto tree = t.parameter->data;

    EXPECT_EQ (t.errorOf ("n.get(\"g\").getParameterReference(0).setValueAndStoreAsync(0.7);"), "");
    EXPECT_DOUBLE_EQ ((double) tree["Value"], 0.5) << "deferred";
    ASSERT_TRUE (ovra::test::pumpUntil ([&] { return (double) tree["Value"] == 0.7; }));

    tree.setProperty ("ModulationTarget", true, nullptr);
    EXPECT_EQ (t.errorOf ("n.get(\"g\").getParameterReference(0).setValueAndStoreAsync(0.2);"), "");
    EXPECT_DOUBLE_EQ (t.parameter->getValue(), 0.2);
    ovra::test::pumpUntil ([] { return false; }, 200);
    EXPECT_DOUBLE_EQ ((double) tree["Value"], 0.7);

    // A change of "Value" in the tree is a write, as the editor makes it.
    tree.setProperty ("Value", 0.35, nullptr);
    EXPECT_DOUBLE_EQ (t.parameter->getValue(), 0.35);
    EXPECT_DOUBLE_EQ (t.gain->parameterValue(), 0.35);
    tree.setProperty ("Value", std::numeric_limits<double>::quiet_NaN(), nullptr);
    EXPECT_DOUBLE_EQ (t.parameter->getValue(), 0.35) << "a value that is not finite is refused";
}

TEST (NodeParameter, ReplacingTheSetterNeverCallsItAndAnEmptyOneIsANoOp)
{
    ParameterRig t;
    int calls = 0;
    t.parameter->replaceCallback ([&] (double) { ++calls; });
    EXPECT_EQ (calls, 0);
    t.parameter->storeVoiceValue (0.3);
    EXPECT_EQ (calls, 1);

    t.parameter->replaceCallback ({});
    t.parameter->storeVoiceValue (0.4);
    EXPECT_EQ (calls, 1);
}

TEST (NodeParameter, BeforeItsOwnerInstallsASetterEveryWritePathStoresAndCallsNothing)
{
    // A restore's stored "Value" and a script's write may come before the owner's replaceCallback.
    juce::ValueTree tree ("Parameter");
    tree.setProperty ("Value", 0.25, nullptr);
    NodeBase::Parameter::Ptr p (new NodeBase::Parameter (nullptr, tree));
    EXPECT_DOUBLE_EQ (p->getValue(), 0.25);

    tree.setProperty ("Value", 0.5, nullptr);
    p->setOffset (0.1);
    p->setMultiplier (2.0);
    p->callSetterWithCurrentValue();

    std::atomic<int> voice { 3 };
    PrepareSpecs specs;
    specs.voiceIndex = &voice;
    p->prepare (specs);
    voice = -1;
    p->setOffset (0.2); // every record
    p->setValueAndStoreAsync (0.5);
    voice = 3;
    onOtherThread ([&] { p->storeVoiceValue (0.75); }); // inside voice 3 only
    voice = -1;

    double heard = -1.0;
    p->replaceCallback ([&] (double v) { heard = v; });
    EXPECT_EQ (heard, -1.0);
    p->callSetterWithCurrentValue();
    EXPECT_NEAR (heard, (0.5 + 0.2) * 2.0, 1e-15);
    EXPECT_NEAR (p->getRecord (3).computeModValue(), (0.75 + 0.2) * 2.0, 1e-15);
}

TEST (NodeParameter, ValueWritesAllocateNothingOnARenderingThread)
{
    ParameterRig t;
    t.prepareWithVoices();
    int allocations = -1;

    onOtherThread ([&]
                   {
                       ovra::test::ScopedAllocationCount counting;

                       for (int i = 0; i < 100; ++i)
                       {
                           t.voice = -1;
                           t.parameter->storeVoiceValue (0.001 * i);
                           t.parameter->setMultiplier (1.0 + 0.001 * i);
                           t.voice = i % 256;
                           t.parameter->storeVoiceValue (0.002 * i);
                           t.parameter->setOffset (0.001 * i);
                       }

                       t.voice = -1;
                       allocations = ovra::test::allocationCount.load();
                   });

    EXPECT_EQ (allocations, 0);
}

/** What a setter under test holds: a pair of numbers written together, and whether a call is
    inside it right now. The count of live ones shows what was freed. */
struct SetterProbe
{
    explicit SetterProbe (int k) : id (k), check (k * 7 + 3) { live.fetch_add (1); }

    ~SetterProbe()
    {
        if (inUse.load() != 0)
            freedWhileInUse.fetch_add (1);

        id = -1;
        live.fetch_sub (1);
    }

    int id;
    int check;
    std::atomic<int> inUse { 0 };

    static inline std::atomic<int> live { 0 };
    static inline std::atomic<int> freedWhileInUse { 0 };
};

TEST (NodeParameter, ASetterSwappedWhileAnotherThreadCallsItIsSeenWholeAndFreedOnlyWhenNoCallHoldsIt)
{
    // The caller is any thread (counted calls), or the network's renderer, which holds the
    // network lock around each call and counts nothing.
    for (const bool renderer : { false, true })
    {
        SCOPED_TRACE (renderer ? "the network's renderer" : "a thread of its own");
        NetworkRig t;
        auto& network = t.network();
        juce::ValueTree tree ("Parameter");
        tree.setProperty ("ID", "Gain", nullptr);
        NodeBase::Parameter::Ptr parameter (new NodeBase::Parameter (renderer ? network.getRootNode() : nullptr, tree));

        std::atomic<int> torn { 0 }, calls { 0 }, lastSeen { -1 }, backwards { 0 };
        std::atomic<bool> swapping { true };

        const auto setterNumber = [&] (int k)
        {
            return [&, probe = std::make_shared<SetterProbe> (k)] (double)
            {
                probe->inUse.fetch_add (1);

                // Every few calls linger inside, so that swaps land while a call holds the setter.
                if (calls.load (std::memory_order_relaxed) % 4 == 0)
                    for (int i = 0; i < 200; ++i)
                        if (probe->inUse.load() != 1)
                            torn.fetch_add (1);

                if (probe->id * 7 + 3 != probe->check || probe->id < 0)
                    torn.fetch_add (1);

                // One caller sees the setters in the order they were installed.
                if (probe->id < lastSeen.load())
                    backwards.fetch_add (1);

                lastSeen.store (probe->id);
                calls.fetch_add (1, std::memory_order_relaxed);
                probe->inUse.fetch_sub (1);
            };
        };

        parameter->replaceCallback (setterNumber (0));

        std::thread caller ([&]
                            {
                                while (swapping.load())
                                {
                                    if (! renderer)
                                    {
                                        parameter->storeVoiceValue (0.5);
                                        continue;
                                    }

                                    const juce::ScopedLock sl (network.getNetworkLock());
                                    const RenderingLockMark mark (&network);
                                    parameter->storeVoiceValue (0.5);
                                }
                            });

        constexpr int numSwaps = 3000;

        // Each swap lands while the caller is busy calling: the next one waits until the caller
        // has reached the setter before it.
        for (int k = 1; k <= numSwaps; ++k)
        {
            while (lastSeen.load() < k - 1)
                std::this_thread::yield();

            parameter->replaceCallback (setterNumber (k));
        }

        swapping = false;
        caller.join();

        EXPECT_EQ (torn.load(), 0);
        EXPECT_EQ (backwards.load(), 0);
        EXPECT_EQ (SetterProbe::freedWhileInUse.load(), 0);
        EXPECT_GT (calls.load(), 0);
        EXPECT_EQ (SetterProbe::live.load(), 1) << "every setter but the current one was freed";

        parameter->replaceCallback ({});
        EXPECT_EQ (SetterProbe::live.load(), 0);
        parameter->storeVoiceValue (0.25);
    }
}

TEST (NodeParameter, DescriptionsSplitAtTheFirstPointOrReadTheObject)
{
    struct Case
    {
        juce::var description;
        const char* node;
        const char* parameter;
    };

    const Case cases[] = {
        { "gain", "gain", "" },
        { "gain.Gain", "gain", "Gain" },
        { "a.b.c", "a", "b.c" },
        { "", "", "" },
        { createConnectionDragDescription ("lfo", "Value", true), "lfo", "Value" },
        { juce::var (new juce::DynamicObject()), "", "" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (getNodeIdFromDescription (c.description), c.node) << c.description.toString();
        EXPECT_EQ (getParameterIdFromDescription (c.description), c.parameter) << c.description.toString();
    }

    const auto d = createConnectionDragDescription ("n", "p", false);
    auto* o = d.getDynamicObject();
    ASSERT_NE (o, nullptr);
    EXPECT_EQ (o->getProperties().getName (0).toString(), "ModulationTarget");
    EXPECT_EQ (o->getProperties().getName (1).toString(), "ID");
    EXPECT_EQ (o->getProperties().getName (2).toString(), "ParameterId");
    EXPECT_FALSE ((bool) o->getProperty ("ModulationTarget"));
}
} // namespace NodeParameterTest
