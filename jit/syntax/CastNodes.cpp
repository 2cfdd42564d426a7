#include "jit/syntax/CastNodes.h"

#include "jit/codegen/FunctionClass.h"
#include "jit/syntax/NodeHelpers.h"
#include "jit/syntax/ValueNodes.h"
#include "jit/types/CachedCast.h"
#include "jit/types/SpanType.h"
#include "jit/types/WrapType.h"

namespace tumo
{
namespace jit
{
namespace Operations
{

using namespace NodeHelpers;

// Cast -----------------------------------------------------------------------------------------

Cast::Cast (Location l, const Expression::Ptr& operand, Types::ID target) : Expression (l), targetType (target)
{
    addStatement (operand.get());
}

Statement::Ptr Cast::clone (Location l) const
{
    auto copy = new Cast (l, cloneExpression (getSubExpr (0), l), targetType.type);
    copy->comment = comment;
    return copy;
}

juce::Identifier Cast::getStatementId() const
{
    static const juce::Identifier id ("Cast");
    return id;
}

juce::ValueTree Cast::toValueTree() const
{
    auto v = Expression::toValueTree();
    auto* operand = getSubExpr (0);
    v.setProperty ("Source", Types::Helpers::getTypeName (operand != nullptr ? operand->getType() : Types::Void), nullptr);
    v.setProperty ("Target", Types::Helpers::getTypeName (targetType.type), nullptr);
    return v;
}

void Cast::process (BaseCompiler* compiler, BaseScope* scope)
{
    if (isRestartingSweep (compiler))
        return;

    Expression::process (compiler, scope);

    if (isRestartingSweep (compiler))
        return;

    Expression::Ptr operand = getSubExpr (0);

    if (operand == nullptr || compiler == nullptr)
        return;

    const auto sourceType = operand->getTypeInfo();

    if (isPass (compiler, BaseCompiler::CheckingTypes))
    {
        const bool equal = sourceType.isComplexType() ? (targetType.isComplexType() && ComplexType::isSameType (*sourceType.complexType, *targetType.complexType))
                                                      : (! targetType.isComplexType() && sourceType.type == targetType.type);

        if (equal)
        {
            replaceInParent (operand.get());
            return;
        }

        const auto cantCast = [&]() { throwError ("Can't cast " + sourceType.toString() + " to " + targetType.toString()); };

        // A written cast of an object obeys the implicit cast's rule: what the type converts to
        // (a wrap gives its int value, which converts on to float or double), else the same
        // located refusal. Without this the object's address was converted.
        if (sourceType.isComplexType() && ! targetType.isComplexType())
        {
            const auto& complex = *sourceType.complexType;

            if (complex.canCastTo (targetType.type, nullptr))
                return;

            if (targetType.type != Types::Integer && (targetType.type == Types::Float || targetType.type == Types::Double)
                && complex.canCastTo (Types::Integer, nullptr))
            {
                Expression::Ptr asInt = new Cast (location, operand, Types::Integer);
                replaceChildStatement (0, asInt.get());
                asInt->process (compiler, scope);
                return;
            }

            cantCast();
        }

        // Nor does a block convert to a number or back: the record's pointer bits would be read.
        if (! sourceType.isComplexType() && ! targetType.isComplexType() && isRefusedNativeCast (sourceType.type, targetType.type))
            cantCast();

        // A cast of a literal is the literal converted as constants are (an int clamps).
        const auto isNative = [] (Types::ID t) { return t == Types::Integer || t == Types::Float || t == Types::Double; };

        if (! targetType.isComplexType() && isNative (targetType.type) && ! sourceType.isComplexType() && isNative (sourceType.type)
            && cachedCast<Immediate> (operand.get()) != nullptr)
            replaceInParent (new Immediate (location, NodeHelpers::convertConstant (operand->getConstExprValue(), targetType.type)));

        return;
    }

    if (! isPass (compiler, BaseCompiler::GeneratingAssemblyCode))
        return;

    if (operand->reg == nullptr)
        throwError ("Can't generate the operand");

    madeTemporary = false;

    if (sourceType.isComplexType())
        if (auto fc = sourceType.complexType->createFunctionClass())
            complexCastFunction = fc->getSpecialFunction (FunctionClass::NativeTypeCast, targetType, {});

    auto gen = makeGenerator (*this, compiler, targetType.type);

    // A wrap that the loop holds, and that nothing changes inside an expression, gives its value
    // in the loop's register: a register of this cast alone, outside the pool so that no later
    // value takes it over, and named so that operations copy it before they change a value in
    // place.
    if (sourceType.getTypedIfComplexType<WrapType>() != nullptr && targetType.type == Types::Integer && ! targetType.isComplexType())
    {
        if (const auto held = gen.getStableLoopRegister (*operand->reg); held.isValid())
        {
            reg = new AssemblyRegister (TypeDesc (Types::Integer));
            reg->setVariable (TypedSymbol (operand->reg->variable.id, TypeDesc (Types::Integer)));
            reg->reg = held;
            reg->state = AssemblyRegister::InRegister;
            return;
        }
    }

    reg = acquireResultRegister (compiler, scope, targetType);

    if (complexCastFunction.inliner != nullptr || complexCastFunction.functionPointer != nullptr)
    {
        const auto r = gen.emitFunctionCall (reg, complexCastFunction, operand->reg, {});

        if (r.failed())
            throwError (r.getErrorMessage());

        // A wrap's value is read where the cast stands, as any computed value: left naming the
        // wrap's memory, it would be read where the operation runs, after a call of a later
        // operand that may change the wrap.
        if (reg->hasCustomMemoryLocation && ! targetType.isComplexType())
        {
            reg->loadMemoryIntoRegister (gen.cc, true);
            reg->hasCustomMemoryLocation = false;
            reg->customMemoryIsGlobal = false;
            reg->memory.reset();
            reg->state = AssemblyRegister::InRegister;
        }

        return;
    }

    gen.emitCast (reg, operand->reg, operand->getType());
    madeTemporary = ! sourceType.isComplexType() && ! targetType.isComplexType() && sourceType.type != targetType.type;

    if (madeTemporary && operand->reg != reg)
        operand->reg->releaseIfConsumed();
}

// CastedSimd -----------------------------------------------------------------------------------

CastedSimd::CastedSimd (Location l, Expression::Ptr spanOperand) : Expression (l)
{
    addStatement (spanOperand.get());
}

Statement::Ptr CastedSimd::clone (Location l) const
{
    auto copy = new CastedSimd (l, cloneExpression (getSubExpr (0), l));
    copy->type = type;
    return copy;
}

juce::Identifier CastedSimd::getStatementId() const
{
    static const juce::Identifier id ("CastedSimd");
    return id;
}

void CastedSimd::process (BaseCompiler* compiler, BaseScope* scope)
{
    if (isRestartingSweep (compiler))
        return;

    Expression::process (compiler, scope);

    if (isRestartingSweep (compiler))
        return;

    auto* operand = getSubExpr (0);

    if (operand == nullptr || compiler == nullptr || getParent() == nullptr)
        return;

    auto* span = operand->getTypeInfo().getTypedIfComplexType<SpanType>();

    switch (compiler->getCurrentPass())
    {
        case BaseCompiler::AllocatingData:
        {
            if (span == nullptr)
                throwError ("Can't convert non-span to SIMD span");

            auto float4 = compiler->namespaceHandler.getComplexType (QualifiedId::fromString ("float4"));

            if (float4 == nullptr)
                throwError ("Can't find the type float4");

            ComplexType::Ptr view = new SpanType (TypeDesc (float4), span->getNumElements() / 4);
            type = TypeDesc (compiler->namespaceHandler.registerComplexType (view));
            break;
        }

        case BaseCompiler::CheckingTypes:
        {
            if (span == nullptr)
                throwError ("Can't convert non-span to SIMD span");

            const auto element = span->getElementType();

            if (element.isComplexType() || element.type != Types::Float)
                throwError ("Can't convert non-float to SIMD");

            if (span->getNumElements() % 4 != 0)
                throwError ("Span needs to be multiple of 4 to be convertible to SIMD");

            break;
        }

        case BaseCompiler::GeneratingAssemblyCode: reg = operand->reg; break;
        default: break;
    }
}

} // namespace Operations
} // namespace jit
} // namespace tumo
