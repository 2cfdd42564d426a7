// The value steps of connections: the per-voice operations seen through a recording setter, the
// voice rule of a polyphonic network, non-finite results, the converter, range and bypass steps,
// the write-back into "Value", composed chains against the conversion written out and the
// parameter's own writes, and a macro chain rendered against a double model.
#include <gtest/gtest.h>

#include "tests/nodegraph/containers/ContainerTestHelpers.h"

#include "jit/compiler/NodeCallbacks.h"
#include "nodegraph/parameters/ConnectionSteps.h"
#include "nodegraph/parameters/MacroParameter.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <thread>

namespace ConnectionStepsTest
{
using namespace vennet;
using namespace vennet::test;
using Macro = NodeContainer::MacroParameter;
using Op = ConnectionBase::OpType;

// NaN compares unequal to everything, itself included, so the tests look at what was stored or
// heard instead of comparing with it.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

/** A gain node "g" whose parameter setter records every value it is handed. */
struct RecordingRig : public NetworkRig
{
    /** With undo, the node binds its cached values to the network's undo manager. */
    explicit RecordingRig (bool withUndo = false)
    {
        // Has to come before the node is added, since the node binds its cached values while it is
        // being created.
        network().setUndoEnabled (withUndo);
        gain = dynamic_cast<GainNode*> (add ("test.gain", "g"));
        parameter = gain->getParameter (0);
        calls.reserve (1024);
        // Takes the place of the node's own setter, so values stop at this list and no longer
        // reach the gain. The lambda holds this, so a rig must not be copied or moved.
        parameter->replaceCallback ([this] (double v) { calls.push_back (v); });
    }

    // Prepares the parameter alone, not the network. It is given the address of voice, so a later
    // change of voice counts without preparing again.
    void prepareWithVoices()
    {
        PrepareSpecs specs;
        specs.numChannels = 2;
        specs.blockSize = 512;
        specs.sampleRate = 44100.0;
        specs.voiceIndex = &voice;
        parameter->prepare (specs);
    }

    /** A macro of the root with one connection to "Gain" of these properties. */
    Macro* addMacro (const char* id, std::initializer_list<std::pair<const char*, juce::var>> connection, double macroMax = 1.0)
    {
        juce::ValueTree p ("Parameter");
        p.setProperty ("ID", id, nullptr);
        p.setProperty ("MinValue", 0.0, nullptr);
        p.setProperty ("MaxValue", macroMax, nullptr);
        // Appending the tree makes the container create the parameter at once; the lookup in the
        // next line relies on that.
        root().getValueTree().getOrCreateChildWithName ("Parameters", nullptr).appendChild (p, nullptr);
        auto* m = dynamic_cast<Macro*> (root().findParameter (id));

        juce::ValueTree c ("Connection");

        for (const auto& [k, v] : std::initializer_list<std::pair<const char*, juce::var>> {
                 { "NodeId", "g" }, { "ParameterId", "Gain" }, { "Converter", "Identity" }, { "OpType", "SetValue" }, { "MinValue", 0.0 }, { "MaxValue", 1.0 }, { "SkewFactor", 1.0 }, { "Expression", "" } })
            c.setProperty (k, v, nullptr);

        // Runs after the defaults and overwrites them: { "OpType", "Add" } changes the operation
        // and leaves the identity converter and the range 0 to 1 in place.
        for (const auto& [k, v] : connection)
            c.setProperty (k, v, nullptr);

        // Appended only when complete, so the connection is created with all its properties rather
        // than changed one by one afterwards.
        m->getOrCreateConnectionTree().appendChild (c, nullptr);
        return m;
    }

    // -1 stands for no rendering voice; 0 to 255 selects a record.
    std::atomic<int> voice { -1 };
    GainNode* gain = nullptr;
    NodeBase::Parameter* parameter = nullptr;
    // Not guarded by a lock: where a second thread makes the setter write here, the tests join
    // that thread before they read.
    std::vector<double> calls;
};

TEST (ConnectionSteps, PerVoiceOperationsStoreTheFieldAndTellTheTargetOnlyChangedFiniteResults)
{
    struct Case
    {
        const char* what;
        // A plain int, so a code outside the enumeration can be tried as well.
        int operation;
        double value;
        double expectedResult;
        std::vector<double> expectedCalls;
    };

    // Every case starts from base 0.5, offset 0.1, multiplier 2 (result 1.2, already told).
    const Case cases[] = {
        { "SetValue", Op::SetValue, 0.3, 0.8, { 0.8 } },
        { "Multiply", Op::Multiply, 0.5, 0.3, { 0.3 } },
        { "Multiply 0 mutes", Op::Multiply, 0.0, 0.0, { 0.0 } },
        { "Add", Op::Add, -0.5, 0.0, { 0.0 } },
        { "an unknown code sets the value", 7, 0.3, 0.8, { 0.8 } },
        { "the same result tells nobody", Op::Add, 0.1, 1.2, {} },
        { "NaN is refused", Op::Add, notANumber, 1.2, {} },
        { "infinity is refused", Op::SetValue, infinity, 1.2, {} },
        { "an infinite result is refused", Op::Add, 1e308, 1.2, {} },
        { "a value whose result overflows is refused (the setter hears the last result)", Op::SetValue, 1e308, 1.2, { 1.2 } },
    };

    // The result is (base + offset) * multiplier, so the start gives (0.5 + 0.1) * 2 = 1.2.
    // SetValue 0.3 gives (0.3 + 0.1) * 2 = 0.8, Multiply 0.5 gives 0.6 * 0.5 = 0.3, and Add -0.5
    // gives 0. Adding 1e308 and doubling it overflows, so the old 1.2 stays.
    for (const auto& c : cases)
    {
        RecordingRig t;
        connection::applyOperation (*t.parameter, Op::SetValue, 0.5);
        connection::applyOperation (*t.parameter, Op::Add, 0.1);
        connection::applyOperation (*t.parameter, Op::Multiply, 2.0);
        // Forgets what the three setup operations told the setter, so only the operation under
        // test is counted.
        t.calls.clear();

        connection::applyOperation (*t.parameter, c.operation, c.value);
        EXPECT_NEAR (t.parameter->getRecord (0).modValue.load(), c.expectedResult, 1e-15) << c.what;
        // Compared exactly and in order, so an extra call fails too; only the stored result above
        // gets a tolerance.
        EXPECT_EQ (t.calls, c.expectedCalls) << c.what;
    }

    // Add 0.25 on base 0.5 gives 0.75 once, and not again.
    RecordingRig t;
    connection::applyOperation (*t.parameter, Op::SetValue, 0.5);
    t.calls.clear();
    connection::applyOperation (*t.parameter, Op::Add, 0.25);
    connection::applyOperation (*t.parameter, Op::Add, 0.25);
    // Add stores the offset rather than accumulating it: the second 0.25 leaves the result at
    // 0.75, and an unchanged result is not told. Accumulating would give 1.0 as a second call.
    EXPECT_EQ (t.calls, std::vector<double> ({ 0.75 }));
}

TEST (ConnectionSteps, OperationTextsSelectTheCodeAndAnyOtherTextKeepsIt)
{
    using connection::selectOperation;
    EXPECT_EQ (selectOperation ("SetValue", Op::Add), Op::SetValue);
    EXPECT_EQ (selectOperation ("Multiply", Op::Add), Op::Multiply);
    EXPECT_EQ (selectOperation ("Add", Op::SetValue), Op::Add);

    // The match is exact: a different case or a trailing space makes it another text, and the
    // operation passed in as the current one stays.
    for (const char* other : { "", "add", "Divide", "SetValue " })
        EXPECT_EQ (selectOperation (other, Op::Multiply), Op::Multiply) << other;
}

TEST (ConnectionSteps, AnOperationChangeResetsTheModifiersOfEveryRecordWithoutTellingTheTarget)
{
    RecordingRig t;
    t.prepareWithVoices();
    auto* macro = t.addMacro ("M", { { "OpType", "Multiply" } });
    auto connectionTree = macro->getOrCreateConnectionTree().getChild (0);

    // Leaves multiplier 0.4 and, with the next line, offset 0.1 in every record, so the reset has
    // something to undo in both fields.
    macro->storeVoiceValue (0.4);
    t.parameter->setOffset (0.1);
    t.calls.clear();
    // Any record could serve, as the message thread has written the same values to all 256.
    const double resultBefore = t.parameter->getRecord (200).modValue.load();

    // The connection reacts while the property is being set, so the checks below need no message
    // loop.
    connectionTree.setProperty ("OpType", "Add", nullptr);

    EXPECT_TRUE (t.calls.empty());

    for (int v = 0; v < 256; ++v)
    {
        ASSERT_EQ (t.parameter->getRecord (v).multiplier.load(), 1.0) << v;
        ASSERT_EQ (t.parameter->getRecord (v).offset.load(), 0.0) << v;
        // Only the modifiers are reset. The result keeps its old value, which no longer matches
        // the fields, until the next operation computes it again.
        ASSERT_EQ (t.parameter->getRecord (v).modValue.load(), resultBefore) << v << ": the result stays";
    }
}

TEST (ConnectionSteps, AFreshParameterHoldsItsValueInRecordZeroOnly)
{
    NetworkRig t;
    auto tree = nodeTree ("g", "test.gain");
    juce::ValueTree p ("Parameter");
    p.setProperty ("ID", "Gain", nullptr);
    p.setProperty ("Value", 0.7, nullptr);
    tree.getOrCreateChildWithName ("Parameters", nullptr).appendChild (p, nullptr);

    auto* gain = dynamic_cast<GainNode*> (t.network().createNodesFromTree (true, tree, true));
    ASSERT_NE (gain, nullptr);
    auto* parameter = gain->getParameter (0);
    // Precondition of the checks below: without a voice index only record 0 is in use.
    ASSERT_FALSE (parameter->hasVoiceIndex());

    EXPECT_EQ (parameter->getRecord (0).value.load(), 0.7);

    // The other records keep 0.0 and not the stored 0.7, so nobody may read them before a voice
    // index has been given.
    for (int v = 1; v < 256; ++v)
        ASSERT_EQ (parameter->getRecord (v).value.load(), 0.0) << v;
}

TEST (ConnectionSteps, ARenderingVoiceGetsItsOwnRecordAndTheMessageThreadEveryRecord)
{
    RecordingRig t;
    t.prepareWithVoices();
    connection::applyOperation (*t.parameter, Op::SetValue, 0.5);
    t.calls.clear();

    std::thread renderer ([&]
                          {
                              // Off the message thread the voice index selects the record: the
                              // offset goes to record 7 alone, and the setter hears 0.5 + 0.25 =
                              // 0.75 once.
                              t.voice = 7;
                              connection::applyOperation (*t.parameter, Op::Add, 0.25);
                              t.voice = -1;
                          });
    // Joined before calls is read, as the setter ran on that thread.
    renderer.join();

    ASSERT_EQ (t.calls, std::vector<double> ({ 0.75 }));

    for (int v = 0; v < 256; ++v)
        ASSERT_EQ (t.parameter->getRecord (v).offset.load(), v == 7 ? 0.25 : 0.0) << v;

    // On the message thread every record, even while a voice index is set: 255 changed records.
    t.calls.clear();
    t.voice = 7;
    connection::applyOperation (*t.parameter, Op::Add, 0.25);
    t.voice = -1;
    // Record 7 already has this offset, so its result does not change and is not told: 256 - 1 =
    // 255.
    EXPECT_EQ (t.calls.size(), 255u);

    for (int v = 0; v < 256; ++v)
        ASSERT_EQ (t.parameter->getRecord (v).modValue.load(), 0.75) << v;
}

TEST (ConnectionSteps, ConverterRangeAndInversionStepsHandTheOperationTheseValues)
{
    using connection::makeConversionSteps;
    // Static, so the lambda below can write it without a capture. Only a lambda without captures
    // converts to a plain function pointer.
    static double received = 0.0;
    void (*record) (double) = [] (double v) { received = v; };

    const juce::NormalisableRange<double> identity (0.0, 1.0);
    const juce::NormalisableRange<double> audio (20.0, 20000.0, 0.0, 0.3);

    // The identity range without inversion inserts no step: the operation itself comes back.
    EXPECT_NE (makeConversionSteps (PropertyIds::Identity, identity, false, record).target<void (*) (double)>(), nullptr);
    // target() finds the function pointer only if the returned std::function holds it directly; a
    // step wrapped around it would give null.
    EXPECT_NE (makeConversionSteps ({}, identity, false, record).target<void (*) (double)>(), nullptr);

    struct Case
    {
        const char* what;
        juce::Identifier converter;
        juce::NormalisableRange<double> range;
        bool inverted;
        double in, expected;
    };

    // Inversion runs before the range: 1.0 becomes 0, which maps to 20. With SubtractFromOne the
    // same 1.0 also ends at 20, while inverting once more would give 20000. Decibel2Gain gives
    // 10^(-20 * 0.05) = 0.1 whatever the range.
    const Case cases[] = {
        { "inverted identity", PropertyIds::Identity, identity, true, 0.2, 0.8 },
        { "a range clamps 1.5 to its end", PropertyIds::Identity, audio, false, 1.5, 20000.0 },
        { "a range maps 0", PropertyIds::Identity, audio, false, 0.0, 20.0 },
        { "inverted range", PropertyIds::Identity, audio, true, 1.0, 20.0 },
        { "SubtractFromOne clamps 1.3 to 0", PropertyIds::SubtractFromOne, identity, false, 1.3, 0.0 },
        { "SubtractFromOne then the range, inversion ignored", PropertyIds::SubtractFromOne, audio, true, 1.0, 20.0 },
        { "Decibel2Gain ignores the range", PropertyIds::Decibel2Gain, audio, true, -20.0, 0.1 },
        { "an unknown converter passes v", juce::Identifier ("Louder"), audio, true, 0.3, 0.3 },
    };

    for (const auto& c : cases)
    {
        // No case expects -1, so a chain that never calls its operation fails instead of passing
        // on the value of the case before.
        received = -1.0;
        makeConversionSteps (c.converter, c.range, c.inverted, record) (c.in);
        EXPECT_NEAR (received, c.expected, 1e-9) << c.what;
    }
}

/** What a connection hands its operation for x, written out per converter the way the chain
    computes it (1 - x held by jmin, so a NaN comes out as 1; the range only where it is not 0..1
    skew 1; the other converters without range or inversion). */
double expectedConversion (const juce::String& converter, const juce::NormalisableRange<double>& range, bool inverted, double x)
{
    // A neutral range is skipped rather than applied, which matters outside 0 to 1:
    // convertFrom0to1() would hold 1.5 at the end, while skipping it passes 1.5 on.
    const bool neutral = range.start == 0.0 && range.end == 1.0 && range.skew == 1.0;
    const auto throughRange = [&] (double y) { return neutral ? y : range.convertFrom0to1 (y); };

    if (converter.isEmpty() || converter == "Identity")
        return throughRange (inverted ? 1.0 - x : x);

    if (converter == "SubtractFromOne")
        return throughRange (1.0 - x < 0.0 ? 0.0 : juce::jmin (1.0, 1.0 - x));

    // NaN fails the comparison and comes out as 0.0, like anything at or below -100 dB: the input
    // -120 gives 0.0, and -20 gives 0.1.
    if (converter == "Decibel2Gain")
        return x > -100.0 ? std::pow (10.0, x * 0.05) : 0.0;

    // NaN is not caught by the comparison and runs through the logarithm as NaN. Zero and negative
    // values end at the floor of -100.
    if (converter == "Gain2Decibel" || converter == "WetAmount")
        return x <= 0.0 ? -100.0 : juce::jmax (20.0 * std::log10 (x), -100.0);

    if (converter == "DryAmount")
    {
        const double y = 1.0 - x;
        // Halfway, x = 0.5 gives about -6.02 dB, and x = 1 gives the floor of -100. Below 0 the
        // level is held at 0 dB: x = -0.25 makes y = 1.25, held at 1. A NaN also becomes 1 there
        // and gives 0 dB.
        return y < 0.0 || juce::jmin (1.0, y) <= 0.0 ? -100.0 : juce::jmax (20.0 * std::log10 (juce::jmin (1.0, y)), -100.0);
    }

    return x;
}

TEST (ConnectionSteps, ComposedChainsLeaveTheBitsOfTheConversionThenTheParametersOwnWrite)
{
    // Parameter "a" is driven by the chain, "b" by the conversion written out above followed by
    // the parameter's own write called directly; both must hear and hold the same bits throughout.
    const juce::String converters[] = { "", "Identity", "SubtractFromOne", "Decibel2Gain", "Gain2Decibel", "WetAmount", "DryAmount", "Louder" };
    // Set up field by field and copied into ranges below, so later changes to this object would
    // not reach the cases.
    juce::NormalisableRange<double> symmetric (-1.0, 1.0);
    symmetric.skew = 2.0;
    symmetric.symmetricSkew = true;
    const juce::NormalisableRange<double> ranges[] = { { 0.0, 1.0 }, { 20.0, 20000.0, 0.0, 0.3 }, { -5.0, 5.0 }, symmetric, { -1e300, 1e300 } };
    // Order matters, since the records carry over from one input to the next. The 1.0 stands there
    // twice so that an unchanged value is met, and finite values follow the NaN and the infinities
    // to show that a refused value leaves both parameters able to go on.
    std::vector<double> inputs = { 0.5, notANumber, infinity, -infinity, 1e30, -1e30, 0.0, -0.0, -0.25, 1.0, 1.0, 1.5, 0.75, 1e-300, 0.999, 1e10, -120.0, 0.5 };

    // And a sweep through 0 ... 1, where a mapping that rounds differently shows in the last bits.
    for (int k = 1; k < 40; ++k)
        inputs.push_back (k / 40.0 + 1e-3 * k);

    // With voices false, parameters work on record 0 alone; with true, the calls from this thread
    // go to all 256 records. Each pass has its own network, so no record is left over from the
    // other.
    for (const bool voices : { false, true })
    {
        NetworkRig t;
        std::atomic<int> voice { -1 };
        NodeBase::Parameter* p[2] = { t.add ("test.gain", "a")->getParameter (0), t.add ("test.gain", "b")->getParameter (0) };
        std::vector<std::uint64_t> heard[2];

        for (int i = 0; i < 2; ++i)
        {
            // Values outside -50 ... 50 are held, on the parameter's own path.
            p[i]->data.setProperty ("MinValue", -50.0, nullptr);
            p[i]->data.setProperty ("MaxValue", 50.0, nullptr);
            // Stores bit patterns: comparing doubles would take -0.0 for 0.0 and could never find
            // two NaNs equal.
            p[i]->replaceCallback ([&heard, i] (double v)
                                   {
                                       std::uint64_t bits;
                                       std::memcpy (&bits, &v, sizeof (bits));
                                       heard[i].push_back (bits);
                                   });
            PrepareSpecs specs;
            specs.numChannels = 2;
            specs.blockSize = 512;
            specs.sampleRate = 44100.0;
            specs.voiceIndex = voices ? &voice : nullptr;
            p[i]->prepare (specs);
        }

        // Makes sure that both ways of storing are really covered and not the same one twice.
        ASSERT_EQ (p[0]->hasVoiceIndex(), voices);

        for (const auto& converter : converters)
            for (const auto& range : ranges)
                for (const bool inverted : { false, true })
                    for (const int op : { (int) Op::SetValue, (int) Op::Multiply, (int) Op::Add })
                    {
                        const auto what = "converter \"" + converter + "\", range " + juce::String (range.start) + " to " + juce::String (range.end)
                                          + " skew " + juce::String (range.skew) + (range.symmetricSkew ? " symmetric" : "") + (inverted ? ", inverted" : "")
                                          + ", operation " + juce::String (op) + (voices ? ", voice records" : ", one record");

                        // Both from base 0.25 with a term that lets a finite value overflow the result.
                        for (auto* q : p)
                        {
                            // Clears the terms left by the combination before, so each one starts
                            // from the same state in both parameters.
                            q->resetModulation();
                            q->storeVoiceValue (0.25);
                            // The term not under test is made huge: an offset of 1e300 with the
                            // multiplier 1e10 would give 1e310, beyond the range of double. For
                            // SetValue and Add the multiplier 1e10 does the same to an offset near
                            // 1e300.
                            op == Op::Multiply ? q->setOffset (1e300) : q->setMultiplier (1e10);
                        }

                        // Setting the start values was heard too, so the lists are emptied only
                        // after it.
                        heard[0].clear();
                        heard[1].clear();
                        // An empty string may not be turned into an Identifier in JUCE, so the
                        // case without a converter uses the default constructed one. The chain
                        // writes to p[0] only.
                        const auto chain = connection::makeConversionSteps (converter.isEmpty() ? juce::Identifier() : juce::Identifier (converter), range,
                                                                            inverted, connection::makeOperationStep (p[0], op));

                        for (const double x : inputs)
                        {
                            chain (x);
                            const double y = expectedConversion (converter, range, inverted, x);

                            // The same operation as in the chain, called directly on the other
                            // parameter, so a difference can only come from the conversion or from
                            // the way the step writes.
                            if (op == Op::Multiply)
                                p[1]->setMultiplier (y);
                            else if (op == Op::Add)
                                p[1]->setOffset (y);
                            else
                                p[1]->setValueAndStoreAsync (y);

                            // The first, the second and the last record. Without voices, records 1
                            // and 255 must be left alone by both ways alike.
                            for (int v : { 0, 1, 255 })
                            {
                                const auto& a = p[0]->getRecord (v);
                                const auto& b = p[1]->getRecord (v);
                                const double fa[] = { a.value.load(), a.offset.load(), a.multiplier.load(), a.modValue.load() };
                                const double fb[] = { b.value.load(), b.offset.load(), b.multiplier.load(), b.modValue.load() };
                                // Compares bytes for the same reason as the setter's list. It
                                // stops at the first difference, because the later inputs build on
                                // these records.
                                ASSERT_EQ (std::memcmp (fa, fb, sizeof (fa)), 0) << what << ", input " << x << ", record " << v << ": value " << fa[0]
                                                                                 << " / " << fb[0] << ", offset " << fa[1] << " / " << fb[1] << ", multiplier "
                                                                                 << fa[2] << " / " << fb[2] << ", result " << fa[3] << " / " << fb[3];
                            }

                            // The lists grow over all inputs of a combination, so this also
                            // catches a call made by only one side, not just a wrong value.
                            ASSERT_EQ (heard[0], heard[1]) << what << ", input " << x;
                        }
                    }
    }
}

TEST (ConnectionSteps, AValidExpressionIgnoresRangeAndConverterAndAnInvalidOnePassesTheValue)
{
    struct Case
    {
        const char* expression;
        double expected;
    };

    // The first case gives 0.3 * 2 = 0.6. The second does not compile and hands 0.3 on; if the
    // converter and the range up to 10 were applied, it would be (1 - 0.3) * 10 = 7.
    for (const auto& c : { Case { "input * 2.0", 0.6 }, Case { "input *", 0.3 } })
    {
        RecordingRig t;
        auto* macro = t.addMacro ("M", { { "Expression", c.expression }, { "Converter", "SubtractFromOne" }, { "MaxValue", 10.0 }, { "Inverted", true } });
        macro->storeVoiceValue (0.3);
        EXPECT_NEAR (t.parameter->getModValue(), c.expected, 1e-12) << c.expression;
    }

    // Without a compiled function the expression step hands v on.
    double received = 0.0;
    // The same text that does not compile, this time given to the step directly, without a
    // connection around it.
    tumo::JitExpression::Ptr broken (new tumo::JitExpression ("input *", nullptr));
    connection::makeExpressionStep (broken, [&] (double v) { received = v; }) (0.4);
    EXPECT_EQ (received, 0.4);
}

TEST (ConnectionSteps, TheFanOutNormalisesThroughTheMacroRangeOnlyWhenItIsNotTheIdentity)
{
    std::vector<double> received;
    auto collect = [&] (double v) { received.push_back (v); };

    // 5 of 0 to 10 becomes 0.5 for each of the two targets. 30 lies outside and is held at 1.0,
    // while the range 0 to 1 is not applied at all, so 1.5 arrives unchanged.
    connection::makeFanOut ({ 0.0, 10.0 }, { collect, collect }) (5.0);
    connection::makeFanOut ({ 0.0, 10.0 }, { collect }) (30.0);
    connection::makeFanOut ({ 0.0, 1.0 }, { collect }) (1.5);
    EXPECT_EQ (received, std::vector<double> ({ 0.5, 0.5, 1.0, 1.5 }));
    // Without targets the returned function is empty. Calling it would throw
    // std::bad_function_call, so a caller has to test it first.
    EXPECT_FALSE (connection::makeFanOut ({ 0.0, 10.0 }, {})) << "no connections, nothing to call";
}

TEST (ConnectionSteps, TheBypassDecisionExcludesTheMaximumAndTreatsNaNAsOutside)
{
    struct Case
    {
        double value;
        bool inverted, bypassed;
    };

    // The node is active from the minimum up to, but not including, the maximum: 0.999 is active,
    // 1.0 is bypassed. Inverting flips the finished decision, so NaN, which counts as outside,
    // then leaves the node active.
    const Case cases[] = {
        { 1.0, false, true }, { 0.0, false, false }, { 0.999, false, false }, { -0.1, false, true }, { notANumber, false, true },
        { 1.0, true, false }, { 0.0, true, true },   { notANumber, true, false },
    };

    for (const auto& c : cases)
    {
        const auto d = connection::BypassDecision::fromRanges ({ 0.0, 1.0 }, 1.0, c.inverted);
        EXPECT_EQ (d.shouldBypass (c.value), c.bypassed) << c.value << (c.inverted ? " inverted" : "");
    }

    // The macro's range end scales the value (held within 1 … 9000).
    EXPECT_EQ (connection::BypassDecision::fromRanges ({ 0.5, 1.1 }, 127.0, false).scale, 127.0);
    // 0.2 is raised to 1 and 1e9 is lowered to 9000. NaN also ends at 1, so the scale is a finite
    // number in each of these cases.
    EXPECT_EQ (connection::BypassDecision::fromRanges ({ 0.5, 1.1 }, 0.2, false).scale, 1.0);
    EXPECT_EQ (connection::BypassDecision::fromRanges ({ 0.5, 1.1 }, 1e9, false).scale, 9000.0);
    EXPECT_EQ (connection::BypassDecision::fromRanges ({ 0.5, 1.1 }, notANumber, false).scale, 1.0);
}

TEST (ConnectionSteps, AnUnchangedBypassDecisionPostsNothingAndAChangedOneWritesLaterThroughTheUndoManager)
{
    RecordingRig t (true);
    auto* updater = t.network().getUIUpdater();
    auto tree = t.gain->getValueTree();
    auto step = connection::makeBypassStep (t.gain, connection::BypassDecision::fromRanges ({ 0.0, 1.0 }, 1.0, false));

    // Empties the queue of what the setup posted, so the counts below start at 0.
    updater->timerCallback();
    step (0.5);
    EXPECT_EQ (updater->getNumQueued(), 0) << "active already";

    // Closes the transaction of the setup, so the undo at the end takes back the bypass write and
    // nothing before it.
    t.network().getUndoManagerObject().beginNewTransaction();
    step (1.0);
    EXPECT_EQ (updater->getNumQueued(), 1);
    EXPECT_FALSE ((bool) tree["Bypassed"]) << "the tree is written on the next pooled update";
    updater->timerCallback();
    EXPECT_TRUE ((bool) tree["Bypassed"]);

    step (2.0);
    // 2.0 lies outside the range like 1.0 did, so the decision is the same as the state in the
    // tree and nothing is queued.
    EXPECT_EQ (updater->getNumQueued(), 0) << "bypassed already";

    t.network().getUndoManagerObject().undo();
    EXPECT_FALSE ((bool) tree["Bypassed"]) << "the deferred write was undoable";
}

TEST (ConnectionSteps, SetValueConnectionsWriteTheValueBackUnlessTheParameterIsAModulationTarget)
{
    RecordingRig t;
    // The macro runs from 0 to 10, so 4.0 reaches the connection as 0.4.
    auto* macro = t.addMacro ("M", {}, 10.0);
    auto parameterTree = t.parameter->data;

    macro->storeVoiceValue (4.0);
    // The write into "Value" waits for the updater, so each check of the tree needs this tick
    // first.
    t.network().getUIUpdater()->timerCallback();
    EXPECT_DOUBLE_EQ ((double) parameterTree["Value"], 0.4);

    parameterTree.setProperty ("ModulationTarget", true, nullptr);
    macro->storeVoiceValue (7.0);
    t.network().getUIUpdater()->timerCallback();
    EXPECT_DOUBLE_EQ ((double) parameterTree["Value"], 0.4) << "no longer following";
    // The flag stops only the write into the tree: 7 of 10 still arrives as 0.7.
    EXPECT_DOUBLE_EQ (t.parameter->getModValue(), 0.7) << "the value still reaches the target";

    parameterTree.setProperty ("ModulationTarget", false, nullptr);
    macro->storeVoiceValue (2.0);
    t.network().getUIUpdater()->timerCallback();
    // Clearing the flag resumes the writing with the next value; the 0.7 missed in between is not
    // made up for.
    EXPECT_DOUBLE_EQ ((double) parameterTree["Value"], 0.2);
}

TEST (ConnectionSteps, ANaNFromAMacroOrAModulatorNeverReachesTheTarget)
{
    RecordingRig t;
    t.prepareWithVoices();
    auto* macro = t.addMacro ("M", { { "OpType", "Add" }, { "MaxValue", 2.0 } });
    // 0.25 of the connection's range up to 2 gives the offset 0.5, and with the base 0.5 each
    // record holds the result 1.0.
    macro->storeVoiceValue (0.25);
    t.calls.clear();

    // Straight into the connection's chain (the macro's own value path refuses NaN earlier).
    auto chain = macro->getConnection (0)->createCallback();

    // The NaN is sent both ways: first as voice 3, which would touch that record alone, then from
    // this thread, which would touch all of them.
    std::thread renderer ([&]
                          {
                              t.voice = 3;
                              chain (notANumber);
                              t.voice = -1;
                          });
    renderer.join();
    chain (notANumber);

    EXPECT_TRUE (t.calls.empty());

    // Record 3 for the voice, 0 and 255 for the call to all records: each still holds the result
    // from before the NaN.
    for (int v : { 0, 3, 255 })
        EXPECT_DOUBLE_EQ (t.parameter->getRecord (v).modValue.load(), 0.5 + 0.5) << v;
}

TEST (ConnectionSteps, TwoMacrosAddingAndMultiplyingAGainRenderAsTheModelAtEveryBlockSize)
{
    // 1200 samples are not a multiple of 7, 64 or 512, so those sizes end in a shorter block.
    for (const int blockSize : { 1, 7, 64, 512 })
    {
        SCOPED_TRACE (blockSize);
        NetworkRig t;
        auto* gain = dynamic_cast<GainNode*> (t.add ("test.gain", "g"));
        ASSERT_NE (gain, nullptr);

        // Sets no converter, so the range applies as it does for the identity converter. Skew 0.5
        // squares the normalised value.
        const auto connect = [&] (const char* id, const char* op, double connectionMax)
        {
            juce::ValueTree p ("Parameter");
            p.setProperty ("ID", id, nullptr);
            p.setProperty ("MinValue", 0.0, nullptr);
            p.setProperty ("MaxValue", 127.0, nullptr);
            t.root().getValueTree().getOrCreateChildWithName ("Parameters", nullptr).appendChild (p, nullptr);
            juce::ValueTree c ("Connection");
            c.setProperty ("NodeId", "g", nullptr);
            c.setProperty ("ParameterId", "Gain", nullptr);
            c.setProperty ("OpType", op, nullptr);
            c.setProperty ("MinValue", 0.0, nullptr);
            c.setProperty ("MaxValue", connectionMax, nullptr);
            c.setProperty ("SkewFactor", 0.5, nullptr);
            // p still refers to the tree that was appended above, as a ValueTree shares its data,
            // so the connection is added to the live network.
            p.getOrCreateChildWithName ("Connections", nullptr).appendChild (c, nullptr);
            return dynamic_cast<Macro*> (t.root().findParameter (id));
        };

        auto* add = connect ("Offset", "Add", 0.5);
        auto* multiply = connect ("Level", "Multiply", 2.0);
        // Prepared once for the largest block size; the smaller ones render with the same
        // preparation.
        t.network().prepareToPlay (44100.0, 512);

        const int numSamples = 1200;
        auto buffer = testInput (2, numSamples);
        std::vector<double> gainOfSample ((size_t) numSamples);

        // The model: (base 0.5 + offset) * multiplier, each through its skewed range from the
        // macro's value over 0 … 127.
        const auto through = [] (double macroValue, double max) { return max * std::pow (macroValue / 127.0, 1.0 / 0.5); };

        // The callback gets the start of each block and sets both macros there, so the gain is
        // constant within a block. A macro value of 63.5 is half of 127, and squared it gives a
        // quarter of the connection's maximum: 0.125 for "Offset".
        ASSERT_TRUE (renderInBlocks (t.network(), buffer, blockSize, [&] (int start)
        {
            const double a = std::fmod (start * 0.37, 127.0);
            const double m = std::fmod (start * 0.91 + 20.0, 127.0);
            add->storeVoiceValue (a);
            multiply->storeVoiceValue (m);

            // At start 0 the macros are 0 and 20: the offset is 0, the multiplier 2 * (20 / 127)^2
            // = 0.0496, and the gain about 0.0248.
            const double g = (0.5 + through (a, 0.5)) * through (m, 2.0);

            // Held at the buffer's end, because the last block may be shorter than blockSize.
            for (int i = start; i < juce::jmin (numSamples, start + blockSize); ++i)
                gainOfSample[(size_t) i] = g;
        }));

        // The model runs in double while the buffer holds float, so the comparison needs the small
        // tolerance.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < numSamples; ++i)
                ASSERT_NEAR (buffer.getSample (ch, i), (float) testSignal (i, ch) * (float) gainOfSample[(size_t) i], 1e-6) << ch << " " << i;
    }
}
} // namespace ConnectionStepsTest
