/*
 * Resolves the functions of a compiled program into stored signatures and turns a single line of
 * maths into a callable function. The collection's obj has to hold the program before
 * setupCallbacks runs, which settles the class data first, then the function slots, the preferred
 * callbacks and the setters. prepare and the stored calls work on those slots and that data, so
 * each new program needs another setup. An expression takes a shorter path: its text is checked,
 * wrapped in a function, compiled and looked up once.
 */
#include "jit/compiler/NodeCallbacks.h"

#include "jit/parser/TokenIterator.h"

namespace tumo
{

namespace jit
{
juce::StringArray getParameterNames (const JitObject& obj)
{
    juce::StringArray names;

    for (const auto& id : obj.getFunctionIds())
    {
        juce::String text;

        for (const auto& n : id.getNamespaces())
            text << n.toString() << "::";

        text << id.getIdentifier().toString();

        // The prefix is tested on the whole path, so "setGain" gives "Gain" while "synth::setGain"
        // is left out. Only the leading "set" is cut: "setOffset" gives "Offset", and a function
        // called just "set" gives an empty name.
        if (text.startsWith ("set"))
            names.add (text.fromFirstOccurrenceOf ("set", false, false));
    }

    return names;
}

FunctionSignature getParameterFunction (const juce::String& name, const JitObject& obj)
{
    auto f = obj.getFunction (jit::Identifier ("set" + name));

    if (f.matchesArgumentTypes (Types::Void, { Types::Double }))
        return f;

    return {};
}
} // namespace jit

namespace CallbackHelpers
{
// The check matters because call casts the entry point to a type built from its arguments; a
// mismatch here would become a call with the wrong signature.
jit::FunctionSignature fetchChecked (const jit::JitObject& obj, const char* name, Types::ID returnType, const juce::Array<Types::ID>& args)
{
    auto f = obj.getFunction (jit::Identifier (name));
    return f.matchesArgumentTypes (returnType, args) ? f : jit::FunctionSignature();
}
} // namespace CallbackHelpers

using CallbackHelpers::fetchChecked;

CallbackCollection::CallbackCollection() = default;

CallbackCollection::~CallbackCollection()
{
    listener = nullptr;
    parameters.clear();
}

CallbackCollection::DataCopy CallbackCollection::makeDataCopy (const jit::JitObject& obj)
{
    auto* compiled = obj.getCompiledClass();

    if (compiled == nullptr || ! compiled->takesDataBlock())
        return {};

    // 16 bytes more, to align the block as the compile's own (vector moves may rely on it).
    DataCopy copy (new char[compiled->getDataCopySize() + 16]());
    // The offset isn't stored: setupCallbacks works it out again from the same address, which
    // moving the unique_ptr doesn't change.
    compiled->copyInitialDataTo (alignedData (copy.get()));
    return copy;
}

// An address with remainder 8 moves up by 8; with remainder 0 the outer modulo turns 16 into 0.
// The shift is at most 15, within the 16 spare bytes.
char* CallbackCollection::alignedData (char* block) noexcept
{
    return block + (16 - reinterpret_cast<std::uintptr_t> (block) % 16) % 16;
}

void CallbackCollection::setupCallbacks()
{
    auto* compiled = obj.getCompiledClass();

    if (compiled != nullptr && compiled->takesDataBlock())
    {
        // A pending block must have been made from this same obj, as its size and contents come
        // from that compiled class.
        ownData = pendingData != nullptr ? std::move (pendingData) : makeDataCopy (obj);
        data = alignedData (ownData.get());
    }
    else
    {
        ownData = nullptr;
        data = nullptr;
    }

    // Also frees a block handed over for a program that takes no data, so a later setup can't pick
    // it up.
    pendingData = nullptr;
    prepareFunction = fetchChecked (obj, "prepare", Types::Void, { Types::Double, Types::Integer, Types::Integer });
    resetFunction = fetchChecked (obj, "reset", Types::Void, {});
    eventFunction = obj.getFunction (jit::Identifier ("handleEvent"));
    callbacks[Sample] = fetchChecked (obj, "processSample", Types::Float, { Types::Float });
    callbacks[Frame] = fetchChecked (obj, "processFrame", Types::Void, { Types::Block });
    callbacks[Channel] = fetchChecked (obj, "processChannel", Types::Void, { Types::Block, Types::Integer });

    // Index 0 holds the choice for frame processing, index 1 for block processing. Both read the
    // slots filled above.
    bestCallback[0] = getBestCallback (false);
    bestCallback[1] = getBestCallback (true);

    parameters.clear();

    // The entry for a plain "set" is named "set", but its lookup still uses the empty name. A
    // setter with another signature keeps its entry, with an empty function.
    for (const auto& name : jit::getParameterNames (obj))
        parameters.add ({ jit::Identifier (name.isEmpty() ? juce::String ("set") : name), jit::getParameterFunction (name, obj) });

    if (auto* l = listener.get())
        l->initialised (*this);
}

void CallbackCollection::prepare (double sampleRate, int blockSize, int numChannels)
{
    if (sampleRate == -1.0 || blockSize == 0 || numChannels == 0)
        return;

    if (prepareFunction.functionPointer != nullptr)
        call<void> (prepareFunction, sampleRate, blockSize, numChannels);

    if (resetFunction.functionPointer != nullptr)
        call<void> (resetFunction);

    if (auto* l = listener.get())
        l->prepareCalled (sampleRate, blockSize, numChannels);
}

// With only processChannel and processSample present, block processing picks Channel and frame
// processing picks Sample.
CallbackCollection::CallbackTypes CallbackCollection::getBestCallback (bool forBlockProcessing) const
{
    const CallbackTypes blockOrder[] = { Channel, Frame, Sample };
    const CallbackTypes frameOrder[] = { Frame, Sample, Channel };

    for (auto t : forBlockProcessing ? blockOrder : frameOrder)
        if (callbacks[t].functionPointer != nullptr)
            return t;

    return Inactive;
}

juce::String CallbackCollection::getCallbackName (int type)
{
    switch (type)
    {
        case Channel: return "Channel";
        case Frame: return "Frame";
        case Sample: return "Sample";
        default: return "Inactive";
    }
}

juce::String CallbackCollection::getBestCallbackName (int index) const
{
    return juce::isPositiveAndBelow (index, 2) ? getCallbackName (bestCallback[index]) : getCallbackName (Inactive);
}

namespace ExpressionHelpers
{
/** Empty when the text is one expression as far as the lexer can tell: no token that ends a
    statement or opens/closes a body. */
juce::String checkSingleExpression (const juce::String& expression)
{
    // Text the lexer can't read throws, and the constructor receives that as a message like any
    // other refusal.
    try
    {
        const auto start = expression.getCharPointer();
        jit::ParserHelpers::TokenIterator it (start, start);

        while (! it.is (jit::JitTokens::eof))
        {
            if (it.is (jit::JitTokens::semicolon) || it.is (jit::JitTokens::openBrace) || it.is (jit::JitTokens::closeBrace))
                return "Line 1: An expression can't contain " + jit::ParserHelpers::TokenIterator::getTokenName (it.currentTokenType);

            it.skip();
        }
    }
    catch (jit::ParserHelpers::CodeLocation::Error& e)
    {
        return e.toString();
    }

    return {};
}
} // namespace ExpressionHelpers

JitExpression::JitExpression (const juce::String& expression, jit::DebugHandler* handler)
{
    errorMessage = ExpressionHelpers::checkSingleExpression (expression);

    if (errorMessage.isNotEmpty())
        return;

    const auto text = "double get(double input){ return " + expression + ";}";

    {
        // The error has to be read before the compiler goes out of scope; memory and obj are
        // members and outlive it.
        jit::Compiler compiler (memory);
        obj = compiler.compileJitObject (text);
        errorMessage = compiler.getLastError();
    }

    if (errorMessage.isEmpty())
    {
        f = obj.getFunction (jit::Identifier ("get"));

        if (handler != nullptr)
            memory.addDebugHandler (handler);
    }
    else
    {
        f = {};
    }
}

JitExpression::~JitExpression()
{
    // The entry point is dropped before the object it was fetched from.
    f = {};
    obj = {};
}

// Works on plain text without parsing: "Math.sin(input)" becomes "omath::sin(input)".
juce::String JitExpression::convertToCppCode (const juce::String& expression)
{
    return expression.replace ("Math.", "omath::", false);
}

} // namespace tumo
