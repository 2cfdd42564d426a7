#include "jit/compiler/Optimizations.h"

#include "jit/syntax/NodeHelpers.h"
#include "jit/syntax/Nodes.h"

#include <climits>
#include <cmath>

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

namespace FoldingHelpers
{
using namespace Operations;

bool isConstant (Statement* s)
{
    // The virtual check first: most nodes are not immediates and the cast is the dearer test.
    return s != nullptr && s->isConstExpr() && dynamic_cast<Immediate*> (s) != nullptr;
}

TypedValue constantOf (Statement* s)
{
    return dynamic_cast<Expression*> (s)->getConstExprValue();
}

bool isTrue (const TypedValue& v)
{
    return v.getType() == Types::Integer ? v.toInt() != 0 : v.toDouble() != 0.0;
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

bool isNative (Types::ID t)
{
    return t == Types::Integer || t == Types::Float || t == Types::Double;
}

/** The folded value, or false when the node is no foldable operation of constants. */
bool fold (Statement* s, TypedValue& result)
{
    // Every foldable node needs an immediate as its first operand. The optimiser offers every
    // node of the tree, so this test comes before the casts to each node kind.
    if (s == nullptr || s->getNumChildStatements() == 0 || ! isConstant (s->getChildPointer (0)))
        return false;

    if (auto* b = dynamic_cast<BinaryOp*> (s))
    {
        if (! isConstant (b->getChildPointer (0)) || ! isConstant (b->getChildPointer (1)))
            return false;

        const auto l = constantOf (b->getChildPointer (0));
        const auto r = constantOf (b->getChildPointer (1));

        if (b->op == JitTokens::logicalAnd || b->op == JitTokens::logicalOr)
        {
            result = TypedValue (b->op == JitTokens::logicalAnd ? (isTrue (l) && isTrue (r) ? 1 : 0)
                                                                : (isTrue (l) || isTrue (r) ? 1 : 0));
            return true;
        }

        // The last operand's type decides, as in the type check.
        const auto type = r.getType();

        if (! isNative (type) || ! isNative (l.getType()))
            return false;

        const auto lc = NodeHelpers::convertConstant (l, type);

        if (type == Types::Integer)
            result = TypedValue (foldInt (lc.toInt(), r.toInt(), b->op));
        else if (type == Types::Float)
            result = TypedValue (foldFloating (lc.toFloat(), r.toFloat(), b->op));
        else
            result = TypedValue (foldFloating (lc.toDouble(), r.toDouble(), b->op));

        return true;
    }

    if (auto* c = dynamic_cast<Compare*> (s))
    {
        if (! isConstant (c->getChildPointer (0)) || ! isConstant (c->getChildPointer (1)))
            return false;

        // The right operand takes the left one's type, as in the type check.
        const auto l = constantOf (c->getChildPointer (0));
        const auto type = l.getType();

        if (! isNative (type))
            return false;

        const auto r = NodeHelpers::convertConstant (constantOf (c->getChildPointer (1)), type);

        if (type == Types::Integer)
            result = TypedValue (compareValues (l.toInt(), r.toInt(), c->op));
        else if (type == Types::Float)
            result = TypedValue (compareValues (l.toFloat(), r.toFloat(), c->op));
        else
            result = TypedValue (compareValues (l.toDouble(), r.toDouble(), c->op));

        return true;
    }

    if (auto* n = dynamic_cast<LogicalNot*> (s))
    {
        if (! isConstant (n->getChildPointer (0)))
            return false;

        result = TypedValue (isTrue (constantOf (n->getChildPointer (0))) ? 0 : 1);
        return true;
    }

    if (auto* n = dynamic_cast<Negation*> (s))
    {
        if (! isConstant (n->getChildPointer (0)))
            return false;

        const auto v = constantOf (n->getChildPointer (0));

        switch (v.getType())
        {
            case Types::Integer: result = TypedValue (foldInt (0, v.toInt(), JitTokens::minus)); return true;
            case Types::Float: result = TypedValue (-v.toFloat()); return true;
            case Types::Double: result = TypedValue (-v.toDouble()); return true;
            default: return false;
        }
    }

    if (auto* c = dynamic_cast<Cast*> (s))
    {
        if (! isConstant (c->getChildPointer (0)) || c->targetType.isComplexType() || ! isNative (c->targetType.type))
            return false;

        const auto v = constantOf (c->getChildPointer (0));

        if (! isNative (v.getType()))
            return false;

        result = NodeHelpers::convertConstant (v, c->targetType.type);
        return true;
    }

    return false;
}
} // namespace FoldingHelpers

bool ConstExprEvaluator::mayOptimise (const Operations::Statement& s) const noexcept
{
    // The first test of fold.
    return s.getNumChildStatements() > 0 && FoldingHelpers::isConstant (s.getChildPointer (0));
}

bool ConstExprEvaluator::optimise (BaseCompiler*, BaseScope*, Operations::Statement::Ptr statement)
{
    TypedValue value;

    if (statement == nullptr || ! FoldingHelpers::fold (statement.get(), value))
        return false;

    return statement->replaceInParent (new Operations::Immediate (statement->location, value)) != nullptr;
}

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
