// Compiled objects through the facade: function lookup, node callbacks and parameter setters,
// lifetimes and leaks across recompiles, allocation-free callbacks, and one-line expressions.
#include "jit/compiler/NodeCallbacks.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <malloc.h>

namespace CompiledObjectsTest
{

using namespace tumo;
using namespace tumo::jit;

// The compiler lives only for this call, so every test runs code whose compiler is already gone.
// With a null error pointer the message is dropped, and the caller has to notice a failed compile
// by its results.
JitObject compile (GlobalScope& global, const juce::String& code, juce::String* error = nullptr)
{
    Compiler c (global);
    auto obj = c.compileJitObject (code);

    // Has to be read before the return destroys the compiler.
    if (error != nullptr)
        *error = c.getLastError();

    return obj;
}

TEST (JitObject, FunctionLookupAndOverloads)
{
    GlobalScope global;
    juce::String error;
    auto obj = compile (global, "int process(int a) { return 1; }\nint process(float a) { return 2; }\nfloat other() { return 1.0f; }", &error);
    ASSERT_EQ (error, "");

    // A lookup by name alone yields the overload declared first. The int version returns 1 and the
    // float version 2, so the call below confirms which one was found.
    const auto first = obj.getFunction (juce::Identifier ("process"));
    ASSERT_NE (first.functionPointer, nullptr);
    ASSERT_EQ (first.args.size(), 1);
    EXPECT_EQ (first.args[0].typeInfo.type, Types::Integer);
    EXPECT_EQ (reinterpret_cast<int (*) (int)> (first.functionPointer) (0), 1);

    const auto unknown = obj.getFunction (juce::Identifier ("missing"));
    EXPECT_EQ (unknown.functionPointer, nullptr);
    EXPECT_EQ (unknown.returnType.type, TypeDesc().type);
    // Overloads count separately: process twice and other once.
    EXPECT_EQ (obj.getFunctionIds().size(), 3);

    // An empty handle answers with empty results.
    JitObject empty;
    EXPECT_FALSE (empty.isValid());
    EXPECT_EQ (empty.getFunction (juce::Identifier ("process")).functionPointer, nullptr);
    EXPECT_TRUE (empty.getFunctionIds().isEmpty());
    EXPECT_EQ (empty.getNumDebugObjects(), 0);
    EXPECT_EQ (empty.getDebugInformation (0), nullptr);
}

// The compiler is gone when compile returns, and obj goes at the end of the inner block, which
// leaves copy as the sole handle. The code and its counter variable must both survive that.
TEST (JitObject, OutlivesItsCompilerAndItsCopiesShareTheCode)
{
    GlobalScope global;
    JitObject copy;

    {
        auto obj = compile (global, "float counter = 0.0f;\nfloat next() { counter += 1.0f; return counter; }");
        copy = obj;
    }

    const auto f = copy.getFunction (juce::Identifier ("next"));
    ASSERT_NE (f.functionPointer, nullptr);
    auto* next = reinterpret_cast<float (*)()> (f.functionPointer);
    EXPECT_EQ (next(), 1.0f);
    EXPECT_EQ (next(), 2.0f);
}

TEST (JitObject, RecompilingLeaksNothing)
{
    GlobalScope global;
    // The empty initialiser in broken() makes this text fail to compile while the fixed text
    // succeeds, so each round goes through both the error path and the success path.
    const juce::String program ("float g = 1.0f;\nstatic const int N = 4;\nnamespace A { int f(int x) { if (x > N) return 1; else return 0; } }\n"
                                "float h(float a) { return a > 0.0f ? a * g : -a; }\nvoid broken() { int q = ; }");
    const juce::String fixedProgram = program.replace ("int q = ;", "int q = 1;");

    const auto compileBoth = [&] {
        for (const auto* text : { &program, &fixedProgram })
        {
            auto obj = compile (global, *text);
            juce::ignoreUnused (obj);
        }
    };

    // Warm-up rounds, so that allocations made once and then kept fall before the baseline instead
    // of counting as leaks.
    for (int i = 0; i < 20; ++i)
        compileBoth();

    const auto before = mallinfo2().uordblks;
    const auto typesBefore = ComplexType::getNumLiveTypes();

    // 500 rounds of two programs are 1,000 compiles, so the 16 KiB limit below leaves about 16
    // bytes for each.
    for (int i = 0; i < 500; ++i)
        compileBoth();

    // Memory in use can also fall between the two readings, so both are made signed before the
    // subtraction; an unsigned difference would wrap to a huge value.
    const auto after = mallinfo2().uordblks;
    EXPECT_EQ (ComplexType::getNumLiveTypes(), typesBefore);

    // One leaked allocation per compile would already add 1,000 blocks.
    EXPECT_LT (static_cast<long long> (after) - static_cast<long long> (before), 16 * 1024);
}

// Writes down each notification as text in order of arrival, so one comparison checks which calls
// came, how many, in what order and with what values.
struct ListenerProbe : public CallbackCollection::Listener
{
    void initialised (CallbackCollection&) override { calls.add ("initialised"); }
    void prepareCalled (double sampleRate, int blockSize, int numChannels) override
    {
        calls.add ("prepared " + juce::String (juce::roundToInt (sampleRate)) + " " + juce::String (blockSize) + " " + juce::String (numChannels));
    }

    juce::StringArray calls;
};

TEST (CallbackCollection, BestCallbacksAndParameters)
{
    struct Case
    {
        const char* program;
        CallbackCollection::CallbackTypes forFrames, forBlocks;
    };

    // Frame wins over Sample in both modes. Frame and Channel together are split by the flag:
    // Frame for false, Channel for true. In the row with double and int arguments the names fit
    // but the signatures don't, so neither function counts.
    const Case cases[] = {
        { "float processSample(float x) { return x; }\nvoid processFrame(block f) { }", CallbackCollection::Frame, CallbackCollection::Frame },
        { "void processChannel(block b, int c) { }", CallbackCollection::Channel, CallbackCollection::Channel },
        { "void processFrame(block f) { }\nvoid processChannel(block b, int c) { }", CallbackCollection::Frame, CallbackCollection::Channel },
        { "float processSample(float x) { return x; }", CallbackCollection::Sample, CallbackCollection::Sample },
        { "double processSample(double x) { return x; }\nvoid processFrame(int f) { }", CallbackCollection::Inactive, CallbackCollection::Inactive },
        { "int other() { return 1; }", CallbackCollection::Inactive, CallbackCollection::Inactive },
    };

    for (const auto& c : cases)
    {
        GlobalScope global;
        juce::String error;
        CallbackCollection cc;
        cc.obj = compile (global, c.program, &error);
        ASSERT_EQ (error, "") << c.program;
        cc.setupCallbacks();
        EXPECT_EQ (cc.getBestCallback (false), c.forFrames) << c.program;
        EXPECT_EQ (cc.getBestCallback (true), c.forBlocks) << c.program;
        EXPECT_EQ (cc.getBestCallbackName (0), CallbackCollection::getCallbackName (c.forFrames));
    }

    GlobalScope global;
    auto obj = compile (global, "double gain = 0.0;\nvoid setGain(double v) { gain = v; }\nvoid setMix(float v) { }\nint setBad(double v) { return 1; }\n"
                                "void SetOther(double v) { }\nvoid set(double v) { }\ndouble getGain() { return gain; }");
    // The name is what follows a lowercase "set", so SetOther and getGain are absent and a bare
    // set gives an empty name. Mix and Bad are listed although their signatures are refused below.
    EXPECT_EQ (getParameterNames (obj), juce::StringArray ({ "Gain", "Mix", "Bad", "" }));
    EXPECT_NE (getParameterFunction ("Gain", obj).functionPointer, nullptr);

    // Mix takes a float, Bad returns an int, Other is spelled with a capital S and Missing has no
    // setter at all.
    for (auto* refused : { "Mix", "Bad", "Other", "Missing" })
        EXPECT_EQ (getParameterFunction (refused, obj).functionPointer, nullptr) << refused;

    CallbackCollection cc;
    ListenerProbe listener;
    cc.setListener (&listener);
    cc.obj = obj;
    cc.setupCallbacks();
    ASSERT_EQ (cc.parameters.size(), 4);
    EXPECT_EQ (cc.parameters[0].first.toString(), "Gain");
    reinterpret_cast<void (*) (double)> (cc.parameters[0].second.functionPointer) (0.25);
    EXPECT_EQ (reinterpret_cast<double (*)()> (obj.getFunction (juce::Identifier ("getGain")).functionPointer)(), 0.25);
    // A refused setter keeps its place in the list with a null pointer, so the pointer has to be
    // tested before a call.
    EXPECT_EQ (cc.parameters[1].second.functionPointer, nullptr);
    EXPECT_EQ (listener.calls, juce::StringArray ({ "initialised" }));
}

TEST (CallbackCollection, PrepareRunsPrepareThenResetOnlyWhenPrepared)
{
    GlobalScope global;
    CallbackCollection cc;
    ListenerProbe listener;
    cc.setListener (&listener);
    // The digits of order record the sequence: prepare sets 1, then reset makes 1 * 10 + 2 = 12.
    // The reverse order would leave 1, and reset alone 2.
    cc.obj = compile (global, "int order = 0;\ndouble rate = 0.0;\nvoid prepare(double sr, int bs, int ch) { rate = sr; order = 1; }\n"
                              "void reset() { order = order * 10 + 2; }\nint getOrder() { return order; }");
    cc.setupCallbacks();
    listener.calls.clear();

    auto* getOrder = reinterpret_cast<int (*)()> (cc.obj.getFunction (juce::Identifier ("getOrder")).functionPointer);

    // Each tuple has one unusable value: a negative rate, a zero block size or zero channels.
    for (auto [sr, bs, ch] : { std::tuple { -1.0, 512, 2 }, std::tuple { 44100.0, 0, 2 }, std::tuple { 44100.0, 512, 0 } })
        cc.prepare (sr, bs, ch);

    EXPECT_EQ (getOrder(), 0);
    EXPECT_TRUE (listener.calls.isEmpty());

    cc.prepare (48000.0, 512, 2);
    EXPECT_EQ (getOrder(), 12);
    EXPECT_EQ (listener.calls, juce::StringArray ({ "prepared 48000 512 2" }));
}

TEST (CallbackCollection, CallbacksOverBlocksAllocateNothing)
{
    GlobalScope global;
    CallbackCollection cc;
    cc.obj = compile (global, "float state = 0.0f;\nfloat processSample(float x) { state = state * 0.5f + x; return state > 1.0f ? 1.0f : state; }\n"
                              "void processFrame(block f) { state += 1.0f; }\nvoid processChannel(block b, int c) { state = 0.0f; }");
    cc.setupCallbacks();
    ASSERT_EQ (cc.getBestCallback (true), CallbackCollection::Channel);

    std::vector<float> samples (512, 0.25f);
    block b (samples.data(), 512);
    auto* processSample = reinterpret_cast<float (*) (float)> (cc.callbacks[CallbackCollection::Sample].functionPointer);
    auto* processChannel = reinterpret_cast<void (*) (void*, int)> (cc.callbacks[CallbackCollection::Channel].functionPointer);
    ASSERT_NE (processSample, nullptr);
    ASSERT_NE (processChannel, nullptr);
    // Compiled code receives a block argument as the address of such a record. It is built before
    // counting starts, as the vector is, so the setup isn't counted.
    TypedValue record (b);
    float last = 0.0f;

    {
        ovra::test::ScopedAllocationCount counting;

        for (int blockIndex = 0; blockIndex < 8; ++blockIndex)
        {
            processChannel (&record, 0);

            for (auto& s : samples)
                last = processSample (s);

            cc.callbacks[CallbackCollection::Frame].callVoid (b);
        }

        EXPECT_EQ (ovra::test::allocationCount.load(), 0);
    }

    // With an input of 0.25 the state runs 0.25, 0.375, 0.4375 and settles on exactly 0.5 well
    // within 512 samples. This shows that the callbacks did real work while allocations were
    // counted.
    EXPECT_EQ (last, 0.5f);
}

TEST (JitExpression, OneExpressionOverInput)
{
    JitExpression twice ("input * 2.0", nullptr);
    ASSERT_TRUE (twice.isValid()) << twice.getErrorMessage();
    EXPECT_EQ (twice.getValue (3.0), 6.0);

    JitExpression dangling ("input *", nullptr);
    EXPECT_FALSE (dangling.isValid());
    EXPECT_NE (dangling.getErrorMessage(), "");
    // An invalid expression hands its input back unchanged.
    EXPECT_EQ (dangling.getValue (3.0), 3.0);

    // Text that would close the wrapper and add code of its own stays invalid.
    for (auto* injected : { "0;} double f(double x){ return x", "input; }", "input } double g() { return 1.0",
                            "input // rest", "input /* never closed" })
    {
        JitExpression e (injected, nullptr);
        EXPECT_FALSE (e.isValid()) << injected;
        EXPECT_NE (e.getErrorMessage(), "") << injected;
        EXPECT_EQ (e.getValue (3.0), 3.0);
    }

    // Only the capitalised Math. prefix is rewritten; lowercase math. passes through as it is.
    EXPECT_EQ (JitExpression::convertToCppCode ("Math.sin(input) + math.cos(input)"), "omath::sin(input) + math.cos(input)");
}

} // namespace CompiledObjectsTest
