#pragma once

// Runs programs of the language against an independent reference: the same program as C++,
// compiled by g++ (-O0, -ffp-contract=off, -fwrapv: int arithmetic wraps as the language's
// does; -fsignaling-nans: g++ would otherwise turn x * -1.0 into -x even at -O0, which flips a
// NaN's sign where the multiplication keeps it) over a prelude that gives span, wrap and Math
// the language's rules, and the compiled code of each optimisation set run in a child process,
// so that a crash is a reported mismatch rather than the end of the test program.
//
// A call is written as in the program ("f(2.5f)", literals: 2 int, 2.5f float, 2.5 double); its
// result is compared bit for bit as "i:hex", "f:hex", "d:hex" or "void".
#include "tests/jit/support/JitCorpus.h"
#include "tests/support/MessageLoop.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tumo
{
namespace jit
{
namespace test
{

struct ReferenceProgram
{
    juce::String name;
    juce::String jitCode;
    /** Empty: the program text is valid C++ over the prelude as it is. */
    juce::String cppCode;
    juce::StringArray calls;
};

/** The C++ that gives the language's types and rules: integer division and remainder by 0 give
    0 (and by -1 never trap), a float or double converts to int by truncation with NaN and values
    beyond the int range giving INT_MIN, a wrap holds values by floor modulo, Math.max and
    Math.min answer as maxss and minss do. val_ makes a value of a variable where it is
    evaluated, and sub_ subtracts where g++ would fold 0.0 - x into -x (which is -0.0 for
    x = 0.0), as it does even at -O0 for a left side that folds to zero, (0.0f / 1e10f) too,
    and an x that cannot be -0.0, such as (float) i. */
inline const char* cppReferencePrelude()
{
    return R"PRELUDE(
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <tuple>
#include <type_traits>

static int idiv_ (int a, int b) { return b == 0 ? 0 : (b == -1 ? (int) (0u - (unsigned) a) : a / b); }
static int imod_ (int a, int b) { return (b == 0 || b == -1) ? 0 : a % b; }
static float fmod_ (float a, float b) { return std::fmod (a, b); }
static double fmod_ (double a, double b) { return std::fmod (a, b); }
template <typename T> static T val_ (const T& v) { return v; }
static float sub_ (float a, float b) { return a - b; }
static double sub_ (double a, double b) { return a - b; }
static int toInt_ (double x) { return (x > -2147483649.0 && x < 2147483648.0) ? (int) x : INT_MIN; }

template <typename T, int N> struct span
{
    T data[N];
    T& operator[] (int i) { return data[i]; }
    const T& operator[] (int i) const { return data[i]; }
    T* begin() { return data; }
    T* end() { return data + N; }
    int size() const { return N; }
};

// A view of a span's elements, indexed as the language checks a dyn: out of range a read gives
// 0 and a write goes nowhere.
template <typename T> struct dyn
{
    template <int N> dyn (span<T, N>& s) : data (s.data), n (N) {}
    T& operator[] (int i) { static T nowhere; nowhere = T(); return (i >= 0 && i < n) ? data[i] : nowhere; }
    T* begin() { return data; }
    T* end() { return data + n; }
    int size() const { return n; }
    T* data;
    int n;
};

template <int N> struct wrap
{
    static int fold (int v) { const int r = v % N; return r < 0 ? r + N : r; }
    wrap() = default;
    wrap (int v) : value (fold (v)) {}
    wrap& operator= (int v) { value = fold (v); return *this; }
    wrap& operator+= (int v) { value = fold ((int) ((unsigned) value + (unsigned) v)); return *this; }
    wrap& operator-= (int v) { value = fold ((int) ((unsigned) value - (unsigned) v)); return *this; }
    wrap& operator*= (int v) { value = fold ((int) ((unsigned) value * (unsigned) v)); return *this; }
    wrap& operator/= (int v) { value = fold (idiv_ (value, v)); return *this; }
    wrap& operator%= (int v) { value = fold (imod_ (value, v)); return *this; }
    operator int() const { return value; }
    int value = 0;
};

struct Math_
{
    float max (float a, float b) const { return a > b ? a : b; }
    double max (double a, double b) const { return a > b ? a : b; }
    int max (int a, int b) const { return a < b ? b : a; }
    float min (float a, float b) const { return a < b ? a : b; }
    double min (double a, double b) const { return a < b ? a : b; }
    int min (int a, int b) const { return b < a ? b : a; }
    float abs (float x) const { return std::fabs (x); }
    double abs (double x) const { return std::fabs (x); }
    float range (float x, float lo, float hi) const { return min (max (x, lo), hi); }
    double range (double x, double lo, double hi) const { return min (max (x, lo), hi); }
    float sqrt (float x) const { return std::sqrt (x); }
    double sqrt (double x) const { return std::sqrt (x); }
    float fmod (float a, float b) const { return std::fmod (a, b); }
    double fmod (double a, double b) const { return std::fmod (a, b); }
};
static Math_ Math;

static void out_ (int v) { std::printf ("i:%08x\n", (unsigned) v); }
static void out_ (float v) { uint32_t b; std::memcpy (&b, &v, 4); std::printf ("f:%08x\n", (unsigned) b); }
static void out_ (double v) { uint64_t b; std::memcpy (&b, &v, 8); std::printf ("d:%016llx\n", (unsigned long long) b); }
template <typename F> void call_ (F f)
{
    if constexpr (std::is_void_v<decltype (f())>) { f(); std::printf ("void\n"); }
    else out_ (f());
}
)PRELUDE";
}

/** The result of a call in the reference's form. */
inline juce::String referenceText (const TypedValue& v)
{
    char buffer[40];

    switch (v.getType())
    {
        case Types::Integer: std::snprintf (buffer, sizeof (buffer), "i:%08x", static_cast<unsigned> (v.toInt())); break;
        case Types::Float:
        {
            const auto f = v.toFloat();
            uint32_t b;
            std::memcpy (&b, &f, 4);
            std::snprintf (buffer, sizeof (buffer), "f:%08x", static_cast<unsigned> (b));
            break;
        }
        case Types::Double:
        {
            const auto d = v.toDouble();
            uint64_t b;
            std::memcpy (&b, &d, 8);
            std::snprintf (buffer, sizeof (buffer), "d:%016llx", static_cast<unsigned long long> (b));
            break;
        }
        default: return "void";
    }

    return buffer;
}

/** The C++ translation of all programs, each in a namespace of its own, and a main that makes
    every program's calls in order and prints "program N" before them. */
inline juce::String cppReferenceSource (const std::vector<ReferenceProgram>& programs)
{
    juce::String s = cppReferencePrelude();
    juce::String calls;

    for (size_t i = 0; i < programs.size(); ++i)
    {
        const auto& p = programs[i];
        s << "namespace p" << static_cast<int> (i) << " {\n" << (p.cppCode.isNotEmpty() ? p.cppCode : p.jitCode) << "\n}\n";
        calls << "    std::printf (\"program " << static_cast<int> (i) << "\\n\");\n";

        for (const auto& c : p.calls)
            calls << "    call_ ([] { return p" << static_cast<int> (i) << "::" << c << "; });\n";
    }

    return s + "int main()\n{\n" + calls + "    return 0;\n}\n";
}

/** Runs a command in the shell; its exit code, with stdout and stderr in output. */
inline int runShell (const juce::String& command, juce::String& output)
{
    output.clear();
    auto* pipe = popen ((command + " 2>&1").toRawUTF8(), "r");

    if (pipe == nullptr)
        return -1;

    char buffer[4096];

    while (auto n = fread (buffer, 1, sizeof (buffer), pipe))
        output += juce::String::fromUTF8 (buffer, static_cast<int> (n));

    const auto status = pclose (pipe);
    return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
}

/** Compiles a C++ source with g++ as the reference is compiled and runs it; its stdout in
    output. An error text (g++'s message) when it can't be built or run. */
inline juce::String compileAndRunCpp (const juce::String& sourceText, juce::String& output)
{
    const auto dir = juce::File::createTempFile ("jitref");
    dir.createDirectory();
    const auto source = dir.getChildFile ("reference.cpp");
    const auto binary = dir.getChildFile ("reference");
    source.replaceWithText (sourceText);

    const auto built = runShell ("g++ -std=c++17 -O0 -ffp-contract=off -fwrapv -fsignaling-nans -w -o " + binary.getFullPathName().quoted()
                                     + " " + source.getFullPathName().quoted(),
                                 output);

    if (built != 0)
    {
        dir.deleteRecursively();
        return "g++ failed: " + output.substring (0, 4000);
    }

    const auto ran = runShell (binary.getFullPathName().quoted(), output);
    dir.deleteRecursively();

    if (ran != 0)
        return "the reference program failed: " + output.substring (0, 2000);

    return {};
}

/** Compiles the translation with g++ and runs it: per program the lines of its calls. An error
    text (g++'s message) when it can't be built or run. */
inline juce::String runCppReference (const std::vector<ReferenceProgram>& programs, std::vector<juce::StringArray>& results)
{
    juce::String output;

    if (const auto error = compileAndRunCpp (cppReferenceSource (programs), output); error.isNotEmpty())
        return error;

    results.assign (programs.size(), {});
    int current = -1;
    juce::StringArray lines;
    lines.addLines (output);

    for (const auto& l : lines)
    {
        if (l.startsWith ("program "))
            current = l.substring (8).getIntValue();
        else if (l.isNotEmpty() && current >= 0 && current < static_cast<int> (results.size()))
            results[static_cast<size_t> (current)].add (l);
    }

    return {};
}

/** A call written as "name(args)". */
inline CorpusCall parseReferenceCall (const juce::String& text)
{
    CorpusCall c;
    c.text = text;
    c.name = text.upToFirstOccurrenceOf ("(", false, false).trim();
    const auto args = text.fromFirstOccurrenceOf ("(", false, false).upToLastOccurrenceOf (")", false, false);

    for (const auto& a : juce::StringArray::fromTokens (args, ",", ""))
        if (a.trim().isNotEmpty())
            c.args.push_back (parseCorpusValue (a));

    return c;
}

/** Fills the stack below the caller with a pattern, so that compiled code which reads a stack
    slot it never wrote gets the same wrong value on every run, whatever ran on that stack before:
    such a read otherwise often finds a zero or a value that happens to be right. Each 4 bytes are
    0xfff5a5a5: a NaN as a float and (in pairs) as a double, whose payload survives into any result
    it reaches, and an unusual int. */
__attribute__ ((noinline)) inline void poisonStackBelow()
{
    uint32_t block[1 << 14];

    for (auto& w : block)
        w = 0xfff5a5a5u;

    asm volatile ("" : : "r"(block) : "memory");
}

/** The three optimisation sets the code runs in: none, "Inlining", and the four passes of a code
    node in its order. */
inline std::vector<juce::StringArray> referenceModes()
{
    return { {}, { "Inlining" }, { "ConstantFolding", "DeadCodeElimination", "Inlining", "BinaryOpOptimisation" } };
}

/** The global scope of each optimisation set, made once in this process: a child compiles in
    its copy. A global scope starts a timer, which posts a message to the message queue; made in
    every child, the messages would fill the queue's socket, which no child reads, and a child
    would wait on it for ever. */
inline CorpusRun& referenceRun (const juce::StringArray& optimisations)
{
    static std::vector<std::pair<juce::StringArray, std::unique_ptr<CorpusRun>>> runs;

    for (auto& r : runs)
        if (r.first == optimisations)
            return *r.second;

    runs.emplace_back (optimisations, std::make_unique<CorpusRun> (optimisations));
    return *runs.back().second;
}

/** Compiles a program with one optimisation set and makes its calls in a child process. The
    lines of the calls, or "error: ..." for a refused program, or "crash: ..." when the child
    died or used more than ten seconds of processor time
    (two minutes in a sanitizer build). */
inline juce::StringArray runJitIsolated (const ReferenceProgram& p, const juce::StringArray& optimisations, bool onACopyOfTheData = false)
{
    auto& run = referenceRun (optimisations);

    int fds[2];

    if (pipe (fds) != 0)
        return { "crash: no pipe" };

    std::fflush (nullptr);
    const auto child = fork();

    if (child == 0)
    {
        close (fds[0]);

        // An endless program is ended by its processor time, not the wall clock: a child that a
        // loaded machine (or a sanitizer, several times slower) keeps waiting is not a hang.
        const rlim_t seconds = ovra::test::sanitizerBuild ? 120 : 10;
        const rlimit cpu { seconds, seconds + 5 };
        setrlimit (RLIMIT_CPU, &cpu);

        // Only a child that blocks without using the processor meets this one.
        alarm (600);
        juce::String text;

        {
            auto obj = run.compile (p.jitCode, onACopyOfTheData);
            std::vector<char> copy;
            char* data = nullptr;

            // Compiled to take its class data: the calls work on a copy, and the compile's own
            // block is filled with a NaN pattern, so that code still addressing it gives other
            // values.
            if (auto* compiled = obj.getCompiledClass(); onACopyOfTheData && compiled != nullptr && run.error.isEmpty())
            {
                copy.assign (compiled->getDataCopySize() + 16, 0);
                data = copy.data() + (16 - reinterpret_cast<std::uintptr_t> (copy.data()) % 16) % 16;
                compiled->copyInitialDataTo (data);

                if (auto* root = compiled->getClassScope()->getOwnRootData())
                    std::memset (root->getData(), 0xff, static_cast<size_t> (root->getAllocatedSize()));
            }

            if (run.error.isNotEmpty())
                text << "error: " << run.error << "\n";
            else
            {
                for (const auto& c : p.calls)
                {
                    TypedValue result;
                    const auto call = parseReferenceCall (c);
                    poisonStackBelow();
                    const auto failure = runCorpusCall (obj, call, result, data);
                    text << (failure.isNotEmpty() ? "error: " + failure : referenceText (result)) << "\n";
                }
            }
        }

        const auto utf8 = text.toStdString();
        size_t written = 0;

        while (written < utf8.size())
        {
            const auto n = write (fds[1], utf8.data() + written, utf8.size() - written);

            if (n <= 0)
                break;

            written += static_cast<size_t> (n);
        }

        _exit (0);
    }

    close (fds[1]);

    if (child < 0)
    {
        close (fds[0]);
        return { "crash: no fork" };
    }

    std::string received;
    char buffer[4096];

    for (;;)
    {
        const auto n = read (fds[0], buffer, sizeof (buffer));

        if (n <= 0)
            break;

        received.append (buffer, static_cast<size_t> (n));
    }

    close (fds[0]);
    int status = 0;
    waitpid (child, &status, 0);

    if (! WIFEXITED (status) || WEXITSTATUS (status) != 0)
        return { "crash: " + juce::String (WIFSIGNALED (status) ? "signal " + juce::String (WTERMSIG (status)) : "exit status") };

    juce::StringArray lines;
    lines.addLines (juce::String::fromUTF8 (received.data(), static_cast<int> (received.size())));
    lines.removeEmptyStrings();
    return lines;
}

/** Empty when every mode gives the reference's lines for the program; else what differs. */
inline juce::String compareWithReference (const ReferenceProgram& p, const juce::StringArray& expected)
{
    juce::String problems;
    const juce::String modeNames[] = { "no passes", "Inlining", "code-node passes" };
    const auto modes = referenceModes();

    for (size_t m = 0; m < modes.size(); ++m)
    {
        const auto got = runJitIsolated (p, modes[m]);

        if (got != expected)
            problems << modeNames[m] << ": got " << got.joinIntoString (" ") << ", g++ gives " << expected.joinIntoString (" ") << "\n";
    }

    // As a polyphonic code node compiles it, one program for many copies of its data: with its
    // passes, and without any, where every call of a program function is made and passes the
    // copy on.
    for (size_t m : { modes.size() - 1, size_t (0) })
        if (const auto got = runJitIsolated (p, modes[m], true); got != expected)
            problems << modeNames[m] << " on a copy of the data: got " << got.joinIntoString (" ") << ", g++ gives " << expected.joinIntoString (" ") << "\n";

    return problems;
}

} // namespace test
} // namespace jit
} // namespace tumo
