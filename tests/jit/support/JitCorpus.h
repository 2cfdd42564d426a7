#pragma once

// Reads the program corpus in tests/jit/corpus and runs its expectations: the calls a program
// promises, or the exact error it must fail with.
#include "jit/compiler/JitObject.h"
#include "jit/scopes/GlobalScope.h"
#include "tests/support/TestPaths.h"

#include <vector>

namespace tumo
{
namespace jit
{
namespace test
{

struct CorpusCall
{
    juce::String name;
    std::vector<TypedValue> args;
    TypedValue expected;
    juce::String text;
};

struct CorpusProgram
{
    juce::String fileName, code, expectedError;
    std::vector<CorpusCall> calls;
};

/** "2" int, "2.5f" float, "2.5" double. */
inline TypedValue parseCorpusValue (const juce::String& t)
{
    const auto s = t.trim();

    if (s.endsWithChar ('f'))
        return TypedValue (s.dropLastCharacters (1).getFloatValue());

    if (s.containsChar ('.') || s.containsChar ('e'))
        return TypedValue (s.getDoubleValue());

    return TypedValue (s.getIntValue());
}

inline juce::File getCorpusFolder()
{
    return ovra::test::sourceDir().getChildFile ("tests/jit/corpus");
}

/** A program text with its leading "// call:" and "// error:" lines read. */
inline CorpusProgram parseCorpusProgram (const juce::String& fileName, const juce::String& code)
{
    CorpusProgram p;
    p.fileName = fileName;
    p.code = code;

    juce::StringArray lines;
    lines.addLines (p.code);

    for (const auto& l : lines)
    {
        if (! l.startsWith ("//"))
            break;

        const auto body = l.substring (2).trim();

        if (body.startsWith ("error:"))
            p.expectedError = body.fromFirstOccurrenceOf ("error:", false, false).trim();
        else if (body.startsWith ("call:"))
        {
            CorpusCall c;
            c.text = body.fromFirstOccurrenceOf ("call:", false, false).trim();
            c.name = c.text.upToFirstOccurrenceOf ("(", false, false).trim();
            const auto args = c.text.fromFirstOccurrenceOf ("(", false, false).upToLastOccurrenceOf (")", false, false);

            for (const auto& a : juce::StringArray::fromTokens (args, ",", ""))
                if (a.trim().isNotEmpty())
                    c.args.push_back (parseCorpusValue (a));

            c.expected = parseCorpusValue (c.text.fromLastOccurrenceOf ("=", false, false));
            p.calls.push_back (c);
        }
    }

    return p;
}

inline std::vector<CorpusProgram> loadCorpus()
{
    std::vector<CorpusProgram> programs;
    auto files = getCorpusFolder().findChildFiles (juce::File::findFiles, false, "*.tjit");
    files.sort();

    for (const auto& f : files)
        programs.push_back (parseCorpusProgram (f.getFileName(), f.loadFileAsString()));

    return programs;
}

/** Calls an entry point with up to three int, float or double arguments; a program compiled
    to take its class data gets data as its last argument. */
template <typename R, typename... Done>
R callEntry (void* fp, void* data, const std::vector<TypedValue>& args, size_t i, Done... done)
{
    if constexpr (sizeof...(Done) < 3)
    {
        if (i < args.size())
        {
            switch (args[i].getType())
            {
                case Types::Integer: return callEntry<R> (fp, data, args, i + 1, done..., args[i].toInt());
                case Types::Float: return callEntry<R> (fp, data, args, i + 1, done..., args[i].toFloat());
                default: return callEntry<R> (fp, data, args, i + 1, done..., args[i].toDouble());
            }
        }
    }

    if (data != nullptr)
        return reinterpret_cast<R (*) (Done..., void*)> (fp) (done..., data);

    return reinterpret_cast<R (*) (Done...)> (fp) (done...);
}

/** The call's result as a value of the function's return type; an error text when it can't be
    made. */
inline juce::String runCorpusCall (const JitObject& obj, const CorpusCall& c, TypedValue& result, void* data = nullptr)
{
    const auto f = obj.getFunction (juce::Identifier (c.name));

    if (f.functionPointer == nullptr)
        return "no function " + c.name;

    if (f.args.size() != static_cast<int> (c.args.size()))
        return "wrong number of arguments for " + c.name;

    for (size_t i = 0; i < c.args.size(); ++i)
        if (f.args[static_cast<int> (i)].typeInfo.type != c.args[i].getType())
            return "argument type mismatch in " + c.text;

    switch (f.returnType.type)
    {
        case Types::Integer: result = TypedValue (callEntry<int> (f.functionPointer, data, c.args, 0)); break;
        case Types::Float: result = TypedValue (callEntry<float> (f.functionPointer, data, c.args, 0)); break;
        case Types::Double: result = TypedValue (callEntry<double> (f.functionPointer, data, c.args, 0)); break;
        case Types::Void: callEntry<void> (f.functionPointer, data, c.args, 0); result = TypedValue(); break;
        default: return "unsupported return type in " + c.text;
    }

    return {};
}

/** Compiles a program in a fresh global scope, with or without "Inlining", or with a list of
    optimisations. */
struct CorpusRun
{
    explicit CorpusRun (bool inlining)
    {
        if (inlining)
            global.addOptimizationPass ("Inlining");
    }

    explicit CorpusRun (const juce::StringArray& optimisations)
    {
        for (const auto& o : optimisations)
            global.addOptimizationPass (juce::Identifier (o));
    }

    JitObject compile (const juce::String& code, bool passClassData = false)
    {
        Compiler c (global);
        c.setClassDataPassedToFunctions (passClassData);
        auto obj = c.compileJitObject (code);
        error = c.getLastError();
        return obj;
    }

    GlobalScope global;
    juce::String error;
};

} // namespace test
} // namespace jit
} // namespace tumo
