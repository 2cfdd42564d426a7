// Loops that keep the members of smoothed values in registers: every program runs inlined (where
// the loop may hold the members) and natively (every member access a call on memory) over the
// same blocks, and both must leave the same samples, results and object bytes after each block,
// through breaks, returns out of the loop, nested loops and calls.
#include "jit/compiler/JitObject.h"
#include "jit/scopes/GlobalScope.h"
#include "jit/types/Block.h"
#include "jit/types/LibraryTypes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace LoopMembersTest
{

using namespace tumo;
using namespace tumo::jit;

const char* const prelude =
    "sfloat g;\nsdouble h;\nint counter = 0;\nspan<float, 3> w = { 0.0f, 0.0f, 0.0f };\n"
    "void start() { g.prepare(1000.0, 8.0); h.prepare(1000.0, 5.0); g.set(1.0f); h.set(2.0); }\n";

struct Program
{
    Program (const juce::String& code, bool inlining)
    {
        if (inlining)
            global.addOptimizationPass ("Inlining");

        Compiler c (global);
        registerLibraryTypes (c);
        obj = c.compileJitObject (juce::String (prelude) + code);
        error = c.getLastError();
        assembly = c.getAssemblyCode();
    }

    void* function (const char* name) const { return obj.getFunction (juce::Identifier (name)).functionPointer; }

    const uint8_t* data (const char* name) const
    {
        auto* c = obj.getCompiledClass();
        auto* root = c != nullptr ? c->getClassScope()->getOwnRootData() : nullptr;
        return root != nullptr ? static_cast<const uint8_t*> (root->getDataPointer (QualifiedId::fromString (name))) : nullptr;
    }

    GlobalScope global;
    JitObject obj;
    juce::String error, assembly;
};

/** What one block leaves behind. */
struct Outcome
{
    int result = 0;
    std::vector<float> samples;
    std::vector<uint8_t> g, h;
    int counter = 0;
};

std::vector<Outcome> runBlocks (const Program& p)
{
    auto* start = reinterpret_cast<void (*)()> (p.function ("start"));
    auto* run = reinterpret_cast<int (*) (void*)> (p.function ("run"));
    std::vector<Outcome> outcomes;

    if (start == nullptr || run == nullptr)
        return outcomes;

    start();

    // A block in the ramp, an empty one, one across the ramp's end and one after it.
    for (const int size : { 5, 0, 12, 7 })
    {
        Outcome o;

        for (int i = 0; i < size; ++i)
            o.samples.push_back (0.09f * static_cast<float> ((i * 7) % 12));

        TypedValue record (block (o.samples.data(), size));
        o.result = run (&record);
        o.g.assign (p.data ("g"), p.data ("g") + sizeof (LibraryTypes::SmoothedRecord<float>));
        o.h.assign (p.data ("h"), p.data ("h") + sizeof (LibraryTypes::SmoothedRecord<double>));
        std::memcpy (&o.counter, p.data ("counter"), sizeof (int));
        outcomes.push_back (std::move (o));
    }

    return outcomes;
}

struct Case
{
    const char* name;
    const char* code;
    bool keepsMembersInRegisters;

    /** The class int (and the result) after each block, where it is also checked by value. */
    std::vector<int> counters = {};
};

const Case cases[] = {
    { "ramp", "int run(block b) { for (auto& s : b) s *= g.advance(); return 0; }\n", true },
    { "set, get and two objects",
      "int run(block b)\n{\n    for (auto& s : b)\n    {\n        counter = counter + 1;\n        if (s > 0.5f)\n            g.set(0.25f);\n"
      "        if (h.advance() > 1.0)\n            counter = counter + 100;\n        s = g.advance() + g.get();\n    }\n    return counter;\n}\n",
      true,
      // One per sample and 100 per sample whose h was above 1 (all but the first three).
      { 205, 205, 1417, 2124 } },
    { "break",
      "int run(block b)\n{\n    for (auto& s : b)\n    {\n        s = g.advance();\n        if (s > 0.3f)\n            break;\n    }\n"
      "    g.set(0.5f);\n    return 1;\n}\n",
      true },
    { "return from inside the loop",
      "int run(block b)\n{\n    for (auto& s : b)\n    {\n        s = g.advance();\n        if (g.get() > 0.6f)\n            return 7;\n    }\n    return 0;\n}\n",
      true },
    { "return out of an inlined function's loop",
      "int inner(block b)\n{\n    for (auto& s : b)\n    {\n        s = g.advance();\n        if (g.get() > 0.6f)\n            return 7;\n    }\n    return 0;\n}\n"
      "int run(block b)\n{\n    int r = inner(b);\n    g.set(0.5f);\n    return r;\n}\n",
      true },
    { "nested loops with a break inside",
      "int run(block b)\n{\n    for (auto& s : b)\n    {\n        for (auto& x : w)\n        {\n            x = g.advance();\n            if (x > 0.5f)\n                break;\n        }\n"
      "        s = w[0] + w[1] + g.get();\n    }\n    return 0;\n}\n",
      true },
    { "a call beside an inner loop",
      "int run(block b)\n{\n    for (auto& s : b)\n    {\n        if (s > 0.8f)\n            g.reset();\n        for (auto& x : w)\n            x = g.advance();\n"
      "        s = w[2];\n    }\n    return 0;\n}\n",
      true },
    { "a call of the object in the loop",
      "int run(block b)\n{\n    for (auto& s : b)\n    {\n        s = g.advance();\n        if (s > 0.5f)\n            g.reset();\n    }\n    return 0;\n}\n",
      false },
    // The dump reads the class data from memory, so the members stay there.
    { "a console call in the loop", "int run(block b) { for (auto& s : b) { s = g.advance(); Console.dump(); } return 0; }\n", false },
    { "a math call in the loop", "int run(block b) { for (auto& s : b) s = Math.sin(g.advance()) + g.get(); return 0; }\n", true },
};

TEST (LoopMembers, ProgramsGiveTheSameStateAsNativeCalls)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const Program inlined (c.code, true), native (c.code, false);
        ASSERT_EQ (inlined.error, "");
        ASSERT_EQ (native.error, "");

        EXPECT_EQ (inlined.assembly.contains ("store loop members"), c.keepsMembersInRegisters) << inlined.assembly;
        EXPECT_FALSE (native.assembly.contains ("store loop members"));

        const auto a = runBlocks (inlined);
        const auto b = runBlocks (native);
        ASSERT_EQ (a.size(), 4u);
        ASSERT_EQ (b.size(), 4u);

        for (size_t i = 0; i < a.size(); ++i)
        {
            SCOPED_TRACE ("block " + std::to_string (i));
            EXPECT_EQ (a[i].samples, b[i].samples);
            EXPECT_EQ (a[i].g, b[i].g);
            EXPECT_EQ (a[i].h, b[i].h);

            EXPECT_EQ (a[i].result, b[i].result);
            EXPECT_EQ (a[i].counter, b[i].counter);

            if (! c.counters.empty())
            {
                EXPECT_EQ (a[i].result, c.counters[i]);
                EXPECT_EQ (a[i].counter, c.counters[i]);
            }
        }
    }
}

TEST (LoopMembers, RampEndsAtItsTargetInMemory)
{
    // Eight steps from 0 to 1 over blocks of 5, 0, 12 and 7 samples: the values leave the loop
    // through memory as the ramp goes.
    const Program p (cases[0].code, true);
    ASSERT_EQ (p.error, "");
    const auto outcomes = runBlocks (p);
    ASSERT_EQ (outcomes.size(), 4u);

    LibraryTypes::SmoothedRecord<float> r;
    std::memcpy (&r, outcomes[0].g.data(), sizeof (r));
    EXPECT_FLOAT_EQ (r.value, 0.625f);
    EXPECT_EQ (r.stepsToDo, 3);

    std::memcpy (&r, outcomes[2].g.data(), sizeof (r));
    EXPECT_FLOAT_EQ (r.value, 1.0f);
    EXPECT_EQ (r.stepsToDo, 0);
    EXPECT_FLOAT_EQ (outcomes[3].samples[1], 0.63f);
}

} // namespace LoopMembersTest
