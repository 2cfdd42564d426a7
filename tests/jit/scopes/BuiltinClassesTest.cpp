// The built-in Math and Console classes: the Math routines against <cmath>, called and inlined,
// their order and edge cases; the Console's print, dump and stop from compiled code.
#include "jit/compiler/JitObject.h"
#include "jit/scopes/ClassScope.h"
#include "jit/scopes/EditorHelp.h"
#include "jit/scopes/GlobalScope.h"
#include "tests/support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

namespace BuiltinClassesTest
{

using namespace tumo;
using namespace tumo::jit;

// Compiles small programs, calls the resulting functions through pointers and compares them with
// the native routines of the Math class and with <cmath>, bit for bit. MathProgram writes a
// wrapper per function, so the compiled path goes through an inliner where the function has one,
// while the native path takes its pointer from the function table. The Console tests depend on
// threads: printed text is queued until the message loop is pumped, and a stop holds its thread
// until the handler is resumed. Tests that compile code build their own GlobalScope, so debug
// handlers, queue and breakpoint state start fresh.
template <typename T>
bool sameValue (T a, T b)
{
    // NaN is not equal to itself and its bits may differ between two routines, so any two NaNs
    // count as the same, and a NaN against a number does not.
    if (std::isnan (a) || std::isnan (b))
        return std::isnan (a) && std::isnan (b);

    // Comparing the bytes tells -0.0 from 0.0, which == would not. The edge cases of abs, min and
    // max rely on this.
    return std::memcmp (&a, &b, sizeof (T)) == 0;
}

// The text is pasted into the generated programs as a type, so it must be spelled as the compiled
// language spells it. Any T other than float gives "double".
template <typename T>
juce::String typeName() { return std::is_same_v<T, float> ? "float" : "double"; }

// Collects the logged texts in order of arrival. The list has no lock: it is filled on the message
// thread, and the tests read it there as well.
struct LogTarget : public DebugHandler
{
    void logMessage (const juce::String& t) override
    {
        EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
        texts.add (t);
    }

    juce::StringArray texts;
};

/** A program with one wrapper per Math function of a type ("w_sin" calls Math.sin). */
struct MathProgram
{
    // Each name is used twice, as the Math function and, behind "w_", as its wrapper. A name added
    // to one of these lists needs a float and a double overload with that number of arguments, or
    // the whole program fails to compile.
    static constexpr const char* unary[] = { "sin", "asin", "cos", "acos", "sinh", "cosh", "tan", "tanh", "atan", "atanh", "log", "log10",
                                             "exp", "sqr", "sqrt", "ceil", "floor", "round", "db2gain", "gain2db", "sign", "abs" };
    static constexpr const char* binary[] = { "pow", "fmod", "min", "max" };
    static constexpr const char* ternary[] = { "map", "range" };

    template <typename T>
    static juce::String make()
    {
        // For float and "sin" the line written is "float w_sin(float a) { return Math.sin(a); }".
        const auto t = typeName<T>();
        juce::String code;

        for (auto* n : unary)
            code << t << " w_" << n << "(" << t << " a) { return Math." << n << "(a); }\n";

        for (auto* n : binary)
            code << t << " w_" << n << "(" << t << " a, " << t << " b) { return Math." << n << "(a, b); }\n";

        for (auto* n : ternary)
            code << t << " w_" << n << "(" << t << " a, " << t << " b, " << t << " c) { return Math." << n << "(a, b, c); }\n";

        return code;
    }
};

/** The native routine of the Math class for a name and type. */
template <typename Signature>
Signature* routineOf (const MathFunctions& m, const juce::String& name, Types::ID type)
{
    // The name alone is not enough, because min and max also have int overloads that come first in
    // the table; the return type decides. The cast checks nothing, so Signature must fit the
    // routine that is found.
    for (int i = 0; i < m.getNumFunctions(); ++i)
        if (auto* f = m.getFunction (i); f->id.getIdentifier().toString() == name && f->returnType.type == type)
            return reinterpret_cast<Signature*> (f->functionPointer);

    return nullptr;
}

// Holds the compiled wrapper and the native routine against one reference for each input. The
// reference is computed in T as well: the comparison is exact, so a double result rounded to float
// could differ in the last bit.
template <typename T>
void checkAgainstTheLibrary()
{
    SCOPED_TRACE (typeName<T>().toStdString());
    GlobalScope global;
    Compiler c (global);
    // The function pointers used below belong to this object's code, so it has to stay in scope
    // until the last call.
    auto obj = c.compileJitObject (MathProgram::make<T>());
    ASSERT_EQ (c.getLastError(), "");

    MathFunctions math;
    const auto type = std::is_same_v<T, float> ? Types::Float : Types::Double;
    const T nan = std::numeric_limits<T>::quiet_NaN();
    // 100 lies outside the domain of asin and gives NaN, the values ending in .5 test the ties of
    // round, and -100 and -101 lie on and below the floor of db2gain. As a float the last value
    // becomes 123456792, because floats of that size are 8 apart.
    const T inputs[] = { T (0), T (-0.0), T (0.5), T (-0.75), T (2.5), T (-2.5), T (1e-6), T (100), T (-100), T (-101), nan, T (123456789.4) };

    using Unary = T (T);
    using Binary = T (T, T);
    using Ternary = T (T, T, T);

    // The T parameter makes each lambda pick the <cmath> overload of that type. db2gain is 0 at
    // -100, as the test is a strict "greater than". For gain2db an input of 1e-6 would be -120 dB
    // and is raised to -100, and NaN fails "x > 0" and gives -100 too. sign and abs are not
    // listed: called and inlined abs(0) differ in the sign of zero, so one reference can't serve
    // both, and the edge cases below cover them.
    const std::pair<const char*, T (*) (T)> library[] = {
        { "sin", [] (T x) { return std::sin (x); } },     { "asin", [] (T x) { return std::asin (x); } },
        { "cos", [] (T x) { return std::cos (x); } },     { "acos", [] (T x) { return std::acos (x); } },
        { "sinh", [] (T x) { return std::sinh (x); } },   { "cosh", [] (T x) { return std::cosh (x); } },
        { "tan", [] (T x) { return std::tan (x); } },     { "tanh", [] (T x) { return std::tanh (x); } },
        { "atan", [] (T x) { return std::atan (x); } },   { "atanh", [] (T x) { return std::atanh (x); } },
        { "log", [] (T x) { return std::log (x); } },     { "log10", [] (T x) { return std::log10 (x); } },
        { "exp", [] (T x) { return std::exp (x); } },     { "sqrt", [] (T x) { return std::sqrt (x); } },
        { "ceil", [] (T x) { return std::ceil (x); } },   { "floor", [] (T x) { return std::floor (x); } },
        { "round", [] (T x) { return std::round (x); } }, { "sqr", [] (T x) { return x * x; } },
        { "db2gain", [] (T x) { return x > T (-100) ? std::pow (T (10), x * T (0.05)) : T (0); } },
        { "gain2db", [] (T x) { return x > T (0) ? std::max (std::log10 (x) * T (20), T (-100)) : T (-100); } },
    };

    for (const auto& [name, reference] : library)
    {
        auto* compiled = reinterpret_cast<Unary*> (obj.getFunction (juce::Identifier (juce::String ("w_") + name)).functionPointer);
        auto* called = routineOf<Unary> (math, name, type);
        ASSERT_NE (compiled, nullptr) << name;
        ASSERT_NE (called, nullptr) << name;

        for (auto x : inputs)
        {
            EXPECT_TRUE (sameValue (compiled (x), reference (x))) << name << "(" << x << ") = " << compiled (x);
            EXPECT_TRUE (sameValue (called (x), reference (x))) << name << "(" << x << ")";
        }
    }

    // fmod is inlined (x87 remainder) and called (the library): both give the full remainder,
    // also for exponent gaps of 64 and more.
    const std::pair<T, T> pairs[] = { { T (7.5), T (2) }, { T (-7.5), T (2) }, { T (1e30), T (3) }, { T (1e30), T (1e-6) },
                                      { T (5), T (0) }, { T (0.5), T (-0.2) }, { nan, T (1) }, { T (1), nan } };
    auto* fmodCompiled = reinterpret_cast<Binary*> (obj.getFunction (juce::Identifier ("w_fmod")).functionPointer);
    auto* powCompiled = reinterpret_cast<Binary*> (obj.getFunction (juce::Identifier ("w_pow")).functionPointer);
    ASSERT_NE (fmodCompiled, nullptr);

    // The remainder keeps the dividend's sign: -7.5 by 2 gives -1.5. The binary exponents of 1e30
    // and 1e-6 are 99 and -20, a gap of 119. One x87 partial remainder step lowers the exponent by
    // 63 at most, so a single step would not finish this pair.
    for (const auto& [a, b] : pairs)
    {
        EXPECT_TRUE (sameValue (fmodCompiled (a, b), std::fmod (a, b))) << "fmod(" << a << ", " << b << ") = " << fmodCompiled (a, b);
        EXPECT_TRUE (sameValue (routineOf<Binary> (math, "fmod", type) (a, b), std::fmod (a, b)));
        // pow shares the pairs, which brings in its own special cases: pow(5, 0) is 1, and so is
        // pow(1, NaN), although an argument is NaN.
        EXPECT_TRUE (sameValue (powCompiled (a, b), std::pow (a, b))) << "pow(" << a << ", " << b << ")";
    }

    // map through the inliner against its formula, in its order of operations.
    auto* mapCompiled = reinterpret_cast<Ternary*> (obj.getFunction (juce::Identifier ("w_map")).functionPointer);

    // Each step rounds, so another order could change the last bit. For x = 0.5 the result is (20
    // - 10) * 0.5 + 10 = 15. The casts keep the arithmetic in T.
    for (auto x : inputs)
        EXPECT_TRUE (sameValue (mapCompiled (x, T (10), T (20)), (T (20) - T (10)) * x + T (10))) << "map(" << x << ")";
}

TEST (MathClass, MatchesTheLibraryCalledAndInlined)
{
    checkAgainstTheLibrary<double>();
    checkAgainstTheLibrary<float>();
}

// One row of the tables below. The size of args decides how many arguments the call gets. The two
// expected results are separate because the native routine and the inlined code don't agree on
// every input.
template <typename T>
struct EdgeCase
{
    const char* name;
    std::vector<T> args;
    T called, inlined;
};

// Finds the same two pointers as checkAgainstTheLibrary but keeps them untyped, because the rows
// mix functions with one, two and three arguments.
template <typename T>
void checkEdgeCases (const std::vector<EdgeCase<T>>& cases)
{
    GlobalScope global;
    Compiler c (global);
    auto obj = c.compileJitObject (MathProgram::make<T>());
    ASSERT_EQ (c.getLastError(), "");
    MathFunctions math;
    const auto type = std::is_same_v<T, float> ? Types::Float : Types::Double;

    for (const auto& e : cases)
    {
        void* compiled = obj.getFunction (juce::Identifier (juce::String ("w_") + e.name)).functionPointer;
        void* called = nullptr;

        for (int i = 0; i < math.getNumFunctions(); ++i)
            if (auto* f = math.getFunction (i); f->id.getIdentifier().toString() == e.name && f->returnType.type == type)
                called = f->functionPointer;

        ASSERT_NE (compiled, nullptr) << e.name;
        ASSERT_NE (called, nullptr) << e.name;

        // The casts rely on the row: args must hold as many values as the function takes. Any size
        // other than 1 or 2 is read as three values.
        const auto run = [&] (void* fp) {
            const auto& a = e.args;
            switch (a.size())
            {
                case 1:  return reinterpret_cast<T (*) (T)> (fp) (a[0]);
                case 2:  return reinterpret_cast<T (*) (T, T)> (fp) (a[0], a[1]);
                default: return reinterpret_cast<T (*) (T, T, T)> (fp) (a[0], a[1], a[2]);
            }
        };

        EXPECT_TRUE (sameValue (run (called), e.called)) << typeName<T>() << " called " << e.name << " = " << run (called);
        EXPECT_TRUE (sameValue (run (compiled), e.inlined)) << typeName<T>() << " compiled " << e.name << " = " << run (compiled);
    }
}

TEST (MathClass, EdgeCasesCalledAndInlined)
{
    // Other rows guard borders. sign is -1 for zero and NaN, as neither is above zero. round takes
    // ties away from zero, so -2.5 gives -3. 16777217 is 2^24 + 1, the first whole number a float
    // can't hold, so a double that passed through a float on the way would come back as 16777216.
    const double nan = std::numeric_limits<double>::quiet_NaN();

    // name, arguments, the called routine's result, the compiled code's result (inlined where
    // the function has an inliner).
    checkEdgeCases<double> ({
        { "sign", { 0.0 }, -1.0, -1.0 },
        { "sign", { -0.0 }, -1.0, -1.0 },
        { "sign", { nan }, -1.0, -1.0 },
        { "sign", { 3.0 }, 1.0, 1.0 },
        { "abs", { 0.0 }, -0.0, 0.0 },
        { "abs", { -0.0 }, 0.0, 0.0 },
        { "abs", { -2.0 }, 2.0, 2.0 },
        { "range", { 5.0, 0.0, 1.0 }, 1.0, 1.0 },
        { "range", { -1.0, 0.0, 1.0 }, 0.0, 0.0 },
        { "range", { 0.5, 1.0, 0.0 }, 1.0, 0.0 },    // lower above upper
        { "range", { nan, 0.0, 1.0 }, nan, 0.0 },
        { "min", { 0.0, -0.0 }, 0.0, -0.0 },
        { "max", { 0.0, -0.0 }, 0.0, -0.0 },
        { "map", { 0.5, 10.0, 20.0 }, 15.0, 15.0 },
        { "map", { 0.0, 10.0, 20.0 }, 10.0, 10.0 },
        { "db2gain", { -100.0 }, 0.0, 0.0 },
        { "gain2db", { 0.0 }, -100.0, -100.0 },
        { "gain2db", { -1.0 }, -100.0, -100.0 },
        { "gain2db", { 1.0 }, 0.0, 0.0 },
        { "gain2db", { 0.000001 }, -100.0, -100.0 },
        { "round", { 2.5 }, 3.0, 3.0 },
        { "round", { -2.5 }, -3.0, -3.0 },
        { "round", { 123456789.4 }, 123456789.0, 123456789.0 },
        { "round", { 16777217.0 }, 16777217.0, 16777217.0 },
        { "fmod", { 5.0, 0.0 }, nan, nan },
    });

    const float nanf = std::numeric_limits<float>::quiet_NaN();

    // The remainder of 1e30f is computed and not written out: the literal is only the float
    // nearest to 1e30, so the result can't be worked out from the decimal number.
    checkEdgeCases<float> ({
        { "sign", { 0.0f }, -1.0f, -1.0f },
        { "sign", { -0.0f }, -1.0f, -1.0f },
        { "sign", { nanf }, -1.0f, -1.0f },
        { "abs", { 0.0f }, -0.0f, 0.0f },
        { "max", { 1.0f, 2.0f }, 2.0f, 2.0f },
        { "fmod", { 7.5f, 2.0f }, 1.5f, 1.5f },
        { "fmod", { 1e30f, 3.0f }, std::fmod (1e30f, 3.0f), std::fmod (1e30f, 3.0f) },
        { "round", { -2.5f }, -3.0f, -3.0f },
    });
}

TEST (MathClass, InlinedCallsLeaveTheirArgumentsAndUseClassData)
{
    GlobalScope global;
    Compiler c (global);
    auto obj = c.compileJitObject ("float x = 7.5f;\nfloat limit = 2.0f;\nint a = 1;\nint b = 2;\n"
                                   "float wrapped() { return Math.fmod(x, limit) + x; }\n"
                                   "float magnitude() { x = -x; return Math.abs(x); }\n"
                                   "int bigger() { return Math.max(a, b); }\n");
    ASSERT_EQ (c.getLastError(), "");
    // Both paths give the same values for these inputs, so the assembly text is what shows that
    // the call was inlined.
    EXPECT_TRUE (c.getAssemblyCode().contains ("inline fmod")) << c.getAssemblyCode();
    EXPECT_TRUE (c.getAssemblyCode().contains ("inline abs"));

    // The int overloads are always called.
    EXPECT_FALSE (c.getAssemblyCode().contains ("inline max"));

    // The members lie in the order of their declaration, so data[0] is x and data[1] is limit.
    auto* data = static_cast<float*> (obj.getCompiledClass()->getClassScope()->getOwnRootData()->getData());
    // fmod(7.5, 2) is 1.5, and adding x gives 9. If the inlined code left its result in the place
    // of x, the sum would be 3.
    EXPECT_EQ (reinterpret_cast<float (*)()> (obj.getFunction (juce::Identifier ("wrapped")).functionPointer)(), 9.0f);
    EXPECT_EQ (data[0], 7.5f);
    EXPECT_EQ (data[1], 2.0f);
    // Called after wrapped, because it stores -7.5 in x. abs must return 7.5 and leave the stored
    // value negative, which the next line checks.
    EXPECT_EQ (reinterpret_cast<float (*)()> (obj.getFunction (juce::Identifier ("magnitude")).functionPointer)(), 7.5f);
    EXPECT_EQ (data[0], -7.5f);
    EXPECT_EQ (reinterpret_cast<int (*)()> (obj.getFunction (juce::Identifier ("bigger")).functionPointer)(), 2);
}

TEST (MathClass, ConstantsFunctionsAndDescriptionsInOrder)
{
    MathFunctions math;

    juce::StringArray constants;
    math.getConstantNames (constants);
    EXPECT_EQ (constants.joinIntoString (","), "PI,E,SQRT2,FORTYTWO");
    EXPECT_EQ (math.getConstantValue (QualifiedId::fromString ("Math::SQRT2")).toDouble(), 1.4142135623730951);

    // The 28 names that exist once for double and once for float, in table order.
    const juce::String floating ("sin,asin,cos,acos,sinh,cosh,tan,tanh,atan,atanh,log,log10,exp,sqr,sqrt,ceil,floor,round,pow,fmod,"
                                 "db2gain,gain2db,map,sign,abs,range,min,max");
    // Two int functions, 28 for double, randomDouble, 28 for float and random make up the 60
    // entries counted below. The tests that use a fixed index rely on this order.
    const auto expected = "min,max," + floating + ",randomDouble," + floating + ",random";

    juce::StringArray names, types;

    for (int i = 0; i < math.getNumFunctions(); ++i)
    {
        auto* f = math.getFunction (i);
        EXPECT_EQ (f->id.getParent().toString(), "Math");
        names.add (f->id.getIdentifier().toString());
        types.addIfNotAlreadyThere (f->returnType.toString());

        // Exactly the float and double overloads of the seven inlined names carry an inliner.
        const bool inlinedName = juce::StringArray ({ "abs", "max", "min", "range", "sign", "map", "fmod" }).contains (names[i]);
        // The int overloads of min and max share their names with inlined functions, so the type
        // has to be part of the condition.
        EXPECT_EQ (f->inliner != nullptr, inlinedName && f->returnType.type != Types::Integer) << names[i];
    }

    EXPECT_EQ (math.getNumFunctions(), 60);
    EXPECT_EQ (names.joinIntoString (","), expected);

    EXPECT_EQ (math.getFunction (0)->description, "Calculates the int smaller value");
    EXPECT_EQ (math.getFunction (2)->getSignature(), "double Math::sin(double input)");
    EXPECT_EQ (math.getFunction (0)->getSignature(), "int Math::min(int input, int min::Param1)");

    // random and randomDouble stay in [0, 1).
    auto* randomDouble = reinterpret_cast<double (*)()> (math.getFunction (30)->functionPointer);
    // Index 30 follows the 2 int and 28 double functions, and 59 is the last of the 60 entries.
    auto* randomFloat = reinterpret_cast<float (*)()> (math.getFunction (59)->functionPointer);

    // The values are random, so the loop can catch one outside the range but can't prove that
    // there is none.
    for (int i = 0; i < 1000; ++i)
    {
        const auto d = randomDouble();
        const auto f = randomFloat();
        EXPECT_TRUE (d >= 0.0 && d < 1.0);
        EXPECT_TRUE (f >= 0.0f && f < 1.0f);
    }
}

// Console ----------------------------------------------------------------------------------------

TEST (ConsoleClass, PrintAndDumpReachTheLogTargetsOnTheMessageThread)
{
    GlobalScope global;
    LogTarget log;
    global.addDebugHandler (&log);

    Compiler c (global);
    auto obj = c.compileJitObject ("float level = 0.25f;\nint count = 7;\n"
                                   "int printInt(int v) { return Console.print(v); }\n"
                                   "float printFloat(float v) { return Console.print(v) * 2.0f; }\n"
                                   "double printDouble(double v) { return Console.print(v); }\n"
                                   "void dumpData() { Console.dump(); }\n");
    ASSERT_EQ (c.getLastError(), "");

    EXPECT_EQ (reinterpret_cast<int (*) (int)> (obj.getFunction (juce::Identifier ("printInt")).functionPointer) (3), 3);
    // print hands its argument back, so it can stand inside an expression: 0.5 * 2 is 1.
    EXPECT_EQ (reinterpret_cast<float (*) (float)> (obj.getFunction (juce::Identifier ("printFloat")).functionPointer) (0.5f), 1.0f);
    EXPECT_EQ (reinterpret_cast<double (*) (double)> (obj.getFunction (juce::Identifier ("printDouble")).functionPointer) (-1.5), -1.5);
    reinterpret_cast<void (*)()> (obj.getFunction (juce::Identifier ("dumpData")).functionPointer)();

    // Nothing is written on the calling thread.
    EXPECT_TRUE (log.texts.isEmpty());
    // The three prints and the dump give one text each. They arrive only while this thread, the
    // message thread, runs its loop.
    ASSERT_TRUE (ovra::test::pumpUntil ([&] { return log.texts.size() >= 4; }));

    // Built after the dump was made, which works because no wrapper writes level or count, so the
    // table is still the same.
    const auto table = obj.getCompiledClass()->getClassScope()->getOwnRootData()->dumpTable();
    // The floating point texts are made with the same juce::String conversion, so the test doesn't
    // fix a number format. The order is that of the calls.
    const juce::String expected[] = { "3\n", juce::String (0.5f) + "\n", juce::String (-1.5) + "\n", table + "\n" };
    EXPECT_EQ (log.texts, juce::StringArray (expected, 4)) << log.texts.joinIntoString ("|");
    EXPECT_TRUE (table.contains ("count")) << table;
}

TEST (ConsoleClass, AFullQueueDropsMessagesAndPrintStillReturns)
{
    GlobalScope global;
    LogTarget log;
    global.addDebugHandler (&log);
    Compiler c (global);
    auto obj = c.compileJitObject ("int printInt(int v) { return Console.print(v); }");
    ASSERT_EQ (c.getLastError(), "");
    auto* print = reinterpret_cast<int (*) (int)> (obj.getFunction (juce::Identifier ("printInt")).functionPointer);

    // The loop below never pumps messages, so nothing leaves the queue in the meantime and exactly
    // the 10 surplus messages are lost.
    const int n = ConsoleFunctions::queueSize + 10;
    int sum = 0;

    for (int i = 0; i < n; ++i)
        sum += print (i);

    // A dropped message must not change what print returns, so the sum covers all n calls. The
    // formula fits an int up to n = 46341.
    EXPECT_EQ (sum, n * (n - 1) / 2);

    auto* console = dynamic_cast<ConsoleFunctions*> (global.getGlobalFunctionClass (QualifiedId::fromString ("Console")));
    ASSERT_NE (console, nullptr);
    EXPECT_EQ (console->getNumDroppedMessages(), 10);

    ASSERT_TRUE (ovra::test::pumpUntil ([&] { return log.texts.size() >= ConsoleFunctions::queueSize; }));
    // Runs on for a while after the expected number has arrived, so that a surplus message would
    // show up before the exact count is checked.
    ovra::test::runMessageLoopFor (50);
    ASSERT_EQ (log.texts.size(), ConsoleFunctions::queueSize);
    EXPECT_EQ (log.texts[0], "0\n");
    // The last text is number queueSize - 1, so a full queue keeps the old messages and turns the
    // new ones away.
    EXPECT_EQ (log.texts[ConsoleFunctions::queueSize - 1], juce::String (ConsoleFunctions::queueSize - 1) + "\n");
}

TEST (ConsoleClass, StopWaitsForTheDebuggerAndShowsTheVariables)
{
    GlobalScope global;
    auto& handler = global.getBreakpointHandler();
    handler.enabled = true;

    Compiler c (global);
    const juce::String code ("float gain = 0.0f;\n"
                             "int run(int condition)\n{\n"
                             "    gain = 0.5f;\n"
                             "    int local = condition * 3;\n"
                             "    Console.stop(condition);\n"
                             "    return local + 1;\n}\n");
    auto obj = c.compileJitObject (code);
    ASSERT_EQ (c.getLastError(), "");
    auto* run = reinterpret_cast<int (*) (int)> (obj.getFunction (juce::Identifier ("run")).functionPointer);

    // The breakpoint's call carries its line.
    EXPECT_TRUE (c.getAssemblyCode().contains ("Line 6 Breakpoint")) << c.getAssemblyCode();

    // stop(0) returns at once, even while the handler is enabled.
    EXPECT_EQ (run (0), 1);

    auto* data = static_cast<float*> (obj.getCompiledClass()->getClassScope()->getOwnRootData()->getData());
    // The call with 0 has already stored 0.5 in gain. Cleared, it can show during the stop whether
    // the second run has written it yet.
    data[0] = 0.0f;

    std::atomic<bool> finished { false };
    std::atomic<int> result { 0 };
    // stop blocks its thread, so the code runs on a second one while this thread pumps messages
    // and later resumes it. The low byte of 256 is zero, so the stop is taken only if the whole
    // int is tested. The result is stored before the flag, so whoever sees finished can also read
    // it.
    std::thread code_thread ([&] {
        result = run (256);
        finished = true;
    });

    ASSERT_TRUE (ovra::test::pumpUntil ([&] { return ! handler.canRunNow(); }));
    // Gives a stop that doesn't hold the time to run through before the flag is checked.
    ovra::test::runMessageLoopFor (150);
    EXPECT_FALSE (finished.load());
    EXPECT_EQ (handler.lineNumber, 6);

    juce::StringArray rows;

    // The rows can be read without a lock here because the code's thread is still held in stop.
    for (int i = 0; i < handler.getNumUsedRows(); ++i)
        rows.add (handler.getRow (i).symbol.id.toString() + "=" + handler.getRow (i).value.toString());

    // The condition is 256, so local is 256 * 3 = 768. A local variable's row carries the
    // function's name, a class member's does not.
    EXPECT_TRUE (rows.contains ("run::local=768")) << rows.joinIntoString (" ");
    EXPECT_TRUE (rows.contains ("gain=0.5f") || rows.contains ("gain=0.5")) << rows.joinIntoString (" ");

    // The breakpoint shows the registers; the class data is not written before it.
    EXPECT_EQ (data[0], 0.0f);

    handler.resume();
    ASSERT_TRUE (ovra::test::pumpUntil ([&] { return finished.load(); }, 1000));
    code_thread.join();
    EXPECT_EQ (result.load(), 769);
    // Zero during the stop and 0.5 now: the register was written back to the class data after the
    // code went on.
    EXPECT_EQ (data[0], 0.5f);

    // Disabled, stop returns whatever the condition.
    handler.enabled = false;
    // 1 * 3 + 1 is 4.
    EXPECT_EQ (run (1), 4);
}

TEST (ConsoleClass, StopOnTheMessageThreadIsIgnoredAndSaysSo)
{
    // A resume needs the message thread, so a stop there would wait for ever: the program runs
    // through and the console says the breakpoint was skipped.
    GlobalScope global;
    LogTarget log;
    global.addDebugHandler (&log);
    auto& handler = global.getBreakpointHandler();
    handler.enabled = true;
    // The whole test depends on this: on another thread the stop would wait, and nothing here
    // resumes it.
    ASSERT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());

    Compiler c (global);
    auto obj = c.compileJitObject ("int run(int condition)\n{\n    Console.stop(condition);\n    return condition + 1;\n}\n");
    ASSERT_EQ (c.getLastError(), "");
    auto* run = reinterpret_cast<int (*) (int)> (obj.getFunction (juce::Identifier ("run")).functionPointer);
    // Empties the log so that the comparison below sees only what the run itself writes.
    log.texts.clear();

    EXPECT_EQ (run (7), 8);
    // The text is there without any pumping, unlike the text of a print, which waits for the
    // message loop.
    EXPECT_EQ (log.texts, juce::StringArray ("Breakpoint ignored on the message thread\n"));
    EXPECT_TRUE (handler.canRunNow());

    ovra::test::runMessageLoopFor (20);
    // The skipped breakpoint must not leave an abort pending that a later run would pick up.
    EXPECT_EQ (handler.shouldAbort(), false);
}

TEST (EditorHelp, BasicTypesTemplatesConsoleAndBuffer)
{
    GlobalScope global;
    Compiler c (global);
    auto obj = c.compileJitObject ("float f(float x) { return x; }");
    ASSERT_EQ (c.getLastError(), "");

    juce::OwnedArray<ovra::DebugInformationBase> list;
    // An old entry that the fill has to remove: its name is missing from the expected list below.
    list.add (addBasicTypeInfo ("stale", "", 0));
    fillBasicTypeDebugInfo (obj.getCompiledClass()->getClassScope(), list);

    juce::StringArray names;

    for (auto* e : list)
        names.add (e->getTextForName() + ":" + juce::String (e->getType()) + ":" + e->getCategory());

    EXPECT_EQ (names.joinIntoString (" "),
               "int:64:Basic Type bool:64:Basic Type float:16:Basic Type sfloat:16:Basic Type double:32:Basic Type "
               "sdouble:32:Basic Type block:128:Basic Type processChannel:9002:Template processSample:9002:Template "
               "setParameter:9002:Template processFrame:9002:Template for-loop:9002:Template Console:9001:API call "
               "Buffer:9001:API call");
    // The indices follow the list above: 3 is sfloat, 8 is processSample and 11 is for-loop.
    EXPECT_EQ (list[3]->getDescription().getText(), "\nA smoothed floating point value ");
    EXPECT_EQ (list[8]->getCodeToInsert(), "float processSample(float input)\n{\n\treturn input;\n}\n");
    EXPECT_EQ (list[11]->getTextForValue(), "float");

    BufferDummy buffer;
    juce::Array<juce::Identifier> children;
    buffer.getAllConstants (children);
    ASSERT_EQ (children.size(), 3);
    EXPECT_EQ (children[0].toString() + "," + children[1].toString() + "," + children[2].toString(), "create,getAudioFile,getTableData");
    // createChildInformation returns a plain pointer that the caller has to delete, so it goes
    // into a unique_ptr at once.
    std::unique_ptr<ovra::DebugInformationBase> audioFile (buffer.createChildInformation ("getAudioFile"));
    ASSERT_NE (audioFile, nullptr);
    EXPECT_EQ (audioFile->getCodeToInsert(), "Buffer.getAudioFile(int fileIndex)");
    EXPECT_EQ (audioFile->getType(), 128);
    EXPECT_EQ (audioFile->getDescription().getText(), "\nreturns a wrapped block for the given audio file");
    // A name that is not among the children gives null, not an empty entry.
    EXPECT_EQ (buffer.createChildInformation ("other"), nullptr);
}

} // namespace BuiltinClassesTest
