#pragma once

#include "jit/compiler/JitObject.h"
#include "jit/scopes/GlobalScope.h"

#include <memory>

namespace tumo
{

namespace jit
{
/** The parameter names of a program: the text of every function id that begins with "set",
    from after that "set", in function-list order (overloads once each). */
juce::StringArray getParameterNames (const JitObject& obj);

/** The setter "set" + name when it returns void and takes one double; empty otherwise. */
FunctionSignature getParameterFunction (const juce::String& name, const JitObject& obj);
} // namespace jit

/** The callbacks a code node calls, fetched once per compile by their fixed names and
    signatures; a function with another signature counts as absent. The audio thread only calls
    the stored entry points. */
class CallbackCollection
{
public:
    enum CallbackTypes
    {
        Channel = 0,
        Frame,
        Sample,
        numCallbackTypes,
        Inactive = -1
    };

    struct Listener
    {
        virtual ~Listener() { masterReference.clear(); }
        virtual void initialised (CallbackCollection& c) = 0;
        virtual void prepareCalled (double sampleRate, int blockSize, int numChannels) = 0;

        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    CallbackCollection();
    ~CallbackCollection();

    /** Fills every slot from obj, then tells the listener. A program compiled to take its class
        data (Compiler::setClassDataPassedToFunctions) gets a copy of its own here, as the
        compile left the data, unless one was handed over with useDataCopy: the calls then work
        on that copy, so that one compiled program serves many collections. Allocates. */
    void setupCallbacks();

    /** A block for obj's class data (see setupCallbacks), filled from the compile, to be taken
        by the next setupCallbacks; made where allocating is fine, installed without allocating. */
    using DataCopy = std::unique_ptr<char[]>;
    static DataCopy makeDataCopy (const jit::JitObject& obj);
    void useDataCopy (DataCopy copy) noexcept { pendingData = std::move (copy); }

    /** The class data the calls work on: the collection's copy, or null when the program
        addresses its own. */
    void* getData() const noexcept { return data; }

    /** Calls a function of obj with the arguments, and with the collection's class data when
        the function takes it. The function must have an entry point. */
    template <typename R, typename... Args>
    R call (const jit::FunctionSignature& f, Args... args) const noexcept
    {
        if (f.takesDataBlock)
            return reinterpret_cast<R (*) (Args..., void*)> (f.functionPointer) (args..., data);

        return reinterpret_cast<R (*) (Args...)> (f.functionPointer) (args...);
    }

    /** Runs prepare, then reset, then tells the listener; nothing for an unprepared node
        (sample rate -1, no samples or no channels). */
    void prepare (double sampleRate, int blockSize, int numChannels);

    /** With block processing the first of Channel, Frame, Sample with an entry point; else the
        first of Frame, Sample, Channel; Inactive when none has one. */
    CallbackTypes getBestCallback (bool forBlockProcessing) const;

    juce::String getBestCallbackName (int index) const;
    static juce::String getCallbackName (int type);

    void setListener (Listener* l) { listener = l; }

    int bestCallback[2] = { Inactive, Inactive };
    jit::JitObject obj;
    jit::FunctionSignature callbacks[numCallbackTypes];
    jit::FunctionSignature resetFunction, prepareFunction, eventFunction, unusedFunction;
    juce::Array<std::pair<jit::Identifier, jit::FunctionSignature>> parameters;
    juce::WeakReference<Listener> listener;

private:
    static char* alignedData (char* block) noexcept;

    DataCopy ownData, pendingData;
    void* data = nullptr;

    JUCE_DECLARE_NON_COPYABLE (CallbackCollection)
};

/** One maths expression over `input`, compiled into double get (double input). The text must
    be one expression: a text that would end the wrapper and add code of its own is refused. An
    invalid expression passes its input through. */
class JitExpression : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<JitExpression>;

    JitExpression (const juce::String& expression, jit::DebugHandler* handler);
    ~JitExpression() override;

    bool isValid() const noexcept { return f.functionPointer != nullptr; }
    juce::String getErrorMessage() const { return errorMessage; }

    double getValue (double input) const noexcept
    {
        if (f.functionPointer == nullptr)
            return input;

        return reinterpret_cast<double (*) (double)> (f.functionPointer) (input);
    }

    /** Every "Math." becomes "omath::" (case-sensitive). */
    static juce::String convertToCppCode (const juce::String& expression);

private:
    juce::String errorMessage;
    jit::GlobalScope memory;
    jit::JitObject obj;
    jit::FunctionSignature f;

    JUCE_DECLARE_NON_COPYABLE (JitExpression)
};

} // namespace tumo
