#pragma once

#include "jit/compiler/BaseCompiler.h"
#include "jit/parser/JitTokens.h"
#include "jit/types/AddressPairTable.h"

#include <functional>

namespace tumo
{
namespace jit
{

namespace Operations
{
class Assignment;
class BinaryOp;
class DotOperator;
class FunctionCall;
} // namespace Operations

namespace OptimizationIds
{
extern const Identifier ConstantFolding;
extern const Identifier Inlining;
extern const Identifier DeadCodeElimination;
extern const Identifier BinaryOpOptimisation;
} // namespace OptimizationIds

// The four optimisations. Constant folding and the binary-operation optimiser rewrite the tree;
// every rewrite keeps what the generated code computes for the program (a division by a constant
// becomes a multiplication by its reciprocal, which may differ in the last place), so enabling
// them never changes a result otherwise.

class ConstExprEvaluator : public OptimizationPass
{
public:
    Identifier getName() const override { return OptimizationIds::ConstantFolding; }
    void reset() override { warnedSymbols.clearQuick(); }

    /** Replaces what is known at compile time by an immediate: operations, comparisons, logic
        and casts of constants, maths calls and class constants, dead branches and logic with
        one constant operand. Values are computed as the generated code would (integer division
        by 0 gives 0, INT_MIN / -1 gives INT_MIN, a float remainder is fmod). */
    bool optimise (BaseCompiler* compiler, BaseScope* scope, Operations::Statement::Ptr statement) override;

    /** A node whose first operand is a constant, a logic operation whose second one is, or a
        member access of the first stage. */
    bool mayOptimise (const Operations::Statement& s) const noexcept override;

    /** For the evaluation of a static constant, which has no generated code to agree with:
        every value folds. Otherwise a floating-point result that a later conversion to int
        would treat otherwise than the generated code (NaN, beyond the int range) stays
        unfolded. */
    void setFoldsEveryValue (bool shouldFoldEveryValue) noexcept { foldsEveryValue = shouldFoldEveryValue; }

    /** The call's value when it calls a maths function (never a random one) with constant
        arguments; null otherwise. */
    Operations::Expression::Ptr evalConstMathFunction (Operations::FunctionCall& call) const;

    /** The value of a constant of a built-in object class (Math.PI), or of a maths call through
        it; null otherwise. */
    Operations::Expression::Ptr evalDotOperator (BaseScope* scope, Operations::DotOperator& access) const;

    /** The constant converted to the native type, as the type check converts literals; null
        when the expression is no constant. */
    Operations::Expression::Ptr evalCast (Operations::Expression& e, Types::ID type) const;

    /** The operation of two constants ("+", "-", "*", "/", "%", the comparisons, "&&", "||");
        null unless both are constant. */
    Operations::Expression::Ptr evalBinaryOp (Operations::Expression& left, Operations::Expression& right, TokenType op) const;

private:
    bool foldBranch (BaseCompiler* compiler, Operations::Statement& s) const;
    bool foldLogicWithOneConstant (BaseCompiler* compiler, Operations::BinaryOp& op) const;
    void warnAboutConstantValue (BaseCompiler* compiler, BaseScope* scope, Operations::Assignment& a);

    /** Null for a floating-point value the generated code could convert otherwise. */
    Operations::Expression::Ptr makeImmediate (const Operations::Statement& at, const TypedValue& v) const;

    juce::Array<QualifiedId> warnedSymbols;
    bool foldsEveryValue = false;
};

class BinaryOpOptimizer : public OptimizationPass
{
public:
    BinaryOpOptimizer() : currentSymbol (QualifiedId::null(), TypeDesc (Types::Void)) {}

    Identifier getName() const override { return OptimizationIds::BinaryOpOptimisation; }

    /** Stage 1: a subtraction or division by a constant becomes an addition or multiplication,
        else a constant left operand of "+" or "*" moves right. Stage 2: the same for compound
        assignments, and x = x op y becomes x op= y. */
    bool optimise (BaseCompiler* compiler, BaseScope* scope, Operations::Statement::Ptr statement) override;

    /** Binary operations, and assignments in the second stage. */
    bool mayOptimise (const Operations::Statement& s) const noexcept override;

    /** Rewrites "-" and "/" of a constant on the parent of left (the operation, or the
        assignment whose target left is); a constant divisor 0 is the error "Division by zero". */
    bool simplifyOp (BaseCompiler* compiler, Operations::Expression& left, Operations::Expression& right, TokenType op) const;

    /** Moves a constant left operand of a commutative operator to the right. */
    bool swapIfBetter (Operations::BinaryOp& op, BaseCompiler* compiler) const;

    /** Whether the expression is, or contains, a reference to the held symbol. */
    bool isAnyChildSymbol (Operations::Expression& e) const;

private:
    bool makeSelfAssignment (BaseCompiler* compiler, Operations::Assignment& a);

    TypedSymbol currentSymbol;
    juce::WeakReference<BaseScope> currentScope;
};

class DeadcodeEliminator : public OptimizationPass
{
public:
    Identifier getName() const override { return OptimizationIds::DeadCodeElimination; }

    /** Stage 2 only: a constant standing alone in a block becomes a no-op, and so does the
        store to a local whose name nothing else in its tree mentions ("Unused variable ", a
        warning written without a line, except in the copy of an inlined function, which was
        warned about where it is defined). A stored value with an effect (a call, an increment,
        a checked element read) stays as a statement of its own. Class members, parameters,
        loop iterators, members reached through an object and stores inside a memory reference
        are never touched. */
    bool optimise (BaseCompiler* compiler, BaseScope* scope, Operations::Statement::Ptr statement) override;

    /** Immediates and assignments of the second stage. */
    bool mayOptimise (const Operations::Statement& s) const noexcept override;
    bool mayOptimiseInStage (BaseCompiler::Pass stage) const noexcept override { return stage == BaseCompiler::OptimizationStage2; }

private:
    bool removeUnusedStore (BaseCompiler* compiler, BaseScope* scope, Operations::Assignment& a);

    /** Whether more than one variable reference below top names the id. The references of the
        whole tree are counted once (a walk of the tree for each store made a function of n
        locals take n walks of n statements) and again after a change of the tree. */
    bool isReferencedTwice (BaseCompiler* compiler, const Operations::Statement* top, const QualifiedId& id);

    const Operations::Statement* countedTree = nullptr;
    unsigned countedChanges = 0;
    // One flat block (a map of vectors cost two allocations per local, scattered over the heap).
    AddressPairTable<std::pair<QualifiedId, int>> referenceCounts;
};

class FunctionInliner : public OptimizationPass
{
public:
    Identifier getName() const override { return OptimizationIds::Inlining; }

    /** In every optimisation stage: an if statement without else whose true branch ends in a
        return on every path takes the statements after it in its block as its else branch (a
        block named as the parser names anonymous blocks, sharing the scope they were declared
        in), leaving no-ops in their places; not below maxNestedElseBlocks such blocks. Calls are
        inlined by the function node, not here. */
    bool optimise (BaseCompiler* compiler, BaseScope* scope, Operations::Statement::Ptr statement) override;

    /** If statements without else. */
    bool mayOptimise (const Operations::Statement& s) const noexcept override;

    /** Whether control cannot leave the statement but by a return: a return, a block (not an
        inlined body) with such a statement, or an if whose two branches are such. A loop, an
        if without else and everything else can end normally. */
    static bool returnsOnEveryPath (const Operations::Statement* s);

    /** How many else blocks of this pass may enclose an if that it rewrites. */
    static constexpr int maxNestedElseBlocks = 32;
};

/** Creates optimisations by identifier. */
class OptimizationFactory
{
public:
    struct Entry
    {
        Identifier id;
        std::function<BaseCompiler::OptimizationPassBase*()> create;
    };

    OptimizationFactory();

    /** A new optimisation for the id, or null for an unknown one. */
    BaseCompiler::OptimizationPassBase* createOptimization (const Identifier& id) const;

    const juce::Array<Entry>& getEntries() const noexcept { return entries; }

private:
    juce::Array<Entry> entries;
};

} // namespace jit
} // namespace tumo
