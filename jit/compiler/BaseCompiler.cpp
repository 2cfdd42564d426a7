#include "jit/compiler/BaseCompiler.h"

#include "jit/compiler/Optimizations.h"
#include "jit/types/CachedCast.h"
#include "jit/types/SpanType.h"

namespace tumo
{
namespace jit
{

BaseCompiler::ScopedPassSwitcher::ScopedPassSwitcher (BaseCompiler* c, Pass p)
    : compiler (c), previous (c != nullptr ? c->getCurrentPass() : ParsingClassStatements)
{
    if (c != nullptr)
        c->setCurrentPass (p);
}

BaseCompiler::ScopedPassSwitcher::~ScopedPassSwitcher()
{
    if (auto* c = compiler.get())
        c->setCurrentPass (previous);
}

BaseCompiler::BaseCompiler (NamespaceHandler& handler) : namespaceHandler (handler)
{
    ComplexType::Ptr float4 = new SpanType (TypeDesc (Types::Float), 4);
    float4->aliasId = QualifiedId::fromString ("float4");
    namespaceHandler.registerComplexType (float4);
}

BaseCompiler::~BaseCompiler()
{
    masterReference.clear();
}

juce::String BaseCompiler::getPassName (Pass p)
{
    switch (p)
    {
        case ParsingClassStatements: return "Parsing class statements";
        case OptimizationStage1:     return "Optimization Stage 1";
        case ResolvingSymbols:       return "Resolving symbols";
        case CheckingTypes:          return "Checking Types";
        case OptimizationStage2:     return "Optimization Stage 2";
        case ParsingFunctions:       return "Parsing Functions";
        case CompilingFunctions:     return "Compiling Functions";
        case OptimizationStage3:     return "Optimization Stage 3";
        case AllocatingRegisters:    return "Allocating Registers";
        case GeneratingAssemblyCode: return "Generating assembly code";
        default:                     return {};
    }
}

void BaseCompiler::setCurrentPass (Pass p)
{
    currentPass = p;
    ++passNumber;

    // The pass name would go to the log as a PassMessage, a level that never writes anything:
    // making the name for every pass switch would be spent for nothing.
}

void BaseCompiler::logMessage (MessageType level, const juce::String& text)
{
    auto* target = logger.get();

    if (target == nullptr || static_cast<int> (level) > verbosity)
        return;

    juce::String line;

    switch (level)
    {
        case PassMessage:
        case ProcessMessage:        return;
        case Error:                 line = "ERROR: "; break;
        case Warning:               line = "WARNING: "; break;
        case VerboseProcessMessage: line = "-- "; break;
        case AsmJitMessage:
        default:                    break;
    }

    target->logMessage (line + text + "\n");
}

void BaseCompiler::executePass (Pass p, BaseScope* scope, Operations::Statement* tree)
{
    Operations::Statement::Ptr statement (tree);

    if (statement == nullptr)
        return;

    ++numTreeChanges;

    if (! isOptimizationPass (p))
    {
        setCurrentPass (p);
        statement->process (this, scope);
        return;
    }

    if (passes.isEmpty())
        return;

    setCurrentPass (p);
    const auto numStatements = statement->getNumChildStatements();

    for (int i = 0; i < numStatements; ++i)
    {
        for (auto* o : passes)
            o->reset();

        if (auto child = statement->getChildStatement (i))
            optimize (child.get(), scope, true);
    }
}

void BaseCompiler::optimize (Operations::Statement* s, BaseScope* scope, bool useCompilerList)
{
    Operations::Statement::Ptr statement (s);

    if (statement == nullptr)
        return;

    if (useCompilerList)
    {
        runOptimizations (statement, scope, passes, true);
        return;
    }

    OptimizationFactory factory;
    juce::OwnedArray<OptimizationPassBase> fixedList;
    fixedList.add (factory.createOptimization (OptimizationIds::BinaryOpOptimisation));
    auto* folding = factory.createOptimization (OptimizationIds::ConstantFolding);
    fixedList.add (folding);

    // A static constant is a value, not code: there is no conversion of generated code for its
    // folds to agree with.
    if (auto* evaluator = dynamic_cast<ConstExprEvaluator*> (folding))
        evaluator->setFoldsEveryValue (true);
    runOptimizations (statement, scope, fixedList, false);
}

namespace
{
bool optimisationCanChangeTree (BaseCompiler::OptimizationPassBase* o, BaseCompiler::Pass stage) noexcept
{
    auto* treeOptimization = o != nullptr ? o->asTreeOptimization() : nullptr;
    return treeOptimization == nullptr || (treeOptimization->canChangeTree() && treeOptimization->mayOptimiseInStage (stage));
}
} // namespace

void BaseCompiler::runOptimizations (Operations::Statement::Ptr statement, BaseScope* scope,
                                     juce::OwnedArray<OptimizationPassBase>& list, bool logRepeats)
{
    // An error thrown out of a sweep leaves no restart behind for the next walk, and the
    // recording as the enclosing sweep (if any) had it.
    struct SweepState
    {
        ~SweepState()
        {
            c.restartingSweep = false;
            c.recordingSweep = wasRecording;
            c.sweepVisits.resize (base);
        }

        BaseCompiler& c;
        const bool wasRecording;
        const size_t base;
    } sweepState { *this, recordingSweep, sweepVisits.size() };

    restartingSweep = false;
    const auto base = sweepState.base;

    for (;;)
    {
        bool swept = false;
        bool changed = false;

        for (auto* o : list)
        {
            currentOptimization = o;

            if (swept && ! optimisationCanChangeTree (o, getCurrentPass()))
                continue;

            if (! swept)
            {
                // The walk records the nodes it offers; one that changes nothing leaves the same
                // nodes for the next optimisation, in the same order.
                sweepVisits.resize (base);
                recordingSweep = true;
                statement->process (this, scope);
                recordingSweep = sweepState.wasRecording;
                swept = true;
            }
            else
            {
                offerRecordedVisits (o, base);
            }

            if (restartingSweep)
            {
                changed = true;
                break;
            }
        }

        if (! changed)
            return;

        restartingSweep = false;

        // The text is made only for a log that takes it: most sweeps end in a repeat.
        if (logRepeats && isLogging (VerboseProcessMessage))
            logMessage (VerboseProcessMessage, "Repeat optimizations");
    }
}

void BaseCompiler::offerRecordedVisits (OptimizationPassBase* o, size_t first)
{
    auto* optimization = o != nullptr ? o->asTreeOptimization() : nullptr;

    if (optimization == nullptr)
        return;

    // By index: an optimisation may run a sweep of its own, which appends and removes visits.
    const auto end = sweepVisits.size();

    for (auto i = first; i < end; ++i)
    {
        const auto v = sweepVisits[i];

        if (optimization->mayOptimise (*v.node) && v.node->isAttached() && optimization->optimise (this, v.scope, v.node))
        {
            ++numTreeChanges;
            restartingSweep = true;
            return;
        }
    }
}

} // namespace jit
} // namespace tumo
