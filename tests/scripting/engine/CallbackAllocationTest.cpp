#include "tests/scripting/engine/ScriptTestHelpers.h"
#include "tests/support/AllocationCounter.h"

#include <cstdint>

namespace ovra::test
{

// Script callbacks run on the audio thread: once warmed up, a callback that makes no objects, arrays
// or texts allocates nothing, whatever it computes with numbers, registers, locals, inline and plain
// functions, arrays and object properties.
TEST (ScriptCallbackAllocation, SteadyStateCallbacksAllocateNothing)
{
    OvraJavascriptEngine engine;
    engine.addCallback ("onInit", 0, 0.0);
    engine.addCallback ("onNoteOn", 0, 1.0);

    ASSERT_TRUE (engine.execute (R"(
reg count = 0;
reg total = 0.0;
const var table = [1, 2, 3, 4, 5, 6, 7, 8];
const var settings = { gain: 0.5, steps: 4 };
var level = 0.25;

inline function scaled (x, y)
{
    local product = x * y;
    return product + settings.gain;
}

function plain (a, b)
{
    var t = a + b;
    return t * 2;
}

function fib (n)
{
    if (n < 2)
        return n;

    return fib (n - 1) + fib (n - 2);
}

function onNoteOn()
{
    local sum = 0;

    for (i = 0; i < 64; i++)
    {
        sum += table[i % 8] * level;
        sum = sum - (i & 3) + (i << 1) % 5;
    }

    for (x in table)
        sum += x;

    while (count % 7 != 6)
        count++;

    count++;
    total = scaled (sum, 0.5) + plain (count, 2) + fib (8) + Math.abs (-3) + Math.max (sum, 2.5);
    table[count % 8] = count % 8 + 1;
    level = level > 1.0 ? 0.25 : level * 1.01;
    settings.steps = settings.steps == 4 ? 5 : 4;
}
)").wasOk());

    juce::Result r = juce::Result::ok();

    for (int i = 0; i < 4; ++i)
        engine.executeCallback (1, &r);

    ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();

    int allocations = 0;
    {
        ScopedAllocationCount counting;

        for (int i = 0; i < 20; ++i)
            engine.executeCallback (1, &r);

        allocations = allocationCount.load();
    }

    EXPECT_TRUE (r.wasOk()) << r.getErrorMessage();
    EXPECT_EQ (allocations, 0);
}

// Texts and arrays a callback builds are written into ones it built before, but only once nothing
// else holds those: results the script keeps stay as they were, and a text kept in a name and then
// appended to grows in place rather than being copied into another one each time.
TEST (ScriptCallbackAllocation, BuiltTextsAndArraysAreReusedOnlyOnceLetGo)
{
    OvraJavascriptEngine engine;
    engine.addCallback ("onInit", 0, 0.0);
    engine.addCallback ("onNoteOn", 0, 1.0);
    engine.addCallback ("onNoteOff", 0, 1.0);
    engine.addCallback ("onController", 0, 1.0);

    ASSERT_TRUE (engine.execute (R"(
reg n = 0;
reg kept = [];
var s = ""; // a name the script looks up (a register is written in its slot)

function onNoteOn()
{
    n++;
    var t = "n" + n;
    var a = [n, t];
    var b = [n * 10];
    var u = "k" + n + "!";

    if (n % 3 == 0)
    {
        kept.push(b);
        kept.push(u);
        kept.push(a);
    }
}

function onNoteOff()
{
    s = "start" + n;
}

function onController()
{
    s = s + "x";
}
)").wasOk());

    juce::Result r = juce::Result::ok();

    for (int i = 0; i < 12; ++i)
        engine.executeCallback (1, &r);

    ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();

    juce::String expected;

    for (int k = 3; k <= 12; k += 3)
        expected << (k * 10) << "|k" << k << "!|" << k << ",n" << k << "|";

    ASSERT_TRUE (engine.execute (R"(
var all = "";
for (x in kept) all = all + (typeof x == "string" ? x : x.join(",")) + "|";)").wasOk());
    EXPECT_EQ (engine.evaluate ("all").toString(), expected);

    const auto textAddress = [&engine] { return (std::uintptr_t) engine.evaluate ("s").toString().getCharPointer().getAddress(); };

    engine.executeCallback (2, &r);
    engine.executeCallback (3, &r);
    const auto first = textAddress();

    for (int i = 0; i < 3; ++i)
    {
        engine.executeCallback (3, &r);
        EXPECT_EQ (textAddress(), first) << "append " << i + 2 << " grew the text in place";
    }

    ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
    EXPECT_EQ (engine.evaluate ("s").toString(), "start12xxxx");
}

} // namespace ovra::test
