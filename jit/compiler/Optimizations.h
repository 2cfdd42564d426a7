#pragma once

#include "jit/compiler/BaseCompiler.h"

#include <functional>

namespace tumo
{
namespace jit
{

namespace OptimizationIds
{
extern const juce::Identifier ConstantFolding;
extern const juce::Identifier Inlining;
extern const juce::Identifier DeadCodeElimination;
extern const juce::Identifier BinaryOpOptimisation;
} // namespace OptimizationIds

// The four optimisations. Only constant folding rewrites the tree so far, and only as far as
// constant expressions need it: operators, comparisons, logic, negation and casts of constants.

class ConstExprEvaluator : public OptimizationPass
{
public:
    juce::Identifier getName() const override { return OptimizationIds::ConstantFolding; }
    void reset() override { symbols.clear(); }
    /** Replaces an operation whose operands are all constant by its value, computed as the
        generated code would (integer division by 0 gives 0, INT_MIN / -1 gives INT_MIN). */
    bool optimise (BaseCompiler* compiler, BaseScope* scope, Operations::Statement::Ptr statement) override;

    /** Only a node whose first operand is a constant can fold. */
    bool mayOptimise (const Operations::Statement& s) const noexcept override;

private:
    juce::Array<TypedSymbol> symbols;
};

class BinaryOpOptimizer : public OptimizationPass
{
public:
    BinaryOpOptimizer() : currentSymbol (QualifiedId::null(), TypeDesc (Types::Void)) {}

    juce::Identifier getName() const override { return OptimizationIds::BinaryOpOptimisation; }
    bool optimise (BaseCompiler*, BaseScope*, Operations::Statement::Ptr) override { return false; }
    bool canChangeTree() const noexcept override { return false; }

private:
    TypedSymbol currentSymbol;
    Operations::Statement::Ptr special;
};

class DeadcodeEliminator : public OptimizationPass
{
public:
    juce::Identifier getName() const override { return OptimizationIds::DeadCodeElimination; }
    bool optimise (BaseCompiler*, BaseScope*, Operations::Statement::Ptr) override { return false; }
    bool canChangeTree() const noexcept override { return false; }
};

class FunctionInliner : public OptimizationPass
{
public:
    juce::Identifier getName() const override { return OptimizationIds::Inlining; }

    // Calls are inlined when a function body is compiled, not by a rewrite of the tree here.
    bool optimise (BaseCompiler*, BaseScope*, Operations::Statement::Ptr) override { return false; }
    bool canChangeTree() const noexcept override { return false; }
};

/** Creates optimisations by identifier. */
class OptimizationFactory
{
public:
    struct Entry
    {
        juce::Identifier id;
        std::function<BaseCompiler::OptimizationPassBase*()> create;
    };

    OptimizationFactory();

    /** A new optimisation for the id, or null for an unknown one. */
    BaseCompiler::OptimizationPassBase* createOptimization (const juce::Identifier& id) const;

    const juce::Array<Entry>& getEntries() const noexcept { return entries; }

private:
    juce::Array<Entry> entries;
};

} // namespace jit
} // namespace tumo
