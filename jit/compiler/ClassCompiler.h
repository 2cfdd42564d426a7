#pragma once

#include "jit/compiler/BaseCompiler.h"
#include "devtools/debug/DebugInformation.h"
#include "jit/scopes/ClassScope.h"

#include <asmjit/x86.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>
#include <vector>

namespace tumo
{
namespace jit
{

/** What a compile hands out: the class scope of the compiled class, which owns the runtime
    with the machine code of every function and the data table with the functions and the class
    data. Shared by the handles given to callers; it lives until the last one is gone. */
class JitCompiledFunctionClass : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<JitCompiledFunctionClass>;

    JitCompiledFunctionClass (BaseScope* parentScope, const QualifiedId& classId)
        : classScope (std::make_unique<ClassScope> (parentScope, classId)) {}

    ~JitCompiledFunctionClass() override;

    ClassScope* getClassScope() const noexcept { return classScope.get(); }

    /** The first class-level function with the id's final identifier, in definition order; an
        empty description (no entry point) when there is none. */
    FunctionSignature getFunction (const QualifiedId& id) const;

    juce::Array<QualifiedId> getFunctionIds() const;
    juce::String dumpTable() const;

    /** Whether the functions take the address of their class data as their last argument, so
        that one compiled class serves several copies of its data. */
    bool takesDataBlock() const noexcept { return dataPassedToFunctions; }

    /** Remembers the class data as the compile left it (before any function ran) and marks the
        functions as taking their data; the compiler calls it at the end of such a compile. */
    void keepInitialData();

    /** The size of one copy of the class data (at least 16 bytes, a multiple of 16). */
    size_t getDataCopySize() const noexcept { return initialData.size(); }

    /** Writes the class data as the compile left it into a block of getDataCopySize() bytes,
        16-byte aligned: pointers into the compile's block (a dyn bound to a span of the class
        data) then point into the copy. Nothing for a class compiled for its own block. */
    void copyInitialDataTo (char* block) const;

    juce::OwnedArray<ovra::DebugInformationBase> debugObjects;

private:
    std::unique_ptr<ClassScope> classScope;
    std::vector<char> initialData;
    bool dataPassedToFunctions = false;

    JUCE_DECLARE_NON_COPYABLE (JitCompiledFunctionClass)
};

/** Compiles the top level of a class body and hands out the compiled class. Compile errors end
    as a failed lastResult and one "ERROR: " log line, never as an exception. */
class ClassCompiler : public BaseCompiler
{
public:
    /** Creates the optimisations the global scope above lists (unknown ids are ignored). */
    ClassCompiler (BaseScope* parentScope, NamespaceHandler& handler, const QualifiedId& instanceId);
    ~ClassCompiler() override;

    ClassCompiler* asClassCompiler() noexcept override { return this; }

    /** Parses and compiles; the class is handed out (the caller owns it) also after an error.
        The parser reads the text up to its terminator: length is the text's size as the caller
        knows it. */
    JitCompiledFunctionClass* compileCode (ParserHelpers::CodeLocation code, int length);

    /** The passes after parsing: 1 and 2, the class data block, then 4, 5, 3, 6, 7, 9, 8, 10
        and 11. */
    void runClassPasses (ClassScope* classScope, SyntaxTree* tree);

    /** The class the next compile fills. */
    JitCompiledFunctionClass* getFunctionClass() const noexcept { return lastFunctionClass.get(); }

    std::unique_ptr<JitCompiledFunctionClass> lastFunctionClass;

    /** The asmjit compiler of the function being compiled; set by the function that compiles
        itself, null between functions. */
    asmjit::x86::Compiler* asmCompiler = nullptr;

    /** The code holder and asmjit compiler the functions of a compile are emitted with, one
        function after the other: asmjit's arenas keep the memory they grew to between functions
        instead of going back to the heap (some ten large blocks a function). Taken at the first
        function from those the last compiles left, or made; a function that fails drops them,
        since asmjit may be left inside it. */
    struct FunctionEmitter
    {
        asmjit::CodeHolder code;
        std::unique_ptr<asmjit::x86::Compiler> compiler;

        /** The bytes asmjit's arenas hold for the next functions. */
        size_t getNumHeldBytes() const noexcept;

        /** One an earlier compile left, or null. */
        static std::unique_ptr<FunctionEmitter> takeSpare();

        /** Kept for the next compile, unless enough are kept or it holds more than
            maxSpareBytes; otherwise its memory goes back to the heap now. */
        static void keepSpare (std::unique_ptr<FunctionEmitter> emitter);

        static constexpr int maxSpares = 2;
        static constexpr size_t maxSpareBytes = size_t (64) << 20;
    };

    std::unique_ptr<FunctionEmitter> functionEmitter;
    juce::String assembly;

    /** Whether the functions write their listing into assembly. */
    bool createAssemblyListing = true;

    /** Whether a function keeps its body's tree once its code is emitted, for the tree's dump.
        Off, a body nothing inlines is let go before asmjit allocates the function's registers:
        a long function's compile then needs about a third less memory at its peak. */
    bool keepFunctionBodies = true;

    /** Whether the functions take the address of their class data as their last argument
        instead of addressing the compile's own block (Compiler::setClassDataPassedToFunctions). */
    bool classDataPassedToFunctions = false;

    /** The UTF-8 size of assembly, kept so that growing it needs no walk over the text. */
    size_t assemblyNumBytes = 0;

    /** Appends UTF-8 text of known size to assembly, which grows by doubling. */
    void appendToListing (const char* utf8, size_t numBytes);

    /** Appends asmjit's 8-bit listing text: ASCII, as it nearly always is, as it is; other text
        as juce::String reads a char pointer. */
    void appendAsmjitListing (const char* text, size_t numBytes);
    juce::Result lastResult = juce::Result::ok();
    juce::WeakReference<BaseScope> parentScope;
    QualifiedId instanceId;
    SyntaxTree::Ptr syntaxTree;
};

/** Colours the compile log: errors, warnings, pass lines, process and verbose lines. */
class CompileLogTokeniser : public juce::CodeTokeniser
{
public:
    int readNextToken (juce::CodeDocument::Iterator& source) override;
    juce::CodeEditorComponent::ColourScheme getDefaultColourScheme() override;
};

} // namespace jit
} // namespace tumo
