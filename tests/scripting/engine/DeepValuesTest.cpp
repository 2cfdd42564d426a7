#include "tests/scripting/engine/ScriptTestHelpers.h"

#include <functional>

namespace ovra::test
{

namespace deep_values
{
// The library releases nested containers one native frame per level; a thread with a small stack
// makes a release that still recurses end the test program in every build, not only in the
// address-sanitizer build, whose larger frames reach the end of the default stack first.
constexpr size_t smallStackBytes = 1024 * 1024;

void runOnSmallStack (std::function<void()> body)
{
    struct Runner : public juce::Thread
    {
        explicit Runner (std::function<void()> b) : juce::Thread ("Deep values", smallStackBytes), work (std::move (b)) {}
        void run() override { work(); }
        std::function<void()> work;
    };

    Runner runner (std::move (body));
    ASSERT_TRUE (runner.startThread());
    ASSERT_TRUE (runner.waitForThreadToExit (-1));
}

juce::String withDepth (juce::String text, int depth)
{
    return text.replace ("DEPTH", juce::String (depth));
}

struct StoreKind
{
    const char* name;
    const char* step; // makes `a` one level deeper

    // An array literal of plain values is kept by its declaration for the next run, so inside a
    // function body (which stays) the last array it made is held until then or until the engine goes.
    bool keptByItsLiteral = false;
};

// Each way a script puts a container into a container.
const StoreKind storeKinds[] = {
    { "array literal", "a = [a];" },
    { "object literal", "a = {p: a};" },
    { "push", "var n = []; n.push (a); a = n; n = 0;", true },
    { "element set", "var n = [0]; n[0] = a; a = n; n = 0;", true },
    { "property set", "var n = {}; n.p = a; a = n; n = 0;" },
    { "arrays and objects mixed", "if (j % 2 == 0) a = [1, a, 2]; else a = {q: 1, p: a, r: [3]};" },
};

struct DropKind
{
    const char* name;
    const char* script; // BUILD is replaced by the loop that nests `a` DEPTH levels deep
    bool releasedByTheScript; // else only with the engine
    bool buildsInAFunction = false;
};

// Each way the last reference of the nested value goes.
const DropKind dropKinds[] = {
    { "reassignment", "var a = [probe]; BUILD a = 0;", true },
    { "assignment of a negation", "var a = [probe]; var b = []; BUILD var x = a =! b;", true },
    { "declared again", "var a = [probe]; BUILD var a = 0;", true },
    { "register", "var a = [probe]; BUILD reg r = 0; r = a; a = 0; r = 0;", true },
    { "global", "var a = [probe]; BUILD global g = a; a = 0; g = 0;", true },
    { "element overwritten", "var a = [probe]; BUILD var h = [a]; a = 0; h[0] = 0;", true },
    { "property overwritten", "var a = [probe]; BUILD var h = {p: a}; a = 0; h.p = 0;", true },
    { "array cleared", "var a = [probe]; BUILD var h = [a]; a = 0; h.clear();", true },
    { "held twice inside what goes", "var a = [probe]; BUILD var h = [a, {p: a}]; a = 0; h = 0;", true },
    { "function scope end", "function f() { var a = [probe]; BUILD return 0; } f();", true, true },
    { "inline function local", "inline function f() { local a = [probe]; BUILD return 0; } f();", true, true },
    { "returned and discarded", "function f() { var a = [probe]; BUILD return a; } f();", true, true },
    { "argument of a call", "function f() { var a = [probe]; BUILD return a; } function g (x) { return 0; } g (f());", true, true },
    { "argument of an inline call",
      "function f() { var a = [probe]; BUILD return a; } inline function g (x) { return 0; } g (f());", true, true },
    { "engine destroyed", "var a = [probe]; BUILD", false },
};

/** Builds with the store kind, drops with the drop kind; the probe at the bottom tells when the
    whole value has gone. */
void expectReleased (const StoreKind& store, const DropKind& drop, int depth)
{
    const auto build = withDepth (juce::String ("for (j = 0; j < DEPTH; j++) { ") + store.step + " } ", depth);
    const auto script = "var j = 0; " + juce::String (drop.script).replace ("BUILD", build);
    const auto label = juce::String (store.name) + ", " + drop.name + ", depth " + juce::String (depth);

    juce::DynamicObject::Ptr probe (new juce::DynamicObject());

    runOnSmallStack ([&]
    {
        OvraJavascriptEngine engine;
        engine.executionTimeLimit = 600.0;
        engine.setGlobalObject ("probe", probe.get());
        const auto heldByTheEngine = probe->getReferenceCount();

        const auto r = engine.execute (script);
        EXPECT_TRUE (r.wasOk()) << label << ": " << r.getErrorMessage();

        if (drop.releasedByTheScript && ! (drop.buildsInAFunction && store.keptByItsLiteral))
        {
            EXPECT_EQ (probe->getReferenceCount(), heldByTheEngine) << label;
        }
    });

    EXPECT_EQ (probe->getReferenceCount(), 1) << label;
}
} // namespace deep_values

using namespace deep_values;

TEST (DeeplyNestedValues, AreReleasedWithoutRecursionWhereverTheirLastReferenceGoes)
{
    for (auto& store : storeKinds)
        for (auto& drop : dropKinds)
            for (int depth : { 1000, 100000 })
                expectReleased (store, drop, depth);

    // A million levels through each drop (arrays and objects mixed) and through each store kind.
    for (auto& drop : dropKinds)
        expectReleased (storeKinds[5], drop, 1000000);

    for (auto& store : storeKinds)
        expectReleased (store, dropKinds[0], 1000000);
}

// The value that is both released and read elsewhere stays whole for the reader.
TEST (DeeplyNestedValues, APartStillHeldSurvivesTheRelease)
{
    runOnSmallStack ([]
    {
        OvraJavascriptEngine engine;
        engine.executionTimeLimit = 600.0;
        EXPECT_EQ ((int) run (engine,
                              "var a = [7]; var keep = 0;\n"
                              "for (j = 0; j < 100000; j++) { a = [a, {n: j}]; if (j == 500) keep = a; }\n"
                              "a = a[0][0]; a = 0;\n"
                              "var depth = 0; var x = keep; while (x.length == 2) { x = x[0]; depth++; }",
                              "depth * 1000 + x[0] + keep[1].n"),
                   501 * 1000 + 7 + 500);
    });
}

// Comparing, printing and copying such values ends in the script's error, without recursion.
TEST (DeeplyNestedValues, ComparisonsAndConversionsEndInErrors)
{
    struct Case
    {
        const char* expression;
        const char* expectedError; // empty: the script runs and `x` is false or 0
    };

    const Case cases[] = {
        { "var x = a == b;", "Arrays nested more than 200 levels deep cannot be compared" },
        { "var x = a != b;", "Arrays nested more than 200 levels deep cannot be compared" },
        { "var x = [b].indexOf (a);", "Arrays nested more than 200 levels deep cannot be compared" },
        { "var x = o == p;", "" },
        { "var x = JSON.stringify (a);", "nested more than 200 levels deep" },
        { "var x = trace (o);", "nested more than 200 levels deep" },
        { "var x = a.clone();", "nested more than 200 levels deep" },
        // Declaring a name again compares the old value with the new one: too deep means different.
        { "var x = a; var x = b; x = (x == b) ? 0 : 1;", "" },
    };

    for (int depth : { 1000, 100000, 1000000 })
    {
        runOnSmallStack ([&]
        {
            OvraJavascriptEngine engine;
            engine.executionTimeLimit = 600.0;
            ASSERT_TRUE (engine.execute (withDepth ("var a = []; var b = []; var o = {}; var p = {};\n"
                                                    "for (j = 0; j < DEPTH; j++) { a = [a]; b = [b]; o = {p: o}; p = {p: p}; }",
                                                    depth))
                             .wasOk());

            for (auto& c : cases)
            {
                const auto r = engine.execute (c.expression);
                const juce::String expected (c.expectedError);

                if (expected.isEmpty())
                {
                    EXPECT_TRUE (r.wasOk()) << c.expression << ": " << r.getErrorMessage();
                    EXPECT_EQ ((int) engine.evaluate ("x"), 0) << c.expression;
                }
                else
                {
                    EXPECT_TRUE (r.failed()) << c.expression << ", depth " << depth;
                    EXPECT_TRUE (r.getErrorMessage().contains (expected)) << c.expression << ": " << r.getErrorMessage();
                }
            }
        });
    }
}

} // namespace ovra::test
