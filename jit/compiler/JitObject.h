#pragma once

#include "devtools/debug/ApiProvider.h"
#include "jit/compiler/ClassCompiler.h"

namespace tumo
{
namespace jit
{

class GlobalScope;

/** A handle of one compiled program. Copies share the compiled class, which (with its code and
    data) lives until the last handle is gone, also after the compiler that made it. A handle
    without a class answers every query with the empty result. */
class JitObject : public ovra::ApiProviderBase
{
public:
    JitObject() = default;
    explicit JitObject (JitCompiledFunctionClass::Ptr c) : functionClass (std::move (c)) {}

    JitObject (const JitObject&) = default;
    JitObject& operator= (const JitObject&) = default;
    ~JitObject() override = default;

    bool isValid() const noexcept { return functionClass != nullptr; }

    /** The first class-level function of that name; empty (no entry point) when none. */
    FunctionSignature getFunction (const Identifier& name) const;
    FunctionSignature getFunction (const QualifiedId& id) const;

    juce::Array<QualifiedId> getFunctionIds() const;

    /** "Api" with the documentation of the class's functions, then the global "Console". */
    juce::ValueTree createValueTree() const;

    int getNumDebugObjects() const override;
    ovra::DebugInformationBase* getDebugInformation (int index) const override;
    void getColourAndLetterForType (int type, juce::Colour& colour, char& letter) const override;

    JitCompiledFunctionClass* getCompiledClass() const noexcept { return functionClass.get(); }

private:
    JitCompiledFunctionClass::Ptr functionClass;
};

/** Turns program text into compiled objects, in one global scope whose objects are known
    symbols of every compile. */
class Compiler
{
public:
    using Tokeniser = CompileLogTokeniser;

    explicit Compiler (GlobalScope& memory);
    ~Compiler();

    /** A failed compile still gives a handle (to a class without usable functions): check
        getLastError. */
    JitObject compileJitObject (const juce::String& code);

    /** Empty after success, "Line N: message" after a failure. */
    juce::String getLastError() const;

    void setDebugHandler (DebugHandler* handler);
    void registerVariadicType (VariadicSubType::Ptr type);
    ComplexType::Ptr getComplexType (const QualifiedId& id) const;
    ComplexType::Ptr registerExternalComplexType (ComplexType::Ptr type);

    /** The dump of the last compile's tree; empty when there is none. The bodies of functions
        are left out of it when setFunctionBodiesKept (false) was called before the compile
        (unless "Inlining" keeps them for their calls anyway). */
    juce::String getAST() const;

    /** Why the last compile's program has no C++ form that gives the same results, for a code
        node's export; empty when it has one. C++ has no operator for a float or double
        remainder ("%"), and its int division and remainder trap where a value of 0 (or -1
        under INT_MIN) gives 0 here: such an operation whose divisor is not a constant other
        than 0 and -1 is named with its line. Needs the bodies kept (setFunctionBodiesKept). */
    juce::String findOperationWithoutCppForm() const;

    /** "; function " + signature + "\n" + listing, for each compiled function; empty when the
        listing is switched off. */
    juce::String getAssemblyCode() const;

    /** Whether compiles write the assembly listing (on by default). Formatting it costs a good
        part of the compile time, so callers that never read it can switch it off. */
    void setAssemblyListing (bool shouldCreate) noexcept;

    /** Whether compiled functions keep their bodies' trees for getAST (on by default). Callers
        that never read the dump can switch it off: a long function's compile then holds about a
        third less memory at its peak. */
    void setFunctionBodiesKept (bool shouldKeep) noexcept;

    /** Whether compiled functions take the address of their class data as their last argument
        (off by default: the code addresses the compile's own block). On, one compiled program
        serves any number of copies of its data (JitCompiledFunctionClass::copyInitialDataTo),
        as a polyphonic code node's voices; the host passes the copy with every call. */
    void setClassDataPassedToFunctions (bool shouldPass) noexcept;

    NamespaceHandler& getNamespaceHandler() noexcept { return handler; }
    ClassCompiler& getClassCompiler() noexcept { return *compiler; }

private:
    NamespaceHandler handler;

    // What the handler held before and after the last compile: the next one removes what that
    // compile added, so a reused compiler does not grow (and no program sees another's names).
    NamespaceHandler::Snapshot beforeLastCompile, afterLastCompile;
    bool hasCompiled = false;

    juce::String lastCode;
    std::unique_ptr<ClassCompiler> compiler;

    JUCE_DECLARE_NON_COPYABLE (Compiler)
};

} // namespace jit
} // namespace tumo
