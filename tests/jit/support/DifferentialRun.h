#pragma once

// Compiles a program with a set of optimisations and runs what can be run without arguments of
// its own: every class-level function whose parameters are int, float or double (at most
// three), called on fixed arguments in id order, then processChannel (when the program has one)
// on a fixed block. The results and the class data after each call are kept as text, so that
// two compiles of one program can be compared.
#include "jit/compiler/JitObject.h"
#include "jit/scopes/ClassScope.h"
#include "jit/scopes/GlobalScope.h"
#include "jit/scopes/RootClassData.h"

#include <cstring>
#include <vector>

namespace tumo
{
namespace jit
{
namespace test
{

struct DifferentialRun
{
    juce::String error;
    bool compiled = false;
    juce::StringArray results;
};

template <typename R, typename... Done>
R callWithFixedArguments (void* fp, const juce::Array<TypedSymbol>& args, int i, Done... done)
{
    if constexpr (sizeof...(Done) < 3)
    {
        if (i < args.size())
        {
            switch (args.getReference (i).typeInfo.type)
            {
                case Types::Integer: return callWithFixedArguments<R> (fp, args, i + 1, done..., 3);
                case Types::Float: return callWithFixedArguments<R> (fp, args, i + 1, done..., 0.5f);
                default: return callWithFixedArguments<R> (fp, args, i + 1, done..., 0.25);
            }
        }
    }

    return reinterpret_cast<R (*) (Done...)> (fp) (done...);
}

inline bool isCallableWithFixedArguments (const FunctionSignature& f)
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

inline juce::String classDataText (const JitObject& obj)
{
    auto* compiled = obj.getCompiledClass();
    auto* data = compiled != nullptr && compiled->getClassScope() != nullptr ? compiled->getClassScope()->getOwnRootData() : nullptr;

    if (data == nullptr || data->getAllocatedSize() <= 0)
        return {};

    return juce::String::toHexString (data->getData(), data->getAllocatedSize(), 0);
}

/** The value as text; with exactBits its bytes too, so that NaNs and zeros of another sign
    differ. */
template <typename T>
juce::String resultText (T value, bool exactBits)
{
    auto s = TypedValue (value).toString();

    if (exactBits)
        s << " [" << juce::String::toHexString (&value, static_cast<int> (sizeof (T)), 0) << "]";

    return s;
}

inline DifferentialRun runProgramWith (const juce::String& text, const juce::StringArray& optimisations, bool exactBits = false)
{
    DifferentialRun run;
    GlobalScope global;

    for (const auto& o : optimisations)
        global.addOptimizationPass (juce::Identifier (o));

    Compiler c (global);
    c.setAssemblyListing (false);
    auto obj = c.compileJitObject (text);
    run.error = c.getLastError();
    run.compiled = run.error.isEmpty();

    if (! run.compiled)
        return run;

    for (const auto& id : obj.getFunctionIds())
    {
        const auto f = obj.getFunction (id);

        if (! isCallableWithFixedArguments (f))
            continue;

        juce::String r = id.toString() + "=";

        switch (f.returnType.type)
        {
            case Types::Integer: r << juce::String (callWithFixedArguments<int> (f.functionPointer, f.args, 0)); break;
            case Types::Float: r << resultText (callWithFixedArguments<float> (f.functionPointer, f.args, 0), exactBits); break;
            case Types::Double: r << resultText (callWithFixedArguments<double> (f.functionPointer, f.args, 0), exactBits); break;
            default: callWithFixedArguments<void> (f.functionPointer, f.args, 0); break;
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

/** The four optimisations, in the order of the optimisation factory. */
inline juce::StringArray allOptimisations()
{
    return { "Inlining", "DeadCodeElimination", "BinaryOpOptimisation", "ConstantFolding" };
}

} // namespace test
} // namespace jit
} // namespace tumo
