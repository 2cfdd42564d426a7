#include "jit/compiler/Optimizations.h"

#include "jit/scopes/ClassScope.h"
#include "jit/scopes/GlobalScope.h"
#include "jit/scopes/MathFunctions.h"
#include "jit/scopes/RootClassData.h"
#include "jit/syntax/NodeHelpers.h"
#include "jit/syntax/Nodes.h"
#include "jit/types/CachedCast.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

namespace tumo
{
namespace jit
{

namespace OptimizationIds
{
const Identifier ConstantFolding ("ConstantFolding");
const Identifier Inlining ("Inlining");
const Identifier DeadCodeElimination ("DeadCodeElimination");
const Identifier BinaryOpOptimisation ("BinaryOpOptimisation");
} // namespace OptimizationIds

namespace FoldingHelpers
{
using namespace Operations;

bool isConstant (const Statement* s)
{
    // The virtual check first: most nodes are not immediates. Every sweep of every pass asks
    // this of the nodes it meets, so the cast is the cached one.
    return s != nullptr && s->isConstExpr() && cachedCast<const Immediate> (s) != nullptr;
}

TypedValue constantOf (const Statement* s)
{
    return dynamic_cast<const Expression*> (s)->getConstExprValue();
}

bool isNative (Types::ID t)
{
    return t == Types::Integer || t == Types::Float || t == Types::Double;
}

/** The constant as the int the generated code works with: the type check converts a literal
    operand of a logic operation so (NaN and values beyond the range give INT_MIN). */
bool asInt (const TypedValue& v, int& result)
{
    if (! isNative (v.getType()))
        return false;

    result = NodeHelpers::convertConstant (v, Types::Integer).toInt();
    return true;
}

/** Whether converting the value to int in generated code gives what converting the constant
    gives (both answer INT_MIN for NaN and values beyond the range; kept as the guard of the
    folds that convert). */
bool convertsToIntAsGeneratedCode (const TypedValue& v)
{
    if (v.getType() != Types::Float && v.getType() != Types::Double)
        return true;

    const auto d = std::trunc (v.toDouble());
    return ! std::isnan (d) && d >= -2147483648.0 && d <= 2147483647.0;
}

int foldInt (int a, int b, TokenType op)
{
    const auto wide = [] (long long v) { return static_cast<int> (static_cast<unsigned int> (v)); };

    switch (op)
    {
        case JitTokens::plus: return wide (static_cast<long long> (a) + b);
        case JitTokens::minus: return wide (static_cast<long long> (a) - b);
        case JitTokens::times: return wide (static_cast<long long> (a) * b);
        case JitTokens::divide: return b == 0 ? 0 : (b == -1 ? wide (-static_cast<long long> (a)) : a / b);
        case JitTokens::modulo: return (b == 0 || b == -1) ? 0 : a % b;
        default: return 0;
    }
}

template <typename T>
T foldFloating (T a, T b, TokenType op)
{
    switch (op)
    {
        case JitTokens::plus: return a + b;
        case JitTokens::minus: return a - b;
        case JitTokens::times: return a * b;
        case JitTokens::divide: return a / b;
        case JitTokens::modulo: return std::fmod (a, b);
        default: return T();
    }
}

template <typename T>
int compareValues (T a, T b, TokenType op)
{
    switch (op)
    {
        case JitTokens::greaterThan: return a > b;
        case JitTokens::greaterThanOrEqual: return a >= b;
        case JitTokens::lessThan: return a < b;
        case JitTokens::lessThanOrEqual: return a <= b;
        case JitTokens::equals: return a == b;
        case JitTokens::notEquals: return a != b;
        default: return 0;
    }
}

bool isComparison (TokenType op)
{
    return op == JitTokens::greaterThan || op == JitTokens::greaterThanOrEqual || op == JitTokens::lessThan
        || op == JitTokens::lessThanOrEqual || op == JitTokens::equals || op == JitTokens::notEquals;
}

bool isArithmetic (TokenType op)
{
    return op == JitTokens::plus || op == JitTokens::minus || op == JitTokens::times || op == JitTokens::divide || op == JitTokens::modulo;
}

/** op of two constants as the generated code computes it; false when it does not apply. */
bool foldBinary (const TypedValue& l, const TypedValue& r, TokenType op, TypedValue& result)
{
    if (op == JitTokens::logicalAnd || op == JitTokens::logicalOr)
    {
        int a = 0, b = 0;

        if (! asInt (l, a) || ! asInt (r, b))
            return false;

        result = TypedValue (op == JitTokens::logicalAnd ? (a != 0 && b != 0 ? 1 : 0) : (a != 0 || b != 0 ? 1 : 0));
        return true;
    }

    if (! isNative (l.getType()) || ! isNative (r.getType()))
        return false;

    if (isComparison (op))
    {
        // The right operand takes the left one's type, as in the type check.
        const auto type = l.getType();
        const auto rc = NodeHelpers::convertConstant (r, type);

        if (type == Types::Integer)
            result = TypedValue (compareValues (l.toInt(), rc.toInt(), op));
        else if (type == Types::Float)
            result = TypedValue (compareValues (l.toFloat(), rc.toFloat(), op));
        else
            result = TypedValue (compareValues (l.toDouble(), rc.toDouble(), op));

        return true;
    }

    if (! isArithmetic (op))
        return false;

    // The last operand's type decides, as in the type check.
    const auto type = r.getType();
    const auto lc = NodeHelpers::convertConstant (l, type);

    if (type == Types::Integer)
        result = TypedValue (foldInt (lc.toInt(), r.toInt(), op));
    else if (type == Types::Float)
        result = TypedValue (foldFloating (lc.toFloat(), r.toFloat(), op));
    else
        result = TypedValue (foldFloating (lc.toDouble(), r.toDouble(), op));

    return true;
}

/** Whether evaluating the expression can change nothing (no call, store, increment or checked
    element read): only then may it be skipped or evaluated at another time. */
bool hasNoSideEffects (Statement* s)
{
    if (s == nullptr)
        return true;

    if (cachedCast<VariableReference> (s) != nullptr)
    {
        // A member of an object is read through an expression of its own.
        auto* v = cachedCast<VariableReference> (s);

        if (v->getObjectExpression() != nullptr && ! hasNoSideEffects (v->getObjectExpression()))
            return false;
    }
    else if (cachedCast<Cast> (s) != nullptr)
    {
        // A complex type's own conversion is a call.
        auto* operand = cachedCast<Cast> (s)->getSubExpr (0);

        if (operand == nullptr || operand->getTypeInfo().isComplexType())
            return false;
    }
    else if (! (isConstant (s) || cachedCast<InlinedParameter> (s) != nullptr || cachedCast<BinaryOp> (s) != nullptr
                || cachedCast<Compare> (s) != nullptr || cachedCast<LogicalNot> (s) != nullptr || cachedCast<Negation> (s) != nullptr
                || cachedCast<TernaryOp> (s) != nullptr || cachedCast<DotOperator> (s) != nullptr))
    {
        return false;
    }

    for (int i = 0; i < s->getNumChildStatements(); ++i)
        if (! hasNoSideEffects (s->getChildPointer (i)))
            return false;

    return true;
}

/** An operation whose value is already 0 or 1. */
bool isTruthValue (Statement* s)
{
    if (cachedCast<Compare> (s) != nullptr || cachedCast<LogicalNot> (s) != nullptr)
        return true;

    auto* b = cachedCast<BinaryOp> (s);
    return b != nullptr && b->isLogicOp();
}

void swapOperands (Statement& s)
{
    Statement::Ptr left = s.getChildStatement (0);
    Statement::Ptr right = s.getChildStatement (1);
    s.replaceChildStatement (0, right);
    s.replaceChildStatement (1, left);
}

/** A maths routine of T with its constant arguments, computed as the generated code does: the
    float and double abs, min, max and range are instructions there (their inliners), which part
    from the library routines on signed zeros and NaN. */
template <typename T>
T callMathFunction (const FunctionSignature& f, const std::vector<TypedValue>& values)
{
    const auto arg = [&values] (size_t i) {
        if constexpr (std::is_same_v<T, int>)
            return values[i].toInt();
        else if constexpr (std::is_same_v<T, float>)
            return values[i].toFloat();
        else
            return values[i].toDouble();
    };

    if constexpr (! std::is_same_v<T, int>)
    {
        if (f.inliner != nullptr)
        {
            const auto name = f.id.getIdentifier().toString();

            // maxss/maxsd and minss/minsd answer the second operand unless the first is
            // greater (smaller), andps clears the sign bit.
            if (name == "abs")
                return std::abs (arg (0));

            if (name == "max")
                return arg (0) > arg (1) ? arg (0) : arg (1);

            if (name == "min")
                return arg (0) < arg (1) ? arg (0) : arg (1);

            if (name == "range")
            {
                const auto lower = arg (0) > arg (1) ? arg (0) : arg (1);
                return lower < arg (2) ? lower : arg (2);
            }
        }
    }

    switch (values.size())
    {
        case 1: return reinterpret_cast<T (*) (T)> (f.functionPointer) (arg (0));
        case 2: return reinterpret_cast<T (*) (T, T)> (f.functionPointer) (arg (0), arg (1));
        default: return reinterpret_cast<T (*) (T, T, T)> (f.functionPointer) (arg (0), arg (1), arg (2));
    }
}
} // namespace FoldingHelpers

using namespace FoldingHelpers;
using Operations::Expression;
using Operations::Statement;

void OptimizationPass::replaceWithNoop (Statement::Ptr statement)
{
    if (statement != nullptr)
        statement->replaceInParent (new Operations::Noop (statement->location));
}

// ConstExprEvaluator -------------------------------------------------------------------------

bool ConstExprEvaluator::mayOptimise (const Statement& s) const noexcept
{
    const auto n = s.getNumChildStatements();

    if (n == 0)
        return false;

    // An operation, cast, branch, call or assignment of a constant first operand.
    if (isConstant (s.getChildPointer (0)))
        return true;

    if (s.currentPass == BaseCompiler::OptimizationStage1)
        return cachedCast<const Operations::DotOperator> (&s) != nullptr;

    auto* b = n == 2 && isConstant (s.getChildPointer (1)) ? cachedCast<const Operations::BinaryOp> (&s) : nullptr;
    return b != nullptr && b->isLogicOp();
}

Expression::Ptr ConstExprEvaluator::makeImmediate (const Statement& at, const TypedValue& v) const
{
    if (! foldsEveryValue && ! convertsToIntAsGeneratedCode (v))
        return nullptr;

    return new Operations::Immediate (at.location, v);
}

Expression::Ptr ConstExprEvaluator::evalBinaryOp (Expression& left, Expression& right, TokenType op) const
{
    if (! isConstant (&left) || ! isConstant (&right))
        return nullptr;

    const auto l = left.getConstExprValue();
    const auto r = right.getConstExprValue();

    // The type check converts the right operand of a comparison with a cast of generated code.
    if (isComparison (op) && ! foldsEveryValue && l.getType() == Types::Integer && ! convertsToIntAsGeneratedCode (r))
        return nullptr;

    TypedValue result;

    if (! foldBinary (l, r, op, result))
        return nullptr;

    return makeImmediate (left, result);
}

Expression::Ptr ConstExprEvaluator::evalCast (Expression& e, Types::ID type) const
{
    if (! isConstant (&e) || ! isNative (type))
        return nullptr;

    const auto v = e.getConstExprValue();

    if (! isNative (v.getType()))
        return nullptr;

    // Before the type check a cast of a literal is converted as constants are, as the type check
    // itself does; after it, what is left is a cast of generated code.
    if (type == Types::Integer && ! foldsEveryValue && ! convertsToIntAsGeneratedCode (v))
        return nullptr;

    return makeImmediate (e, NodeHelpers::convertConstant (v, type));
}

Expression::Ptr ConstExprEvaluator::evalConstMathFunction (Operations::FunctionCall& call) const
{
    using Operations::FunctionCall;

    if (call.callType != FunctionCall::ApiFunction)
        return nullptr;

    static const QualifiedId mathId = QualifiedId::fromString ("Math");

    if (auto* v = cachedCast<Operations::VariableReference> (call.objectExpression.get()))
        if (v->symbol.id != mathId)
            return nullptr;

    const auto numArgs = call.getNumArguments();

    if (numArgs < 1 || numArgs > 3 || call.function.id != mathId.getChildId (call.function.id.getIdentifier()))
        return nullptr;

    std::vector<TypedValue> values;
    juce::Array<TypeDesc> types;

    for (int i = 0; i < numArgs; ++i)
    {
        auto* a = call.getArgument (i);

        if (! isConstant (a))
            return nullptr;

        values.push_back (a->getConstExprValue());

        if (! isNative (values.back().getType()))
            return nullptr;

        types.add (TypeDesc (values.back().getType()));
    }

    MathFunctions math;

    for (int i = 0; i < math.getNumFunctions(); ++i)
    {
        const auto& f = *math.getFunction (i);

        if (f.id != call.function.id || f.id.toString().contains ("rand") || ! f.matchesArgumentTypes (types))
            continue;

        // Only routines of one native type throughout are called (every one but the random ones).
        const auto type = f.returnType.type;

        if (f.returnType.isComplexType() || ! isNative (type) || f.functionPointer == nullptr || f.objectPointer != nullptr)
            return nullptr;

        for (const auto& t : types)
            if (t.type != type)
                return nullptr;

        switch (type)
        {
            case Types::Integer: return makeImmediate (call, TypedValue (callMathFunction<int> (f, values)));
            case Types::Float: return makeImmediate (call, TypedValue (callMathFunction<float> (f, values)));
            default: return makeImmediate (call, TypedValue (callMathFunction<double> (f, values)));
        }
    }

    return nullptr;
}

Expression::Ptr ConstExprEvaluator::evalDotOperator (BaseScope* scope, Operations::DotOperator& access) const
{
    auto* object = cachedCast<Operations::VariableReference> (access.getObject());

    if (object == nullptr || scope == nullptr)
        return nullptr;

    // The console is an object class of the global scope, the maths class a nested class.
    auto* fc = object->getFunctionClassForSymbol (scope);
    auto* global = scope->getGlobalScope();

    if (fc == nullptr && global != nullptr)
        fc = global->getSubFunctionClass (object->symbol.id);

    if (fc == nullptr || dynamic_cast<ComplexType*> (fc) != nullptr)
        return nullptr;

    if (auto* member = cachedCast<Operations::VariableReference> (access.getMember()))
    {
        const auto id = fc->getClassId().getChildId (member->symbol.id.getIdentifier());
        return fc->hasConstant (id) ? makeImmediate (access, fc->getConstantValue (id)) : nullptr;
    }

    if (auto* call = cachedCast<Operations::FunctionCall> (access.getMember()))
        return evalConstMathFunction (*call);

    return nullptr;
}

bool ConstExprEvaluator::foldBranch (BaseCompiler* compiler, Statement& s) const
{
    // After the type check, so that no error of the removed branch goes unreported and a
    // ternary keeps the type both values were brought to.
    auto* condition = s.getChildPointer (0);

    if (! isConstant (condition))
        return false;

    const auto v = constantOf (condition);
    const bool isTernary = cachedCast<Operations::TernaryOp> (&s) != nullptr;
    bool taken = false;

    // The generated branch tests an int for non-zero, and a float condition of a ternary for
    // anything but 0 (NaN included).
    if (v.getType() == Types::Integer)
        taken = v.toInt() != 0;
    else if (isTernary && (v.getType() == Types::Float || v.getType() == Types::Double))
        taken = v.toDouble() != 0.0;
    else
        return false;

    auto branch = s.getChildStatement (taken ? 1 : 2);

    if (branch == nullptr && isTernary)
        return false;

    // A ternary's value is a copy made where it is evaluated, while a variable operand is read
    // when its operation runs (after a call in the other operand, which may write it): a value
    // that names storage stays a ternary inside an expression. As an assignment's value or a
    // return value nothing runs between the two, and it folds.
    if (isTernary && (cachedCast<Operations::VariableReference> (branch.get()) != nullptr || cachedCast<Operations::DotOperator> (branch.get()) != nullptr
                      || cachedCast<Operations::Subscript> (branch.get()) != nullptr || cachedCast<Operations::MemoryReference> (branch.get()) != nullptr))
    {
        auto* parent = s.getParent();

        if (parent != nullptr && cachedCast<Operations::Assignment> (parent) == nullptr && cachedCast<Operations::ReturnStatement> (parent) == nullptr)
            return false;
    }

    s.logMessage (compiler, BaseCompiler::VerboseProcessMessage, "Remove dead branch");

    if (branch == nullptr)
    {
        replaceWithNoop (&s);
        return true;
    }

    return s.replaceInParent (branch) != nullptr;
}

bool ConstExprEvaluator::foldLogicWithOneConstant (BaseCompiler* compiler, Operations::BinaryOp& op) const
{
    auto* left = op.getSubExpr (0);
    auto* right = op.getSubExpr (1);

    if (left == nullptr || right == nullptr)
        return false;

    if (isConstant (right) && ! isConstant (left))
    {
        // The left operand is then evaluated only when the constant asks for it: it must not
        // matter whether it runs.
        if (! hasNoSideEffects (left))
            return false;

        swapOperands (op);
        return true;
    }

    int value = 0;

    if (! isConstant (left) || isConstant (right) || ! asInt (left->getConstExprValue(), value))
        return false;

    const bool isAnd = op.op == JitTokens::logicalAnd;

    if (isAnd && value == 0)
    {
        op.logMessage (compiler, BaseCompiler::VerboseProcessMessage, "short-circuit constant && op");
        return op.replaceInParent (new Operations::Immediate (op.location, TypedValue (0))) != nullptr;
    }

    if (! isAnd && value != 0)
    {
        op.logMessage (compiler, BaseCompiler::VerboseProcessMessage, "short-circuit constant || op");
        return op.replaceInParent (new Operations::Immediate (op.location, TypedValue (1))) != nullptr;
    }

    // The result is the right operand's truth value.
    Expression::Ptr truth;

    if (isTruthValue (right))
        truth = right;
    else if (! right->getTypeInfo().isComplexType() && right->getTypeInfo().type == Types::Integer)
        truth = new Operations::Compare (right->location, right, new Operations::Immediate (right->location, TypedValue (0)),
                                         JitTokens::notEquals);
    else
        return false;

    op.logMessage (compiler, BaseCompiler::VerboseProcessMessage, "removed constant condition in logic op");
    return op.replaceInParent (truth.get()) != nullptr;
}

void ConstExprEvaluator::warnAboutConstantValue (BaseCompiler* compiler, BaseScope* scope, Operations::Assignment& a)
{
    // A definition of a local: a class variable written once in a function is no constant.
    if (scope == nullptr || scope->getScopeType() == BaseScope::Class || ! a.isFirstAssignment || a.assignmentType != JitTokens::assign
        || ! isConstant (a.getSubExpr (0)) || a.getTargetType() != Operations::Assignment::Variable)
        return;

    auto* target = a.getTargetVariable();
    auto* variableScope = target != nullptr ? target->variableScope.get() : nullptr;

    if (target == nullptr || target->symbol.typeInfo.isConst || target->getObjectExpression() != nullptr
        || (variableScope != nullptr && variableScope->getScopeType() == BaseScope::Class) || warnedSymbols.contains (target->symbol.id))
        return;

    // Once per variable and statement, whatever the answer: counting the writes walks the tree.
    warnedSymbols.add (target->symbol.id);

    // A copy of an inlined function was warned about where the function is defined.
    for (auto* p = a.getParent(); p != nullptr; p = p->getParent())
        if (auto* b = cachedCast<Operations::StatementBlock> (p); b != nullptr && b->isInlinedFunction)
            return;

    if (target->getNumWriteAccesses() == 1)
        a.logMessage (compiler, BaseCompiler::Warning, "const value is declared as non-const");
}

bool ConstExprEvaluator::optimise (BaseCompiler* compiler, BaseScope* scope, Statement::Ptr statement)
{
    using namespace Operations;

    if (compiler == nullptr || statement == nullptr)
        return false;

    const auto pass = compiler->getCurrentPass();

    if (pass != BaseCompiler::OptimizationStage1 && pass != BaseCompiler::OptimizationStage2)
        return false;

    // The rules that need resolved symbols and settled types wait for the second stage.
    const bool typesAreSet = pass == BaseCompiler::OptimizationStage2;
    auto& s = *statement;

    const auto replaceBy = [&] (Expression::Ptr value, const char* message) {
        if (value == nullptr)
            return false;

        if (message != nullptr)
            s.logMessage (compiler, BaseCompiler::VerboseProcessMessage, message);

        return s.replaceInParent (value.get()) != nullptr;
    };

    if (auto* call = cachedCast<FunctionCall> (&s))
        return typesAreSet && replaceBy (evalConstMathFunction (*call), "Remove const Math function call");

    if (auto* dot = cachedCast<DotOperator> (&s))
        return replaceBy (evalDotOperator (scope, *dot), "Remove const dot operator");

    if (cachedCast<IfStatement> (&s) != nullptr || cachedCast<TernaryOp> (&s) != nullptr)
        return typesAreSet && foldBranch (compiler, s);

    if (auto* cast = cachedCast<Cast> (&s))
    {
        auto* operand = cast->getSubExpr (0);
        return operand != nullptr && ! cast->targetType.isComplexType() && replaceBy (evalCast (*operand, cast->targetType.type), nullptr);
    }

    if (auto* a = cachedCast<Assignment> (&s))
    {
        if (typesAreSet)
            warnAboutConstantValue (compiler, scope, *a);

        return false;
    }

    if (auto* c = cachedCast<Compare> (&s))
    {
        auto* l = c->getSubExpr (0);
        auto* r = c->getSubExpr (1);
        return l != nullptr && r != nullptr && replaceBy (evalBinaryOp (*l, *r, c->op), "Folded comparison");
    }

    if (auto* b = cachedCast<BinaryOp> (&s))
    {
        auto* l = b->getSubExpr (0);
        auto* r = b->getSubExpr (1);

        if (l == nullptr || r == nullptr)
            return false;

        if (replaceBy (evalBinaryOp (*l, *r, b->op), "Folded binary op"))
            return true;

        return typesAreSet && b->isLogicOp() && foldLogicWithOneConstant (compiler, *b);
    }

    if (cachedCast<LogicalNot> (&s) != nullptr)
    {
        // "!" takes an int: another constant stays for the type check to refuse.
        auto* operand = s.getChildPointer (0);

        if (! isConstant (operand) || constantOf (operand).getType() != Types::Integer)
            return false;

        return replaceBy (new Immediate (s.location, TypedValue (constantOf (operand).toInt() != 0 ? 0 : 1)), nullptr);
    }

    if (cachedCast<Negation> (&s) != nullptr)
    {
        auto* operand = s.getChildPointer (0);

        if (! isConstant (operand))
            return false;

        const auto v = constantOf (operand);

        switch (v.getType())
        {
            case Types::Integer: return replaceBy (makeImmediate (s, TypedValue (foldInt (0, v.toInt(), JitTokens::minus))), nullptr);
            case Types::Float: return replaceBy (makeImmediate (s, TypedValue (-v.toFloat())), nullptr);
            case Types::Double: return replaceBy (makeImmediate (s, TypedValue (-v.toDouble())), nullptr);
            default: return false;
        }
    }

    return false;
}

// BinaryOpOptimizer --------------------------------------------------------------------------

bool BinaryOpOptimizer::mayOptimise (const Statement& s) const noexcept
{
    if (s.getNumChildStatements() != 2)
        return false;

    // A self assignment needs no constant; the operation rules need a constant operand.
    if (s.currentPass == BaseCompiler::OptimizationStage2 && cachedCast<const Operations::Assignment> (&s) != nullptr)
        return true;

    return (isConstant (s.getChildPointer (0)) || isConstant (s.getChildPointer (1)))
        && cachedCast<const Operations::BinaryOp> (&s) != nullptr;
}

bool BinaryOpOptimizer::simplifyOp (BaseCompiler* compiler, Expression& left, Expression& right, TokenType op) const
{
    using namespace Operations;

    if (op != JitTokens::minus && op != JitTokens::divide)
        return false;

    auto* parent = left.getParent();
    auto* binary = cachedCast<BinaryOp> (parent);
    auto* assignment = binary == nullptr ? cachedCast<Assignment> (parent) : nullptr;

    if ((binary == nullptr && assignment == nullptr) || ! isConstant (&right) || left.getTypeInfo().isComplexType())
        return false;

    const auto v = right.getConstExprValue();

    if (! isNative (v.getType()))
        return false;

    const auto setOperator = [&] (TokenType newOp) {
        if (binary != nullptr)
            binary->op = newOp;
        else
            assignment->assignmentType = newOp;
    };

    if (op == JitTokens::minus)
    {
        parent->logMessage (compiler, BaseCompiler::VerboseProcessMessage, "Replace minus");

        // a - b is a + (-b) exactly; an int wraps, so a - INT_MIN becomes a + INT_MIN.
        TypedValue negated;

        switch (v.getType())
        {
            case Types::Integer: negated = TypedValue (foldInt (0, v.toInt(), JitTokens::minus)); break;
            case Types::Float: negated = TypedValue (-v.toFloat()); break;
            default: negated = TypedValue (-v.toDouble()); break;
        }

        right.replaceInParent (new Immediate (right.location, negated));
        setOperator (JitTokens::plus);
        return true;
    }

    // An int division by a constant is left alone.
    if (v.getType() == Types::Integer)
        return false;

    const auto divisor = v.toDouble();

    if (divisor == 0.0)
    {
        parent->logMessage (compiler, BaseCompiler::VerboseProcessMessage, "Replace division");
        right.throwError ("Division by zero");
    }

    // Only a power of two has an exact reciprocal: for any other divisor x * (1 / d) can differ
    // from x / d in the last place, and the optimisation must not change a result. A reciprocal
    // that overflows or vanishes below the normal range (a tiny, huge, infinite or NaN divisor)
    // stays a division too.
    int exponent = 0;

    if (! std::isfinite (divisor) || std::frexp (std::abs (divisor), &exponent) != 0.5)
        return false;

    const auto reciprocal = NodeHelpers::convertConstant (TypedValue (1.0 / divisor), v.getType());

    if (! (v.getType() == Types::Float ? std::isnormal (reciprocal.toFloat()) : std::isnormal (reciprocal.toDouble())))
        return false;

    parent->logMessage (compiler, BaseCompiler::VerboseProcessMessage, "Replace division");
    right.replaceInParent (new Immediate (right.location, reciprocal));
    setOperator (JitTokens::times);
    return true;
}

bool BinaryOpOptimizer::swapIfBetter (Operations::BinaryOp& op, BaseCompiler* compiler) const
{
    if (currentSymbol.id.isValid() && currentScope != nullptr)
        return false;

    auto* left = op.getSubExpr (0);
    auto* right = op.getSubExpr (1);

    if (left == nullptr || right == nullptr || ! isConstant (left) || isConstant (right)
        || (op.op != JitTokens::plus && op.op != JitTokens::times))
        return false;

    // The last operand's type decides an operation's type: the order may change only between
    // operands of one native type. Before the type check only a name's type is known for sure.
    const auto lt = left->getTypeInfo();
    const auto rt = right->getTypeInfo();

    if (lt.isComplexType() || rt.isComplexType() || lt.type != rt.type || ! isNative (lt.type))
        return false;

    if (compiler->getCurrentPass() == BaseCompiler::OptimizationStage1 && cachedCast<Operations::VariableReference> (right) == nullptr
        && cachedCast<Operations::InlinedParameter> (right) == nullptr)
        return false;

    op.logMessage (compiler, BaseCompiler::VerboseProcessMessage, "Wrong order, swap them");
    swapOperands (op);
    return true;
}

bool BinaryOpOptimizer::isAnyChildSymbol (Expression& e) const
{
    if (auto* v = cachedCast<Operations::VariableReference> (&e))
        if (v->symbol.id == currentSymbol.id && v->variableScope.get() == currentScope.get())
            return true;

    for (int i = 0; i < e.getNumChildStatements(); ++i)
        if (auto* child = e.getSubExpr (i))
            if (isAnyChildSymbol (*child))
                return true;

    return false;
}

bool BinaryOpOptimizer::makeSelfAssignment (BaseCompiler* compiler, Operations::Assignment& a)
{
    using namespace Operations;

    if (a.assignmentType != JitTokens::assign || a.isFirstAssignment || a.getTargetType() != Assignment::Variable)
        return false;

    auto* target = a.getTargetVariable();
    auto* value = cachedCast<BinaryOp> (a.getSubExpr (0));

    // Not for float4, nor for a member of an object.
    if (target == nullptr || value == nullptr || target->getObjectExpression() != nullptr || target->getTypeInfo().isComplexType()
        || target->getTypeInfo().isSimdType() || ! isArithmetic (value->op))
        return false;

    auto* left = cachedCast<VariableReference> (value->getSubExpr (0));
    auto* right = value->getSubExpr (1);

    // x op= y reads x after y: y must not be able to change it.
    if (left == nullptr || right == nullptr || ! hasNoSideEffects (right))
        return false;

    currentSymbol = target->symbol;
    currentScope = target->variableScope.get();
    const bool isSelf = isAnyChildSymbol (*left);
    currentSymbol = TypedSymbol (QualifiedId::null(), TypeDesc (Types::Void));
    currentScope = nullptr;

    if (! isSelf)
        return false;

    // The text is made only for a log that takes it.
    if (compiler != nullptr && compiler->isLogging (BaseCompiler::VerboseProcessMessage))
        a.logMessage (compiler, BaseCompiler::VerboseProcessMessage,
                      "Replace " + juce::String (JitTokens::getTokenText (value->op)) + " with self assignment");
    a.assignmentType = value->op;
    Statement::Ptr keep (value);
    value->replaceInParent (right);
    return true;
}

bool BinaryOpOptimizer::optimise (BaseCompiler* compiler, BaseScope*, Statement::Ptr statement)
{
    using namespace Operations;

    if (compiler == nullptr || statement == nullptr)
        return false;

    const auto pass = compiler->getCurrentPass();

    if (auto* b = cachedCast<BinaryOp> (statement.get()))
    {
        if (pass == BaseCompiler::OptimizationStage1)
        {
            auto* l = b->getSubExpr (0);
            auto* r = b->getSubExpr (1);

            if (l != nullptr && r != nullptr && simplifyOp (compiler, *l, *r, b->op))
                return true;
        }

        return (pass == BaseCompiler::OptimizationStage1 || pass == BaseCompiler::OptimizationStage2) && swapIfBetter (*b, compiler);
    }

    if (pass != BaseCompiler::OptimizationStage2)
        return false;

    if (auto* a = cachedCast<Assignment> (statement.get()))
    {
        auto* value = a->getSubExpr (0);
        auto* target = a->getSubExpr (1);

        if (value != nullptr && target != nullptr && simplifyOp (compiler, *target, *value, a->assignmentType))
            return true;

        return makeSelfAssignment (compiler, *a);
    }

    return false;
}

// DeadcodeEliminator -------------------------------------------------------------------------

namespace
{
// The texts of the final name and the last namespace: equal ids have equal keys.
const void* keyOfName (const QualifiedId& id) noexcept
{
    return id.getIdentifier().getText();
}

const void* keyOfNamespace (const QualifiedId& id) noexcept
{
    const auto& namespaces = id.getNamespaces();
    return namespaces.isEmpty() ? nullptr : namespaces.getLast().getText();
}

bool isInsideInlinedBody (const Statement& s)
{
    for (auto* p = s.getParent(); p != nullptr; p = p->getParent())
        if (auto* b = cachedCast<Operations::StatementBlock> (p); b != nullptr && b->isInlinedFunction)
            return true;

    return false;
}
} // namespace

bool DeadcodeEliminator::mayOptimise (const Statement& s) const noexcept
{
    if (s.currentPass != BaseCompiler::OptimizationStage2)
        return false;

    if (s.getNumChildStatements() == 0)
        return isConstant (&s);

    return s.getNumChildStatements() == 2 && cachedCast<const Operations::Assignment> (&s) != nullptr;
}

bool DeadcodeEliminator::isReferencedTwice (BaseCompiler* compiler, const Statement* top, const QualifiedId& id)
{
    // The scope is not compared: a name of the same id elsewhere keeps the store.
    if (top != countedTree || compiler->numTreeChanges != countedChanges)
    {
        countedTree = top;
        countedChanges = compiler->numTreeChanges;
        referenceCounts.clear (referenceCounts.size());
        std::vector<const Statement*> pending { top };

        while (! pending.empty())
        {
            const auto* s = pending.back();
            pending.pop_back();

            if (s == nullptr)
                continue;

            if (auto* v = cachedCast<const Operations::VariableReference> (s))
            {
                const auto& vid = v->symbol.id;

                if (auto* found = referenceCounts.findOrAdd (keyOfName (vid), keyOfNamespace (vid), [&vid] (const auto& e) { return e.first == vid; }, { vid, 1 }))
                    ++found->second;
            }

            for (int i = 0; i < s->getNumChildStatements(); ++i)
                pending.push_back (s->getChildPointer (i));
        }
    }

    const auto* counted = referenceCounts.find (keyOfName (id), keyOfNamespace (id), [&id] (const auto& e) { return e.first == id; });
    return counted != nullptr && counted->second > 1;
}

bool DeadcodeEliminator::removeUnusedStore (BaseCompiler* compiler, BaseScope* scope, Operations::Assignment& a)
{
    using namespace Operations;

    if (a.getTargetType() != Assignment::Variable)
        return false;

    auto* target = a.getTargetVariable();
    auto* value = a.getSubExpr (0);

    if (target == nullptr || value == nullptr || scope == nullptr)
        return false;

    const auto& id = target->symbol.id;

    // Only a local of a function body or block, reached by its name: a struct member, a member
    // of the object a method runs on, or anything of the class data is read elsewhere.
    if (target->getObjectExpression() != nullptr || target->getObjectAddress().getType() != Types::Void || target->parameterIndex != -1)
        return false;

    auto* variableScope = target->variableScope.get();

    if (variableScope == nullptr || (variableScope->getScopeType() != BaseScope::Function && variableScope->getScopeType() != BaseScope::Nested))
        return false;

    if (auto* root = scope->getRootData(); root != nullptr && root->contains (target->symbol))
        return false;

    if (auto* f = cachedCast<FunctionScope> (scope->getScopeForSymbol (id)); f != nullptr && f->getParameters().contains (id.getIdentifier()))
        return false;

    // A store inside a memory access writes memory; a loop's iterator may be its element.
    const Statement* top = &a;

    for (auto* p = a.getParent(); p != nullptr; top = p, p = p->getParent())
    {
        if (cachedCast<MemoryReference> (p) != nullptr)
            return false;

        if (auto* loop = cachedCast<Loop> (p); loop != nullptr && loop->iterator.id == id)
            return false;
    }

    if (isReferencedTwice (compiler, top, id))
        return false;


    if (! isInsideInlinedBody (a))
        compiler->logMessage (BaseCompiler::Warning, "Unused variable " + target->symbol.toString());

    // The store goes; a value with an effect is still evaluated, for its effect alone.
    if (! hasNoSideEffects (value))
        return a.replaceInParent (value) != nullptr;

    replaceWithNoop (&a);
    return true;
}

bool DeadcodeEliminator::optimise (BaseCompiler* compiler, BaseScope* scope, Statement::Ptr statement)
{
    using namespace Operations;

    if (compiler == nullptr || statement == nullptr || compiler->getCurrentPass() != BaseCompiler::OptimizationStage2)
        return false;

    if (isConstant (statement.get()))
    {
        auto* parent = statement->getParent();

        if (cachedCast<StatementBlock> (parent) == nullptr && cachedCast<SyntaxTree> (parent) == nullptr)
            return false;

        replaceWithNoop (statement);
        return true;
    }

    if (auto* a = cachedCast<Assignment> (statement.get()))
        return removeUnusedStore (compiler, scope, *a);

    return false;
}

// FunctionInliner ----------------------------------------------------------------------------

bool FunctionInliner::returnsOnEveryPath (const Statement* s)
{
    using namespace Operations;

    if (s == nullptr)
        return false;

    if (cachedCast<const ReturnStatement> (s) != nullptr)
        return true;

    // A return in an inlined body ends that body, not the code around it.
    if (auto* b = cachedCast<const StatementBlock> (s))
    {
        if (b->isInlinedFunction)
            return false;

        // A statement that never ends normally makes the rest of the block unreachable; a break
        // or continue before it leaves the loop around the if as well, so no path reaches the
        // statements after the if either.
        for (int i = 0; i < b->getNumChildStatements(); ++i)
            if (returnsOnEveryPath (b->getChildPointer (i)))
                return true;

        return false;
    }

    if (cachedCast<const IfStatement> (s) != nullptr)
        return s->getNumChildStatements() == 3 && returnsOnEveryPath (s->getChildPointer (1)) && returnsOnEveryPath (s->getChildPointer (2));

    return false;
}

bool FunctionInliner::mayOptimise (const Statement& s) const noexcept
{
    return s.getNumChildStatements() == 2 && cachedCast<const Operations::IfStatement> (&s) != nullptr;
}

bool FunctionInliner::optimise (BaseCompiler*, BaseScope*, Statement::Ptr statement)
{
    using namespace Operations;

    auto* ifStatement = cachedCast<IfStatement> (statement.get());
    auto* parent = ifStatement != nullptr ? ifStatement->getParent() : nullptr;

    // Only an if of a block: one that is itself a branch or a loop's body has no statements after
    // it that only its false path reaches.
    if (parent == nullptr || ifStatement->getNumChildStatements() != 2
        || (cachedCast<StatementBlock> (parent) == nullptr && cachedCast<SyntaxTree> (parent) == nullptr)
        || ! returnsOnEveryPath (ifStatement->getChildPointer (1)))
        return false;

    // Each rewrite nests the rest of the block one level deeper and leaves a no-op for each
    // statement it moves: a long chain of early returns would nest as deep as it is long and
    // fill the tree with no-ops, each sweep walking them all again. The chain is restructured
    // as far as the bound and stays as written below it.
    int depth = 0;

    for (auto* p = parent; p != nullptr; p = p->getParent())
        if (auto* b = cachedCast<StatementBlock> (p); b != nullptr && b->usesEnclosingScope && ++depth >= maxNestedElseBlocks)
            return false;

    int first = -1;

    for (int i = 0; i < parent->getNumChildStatements() && first < 0; ++i)
        if (parent->getChildPointer (i) == ifStatement)
            first = i + 1;

    // Nothing but no-ops after it: there is nothing to move.
    bool movesCode = false;

    for (int i = juce::jmax (0, first); i < parent->getNumChildStatements() && ! movesCode; ++i)
        movesCode = cachedCast<Noop> (parent->getChildPointer (i)) == nullptr;

    if (first < 0 || ! movesCode)
        return false;

    ScopeStatementBase* enclosing = nullptr;

    for (auto* p = parent; p != nullptr && enclosing == nullptr; p = p->getParent())
        enclosing = cachedCast<ScopeStatementBase> (p);

    auto firstMoved = parent->getChildStatement (first);
    const auto enclosingId = enclosing != nullptr ? enclosing->scopeId : QualifiedId();
    juce::ReferenceCountedObjectPtr<StatementBlock> elseBlock = new StatementBlock (firstMoved->location,
                                                                                    firstMoved->location.createAnonymousScopeId (enclosingId));
    elseBlock->usesEnclosingScope = true;
    elseBlock->parentScopeStatement = enclosing;

    for (int i = first; i < parent->getNumChildStatements(); ++i)
    {
        auto moved = parent->getChildStatement (i);
        replaceWithNoop (moved);
        elseBlock->addStatement (moved);
    }

    ifStatement->addStatement (elseBlock.get());
    return true;
}

OptimizationFactory::OptimizationFactory()
{
    entries.add ({ OptimizationIds::Inlining, [] { return static_cast<BaseCompiler::OptimizationPassBase*> (new FunctionInliner()); } });
    entries.add ({ OptimizationIds::DeadCodeElimination, [] { return static_cast<BaseCompiler::OptimizationPassBase*> (new DeadcodeEliminator()); } });
    entries.add ({ OptimizationIds::BinaryOpOptimisation, [] { return static_cast<BaseCompiler::OptimizationPassBase*> (new BinaryOpOptimizer()); } });
    entries.add ({ OptimizationIds::ConstantFolding, [] { return static_cast<BaseCompiler::OptimizationPassBase*> (new ConstExprEvaluator()); } });
}

BaseCompiler::OptimizationPassBase* OptimizationFactory::createOptimization (const Identifier& id) const
{
    for (const auto& e : entries)
        if (e.id == id)
            return e.create();

    return nullptr;
}

} // namespace jit
} // namespace tumo
