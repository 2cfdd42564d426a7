// The type rules every expression shares: how operands are brought to a common type in the
// type-checking pass, and the two register operations of member and element access.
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

TypeDesc Expression::setTypeForChild (BaseCompiler* compiler, int childIndex, const TypeDesc& targetType)
{
    // This node holds the child until the last use below: a replacement takes its own reference
    // (the cast) or copies what it needs first (the literal).
    auto* child = getSubExpr (childIndex);

    if (child == nullptr)
        return targetType;

    const auto targetId = nativeIdOf (targetType);

    // A constant variable is retyped where it stands: no node, no warning. Most operands hold
    // no constant, which is cheaper to ask than what kind of node they are.
    if (auto* v = isSet (targetType) && child->isConstExpr() ? asReference (child) : nullptr)
    {
        if (v->symbol.constExprValue.getType() != targetId)
        {
            v->symbol.constExprValue = convertConstant (v->symbol.constExprValue, targetId);

            // The reference's own type follows its value, so the operation is generated in it.
            if (! targetType.isComplexType())
                v->symbol.typeInfo.type = targetId;

            return targetType;
        }
    }

    const auto childType = child->getTypeInfo();

    if (targetType.type == Types::Void || ! isSet (targetType))
        return childType;

    if (! childType.isComplexType() && childType.type == targetId)
        return targetType;

    if (! targetType.isComplexType() && targetType.type == nativeIdOf (childType))
        return childType;

    if (childType.isComplexType() && targetType.isComplexType()
        && ComplexType::isSameType (*childType.complexType, *targetType.complexType))
        return targetType;

    const auto cantCast = [&]() { throwError ("Can't cast " + childType.toString() + " to " + targetType.toString()); };

    if (targetType.isComplexType() && ! targetType.complexType->canCastFrom (nativeIdOf (childType), childType.complexType))
        cantCast();

    if (childType.isComplexType() && ! childType.complexType->canCastTo (targetId, targetType.complexType))
        cantCast();

    if (! childType.isComplexType() && ! targetType.isComplexType() && isRefusedNativeCast (childType.type, targetId))
        cantCast();

    logMessage (compiler, BaseCompiler::Warning, "Implicit cast, possible lost of data");

    if (child->isConstExpr())
    {
        replaceChildStatement (childIndex, new Immediate (child->location, convertConstant (child->getConstExprValue(), targetId)));
    }
    else
    {
        juce::ReferenceCountedObjectPtr<Cast> cast = new Cast (child->location, child, targetId);
        cast->comment = "Implicit cast";
        replaceChildStatement (childIndex, cast.get());
    }

    return targetType;
}

TypeDesc Expression::checkAndSetType (BaseCompiler* compiler, int offset, const TypeDesc& expectedType)
{
    auto result = expectedType;

    if (expectedType.type == Types::Void || ! isSet (expectedType))
    {
        for (int i = offset; i < getNumChildStatements(); ++i)
            if (auto* e = getSubExpr (i))
            {
                const auto t = e->getTypeInfo();

                if (! t.isComplexType())
                    result = t;
            }
    }

    for (int i = offset; i < getNumChildStatements(); ++i)
        result = setTypeForChild (compiler, i, result);

    return result;
}

bool Expression::processChildrenForCodeGen (BaseCompiler* compiler, BaseScope* scope, const std::function<bool()>& callback)
{
    if (reg != nullptr || compiler == nullptr)
        return false;

    const auto processOperands = [&]()
    {
        for (int i = 0; i < 2; ++i)
            if (auto* e = getSubExpr (i))
                e->process (compiler, scope);
    };

    if (compiler->getCurrentPass() == BaseCompiler::AllocatingRegisters)
    {
        bool accepted = false;

        {
            BaseCompiler::ScopedPassSwitcher sps (compiler, BaseCompiler::AllocatingRegisters);
            processOperands();
            accepted = callback == nullptr || callback();
        }

        if (! accepted)
            return false;
    }

    BaseCompiler::ScopedPassSwitcher sps (compiler, BaseCompiler::GeneratingAssemblyCode);
    processOperands();
    return true;
}

void Expression::reuseExistingRegister (BaseCompiler* compiler)
{
    if (compiler == nullptr || reg == nullptr)
        return;

    auto existing = compiler->registerPool.getRegisterWithMemory (reg);

    if (existing == nullptr || existing == reg || existing->getType() != reg->getType())
        return;

    ++existing->numMemoryReferences;
    reg->flagForReuse (true);
    reg = existing;
}

} // namespace Operations
} // namespace jit
} // namespace tumo
