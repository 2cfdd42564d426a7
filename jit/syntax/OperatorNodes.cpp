/*
 * Takes the operator nodes through the compiler's passes: operands are processed first, types are
 * settled or refused in the type check, and the code generation pass turns the operands' registers
 * into a result left in reg, where the enclosing node picks it up. Logic operators and the ternary
 * differ, as their operands may run on one path only, so the emitter gets the whole node instead
 * of finished registers. Much of the rest decides who owns a register: a result may overwrite an
 * operand's register only if nothing reads that operand again.
 */
#include "jit/syntax/OperatorNodes.h"

#include "jit/scopes/BaseScope.h"
#include "jit/syntax/BlockNodes.h"
#include "jit/syntax/CastNodes.h"
#include "jit/syntax/NodeHelpers.h"
#include "jit/syntax/ValueNodes.h"
#include "jit/types/CachedCast.h"

namespace tumo
{
namespace jit
{
namespace Operations
{

using namespace NodeHelpers;

namespace
{
// A null operand adds no child, so operands after it would move down one index. The methods below
// therefore test what they fetch for null.
void addOperatorOperand (Statement& node, const Expression::Ptr& e)
{
    if (e != nullptr)
        node.addStatement (e.get());
}
} // namespace

// BinaryOp -------------------------------------------------------------------------------------

namespace
{
/** Whether the operation's result is a temporary it made or took over from its own left
    operand: nothing else names that register. */
bool holdsTemporary (const Expression* e, const AssemblyRegister* r)
{
    // Walks down the left side for as long as each operation's result is this same register. For
    // (a * b + c) - d, the sum took over the product's temporary and has usesTempRegister false;
    // one step further down the product has it true, so the subtraction may reuse the register
    // too.
    for (auto* op = cachedCast<const BinaryOp> (e); op != nullptr && op->reg.get() == r; op = cachedCast<const BinaryOp> (e))
    {
        if (op->usesTempRegister)
            return true;

        e = op->getSubExpr (0);
    }

    // A conversion's result ((float) i * 2.0f) is made for the operation alone, as an inner
    // operation's is: carried on, it saves a copy and a virtual register.
    auto* cast = cachedCast<const Cast> (e);
    return cast != nullptr && cast->madeTemporary && cast->reg.get() == r;
}
} // namespace

// Tells whether a variable's own register may be overwritten with the result. The reference must
// be marked as the last use and must still be bound to the left register. When both operands are
// one register, as in x * x, the answer is no.
bool BinaryOp::isDyingLocal (const VariableReference* ref, const AssemblyRegister& left, const AssemblyRegister& right)
{
    if (ref == nullptr || ! ref->isLastUse || ref->reg.get() != &left || &left == &right)
        return false;

    const auto* scope = left.getScope();

    // The register must be a loaded, named local of a function or nested scope, with no memory,
    // reference or global behind it that the overwriting could touch. One failed test is enough to
    // send the variable to the copying branch of process().
    return scope != nullptr && (scope->getScopeType() == BaseScope::Function || scope->getScopeType() == BaseScope::Nested)
           && left.state == AssemblyRegister::InRegister && left.hasRegister() && ! left.isAnonymous() && ! left.isIter && ! left.dirty
           && ! left.hasCustomMemoryLocation && ! left.hasOwnDataMemory() && ! left.isImmediate() && left.numMemoryReferences == 0
           && ! left.isGlobalVariableRegister() && ! left.type.isRef && ! left.isSimd4Float();
}

BinaryOp::BinaryOp (Location l, const Expression::Ptr& left, const Expression::Ptr& right, TokenType op_) : Expression (l), op (op_)
{
    addOperatorOperand (*this, left);
    addOperatorOperand (*this, right);
}

TypeDesc BinaryOp::getTypeInfo() const
{
    auto* left = getSubExpr (0);
    return left != nullptr ? left->getTypeInfo() : TypeDesc();
}

// Only operands and operator are copied. The register and the two flags describe generated code,
// so the clone starts without them and gets its own when it is processed.
Statement::Ptr BinaryOp::clone (Location l) const
{
    return new BinaryOp (l, cloneExpression (getSubExpr (0), l), cloneExpression (getSubExpr (1), l), op);
}

juce::Identifier BinaryOp::getStatementId() const
{
    static const juce::Identifier id ("BinaryOp");
    return id;
}

juce::ValueTree BinaryOp::toValueTree() const
{
    auto v = Expression::toValueTree();
    v.setProperty ("OpType", JitTokens::getTokenText (op), nullptr);
    v.setProperty ("UseTempRegister", usesTempRegister, nullptr);
    return v;
}

// The type check pass compares the operand types; the code generation pass picks the result
// register, brings the left value into it if needed, applies the right one and then lets go of the
// operands. Other passes end after the base class has done its part.
void BinaryOp::process (BaseCompiler* compiler, BaseScope* scope)
{
    if (isRestartingSweep (compiler))
        return;

    const bool generating = isPass (compiler, BaseCompiler::GeneratingAssemblyCode);

    // While generating, a logic operator must not have both operands written up front, since the
    // right one may be skipped at run time. emitLogicOp() gets the node and the scope to place
    // them itself.
    if (isLogicOp() && generating)
        Statement::process (compiler, scope);
    else
        Expression::process (compiler, scope);

    // Asked a second time because processing the operands can itself lead to a restart, after
    // which this node's work would rest on a tree about to be swept again.
    if (isRestartingSweep (compiler))
        return;

    if (compiler == nullptr || getParent() == nullptr)
        return;

    if (isPass (compiler, BaseCompiler::CheckingTypes))
    {
        // Logic operators ask for int operands; the arithmetic ones pass a default type and so
        // name none of their own.
        checkAndSetType (compiler, 0, isLogicOp() ? TypeDesc (Types::Integer) : TypeDesc());
        return;
    }

    if (! generating)
        return;

    auto gen = makeGenerator (*this, compiler, getType());

    if (isLogicOp())
    {
        // The right side runs on one path only: class data it reaches first is set up before.
        preallocateVariableRegistersBeforeBranching (getChildStatement (1), compiler, scope);
        gen.emitLogicOp (*this, op, compiler, scope);
        return;
    }

    auto left = getSubRegister (0);
    auto right = getSubRegister (1);

    if (left == nullptr || right == nullptr)
        throwError ("Can't generate the operands");

    // A temporary of an inner operation carries on as this operation's result, however many
    // operations down the left side it was made ((a * b + c * d) + e * f - g reuses one).
    if (holdsTemporary (getSubExpr (0), left.get()))
        left->flagForReuse();

    // An enclosing operation reads both flags after this one is done, through holdsTemporary() and
    // the in-place test below, so they are cleared before a branch is chosen and tell of this run
    // alone.
    usesTempRegister = false;
    worksInPlace = false;
    bool applied = false;
    auto* leftOp = cachedCast<BinaryOp> (getSubExpr (0));

    // A register that holds memory (an element or member read before and found again by its
    // address) writes what it holds back there: it never becomes the result.
    if (left->canBeReused() && ! left->hasCustomMemoryLocation)
    {
        reg = left;
        reg->setUsed();
    }
    else if (reg == nullptr && isDyingLocal (asReference (getSubExpr (0)), *left, *right))
    {
        // A local no later code reads is the result in place, instead of a copy in a temporary.
        reg = left;
        worksInPlace = true;
    }
    else if (reg == nullptr && leftOp != nullptr && leftOp->worksInPlace && leftOp->reg == left && left != right)
    {
        // And so is the local an operation down the left side worked on ((x * a + b) * c).
        reg = left;
        // Passing the flag on keeps the chain going: usesTempRegister stays false here, so
        // holdsTemporary() would not recognise the register for the next operation up.
        worksInPlace = true;
    }
    else if (reg == nullptr)
    {
        gen.emitComment ("temp register for binary op");
        reg = acquireResultRegister (compiler, scope, getTypeInfo());
        usesTempRegister = true;
        // True means the register already holds the finished product, so both the copy of the left
        // operand and the operation below are left out.
        applied = gen.emitProductOfConstant (op, reg, left, right);

        if (! applied)
            gen.emitStore (reg, left);
    }

    // The operation works on the result register itself, which has to hold the left value by now:
    // for a - b it holds a, then b is taken from it.
    if (! applied)
        gen.emitBinaryOp (op, reg, right);

    // Operands are released only after the last instruction that reads them, and never when the
    // register is the result, which the enclosing node has yet to read.
    if (right != reg)
    {
        RegisterPool::releaseImmediate (right.get());
        right->releaseIfConsumed();
    }

    if (left != reg)
        RegisterPool::releaseImmediate (left.get());
}

// Compare --------------------------------------------------------------------------------------

Compare::Compare (Location l, const Expression::Ptr& left, const Expression::Ptr& right, TokenType op_) : Expression (l), op (op_)
{
    addOperatorOperand (*this, left);
    addOperatorOperand (*this, right);
}

Statement::Ptr Compare::clone (Location l) const
{
    return new Compare (l, cloneExpression (getSubExpr (0), l), cloneExpression (getSubExpr (1), l), op);
}

juce::Identifier Compare::getStatementId() const
{
    static const juce::Identifier id ("Comparison");
    return id;
}

juce::ValueTree Compare::toValueTree() const
{
    auto v = Expression::toValueTree();
    v.setProperty ("OpType", JitTokens::getTokenText (op), nullptr);
    return v;
}

// Brings both operands to one type in the type check pass, then writes an int result from
// registers of that type in the code generation pass.
void Compare::process (BaseCompiler* compiler, BaseScope* scope)
{
    if (isRestartingSweep (compiler))
        return;

    Expression::process (compiler, scope);

    if (isRestartingSweep (compiler))
        return;

    auto* left = getSubExpr (0);
    auto* right = getSubExpr (1);

    if (compiler == nullptr || getParent() == nullptr || left == nullptr || right == nullptr)
        return;

    if (isPass (compiler, BaseCompiler::CheckingTypes))
    {
        if (left->getType() != right->getType())
        {
            // The left operand's type wins: with an int on the left, 2.5f on the right is compared
            // as 2. The old right operand now lies below the Cast, so getSubRegister (1) later
            // yields the converted value.
            replaceChildStatement (1, new Cast (location, right, left->getType()));
            logMessage (compiler, BaseCompiler::Warning, "Implicit cast to int for comparison");
        }

        return;
    }

    if (! isPass (compiler, BaseCompiler::GeneratingAssemblyCode))
        return;

    auto l = getSubRegister (0);
    auto r = getSubRegister (1);

    if (l == nullptr || r == nullptr)
        throwError ("Can't generate the operands");

    auto gen = makeGenerator (*this, compiler, Types::Integer);
    reg = acquireResultRegister (compiler, scope, TypeDesc (Types::Integer));

    {
        // The result is an int, but the comparison has to be made in the operands' type. The
        // generator is switched for this block only; the left type stands for both since the type
        // check made them equal.
        AsmCodeGenerator::ScopedTypeSwitch sts (gen, left->getType());
        gen.emitCompare (op, reg, l, r);
    }

    // Both operands have been read by now. Anonymous registers are offered for reuse, while those
    // of variables keep their values.
    l->flagForReuseIfAnonymous();
    r->flagForReuseIfAnonymous();
    RegisterPool::releaseImmediate (l.get());
    RegisterPool::releaseImmediate (r.get());
}

// LogicalNot -----------------------------------------------------------------------------------

LogicalNot::LogicalNot (Location l, const Expression::Ptr& operand) : Expression (l)
{
    addOperatorOperand (*this, operand);
}

Statement::Ptr LogicalNot::clone (Location l) const
{
    return new LogicalNot (l, cloneExpression (getSubExpr (0), l));
}

juce::Identifier LogicalNot::getStatementId() const
{
    static const juce::Identifier id ("LogicalNot");
    return id;
}

void LogicalNot::process (BaseCompiler* compiler, BaseScope* scope)
{
    if (isRestartingSweep (compiler))
        return;

    Expression::process (compiler, scope);

    if (isRestartingSweep (compiler))
        return;

    auto* operand = getSubExpr (0);

    if (compiler == nullptr || getParent() == nullptr || operand == nullptr)
        return;

    // Unlike a comparison, which casts a differing operand, a logical not inserts no conversion: a
    // float or double operand is an error.
    if (isPass (compiler, BaseCompiler::CheckingTypes) && operand->getType() != Types::Integer)
        throwError ("Wrong type for logic operation");

    if (! isPass (compiler, BaseCompiler::GeneratingAssemblyCode))
        return;

    auto gen = makeGenerator (*this, compiler, Types::Integer);
    auto r = operand->reg;

    if (r == nullptr)
        throwError ("Can't generate the operand");

    // A named value (a variable) keeps its value, and so does memory an anonymous value still
    // reads from (the value of a wrap is read where the wrap lives) and a reserved temporary
    // (the argument an inlined body reads as its parameter, every time it names it): the
    // result goes into a register of its own.
    if (! r->isAnonymous() || r->isMemoryLocation() || r->hasCustomMemoryLocation || r->isIter)
    {
        // The inversion works on the register it is given, so without this copy !flag would change
        // flag itself.
        auto copy = acquireResultRegister (compiler, scope, TypeDesc (Types::Integer));
        gen.emitStore (copy, r);
        r = copy;
    }

    // An anonymous int that passed the tests above is inverted where it lies, which spares a
    // register.
    reg = gen.emitLogicalNot (r);
}

// Negation -------------------------------------------------------------------------------------

Negation::Negation (Location l, Expression::Ptr operand) : Expression (l)
{
    addOperatorOperand (*this, operand);
}

TypeDesc Negation::getTypeInfo() const
{
    auto* operand = getSubExpr (0);
    return operand != nullptr ? operand->getTypeInfo() : TypeDesc();
}

Statement::Ptr Negation::clone (Location l) const
{
    return new Negation (l, cloneExpression (getSubExpr (0), l));
}

juce::Identifier Negation::getStatementId() const
{
    static const juce::Identifier id ("Negation");
    return id;
}

void Negation::process (BaseCompiler* compiler, BaseScope* scope)
{
    if (isRestartingSweep (compiler))
        return;

    Expression::process (compiler, scope);

    if (isRestartingSweep (compiler))
        return;

    // isPass() is false for a null compiler, so no separate test is needed before the compiler is
    // used below.
    if (! isPass (compiler, BaseCompiler::GeneratingAssemblyCode) || getParent() == nullptr)
        return;

    auto operand = getSubRegister (0);

    if (operand == nullptr)
        throwError ("Can't generate the operand");

    auto gen = makeGenerator (*this, compiler, getType());
    // The negated value always gets a register of its own, so -x leaves x as it was and the
    // operand can be offered for reuse afterwards if it is anonymous.
    reg = acquireResultRegister (compiler, scope, getTypeInfo());
    gen.emitNegation (reg, operand);
    operand->flagForReuseIfAnonymous();
}

// TernaryOp ------------------------------------------------------------------------------------

TernaryOp::TernaryOp (Location l, const Expression::Ptr& condition, const Expression::Ptr& trueValue, const Expression::Ptr& falseValue) : Expression (l)
{
    addOperatorOperand (*this, condition);
    addOperatorOperand (*this, trueValue);
    addOperatorOperand (*this, falseValue);
}

// The settled resultType isn't handed to the copy, which settles its own when it goes through the
// type check.
Statement::Ptr TernaryOp::clone (Location l) const
{
    return new TernaryOp (l, cloneExpression (getSubExpr (0), l), cloneExpression (getSubExpr (1), l), cloneExpression (getSubExpr (2), l));
}

juce::Identifier TernaryOp::getStatementId() const
{
    static const juce::Identifier id ("TernaryOp");
    return id;
}

// Follows the same plan as a logic operator: outside code generation the operands are processed as
// usual, while generating they are left to emitTernaryOp(), so that only the chosen value is
// computed at run time.
void TernaryOp::process (BaseCompiler* compiler, BaseScope* scope)
{
    if (isRestartingSweep (compiler))
        return;

    const bool generating = isPass (compiler, BaseCompiler::GeneratingAssemblyCode);

    if (generating)
        Statement::process (compiler, scope);
    else
        Expression::process (compiler, scope);

    if (isRestartingSweep (compiler))
        return;

    if (compiler == nullptr || getParent() == nullptr)
        return;

    // The check starts at child 1, the first of the two values; child 0 is the condition and has
    // no say in the result's type.
    if (isPass (compiler, BaseCompiler::CheckingTypes))
        resultType = checkAndSetType (compiler, 1, resultType);

    if (generating)
    {
        // Each value runs on one path only: class data they reach first is set up before.
        preallocateVariableRegistersBeforeBranching (getChildStatement (1), compiler, scope);
        // Both values are prepared before the emitter writes any branch. Set up inside one path,
        // class data would be missing whenever the other path ran.
        preallocateVariableRegistersBeforeBranching (getChildStatement (2), compiler, scope);
        reg = makeGenerator (*this, compiler, getType()).emitTernaryOp (*this, compiler, scope);
    }
}

// Increment ------------------------------------------------------------------------------------

UnaryOp::UnaryOp (Location l, Expression::Ptr operand) : Expression (l)
{
    addOperatorOperand (*this, operand);
}

Increment::Increment (Location l, Expression::Ptr target, bool isPreInc_, bool isDecrement_)
    : UnaryOp (l, target), isPreInc (isPreInc_), isDecrement (isDecrement_)
{
}

TypeDesc Increment::getTypeInfo() const
{
    auto* target = getSubExpr (0);
    return target != nullptr ? target->getTypeInfo() : TypeDesc();
}

Statement::Ptr Increment::clone (Location l) const
{
    return new Increment (l, cloneExpression (getSubExpr (0), l), isPreInc, isDecrement);
}

juce::Identifier Increment::getStatementId() const
{
    static const juce::Identifier id ("Increment");
    return id;
}

juce::ValueTree Increment::toValueTree() const
{
    auto v = Expression::toValueTree();
    v.setProperty ("IsPre", isPreInc, nullptr);
    v.setProperty ("IsDec", isDecrement, nullptr);
    return v;
}

// The type check pass refuses operands that can't be counted up or down; the code generation pass
// changes the target's register and chooses which value the expression itself has.
void Increment::process (BaseCompiler* compiler, BaseScope* scope)
{
    if (isRestartingSweep (compiler))
        return;

    Expression::process (compiler, scope);

    if (isRestartingSweep (compiler))
        return;

    if (compiler == nullptr || getParent() == nullptr)
        return;

    if (isPass (compiler, BaseCompiler::CheckingTypes))
    {
        // Looks at the direct operand only, which is enough to refuse an increment applied
        // straight to another one, such as ++(i++).
        if (dynamic_cast<Increment*> (getSubExpr (0)) != nullptr)
            throwError ("Can't combine incrementors");

        if (getType() != Types::Integer)
            throwError ("Can't increment non integer variables.");
    }

    if (! isPass (compiler, BaseCompiler::GeneratingAssemblyCode))
        return;

    auto target = getSubRegister (0);

    if (target == nullptr)
        throwError ("Can't generate the operand");

    auto gen = makeGenerator (*this, compiler, getType());

    if (isPreInc)
    {
        gen.emitIncrement (nullptr, target, true, isDecrement);
        // The result is the target's register, not a copy: with i at 5, --i makes both i and the
        // expression 4.
        reg = target;
    }
    else
    {
        // The old value needs a register apart from the target's: with i at 5, i++ leaves 5 here
        // and 6 in i.
        reg = acquireResultRegister (compiler, scope, TypeDesc (Types::Integer));
        gen.emitIncrement (reg, target, false, isDecrement);
    }
}

} // namespace Operations
} // namespace jit
} // namespace tumo
