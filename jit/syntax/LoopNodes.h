#pragma once

#include "jit/syntax/Statement.h"

#include <memory>

namespace tumo
{
namespace jit
{

class LoopEmitterBase;

namespace Operations
{

class StatementBlock;

/** for (Type name : target) body: a range loop over every element of a span, a dyn or a block.
    Children: the target and the body. Pass 4 settles the kind and the iterator's type (an auto
    iterator takes the element type) and whether the element is loaded into the iterator at
    the start of every iteration; pass 14 lets a loop emitter of the kind write the loop. A
    target of another type runs nothing. */
class Loop : public Expression,
             public ConditionalBranch
{
public:
    enum LoopType
    {
        Undefined = 0,
        Span,
        Dyn,
        Block
    };

    Loop (Location l, const TypedSymbol& iterator, Expression::Ptr target, Statement::Ptr body);
    ~Loop() override;

    TypeDesc getTypeInfo() const override { return TypeDesc (Types::Void); }
    void process (BaseCompiler* compiler, BaseScope* scope) override;
    Statement::Ptr clone (Location l) const override;
    juce::Identifier getStatementId() const override;
    bool mayActWhileResolving() const noexcept override { return false; }

    /** Adds "LoopType", "LoadIterator" and "Iterator". */
    juce::ValueTree toValueTree() const override;

    StatementBlock* getLoopBlock() const;

    TypedSymbol iterator;
    bool loadIterator = true;

    /** Written "&": the iterator names its element. One by value is a copy taken at the start
        of each iteration, even when the body writes the elements another way. */
    bool iteratorByReference = false;
    int loopType = Undefined;
    std::unique_ptr<LoopEmitterBase> loopEmitter;

private:
    void settleType (BaseCompiler* compiler);
    void decideLoadIterator();
    void generateCode (BaseCompiler* compiler, BaseScope* scope);
};

/** break or continue: a jump to the end of the innermost enclosing loop or of its current
    iteration. */
class ControlFlowStatement : public Expression
{
public:
    ControlFlowStatement (Location l, bool isBreak);

    TypeDesc getTypeInfo() const override { return TypeDesc (Types::Void); }
    void process (BaseCompiler* compiler, BaseScope* scope) override;
    Statement::Ptr clone (Location l) const override { return new ControlFlowStatement (l, isBreak); }
    juce::Identifier getStatementId() const override;
    bool mayActWhileResolving() const noexcept override { return false; }

    /** The enclosing loop set in pass 7, while it still encloses the statement; null once an
        optimisation removed it. */
    Loop* getParentLoop() const;

    bool isBreak;

    /** Only compared with the ancestors, never followed by itself: the loop may be gone. */
    Loop* parentLoop = nullptr;
};

} // namespace Operations
} // namespace jit
} // namespace tumo
