#pragma once

#include "jit/compiler/NamespaceHandler.h"
#include "jit/scopes/DebugHandlers.h"
#include "jit/syntax/Statement.h"
#include "jit/types/AddressPairTable.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace tumo
{
namespace jit
{

struct OptimizationPass;
class ClassCompiler;

namespace Operations
{
class VariableReference;
} // namespace Operations

/** What the passes of one compile share: the pass now running, the log and its verbosity, the
    optimisations and the namespace handler. The driver runs one pass per call; in the
    optimisation stages it sweeps the optimisations over each top-level statement and starts the
    sweep again after every change. */
class BaseCompiler
{
public:
    enum Pass
    {
        ParsingClassStatements = 0,
        ParsingComplexTypes,
        CalculatingDataSize,
        OptimizationStage1,
        AllocatingData,
        InitialisingData,
        ResolvingSymbols,
        CheckingTypes,
        OptimizationStage2,
        UnusedPass,
        ParsingFunctions,
        CompilingFunctions,
        OptimizationStage3,
        AllocatingRegisters,
        GeneratingAssemblyCode,
        numPasses
    };

    enum MessageType
    {
        Error = 0,
        Warning,
        PassMessage,
        ProcessMessage,
        VerboseProcessMessage,
        AsmJitMessage
    };

    struct OptimizationPassBase
    {
        virtual ~OptimizationPassBase() = default;
        virtual Identifier getName() const = 0;
        virtual void reset() {}

        /** The pass as a tree optimisation, null otherwise: asked at every node in the
            optimisation stages, where a dynamic_cast costs more than the rest of the visit. */
        virtual OptimizationPass* asTreeOptimization() noexcept { return nullptr; }
    };

    /** Guards a pass switch: restores the previous pass on leaving, unless the compiler is gone. */
    struct ScopedPassSwitcher
    {
        ScopedPassSwitcher (BaseCompiler* c, Pass p);
        ~ScopedPassSwitcher();

        juce::WeakReference<BaseCompiler> compiler;
        Pass previous;

        JUCE_DECLARE_NON_COPYABLE (ScopedPassSwitcher)
    };

    /** Registers the built-in type float4 with the handler. */
    explicit BaseCompiler (NamespaceHandler& handler);
    virtual ~BaseCompiler();

    /** The compiler as a class compiler, else null: the same as a dynamic_cast, without its
        cost for every node that emits code and asks for the asmjit compiler. */
    virtual ClassCompiler* asClassCompiler() noexcept { return nullptr; }

    Pass getCurrentPass() const noexcept { return currentPass; }

    /** Stores the pass. (Its name belongs to the log level PassMessage, which writes nothing.) */
    void setCurrentPass (Pass p);

    static bool isOptimizationPass (Pass p) noexcept
    {
        return p == OptimizationStage1 || p == OptimizationStage2 || p == OptimizationStage3;
    }

    static juce::String getPassName (Pass p);

    /** Prefix + text + "\n" to the logger, for a level up to the verbosity; levels 2 and 3
        write nothing; without a logger nothing happens. */
    void logMessage (MessageType level, const juce::String& text);

    /** Whether logMessage would write a message of that level: the text of one is not worth
        making otherwise. */
    bool isLogging (MessageType level) const noexcept
    {
        return level != PassMessage && level != ProcessMessage && static_cast<int> (level) <= verbosity && logger.get() != nullptr;
    }

    /** One pass over a tree. An optimisation stage without optimisations does nothing (the
        pass number stays); otherwise each top-level statement gets its own optimisation run. */
    void executePass (Pass p, BaseScope* scope, Operations::Statement* tree);

    /** Sweeps the optimisations over the statement until a whole sweep changes nothing: the
        compiler's own list, or the constant-expression list (binary operations, then folding)
        made for this call. */
    void optimize (Operations::Statement* statement, BaseScope* scope, bool useCompilerList);

    void setLogger (DebugHandler* h) { logger = h; }

    /** A register of that type for that scope from the pool. */
    AssemblyRegister::Ptr getRegFromPool (BaseScope* scope, const TypeDesc& type) { return registerPool.acquireRegister (scope, type); }

    /** The first reference of every variable in pre-order of one tree, found in one walk and
        kept for the pass it was made in (register allocation and code generation ask it for
        every reference, and do not add references). Keys are made by the references. */
    struct FirstReferences
    {
        const Operations::Statement* root = nullptr;
        int passNumber = -1;

        /** The first reference of each variable by its final identifier's text and its scope:
            no text is built and no node allocated per variable, and a probe reads no node, as
            a function of thousands of locals walks it twice. */
        AddressPairTable<const Operations::Statement*> table;
    };

    FirstReferences firstReferences;
    int passNumber = 0;

    /** What emitting a block learns about its native locals before it emits them: kept from
        block to block, so that a compile of many functions does not allocate it again for each
        body (a block reads it before any of its statements is emitted, and a nested block
        starts over with it). */
    struct BlockLocals
    {
        struct Local
        {
            Operations::VariableReference* definition;
            int lastStatement;
            bool kept;
            // A parameter of the function the block is the body of: definition is its first
            // reference, and its value comes from the caller.
            bool isParameter = false;
        };

        /** A statement "T x = local op value" that names that local only there. */
        struct LastUse
        {
            int statement;
            int local;
            Operations::VariableReference* reference;
        };

        std::vector<Local> locals;
        AddressPairTable<int> localsByName;
        std::vector<int> named;
        std::vector<LastUse> lastUses;

        /** The locals given up after each statement, of every block being emitted: a block
            appends its own after those of the blocks around it and takes them off when done. */
        std::vector<std::pair<int, Operations::VariableReference*>> releases;

        /** The nodes of a statement still to be met by the walk before it is emitted. */
        std::vector<Operations::Statement*> nodesToVisit;
    };

    BlockLocals blockLocals;

    RegisterPool registerPool;

    /** The most virtual registers one function of this compiler's compiles handed to asmjit,
        whose allocator checks every one of them at every instruction. */
    int mostVirtualRegistersInAFunction = 0;

    /** The most bytes of objects (local spans and structs, copies of objects passed by value)
        one function keeps on its stack. The code runs on the caller's thread, whose stack an
        audio host sizes for itself: a function beyond it is refused ("Stack frame too large"). */
    static constexpr uint64_t maxStackBytesPerFunction = 1024u * 1024u;

    /** The bytes of objects the function being compiled keeps on its stack so far, and that
        function (the asmjit function node: counting starts again for the next one). */
    uint64_t stackBytesOfFunction = 0;
    const void* stackBytesFunction = nullptr;

    NamespaceHandler& namespaceHandler;
    OptimizationPassBase* currentOptimization = nullptr;

    /** Set by the node whose optimisation changed the tree: the walk of the sweep returns from
        every node without doing more, and the driver starts the sweep again and clears it. */
    bool restartingSweep = false;

    /** A node a sweep offered to its optimisation, with the scope it was processed in. */
    struct SweepVisit
    {
        Operations::Statement* node;
        BaseScope* scope;
    };

    /** While set, every node a sweep offers to its optimisation is appended to sweepVisits: the
        tree a sweep leaves unchanged is then offered to the next optimisations in the same
        order without walking it again (a walk costs several times the offers). */
    bool recordingSweep = false;
    std::vector<SweepVisit> sweepVisits;

    /** Counts the changes optimisations make and the passes that may change the tree
        otherwise: what an optimisation learnt of the tree stays true while the count stays. */
    unsigned numTreeChanges = 0;

    /** Set while a function body fresh from the parser has its names bound: bodies are inlined
        in the type check, after that pass, so no name of it can belong to an inlined body and
        the walk up its parents for one is spared at every reference. */
    bool bindingParsedBody = false;

    /** Set while binding a parsed body by the first node met there that may act in the passes
        that initialise data and resolve symbols: a body without one skips them (a walk of the
        body each, for nothing). */
    bool parsedBodyActsWhileResolving = false;

    juce::OwnedArray<OptimizationPassBase> passes;
    int verbosity = 6;
    Pass currentPass = ParsingClassStatements;
    juce::WeakReference<DebugHandler> logger;

private:
    void runOptimizations (Operations::Statement::Ptr statement, BaseScope* scope, juce::OwnedArray<OptimizationPassBase>& list, bool logRepeats);

    /** Offers the recorded visits from index first on to the optimisation, in order, as a walk
        of the unchanged tree would; sets restartingSweep at the first change. */
    void offerRecordedVisits (OptimizationPassBase* o, size_t first);

    JUCE_DECLARE_WEAK_REFERENCEABLE (BaseCompiler)
    JUCE_DECLARE_NON_COPYABLE (BaseCompiler)
};

/** Whether the walk of an optimisation sweep is returning to its driver after a change: a
    node's process does nothing more once it is. */
inline bool isRestartingSweep (const BaseCompiler* compiler) noexcept
{
    return compiler != nullptr && compiler->restartingSweep;
}

/** An optimisation: answers true when it changed the tree (and then has made the change). */
struct OptimizationPass : public BaseCompiler::OptimizationPassBase
{
    virtual bool optimise (BaseCompiler* compiler, BaseScope* scope, Operations::Statement::Ptr statement) = 0;

    /** False for an optimisation that cannot change a tree yet (its optimise always answers
        false): after another optimisation has swept the statement without a change, its own
        sweep would only repeat the same visits, so the driver leaves it out. */
    virtual bool canChangeTree() const noexcept { return true; }

    /** False when optimise would surely answer false for the node without changing anything:
        asked first at every node, so that most nodes are passed by without the reference and
        the call optimise takes. */
    virtual bool mayOptimise (const Operations::Statement&) const noexcept { return true; }

    /** False for an optimisation stage in which mayOptimise answers false at every node: once
        another optimisation has swept the statement in that stage, the driver leaves this one
        out, as its sweep would only repeat the same visits. */
    virtual bool mayOptimiseInStage (BaseCompiler::Pass) const noexcept { return true; }

    OptimizationPass* asTreeOptimization() noexcept final { return this; }

    /** Puts a no-op at the statement's location into the statement's place in its parent: the
        statement leaves the tree. */
    static void replaceWithNoop (Operations::Statement::Ptr statement);
};

} // namespace jit
} // namespace tumo
