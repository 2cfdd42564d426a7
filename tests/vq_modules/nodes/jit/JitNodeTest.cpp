// The code nodes ("core.jit", mono and 256 voices): the test programs rendered in mono and
// polyphonic networks, alone and inside frame and event-split chains, at several block sizes,
// equal the same text compiled directly; parameters follow the compiled set functions by name;
// values reach the voices by the voice rule; the slot registration and the compile guard.
#include <gtest/gtest.h>

#include "tests/support/AllocationCounter.h"
#include "tests/support/MessageLoop.h"
#include "tests/vq_modules/nodes/jit/JitTestPrograms.h"
#include "vq_modules/nodes/jit/OvraBufferHandler.h"

#include <thread>

namespace JitNodeTest
{
using namespace vennet;
using namespace vennet::jittest;

using MonoImpl = core::jit_impl<1>;
using PolyImpl = core::jit_impl<256>;

// The two wrapper classes return different object types, so the branch is chosen at compile time
// and the other one is never instantiated. Casting to a reference makes a node of the wrong kind
// throw std::bad_cast instead of yielding a null pointer, so NV has to match the polyphony of the
// rig.
template <int NV>
core::jit_impl<NV>& objectOf (NodeBase* n)
{
    if constexpr (NV == 1)
        return dynamic_cast<JitNode&> (*n).getObject();
    else
        return dynamic_cast<JitPolyNode&> (*n).getObject();
}

// Reaches the object through the base shared by the mono and the poly node, for checks that run
// unchanged on both. The compiled data of a voice is not read this way; that goes through objectOf
// with the voice count.
core::JitObjectBase& jitObjectOf (NodeBase* n)
{
    return dynamic_cast<JitNodeBase&> (*n).getJitObject();
}

// One row of the table: a program text and what a node running it must report about itself.
struct Program
{
    const char* name;
    const char* code;
    // Expected results of getCallbackMode (false) and getCallbackMode (true), in that order. They
    // can differ for one text: "channel and frame" expects 1 for frames and 0 for blocks, while a
    // node without code reports -1 for both.
    int frameMode, blockMode;
    // Name of the parameter without its "set" prefix; it is the one the test stores a value in and
    // changes during the rendering.
    const char* parameter; // "" without
};

// The empty setDummy of "counting notes" has a purpose: the test schedules changes only for
// programs with a parameter and takes its event positions from that schedule. Without the
// parameter this program would never receive an event and its output would stay equal to its
// input.
const Program programTable[] = {
    { "gain", programs::gain, 0, 0, "Gain" },
    { "one-pole", programs::onePole, 2, 2, "Freq" },
    { "stereo swap", programs::stereoSwap, 1, 1, "" },
    { "clip", programs::clip, 2, 2, "" },
    { "channel by index", programs::byIndex, 0, 0, "" },
    { "prepare and reset", programs::prepareAndReset, 2, 2, "" },
    { "counting notes", "int notes = 0;\nvoid setDummy(double v) { }\nvoid handleEvent(OvraEvent& e) { notes += 1; }\n"
                        "float processSample(float x) { return x + (float)notes * 0.125f; }\n",
      2, 2, "Dummy" },
    { "channel and frame", programs::channelAndFrame, 1, 0, "Gain" },
};

// Renders each program at every place and block size through a network, then replays the same
// calls by hand on a directly compiled copy. The samples must be equal exactly, so a value, reset
// or event that arrives one sample early or late shows up wherever the program makes it audible.
TEST (JitNode, ProgramsRenderAsTheSameTextCompiledDirectly)
{
    struct Place
    {
        const char* container;
        bool polyphonic;
    };

    const Place places[] = { { "", false }, { "container.framex_block", false }, { "container.midichain", false }, { "", true }, { "container.framex_block", true } };
    // The length leaves a short last block for larger sizes: with blocks of 64, 700 = 10 * 64 +
    // 60, so the last call gets 60 samples.
    const auto x = testSignal (2, 700);
    const double stored = 0.5;

    for (const auto& program : programTable)
    {
        for (const auto& place : places)
        {
            for (const int blockSize : blockSizes)
            {
                const juce::String container (place.container);
                SCOPED_TRACE (juce::String (program.name) + " in " + (container.isEmpty() ? juce::String ("the root") : container) + (place.polyphonic ? " (poly)" : " (mono)")
                              + ", blocks of " + juce::String (blockSize));

                const bool hasParameter = juce::String (program.parameter).isNotEmpty();
                std::vector<std::pair<int, double>> schedule;

                // Changes come from a changer node, which needs a container to sit in; at the root
                // the schedule stays empty and the stored 0.5 holds throughout. The positions must
                // ascend because the reference below walks them once. They cover the first sample,
                // the inside of a block, the edge at 64 and the sample just after 512.
                if (hasParameter && container.isNotEmpty() && ! (place.polyphonic && container == "container.midichain"))
                    schedule = { { 0, 0.3 }, { 5, 0.9 }, { 64, 0.2 }, { 300, 0.75 }, { 513, 0.05 } };

                auto tree = jitTree ("code", program.code);

                if (hasParameter)
                    tree = withParameters (tree, { { program.parameter, stored, 0.0, 1.0 } });

                Rig rig (place.polyphonic);
                NodeContainer* c = nullptr;
                ChangerNode* changer = nullptr;

                if (container.isNotEmpty())
                {
                    c = dynamic_cast<NodeContainer*> (rig.add (nodeTree ("c", place.container)));
                    ASSERT_NE (c, nullptr);
                    // The changer is added before the code node and so stands in front of it in
                    // the container. A value scheduled at a sample is therefore in place when the
                    // code node processes that sample, as the reference assumes.
                    changer = rig.addChanger (*c);
                }

                auto* node = rig.add (tree, c);
                ASSERT_NE (node, nullptr);
                ASSERT_EQ (node->isPolyphonic(), place.polyphonic);
                ASSERT_EQ (dynamic_cast<JitPolyNode*> (node) != nullptr, place.polyphonic);

                // The target can be set only now, because the parameter exists once the node has
                // been created with its code.
                if (changer != nullptr && hasParameter)
                {
                    changer->getObject().target = node->getParameter (0);
                    changer->getObject().schedule = schedule;
                }

                rig.network.prepareToPlay (sampleRate, blockSize);
                auto& object = jitObjectOf (node);
                EXPECT_EQ (object.getCallbackMode (false), program.frameMode);
                EXPECT_EQ (object.getCallbackMode (true), program.blockMode);

                std::vector<int> events;

                // An event at each scheduled position makes the chain split its block there, so
                // each change falls on the start of a piece. Programs without a parameter have an
                // empty schedule and get no events.
                if (container == "container.midichain")
                    for (const auto& s : schedule)
                        events.push_back (s.first);

                const auto y = rig.render (x, blockSize, events);

                // The reference: the value stored in the tree at creation and again after the
                // prepare, the compiled prepare with what the node was prepared with.
                Direct d (program.code);
                ASSERT_EQ (d.error, "");
                // Read back from the node instead of taken from the rig, because the container
                // decides what its child is prepared with, and a program may compute its output
                // from these numbers.
                const auto specs = object.getLastSpecs();
                d.set (0, stored);
                d.cc.prepare (specs.sampleRate, specs.blockSize, specs.numChannels);
                d.reset(); // the network resets its nodes after preparing them
                d.set (0, stored);

                auto expected = x;
                const int length = (int) x[0].size();
                // Lives outside the block loop, so each scheduled change is used once and the
                // position carries over from block to block.
                size_t next = 0;

                for (int start = 0; start < length; start += blockSize)
                {
                    const int n = juce::jmin (blockSize, length - start);

                    if (container == "container.framex_block")
                    {
                        // In the frame container the reference makes one frame call per sample,
                        // and a change is applied before the frame it is scheduled at. One check
                        // per sample is enough because no two changes share a position.
                        for (int i = start; i < start + n; ++i)
                        {
                            if (next < schedule.size() && schedule[next].first == i)
                                d.set (0, schedule[next++].second);

                            d.frame (expected, i);
                        }
                    }
                    else if (container == "container.midichain")
                    {
                        // Start of the piece not rendered yet. With blocks of 64 the first block
                        // has changes at 0 and 5: nothing precedes the one at 0, then samples 0 to
                        // 4 are rendered with 0.3, and samples 5 to 63 follow with 0.9. The change
                        // at 64 belongs to the next block.
                        int s = start;

                        while (next < schedule.size() && schedule[next].first < start + n)
                        {
                            const int p = schedule[next].first;

                            // A change at the very start of a piece has nothing before it, so the
                            // compiled code must not be called with an empty block.
                            if (p > s)
                                d.block (expected, s, p - s);

                            d.set (0, schedule[next++].second);
                            d.event();
                            s = p;
                        }

                        if (start + n > s)
                            d.block (expected, s, start + n - s);
                    }
                    else
                    {
                        d.block (expected, start, n);
                    }
                }

                ASSERT_EQ (y, expected);
            }
        }
    }
}

// Calls prepare on the object itself, so that the specs arrive exactly as written and no network
// stands between them. The program reports in its output what its prepare was given, which makes a
// call that did not happen visible as 0.
TEST (JitNode, PrepareCallsTheCompiledPrepareWithTheSpecsThenReset)
{
    Rig rig;
    auto* node = rig.add (jitTree ("code", programs::prepareAndReset));
    ASSERT_NE (node, nullptr);
    auto& object = objectOf<1> (node);

    // Compiled at creation, before any prepare: the compiled prepare waits for real specs.

    for (const auto& s : { PrepareSpecs { 2, 512, -1.0, nullptr }, PrepareSpecs { 2, 0, 44100.0, nullptr }, PrepareSpecs { 0, 512, 44100.0, nullptr },
                           PrepareSpecs { 2, 512, std::numeric_limits<double>::quiet_NaN(), nullptr }, PrepareSpecs { -2, -512, 44100.0, nullptr } })
    {
        // Each of the five specs has at least one unusable field: a negative, zero or NaN value.
        // The object has to accept the call and still hold back the compiled prepare.
        object.prepare (s);
        // A new zeroed frame for every round, since processFrame writes its result in place and an
        // earlier output would otherwise become the next input.
        float frame[2] = { 0.0f, 0.0f };
        object.processFrame (frame, 2);
        EXPECT_EQ (frame[0], 0.0f) << "prepare ran with " << s.sampleRate << " " << s.blockSize << " " << s.numChannels;
    }

    object.prepare ({ 2, 512, 44100.0, nullptr });
    float frame[2] = { 0.0f, 0.0f };
    object.processFrame (frame, 2);
    // The sum is 0.441 + 0.512 + 0.02 + 0.1 = 1.073. The first three terms identify the sample
    // rate, block size and channel count separately, so swapped arguments would give another
    // total. The comparison tolerates a few units of float rounding.
    EXPECT_FLOAT_EQ (frame[0], (float) (44100.0 * 0.00001) + 512 * 0.001f + 2 * 0.01f + 0.1f);
}

// Empty code is a valid state, not a failed compile: the node reports no callbacks, counts neither
// an installed nor a failed compile, and returns its input bit for bit.
TEST (JitNode, ANewNodeWithoutCodePassesAudioAndHasNoParameters)
{
    for (const bool polyphonic : { false, true })
    {
        Rig rig (polyphonic);
        auto* node = rig.add (jitTree ("code", ""));
        ASSERT_NE (node, nullptr);
        EXPECT_EQ (node->getNumParameters(), 0);
        EXPECT_EQ (jitObjectOf (node).getCallbackMode (false), -1);
        EXPECT_EQ (jitObjectOf (node).getCallbackMode (true), -1);
        EXPECT_EQ (jitObjectOf (node).getNumInstalledCompiles() + jitObjectOf (node).getNumFailedCompiles(), 0);
        rig.network.prepareToPlay (sampleRate, 64);
        const auto x = testSignal (2, 100);
        EXPECT_EQ (rig.render (x, 64), x);
    }
}

// One node goes through a series of code changes, and each step depends on the parameters and
// values the previous one left behind. After a change the parameter objects and their trees must
// list the same names in the same order.
TEST (JitNode, ParametersFollowTheCompiledSetFunctionsByName)
{
    Rig rig;
    auto* node = rig.add (jitTree ("code", ""));
    ASSERT_NE (node, nullptr);

    const juce::String twoSetters = "double g = 0.0;\ndouble f = 0.0;\nvoid setGain(double v) { g = v; }\nvoid setFreq(double v) { f = v; }\n"
                                    "double getG() { return g; }\ndouble getF() { return f; }\n"
                                    "float processSample(float x) { return x * (float)g + (float)f; }\n";
    setCode (*node, twoSetters);
    EXPECT_EQ (parameterIds (*node), juce::StringArray ({ "Gain", "Freq" }));
    EXPECT_EQ (parameterTreeIds (*node), juce::StringArray ({ "Gain", "Freq" }));

    // Trees created for new set functions start with the range 0 to 1, no step, no skew and the
    // value 0.
    for (auto t : node->getValueTree().getChildWithName (PropertyIds::Parameters))
    {
        EXPECT_EQ ((double) t.getProperty (PropertyIds::MinValue), 0.0);
        EXPECT_EQ ((double) t.getProperty (PropertyIds::MaxValue), 1.0);
        EXPECT_EQ ((double) t.getProperty (PropertyIds::StepSize), 0.0);
        EXPECT_EQ ((double) t.getProperty (PropertyIds::SkewFactor), 1.0);
        EXPECT_EQ ((double) t.getProperty (PropertyIds::Value), 0.0);
    }

    auto& voice = objectOf<1> (node).getCollection (0);
    node->getParameter (0)->storeVoiceValue (0.25);
    node->getParameter (1)->storeVoiceValue (0.75);
    // The getters are compiled functions of the program, so these checks read the variable inside
    // the compiled code and not the value kept by the parameter.
    EXPECT_EQ (callGetter (voice, "getG"), 0.25);
    EXPECT_EQ (callGetter (voice, "getF"), 0.75);

    // Reordered set functions: every parameter still drives the function of its own name, and
    // gets its value again at once.
    const juce::String reordered = "double g = 0.0;\ndouble f = 0.0;\nvoid setFreq(double v) { f = v; }\nvoid setGain(double v) { g = v; }\n"
                                   "double getG() { return g; }\ndouble getF() { return f; }\n";
    setCode (*node, reordered);
    EXPECT_EQ (parameterIds (*node), juce::StringArray ({ "Gain", "Freq" }));
    // The new program starts with g and f at 0.0, so 0.25 and 0.75 can only come from the
    // parameters being applied again after the compile. Binding by position instead of by name
    // would give g the 0.75 of Freq, because setFreq is now the first set function.
    EXPECT_EQ (callGetter (objectOf<1> (node).getCollection (0), "getG"), 0.25);
    EXPECT_EQ (callGetter (objectOf<1> (node).getCollection (0), "getF"), 0.75);
    node->findParameter ("Gain")->storeVoiceValue (0.125);
    EXPECT_EQ (callGetter (objectOf<1> (node).getCollection (0), "getG"), 0.125);
    EXPECT_EQ (callGetter (objectOf<1> (node).getCollection (0), "getF"), 0.75);

    // Dropping setFreq removes the parameter and its tree; setQ comes after what is there.
    setCode (*node, "double g = 0.0;\nvoid setGain(double v) { g = v; }\nvoid setQ(double v) { }\n");
    // Gain keeps its place because its function is still there, and Q is appended behind it.
    EXPECT_EQ (parameterIds (*node), juce::StringArray ({ "Gain", "Q" }));
    EXPECT_EQ (parameterTreeIds (*node), juce::StringArray ({ "Gain", "Q" }));

    // Code that does not compile keeps the parameters and the sound.
    setCode (*node, twoSetters);
    rig.network.prepareToPlay (sampleRate, 64);
    node->findParameter ("Gain")->storeVoiceValue (0.5);
    const auto x = testSignal (2, 64);
    const auto before = rig.render (x, 64);
    // The counter runs over the whole life of the node, so the check below compares with this
    // value and not with a fixed number.
    const int failed = objectOf<1> (node).getNumFailedCompiles();
    setCode (*node, "void processSample(float x { return x; }");
    EXPECT_EQ (objectOf<1> (node).getNumFailedCompiles(), failed + 1);
    EXPECT_TRUE (objectOf<1> (node).getLastError().startsWith ("Line "));
    EXPECT_EQ (parameterIds (*node), juce::StringArray ({ "Gain", "Freq" }));
    // The program computes x * g + f and changes nothing while rendering, so a second rendering of
    // the same input equals the first only if the last working code and both its values are still
    // in use.
    EXPECT_EQ (rig.render (x, 64), before);

    // Fifteen set functions: thirteen parameters.
    juce::String fifteen;

    // Padding to two digits gives P00 to P14. The names that survive must be the first thirteen in
    // the order of the text, so index 12 holds P12 and P13 has no parameter. The surplus functions
    // do not make the compile fail.
    for (int i = 0; i < 15; ++i)
        fifteen << "void setP" << juce::String (i).paddedLeft ('0', 2) << "(double v) { }\n";

    setCode (*node, fifteen);
    EXPECT_EQ (node->getNumParameters(), 13);
    EXPECT_EQ (node->getParameter (12)->getId(), "P12");
    EXPECT_EQ (node->findParameter ("P13"), nullptr);
    EXPECT_EQ (node->getValueTree().getChildWithName (PropertyIds::Parameters).getNumChildren(), 13);
}

// Edits the first voice's list of compiled set functions directly, to produce entries that
// ordinary code would not leave there, and then reads the slots from it.
TEST (JitNode, SlotRegistrationReadsTheLeadingNamedEntries)
{
    Rig rig;
    auto* node = rig.add (jitTree ("code", "double a = 0.0;\nvoid setA(double v) { a = v; }\nvoid setB(double v) { }\nvoid setC(double v) { }\nvoid setD(double v) { }\n"));
    ASSERT_NE (node, nullptr);
    auto& object = objectOf<1> (node);
    auto& list = object.getCollection (0).parameters;
    ASSERT_EQ (list.size(), 4);

    // An empty name at entry 2: slots 0 and 1 only.
    list.getReference (2).first = juce::Identifier();
    ParameterDataArray defs;
    ASSERT_TRUE (object.readParameters (defs));
    // Reading stops at the first empty name instead of skipping it: D at index 3 still has a name
    // and is not registered.
    ASSERT_EQ (defs.size(), 2);
    EXPECT_EQ (defs.getReference (1).id, "B");
    EXPECT_EQ (defs.getReference (0).range.start, 0.0);
    EXPECT_EQ (defs.getReference (0).range.end, 1.0);
    EXPECT_EQ (defs.getReference (0).range.interval, 0.0);
    EXPECT_EQ (defs.getReference (0).range.skew, 1.0);
    EXPECT_EQ (defs.getReference (0).defaultValue, 0.0);
    EXPECT_TRUE (defs.getReference (0).convertsNormalisedInput);

    // A slot whose function is missing, or that has no entry, takes values and does nothing.
    list.getReference (1).second = {};
    defs.getReference (1).callback (0.5);
    // The list has four entries, so slot 7 lies beyond its end. The call has to check the size of
    // the list before it looks up a function.
    object.setParameter<7> (0.5);

    auto& guard = object.getGuard();
    // Each of the calls above must have left the guard again, including those that found no
    // function to call. A reader left behind would keep later compiles out.
    EXPECT_EQ (guard.getNumReaders(), 0);
    EXPECT_FALSE (guard.isCompiling());

    // Registration that meets a call in progress adds nothing (after waiting for it).
    ASSERT_TRUE (guard.enterReader());
    ParameterDataArray none;
    EXPECT_FALSE (object.readParameters (none));
    EXPECT_TRUE (none.isEmpty());
    guard.exitReader();
}

// A setter that meets the compile flag gives its value up; it neither waits nor keeps it for
// later. Waiting would hang this test, since the thread that calls the setter is the one holding
// the exclusive side.
TEST (JitNode, ADroppedValueIsNeverDeliveredLater)
{
    Rig rig;
    auto* node = rig.add (jitTree ("code", "double a = 0.0;\nvoid setA(double v) { a = v; }\ndouble getA() { return a; }\n"));
    auto& object = objectOf<1> (node);
    node->getParameter (0)->storeVoiceValue (0.25);
    EXPECT_EQ (callGetter (object.getCollection (0), "getA"), 0.25);
    ASSERT_TRUE (object.getGuard().tryEnterExclusive());
    object.setParameter<0> (0.75);
    object.getGuard().exitExclusive();
    // Slot 1 has no function in this program. This call, the frame and the reset are further
    // visits to the object at which a value kept back could still be delivered, and a must stay at
    // 0.25 through all three.
    object.setParameter<1> (0.5);
    float frame[1] {};
    object.processFrame (frame, 1);
    object.reset();
    EXPECT_EQ (callGetter (object.getCollection (0), "getA"), 0.25);
}

// Holding a reader by hand stands for an audio call in progress. The code change must then leave
// everything as it was: the callback mode of the old program and its empty parameter list.
TEST (JitNode, ACompileThatMeetsACallInProgressRunsLaterFromTheMessageThread)
{
    Rig rig;
    auto* node = rig.add (jitTree ("code", programs::clip));
    auto& object = objectOf<1> (node);
    ASSERT_TRUE (object.getGuard().enterReader());
    setCode (*node, programs::gain);
    EXPECT_EQ (object.getCallbackMode (false), 2);
    EXPECT_EQ (node->getNumParameters(), 0);
    object.getGuard().exitReader();
    // The retry needs a running message loop, so the test has to run one itself. Merely waiting
    // after the reader has left would not bring the new program in.
    ovra::test::runMessageLoopUntil ([&] { return object.getCallbackMode (false) == 0; }, 5000);
    EXPECT_EQ (object.getCallbackMode (false), 0);
    EXPECT_EQ (object.getCallbackMode (true), 0);

    // The parameters follow the code that the retry installed.
    EXPECT_EQ (parameterIds (*node), juce::StringArray ({ "Gain" }));
}

// Follows a value, a reset and the code itself to the individual voices. Which voices are reached
// depends on the calling thread and on the voice index that is set at the time.
TEST (JitNode, PolyValuesReachVoicesByTheVoiceRule)
{
    const char* code = "double a = 0.0;\nint resets = 0;\nvoid setA(double v) { a = v; }\nvoid reset() { resets += 1; }\n"
                       "double getA() { return a; }\nint getResets() { return resets; }\n"
                       "float processSample(float x) { return x + (float)a; }\n";

    // Code restored at creation reaches the first voice; the first prepare brings it to all.
    Rig rig (true);
    auto* node = rig.add (withParameters (jitTree ("code", code), { { "A", 0.5, 0.0, 1.0 } }));
    ASSERT_NE (node, nullptr);
    auto& object = objectOf<256> (node);
    EXPECT_EQ (callGetter (object.getCollection (0), "getA"), 0.5);
    // Neither the code nor the tree contains the number expected here, so voice 1 does not answer
    // from a compiled variable yet.
    EXPECT_EQ (callGetter (object.getCollection (1), "getA"), -12345.0);
    rig.network.prepareToPlay (sampleRate, 64);

    for (int v = 0; v < 256; ++v)
        ASSERT_EQ (callGetter (object.getCollection (v), "getA"), 0.5) << v;

    // With silent input the program returns just its variable a, so the single output sample shows
    // which value the rendered voice holds.
    const Signal x { { 0.0f }, { 0.0f } };

    for (int v : { 1, 128, 255 })
        EXPECT_EQ (rig.render (x, 1, {}, v)[0][0], 0.5f) << v;

    // The message thread reaches every voice; inside voice 3 on the audio thread only voice 3.
    node->getParameter (0)->storeVoiceValue (0.25);

    for (int v = 0; v < 256; ++v)
        ASSERT_EQ (callGetter (object.getCollection (v), "getA"), 0.25) << v;

    rig.audio.call ([&]
                    {
                        const DspNetwork::ScopedVoiceSetter voice (rig.network, 3);
                        object.setParameter<0> (0.75);
                    });

    for (int v = 0; v < 256; ++v)
        ASSERT_EQ (callGetter (object.getCollection (v), "getA"), v == 3 ? 0.75 : 0.25) << v;

    // Outside voice rendering (index -1 on the audio thread) every voice.
    rig.audio.call ([&] { object.setParameter<0> (0.125); });

    for (int v = 0; v < 256; ++v)
        ASSERT_EQ (callGetter (object.getCollection (v), "getA"), 0.125) << v;

    // Reset: the rendered voice, or every voice outside voice rendering; while the compile flag
    // is up only the bypass gain snaps.
    std::vector<double> resets;

    // Creation and prepare may already have run compiled resets, so the checks below look at the
    // increase per voice and not at absolute counts.
    for (int v = 0; v < 256; ++v)
        resets.push_back (callGetter (object.getCollection (v), "getResets"));

    rig.audio.call ([&]
                    {
                        // Both objects are needed to stand inside a voice: one selects voice 9,
                        // the other marks this thread as the one rendering the network. They end
                        // with the lambda, so the reset after it runs outside voice rendering.
                        const DspNetwork::ScopedVoiceSetter voice (rig.network, 9);
                        const NodeRenderingThread mark (&rig.network);
                        node->reset();
                    });

    for (int v = 0; v < 256; ++v)
        ASSERT_EQ (callGetter (object.getCollection (v), "getResets"), resets[(size_t) v] + (v == 9 ? 1 : 0)) << v;

    node->reset();

    // Voice 9 has now been reset twice, once alone and once with the others, and every other voice
    // once.
    for (int v = 0; v < 256; ++v)
        ASSERT_EQ (callGetter (object.getCollection (v), "getResets"), resets[(size_t) v] + (v == 9 ? 2 : 1)) << v;

    ASSERT_TRUE (object.getGuard().tryEnterExclusive());
    node->reset();
    object.getGuard().exitExclusive();
    // Voice 0 still has just the one reset from before the flag went up, so the reset under the
    // flag never reached the compiled function.
    EXPECT_EQ (callGetter (object.getCollection (0), "getResets"), resets[0] + 1);
}

// Compares the rendered voices with separately compiled mono objects, so state shared between
// voices by mistake changes the output. The program reads its span both directly and through the
// dyn, which reveals a pointer that still leads to another voice's data.
TEST (JitNode, APolyNodeCompilesOncePerCodeChangeAndEveryVoiceKeepsItsOwnData)
{
    // State of each kind a voice keeps: a struct, a span written through a wrap, a dyn bound to
    // the span at class level (its pointer must name the voice's own span), a float set by a
    // parameter, and a function the others call.
    const char* code = "struct Osc { float phase = 0.0f; float step = 0.125f; };\n"
                       "span<float, 8> line = { 0.5f, 0.25f, 0.125f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f };\n"
                       "dyn<float> view = line;\nwrap<8> pos;\nOsc osc;\nfloat gain = 1.0f;\n"
                       "void setGain(double v) { gain = (float)v; }\n"
                       "float sum() { float s = 0.0f; for (auto& v : view) { s += v; } return s; }\n"
                       "void reset() { osc.phase = 0.0f; }\n"
                       "float processSample(float x) { osc.phase += osc.step * x; float before = line[pos]; line[pos] = x * gain; pos += 1;\n"
                       "  return before + 0.5f * sum() + osc.phase; }\n";

    Rig rig (true);
    auto* node = rig.add (withParameters (jitTree ("code", code), { { "Gain", 1.0, 0.0, 1.0 } }));
    ASSERT_NE (node, nullptr);
    auto& object = objectOf<256> (node);
    ASSERT_EQ (object.getLastError(), "");
    EXPECT_EQ (object.getNumCompilerRuns(), 1);

    // The first prepare brings the compiled program to every voice without compiling it again.
    rig.network.prepareToPlay (sampleRate, 64);
    EXPECT_EQ (object.getNumCompilerRuns(), 1);

    for (int v : { 0, 1, 100, 255 })
        EXPECT_NE (object.getCollection (v).getData(), nullptr) << v;

    // Separate data blocks are what allows one compiled program to serve the voices independently.
    EXPECT_NE (object.getCollection (1).getData(), object.getCollection (2).getData());

    // Voices rendered block by block in turn, each with its own input (one voice not at all),
    // render as separate mono objects of the same text fed that voice's input alone.
    const int voices[] = { 0, 1, 7, 200 };
    // Blocks rendered for the voice at the same index above. Voice 1 stops after six blocks while
    // 0 and 200 go on, and voice 7 gets none, so its data must survive the rendering of the others
    // untouched.
    const int blocksOfVoice[] = { 9, 6, 0, 9 };
    const int blockSize = 64;
    std::vector<std::unique_ptr<Direct>> references;

    for (size_t i = 0; i < std::size (voices); ++i)
    {
        references.push_back (std::make_unique<Direct> (code));
        ASSERT_EQ (references.back()->error, "");
        const auto specs = object.getLastSpecs();
        // Same order as for the node: value, prepare, reset, and the value once more. The
        // references must start from the state in which the network leaves its voices.
        references.back()->set (0, 1.0);
        references.back()->cc.prepare (specs.sampleRate, specs.blockSize, specs.numChannels);
        references.back()->reset();
        references.back()->set (0, 1.0);
    }

    for (int block = 0; block < 9; ++block)
    {
        for (size_t i = 0; i < std::size (voices); ++i)
        {
            if (block >= blocksOfVoice[i])
                continue;

            SCOPED_TRACE ("voice " + juce::String (voices[i]) + ", block " + juce::String (block));
            // The offset differs for every voice and block, for example 0.37 for the first voice
            // in block 0 and 1.74 for the second in block 1. Equal inputs would hide a voice that
            // reads another one's state.
            const auto x = testSignal (2, blockSize, 0.37 * (double) (i + 1) + (double) block);
            auto expected = x;
            // A reference advances only when its voice is rendered, so it carries exactly the
            // history that voice should have.
            references[i]->block (expected, 0, blockSize);
            ASSERT_EQ (rig.render (x, blockSize, {}, voices[i]), expected);
        }
    }

    // A voice never rendered still has the data as compiled.
    EXPECT_EQ (callGetter (object.getCollection (7), "sum"), 1.875);
    EXPECT_NE (callGetter (object.getCollection (1), "sum"), 1.875);

    // A code change compiles once more, for all 256 voices.
    setCode (*node, juce::String (code).replace ("0.125f; };", "0.25f; };"));
    ASSERT_EQ (object.getLastError(), "");
    // Both counters rise by one per code change, however many voices receive the result.
    EXPECT_EQ (object.getNumCompilerRuns(), 2);
    EXPECT_EQ (object.getNumInstalledCompiles(), 2);
    EXPECT_EQ (callGetter (object.getCollection (255), "sum"), 1.875);
}

TEST (JitNode, AResetWhileTheCodeCompilesOnlyEndsTheBypassCrossfade)
{
    // The code silences its input; bypassing starts the node's crossfade towards the dry signal.
    // A reset that meets the compile flag must still end that crossfade at once (and run no
    // compiled reset), so the next block is the dry signal whole.
    for (const bool polyphonic : { false, true })
    {
        SCOPED_TRACE (polyphonic ? "poly" : "mono");
        Rig rig (polyphonic);
        auto* node = rig.add (jitTree ("code", "int resets = 0;\nvoid reset() { resets += 1; }\nint getResets() { return resets; }\n"
                                               "float processSample(float x) { return 0.0f; }\n"));
        ASSERT_NE (node, nullptr);
        rig.network.prepareToPlay (sampleRate, 64);
        auto& object = jitObjectOf (node);
        // The voices are reachable only through the typed object, so the lambda picks the matching
        // cast for each round.
        auto resets = [&]
        {
            return polyphonic ? callGetter (objectOf<256> (node).getCollection (0), "getResets")
                              : callGetter (objectOf<1> (node).getCollection (0), "getResets");
        };

        const Signal x (2, std::vector<float> (64, 0.5f));
        EXPECT_EQ (rig.render (x, 64)[0][32], 0.0f);

        node->getValueTree().setProperty (PropertyIds::Bypassed, true, nullptr);
        const auto fading = rig.render (x, 64);
        // A condition for the rest of the test: the last sample lies strictly between silence and
        // the dry 0.5, so the crossfade is still running when the reset arrives. Had it already
        // ended, the final check would prove nothing.
        EXPECT_GT (fading[0][63], 0.0f);
        EXPECT_LT (fading[0][63], 0.5f);

        const double resetsBefore = resets();
        // Stands for a compile in progress. It is taken before the reset and released before the
        // next rendering, so only the reset meets it.
        ASSERT_TRUE (object.getGuard().tryEnterExclusive());
        rig.audio.call ([&] { node->reset(); });
        object.getGuard().exitExclusive();
        EXPECT_EQ (resets(), resetsBefore);

        const auto after = rig.render (x, 64);

        // Every sample has to be dry from the first one on. A reset that returned early because of
        // the flag would leave the crossfade running, and the block would begin below 0.5.
        for (size_t c = 0; c < 2; ++c)
            for (size_t i = 0; i < 64; ++i)
                ASSERT_EQ (after[c][i], 0.5f) << c << ", " << i;
    }
}

TEST (JitNode, PolyEventsReachOnlyTheRenderedVoice)
{
    Rig rig (true);
    auto* node = rig.add (jitTree ("code", "int notes = 0;\nvoid handleEvent(OvraEvent& e) { notes += 1; }\nint getNotes() { return notes; }\n"));
    ASSERT_NE (node, nullptr);
    auto& object = objectOf<256> (node);
    rig.network.prepareToPlay (sampleRate, 64);
    ovra::OvraEvent e (ovra::OvraEvent::Type::NoteOn, 60, 100, 1);

    rig.audio.call ([&]
                    {
                        // No voice is selected yet, and this event must reach none, not even voice
                        // 0. Of the four events sent here only the two inside voice 4 with the
                        // guard free are counted.
                        node->handleEvent (e);
                        const DspNetwork::ScopedVoiceSetter voice (rig.network, 4);
                        const NodeRenderingThread mark (&rig.network);
                        node->handleEvent (e);
                        node->handleEvent (e);
                        ASSERT_TRUE (object.getGuard().tryEnterExclusive());
                        node->handleEvent (e);
                        object.getGuard().exitExclusive();
                    });

    for (int v = 0; v < 256; ++v)
        ASSERT_EQ (callGetter (object.getCollection (v), "getNotes"), v == 4 ? 2.0 : 0.0) << v;

    // A handleEvent of another signature counts as absent.
    for (auto* wrong : { "void handleEvent(double e) { }\n", "void handleEvent(block b) { }\n", "int handleEvent(OvraEvent& e) { return 1; }\n" })
    {
        setCode (*node, wrong);
        // A wrong signature is no compile error; the function is simply not bound, in the first
        // voice as well as in a later one. The valid version at the end proves that the pointer is
        // normally set.
        EXPECT_EQ (object.getLastError(), "") << wrong;
        EXPECT_EQ (object.getCollection (0).eventFunction.functionPointer, nullptr) << wrong;
        EXPECT_EQ (object.getCollection (200).eventFunction.functionPointer, nullptr) << wrong;
    }

    setCode (*node, "void handleEvent(OvraEvent& e) { }\n");
    EXPECT_NE (object.getCollection (0).eventFunction.functionPointer, nullptr);
}

// The object is prepared with 20 channels, yet the compiled code must see 16 in both the frame
// path and the block path. Channels 16 to 19 keep their zeros, neither processed nor cut off with
// an error.
TEST (JitNode, FramesOfMoreThanSixteenChannelsProcessTheFirstSixteen)
{
    Rig rig;
    auto* node = rig.add (jitTree ("code", "void processFrame(block f) { for (auto& s : f) { s += 1.0f; } }\n"));
    auto& object = objectOf<1> (node);
    object.prepare ({ 20, 8, 44100.0, nullptr });
    std::vector<float> frame (20, 0.0f);
    object.processFrame (frame.data(), 20);

    for (int c = 0; c < 20; ++c)
        EXPECT_EQ (frame[(size_t) c], c < 16 ? 1.0f : 0.0f) << c;

    juce::AudioSampleBuffer buffer (20, 8);
    buffer.clear();
    Block b (buffer);
    object.process (b.d);

    // Sample 7 is the last of the block, so the compiled frame function must have run through to
    // its end.
    for (int c = 0; c < 20; ++c)
        EXPECT_EQ (buffer.getSample (c, 7), c < 16 ? 1.0f : 0.0f) << c;
}

// Covers the calls made while audio is running. The text joins handleEvent and reset to a program
// with a parameter and processing callbacks, so each of the five calls in the loop reaches
// compiled code.
TEST (JitNode, ProcessFrameEventAndSetterPathsAllocateNothing)
{
    for (const bool polyphonic : { false, true })
    {
        Rig rig (polyphonic);
        auto* node = rig.add (jitTree ("code", juce::String (programs::channelAndFrame) + "void handleEvent(OvraEvent& e) { g += 0.0f; }\nvoid reset() { }\n"));
        ASSERT_NE (node, nullptr);
        rig.network.prepareToPlay (sampleRate, 512);
        // The buffer, block, event and parameter pointer are made before the counting starts,
        // because setting them up may itself allocate.
        juce::AudioSampleBuffer buffer (2, 512);
        buffer.clear();
        Block b (buffer);
        float frame[2] {};
        ovra::OvraEvent e (ovra::OvraEvent::Type::NoteOn, 60, 100, 1);
        auto* p = node->getParameter (0);

        rig.audio.call ([&]
                        {
                            const NodeRenderingThread mark (&rig.network);
                            const DspNetwork::ScopedVoiceSetter voice (rig.network, polyphonic ? 5 : 0);
                            // Declared after the two scope objects, so that their setup is not
                            // counted.
                            ovra::test::ScopedAllocationCount counting;

                            for (int i = 0; i < 8; ++i)
                            {
                                node->process (b.d);
                                node->processFrame (frame, 2);
                                node->handleEvent (e);
                                p->storeVoiceValue (0.125 * i);
                                node->reset();
                            }

                            // Read while the counting object is still alive, directly after the
                            // eight rounds.
                            EXPECT_EQ (ovra::test::allocationCount.load(), 0);
                        });

        // The every-voice path of the setter too.
        ovra::test::ScopedAllocationCount counting;
        dynamic_cast<JitNodeBase*> (node)->getJitObject();

        // Called outside the audio thread and with no voice selected, so in the poly node this one
        // call visits all 256 voices.
        if (polyphonic)
            objectOf<256> (node).setParameter<0> (0.5);
        else
            objectOf<1> (node).setParameter<0> (0.5);

        EXPECT_EQ (ovra::test::allocationCount.load(), 0);
    }
}
} // namespace JitNodeTest

namespace JitNodeTest
{
// The node knows the editor only through two hooks shared by all nodes, one for each way of
// opening it. The test registers them one at a time to show that neither stands in for the other.
TEST (JitNode, CodeEditorStepsReachThePlaygroundOnlyThroughTheRegisteredHooks)
{
    Rig rig;
    auto* node = rig.add (jitTree ("code", programs::clip));
    auto& base = dynamic_cast<JitNodeBase&> (*node);

    // Nothing registered: nothing happens.
    base.openCodeEditor();
    juce::Component poster;
    base.openCodeEditorInScroller (&poster);

    int calls = 0;
    JitNodeBase::CodeEditorRequest seen;
    // Keeps the request beyond the hook call. The code value is linked with referTo, so that
    // writing to it later reaches the node, and the buffer handler is moved because the request
    // owns it.
    auto keep = [&] (JitNodeBase::CodeEditorRequest& r)
    {
        ++calls;
        seen.code.referTo (r.code);
        seen.bufferHandler = std::move (r.bufferHandler);
        seen.poster = r.poster;
        seen.node = r.node;
    };

    JitNodeBase::setCodeEditorHook (keep);
    base.openCodeEditor();
    ASSERT_EQ (calls, 1);
    EXPECT_EQ (seen.code.toString(), programs::clip);
    EXPECT_NE (dynamic_cast<OvraBufferHandler*> (seen.bufferHandler.get()), nullptr);
    EXPECT_EQ (seen.poster, nullptr);
    EXPECT_EQ (seen.node, node);

    // The playground writes through the value: the node compiles what it wrote.
    seen.code = juce::String (programs::stereoSwap);
    // Writing to the linked value compiles at once, without a message loop: the mode is already
    // the 1 that the table lists for the stereo swap.
    EXPECT_EQ (jitObjectOf (node).getCallbackMode (false), 1);

    // The scroller variant: its own hook, no buffer handler, and only with a posting component.
    base.openCodeEditorInScroller (&poster);
    // The plain hook is registered at this point, but the scroller variant does not fall back to
    // it.
    EXPECT_EQ (calls, 1);
    JitNodeBase::setScrollerCodeEditorHook (keep);
    base.openCodeEditorInScroller (nullptr);
    EXPECT_EQ (calls, 1);
    base.openCodeEditorInScroller (&poster);
    ASSERT_EQ (calls, 2);
    // The handler kept from the first call is replaced by the empty one of this request.
    EXPECT_EQ (seen.bufferHandler, nullptr);
    EXPECT_EQ (seen.poster, &poster);

    // Empty hooks unregister the lambda. It refers to local variables of this test and the hooks
    // outlive it, so they have to be cleared before the test returns.
    JitNodeBase::setCodeEditorHook ({});
    JitNodeBase::setScrollerCodeEditorHook ({});
    base.openCodeEditor();
    base.openCodeEditorInScroller (&poster);
    EXPECT_EQ (calls, 2);
}
} // namespace JitNodeTest
