// Fuzz target: the bytes are a program of the JIT language, compiled with "Inlining" absent and
// present. Both compiles must agree (both fail with a located error, or both succeed); compiled,
// every class-level function whose parameters are int, float or double (at most three) is called
// on fixed arguments in id order, then processChannel (when the program has one) on a fixed
// block, and the results, the written block and the class-data bytes must be equal in both
// modes. Anything else (a crash, a sanitizer report, an escaped exception, a difference) aborts.
#include "jit/compiler/JitObject.h"
#include "jit/scopes/ClassScope.h"
#include "jit/scopes/GlobalScope.h"
#include "jit/scopes/RootClassData.h"
#include "tests/jit/support/LexerFuzzCheck.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <vector>

namespace
{
using namespace tumo;
using namespace tumo::jit;

struct Run
{
    juce::String error;
    bool compiled = false;
    juce::StringArray results;
};

template <typename R, typename... Done>
R callWith (void* fp, const juce::Array<TypedSymbol>& args, int i, Done... done)
{
    if constexpr (sizeof...(Done) < 3)
    {
        if (i < args.size())
        {
            switch (args.getReference (i).typeInfo.type)
            {
                case Types::Integer: return callWith<R> (fp, args, i + 1, done..., 3);
                case Types::Float: return callWith<R> (fp, args, i + 1, done..., 0.5f);
                default: return callWith<R> (fp, args, i + 1, done..., 0.25);
            }
        }
    }

    return reinterpret_cast<R (*) (Done...)> (fp) (done...);
}

bool isCallable (const FunctionSpec& f)
{
    if (f.functionPointer == nullptr || f.args.size() > 3 || f.returnType.isComplexType())
        return false;

    for (const auto& a : f.args)
    {
        const auto t = a.typeInfo.type;

        if (a.typeInfo.isComplexType() || a.typeInfo.isRef || (t != Types::Integer && t != Types::Float && t != Types::Double))
            return false;
    }

    const auto r = f.returnType.type;
    return r == Types::Integer || r == Types::Float || r == Types::Double || r == Types::Void;
}

juce::String classDataText (const JitObject& obj)
{
    auto* compiled = obj.getCompiledClass();
    auto* data = compiled != nullptr && compiled->getClassScope() != nullptr ? compiled->getClassScope()->getOwnRootData() : nullptr;

    if (data == nullptr || data->getAllocatedSize() <= 0)
        return {};

    return juce::String::toHexString (data->getData(), data->getAllocatedSize(), 0);
}

Run runProgram (const juce::String& text, bool inlining)
{
    Run run;
    GlobalScope global;

    if (inlining)
        global.addOptimizationPass ("Inlining");

    Compiler c (global);
    c.setAssemblyListing (false);
    auto obj = c.compileJitObject (text);
    run.error = c.getLastError();
    run.compiled = run.error.isEmpty();

    if (! run.compiled)
        return run;

    auto ids = obj.getFunctionIds();

    for (const auto& id : ids)
    {
        const auto f = obj.getFunction (id);

        if (! isCallable (f))
            continue;

        juce::String r = id.toString() + "=";

        switch (f.returnType.type)
        {
            case Types::Integer: r << juce::String (callWith<int> (f.functionPointer, f.args, 0)); break;
            case Types::Float: r << TypedValue (callWith<float> (f.functionPointer, f.args, 0)).toString(); break;
            case Types::Double: r << TypedValue (callWith<double> (f.functionPointer, f.args, 0)).toString(); break;
            default: callWith<void> (f.functionPointer, f.args, 0); break;
        }

        run.results.add (r + " data " + classDataText (obj));
    }

    const auto channel = obj.getFunction (juce::Identifier ("processChannel"));

    if (channel.functionPointer != nullptr && channel.args.size() == 2 && channel.args[0].typeInfo.type == Types::Block
        && channel.args[1].typeInfo.type == Types::Integer && channel.returnType.type == Types::Void)
    {
        std::vector<float> samples (64);

        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<float> (i % 7) * 0.125f - 0.25f;

        TypedValue record (block (samples.data(), static_cast<int> (samples.size())));
        reinterpret_cast<void (*) (void*, int)> (channel.functionPointer) (&record, 0);
        run.results.add ("processChannel " + juce::String::toHexString (samples.data(), static_cast<int> (samples.size() * sizeof (float)), 0)
                         + " data " + classDataText (obj));
    }

    return run;
}

[[noreturn]] void fail (const juce::String& what, const juce::String& text)
{
    std::cerr << "JIT differential fault: " << what << "\n--- program\n" << text << "\n";
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Longer texts only slow the search down; the longest of the corpus (a chain of 1,000
    // functions, 4,000 ifs) stay below this.
    if (size > 262144)
        return 0;

    const auto text = tumo::jit::test::textFromBytes (reinterpret_cast<const char*> (data), size);
    Run runs[2];

    for (int inlining = 0; inlining < 2; ++inlining)
    {
        try
        {
            runs[inlining] = runProgram (text, inlining != 0);
        }
        catch (...)
        {
            fail ("an exception escaped the compiler", text);
        }

        if (! runs[inlining].compiled && ! runs[inlining].error.startsWith ("Line "))
            fail ("unlocated error: " + runs[inlining].error, text);
    }

    if (runs[0].compiled != runs[1].compiled)
        fail ("compiles in one mode only: \"" + runs[0].error + "\" without Inlining, \"" + runs[1].error + "\" with it", text);

    if (runs[0].results != runs[1].results)
        fail ("results differ:\n" + runs[0].results.joinIntoString ("\n") + "\nwith Inlining:\n" + runs[1].results.joinIntoString ("\n"), text);

    return 0;
}
