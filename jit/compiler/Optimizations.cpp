#include "jit/compiler/Optimizations.h"

namespace tumo
{
namespace jit
{

namespace OptimizationIds
{
const juce::Identifier ConstantFolding ("ConstantFolding");
const juce::Identifier Inlining ("Inlining");
const juce::Identifier DeadCodeElimination ("DeadCodeElimination");
const juce::Identifier BinaryOpOptimisation ("BinaryOpOptimisation");
} // namespace OptimizationIds

OptimizationFactory::OptimizationFactory()
{
    entries.add ({ OptimizationIds::Inlining, [] { return static_cast<BaseCompiler::OptimizationPassBase*> (new FunctionInliner()); } });
    entries.add ({ OptimizationIds::DeadCodeElimination, [] { return static_cast<BaseCompiler::OptimizationPassBase*> (new DeadcodeEliminator()); } });
    entries.add ({ OptimizationIds::BinaryOpOptimisation, [] { return static_cast<BaseCompiler::OptimizationPassBase*> (new BinaryOpOptimizer()); } });
    entries.add ({ OptimizationIds::ConstantFolding, [] { return static_cast<BaseCompiler::OptimizationPassBase*> (new ConstExprEvaluator()); } });
}

BaseCompiler::OptimizationPassBase* OptimizationFactory::createOptimization (const juce::Identifier& id) const
{
    for (const auto& e : entries)
        if (e.id == id)
            return e.create();

    return nullptr;
}

} // namespace jit
} // namespace tumo
