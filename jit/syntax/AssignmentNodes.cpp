#include "jit/syntax/AssignmentNodes.h"

#include "jit/codegen/FunctionClass.h"
#include "jit/scopes/ClassScope.h"
#include "jit/syntax/CallNodes.h"
#include "jit/syntax/ComplexTypeNodes.h"
#include "jit/syntax/NodeHelpers.h"
#include "jit/syntax/OperatorNodes.h"
#include "jit/syntax/StatementWalker.h"
#include "jit/types/CachedCast.h"
#include "jit/types/DynType.h"
#include "jit/types/SpanType.h"
#include "jit/types/StructType.h"
#include "jit/types/WrapType.h"

namespace tumo
{
namespace jit
{
namespace Operations
{

using namespace NodeHelpers;

namespace
{
bool isProgramClassScope (BaseScope* s)
{
    return s != nullptr && s->getScopeType() == BaseScope::Class && s->getRootClassScope() == s;
}

int getAssignedValueSize (Types::ID t)
{
    switch (t)
    {
        case Types::Float:
        case Types::Integer: return 4;
        case Types::Double:
        case Types::Pointer: return 8;
        case Types::Block:   return 16;
        default:             return 0;
    }
}
} // namespace

// Assignment -----------------------------------------------------------------------------------

Assignment::Assignment (Location l, const Expression::Ptr& target, TokenType op, const Expression::Ptr& value, bool isFirstAssignment_)
    : Expression (l), assignmentType (op), isFirstAssignment (isFirstAssignment_)
{
    addStatement (value.get());
    addStatement (target.get());
}

TypeDesc Assignment::getTypeInfo() const
{
    auto* target = getSubExpr (1);
    return target != nullptr ? target->getTypeInfo() : TypeDesc();
}

int Assignment::getRequiredByteSize (BaseCompiler*, BaseScope* scope) const
{
    auto* value = getSubExpr (0);

    if (! isFirstAssignment || value == nullptr || scope == nullptr || scope->getScopeType() != BaseScope::Class)
        return 0;

    return getAssignedValueSize (value->getType());
}

Statement::Ptr Assignment::clone (Location l) const
{
    return new Assignment (l, cloneExpression (getSubExpr (1), l), assignmentType, cloneExpression (getSubExpr (0), l), isFirstAssignment);
}

juce::Identifier Assignment::getStatementId() const
{
    static const juce::Identifier id ("Assignment");
    return id;
}

juce::ValueTree Assignment::toValueTree() const
{
    auto v = Expression::toValueTree();
    v.setProperty ("First", isFirstAssignment, nullptr);
    v.setProperty ("AssignmentType", JitTokens::getTokenText (assignmentType), nullptr);
    return v;
}

juce::Array<QualifiedId> Assignment::getInstanceIds() const
{
    if (auto* v = getTargetVariable())
        return { v->symbol.id };

    return {};
}

Assignment::TargetType Assignment::getTargetType() const
{
    auto* target = getSubExpr (1);

    if (auto* s = cachedCast<SymbolStatement> (target))
        return s->getSymbol().typeInfo.isRef ? Reference : Variable;

    if (cachedCast<MemoryReference> (target) != nullptr)
        return Reference;

    static const Identifier subscriptId ("Subscript");

    if (target != nullptr && target->getStatementId() == subscriptId)
        return Span;

    if (cachedCast<DotOperator> (target) != nullptr)
        return ClassMember;

    return Other;
}

VariableReference* Assignment::getTargetVariable() const
{
    return asReference (getSubExpr (1));
}

void Assignment::process (BaseCompiler* compiler, BaseScope* scope)
{
    if (isRestartingSweep (compiler))
        return;

    const auto pass = compiler != nullptr ? compiler->getCurrentPass() : BaseCompiler::ParsingClassStatements;

    if (pass == BaseCompiler::AllocatingData || pass == BaseCompiler::GeneratingAssemblyCode)
        Statement::process (compiler, scope);
    else
        Expression::process (compiler, scope);

    if (isRestartingSweep (compiler))
        return;

    if (compiler == nullptr || getParent() == nullptr)
        return;

    // Only the first passes look at the target; the others spare the lookups.
    const bool needsTarget = pass == BaseCompiler::CalculatingDataSize || pass == BaseCompiler::AllocatingData
                          || pass == BaseCompiler::ResolvingSymbols;
    auto* target = needsTarget ? getTargetVariable() : nullptr;
    auto* value = needsTarget ? getSubExpr (0) : nullptr;
    const auto kind = needsTarget ? getTargetType() : Other;

    switch (pass)
    {
        case BaseCompiler::CalculatingDataSize:
        {
            if (kind != Variable || ! isFirstAssignment || ! isProgramClassScope (scope) || target == nullptr || value == nullptr)
                break;

            auto t = target->symbol.typeInfo;

            if (! t.isComplexType() && (t.type == Types::Void || t.type == Types::Dynamic))
            {
                const auto valueType = value->getTypeInfo();

                if (! valueType.isComplexType() && (valueType.type == Types::Void || valueType.type == Types::Dynamic))
                    throwError ("Can't deduce type");

                // The declared flags stay: a literal's constness is no property of the variable.
                t.type = valueType.type;
                t.complexType = valueType.complexType;
            }

            target->symbol = TypedSymbol (target->symbol.id, t);

            if (auto* root = scope->getRootData())
                if (! root->addToDataSize (t))
                    throwError ("Class data too large");

            break;
        }

        case BaseCompiler::AllocatingData:
        {
            if (value != nullptr)
                value->process (compiler, scope);

            if ((kind == Variable || kind == Reference) && isFirstAssignment && target != nullptr)
            {
                deduceAutoType (compiler, scope);
                target->isDefinition = true;

                if (isProgramClassScope (scope))
                {
                    if (auto* root = scope->getRootData())
                    {
                        const auto r = root->add (scope, target->symbol);

                        if (r.failed())
                            throwError (r.getErrorMessage());
                    }
                }
            }

            if (auto* t = getSubExpr (1))
                t->process (compiler, scope);

            // The passes after this one act on an assignment only for these, with the target
            // as it is bound now.
            if (compiler->bindingParsedBody && ! compiler->parsedBodyActsWhileResolving)
            {
                auto* bound = getTargetVariable();
                const bool initialises = isFirstAssignment && scope != nullptr && scope->getScopeType() == BaseScope::Class;
                const bool writesConstant = getTargetType() == Variable && bound != nullptr && bound->symbol.typeInfo.isConst && ! isFirstAssignment;
                compiler->parsedBodyActsWhileResolving = initialises || writesConstant;
            }

            break;
        }

        case BaseCompiler::InitialisingData:
            if (isFirstAssignment)
                initialiseDefaultValue (scope);
            break;

        case BaseCompiler::ResolvingSymbols:
            if (kind == Variable && target != nullptr && target->symbol.typeInfo.isConst && ! isFirstAssignment)
                throwError ("Can't change constant variable");
            break;

        case BaseCompiler::CheckingTypes:             checkTypes (compiler); break;
        case BaseCompiler::GeneratingAssemblyCode:    generateCode (compiler, scope); break;
        default: break;
    }
}

void Assignment::deduceAutoType (BaseCompiler* compiler, BaseScope* scope)
{
    auto* target = getTargetVariable();
    auto* value = getSubExpr (0);

    if (target == nullptr || value == nullptr || isFixedType (target->symbol.typeInfo.type))
        return;

    auto t = value->getType();

    if (! isFixedType (t))
    {
        {
            BaseCompiler::ScopedPassSwitcher sps (compiler, BaseCompiler::ResolvingSymbols);
            value->process (compiler, scope);
        }
        {
            BaseCompiler::ScopedPassSwitcher sps (compiler, BaseCompiler::CheckingTypes);
            value->process (compiler, scope);
        }

        // The value may have been replaced while it was processed.
        if (auto* v = getSubExpr (0))
            t = v->getType();
    }

    if (! isFixedType (t))
        throwError ("Can't deduce auto type");

    target->symbol.typeInfo.type = t;
    target->symbol.resolved = true;
}

void Assignment::initialiseDefaultValue (BaseScope* scope)
{
    auto* value = getSubExpr (0);
    auto* target = getTargetVariable();

    if (value == nullptr || target == nullptr || ! value->isConstExpr() || scope == nullptr || scope->getScopeType() != BaseScope::Class)
        return;

    auto list = InitialiserList::makeSingleList (value->getConstExprValue());
    auto* classScope = dynamic_cast<ClassScope*> (scope);

    if (auto* st = classScope != nullptr ? dynamic_cast<StructType*> (classScope->getType()) : nullptr)
    {
        const auto member = target->symbol.id.getIdentifier();

        if (! st->hasMember (member) || ! st->setDefaultValues (member, list))
            throwError ("Can't initialise default value");

        return;
    }

    if (auto* root = scope->getRootData())
    {
        const auto r = root->initData (scope, target->symbol.id, list);

        if (r.failed())
            throwError (r.getErrorMessage());
    }
}

void Assignment::checkTypes (BaseCompiler* compiler)
{
    auto* target = getSubExpr (1);
    auto* value = getSubExpr (0);

    if (target == nullptr || value == nullptr)
        return;

    if (auto* dot = cachedCast<DotOperator> (target))
        if (auto* object = dot->getObject(); object != nullptr && object->getTypeInfo().isConst)
            throwError ("Can't modify const object");

    const auto targetType = target->getTypeInfo();

    if (targetType.isSimdType())
    {
        if (! value->getTypeInfo().isSimdType())
            setTypeForChild (compiler, 0, TypeDesc (Types::Float));

        return;
    }

    if (targetType.isComplexType())
    {
        // A wrap assigned from a wrap takes the int it reads as, folded again.
        if (targetType.getTypedIfComplexType<WrapType>() != nullptr && value->getTypeInfo().getTypedIfComplexType<WrapType>() != nullptr)
        {
            setTypeForChild (compiler, 0, TypeDesc (Types::Integer));
            value = getSubExpr (0);
        }

        if (auto fc = targetType.complexType->createFunctionClass())
        {
            auto assign = fc->getSpecialFunction (FunctionClass::AssignOverload, targetType, { targetType, value->getTypeInfo() });

            if (assign.inliner != nullptr || assign.functionPointer != nullptr)
            {
                complexAssignFunction = std::make_unique<FunctionSignature> (std::move (assign));
                return;
            }

            complexAssignFunction.reset();
        }
    }

    checkAndSetType (compiler, 0, targetType);
}

BinaryOp* Assignment::getOperationOnTarget() const
{
    if (assignmentType != JitTokens::assign || isFirstAssignment || complexAssignFunction != nullptr)
        return nullptr;

    auto* target = getTargetVariable();
    auto* op = cachedCast<BinaryOp> (getSubExpr (0));

    if (target == nullptr || op == nullptr || op->isLogicOp() || (op->op != JitTokens::plus && op->op != JitTokens::minus && op->op != JitTokens::times))
        return nullptr;

    const auto& t = target->symbol.typeInfo;
    auto* targetScope = target->variableScope.get();

    if (t.isComplexType() || t.isRef || (t.type != Types::Integer && t.type != Types::Float && t.type != Types::Double) || targetScope == nullptr
        || (targetScope->getScopeType() != BaseScope::Function && targetScope->getScopeType() != BaseScope::Nested))
        return nullptr;

    if (const auto opType = op->getTypeInfo(); opType.type != t.type || opType.isComplexType())
        return nullptr;

    auto* left = asReference (op->getSubExpr (0));
    auto* right = op->getSubExpr (1);

    if (left == nullptr || right == nullptr || left->symbol.id != target->symbol.id || left->variableScope.get() != targetScope)
        return nullptr;

    // Only where the right side can't change the variable between the two readings.
    const auto changesVariables = [] (Statement& st) {
        return st.getWalkKind() == Statement::WalkKind::Assignment || cachedCast<FunctionCall> (&st) != nullptr;
    };

    return findFirstInSubtree (right, changesVariables) == nullptr ? op : nullptr;
}

void Assignment::generateCode (BaseCompiler* compiler, BaseScope* scope)
{
    auto gen = makeGenerator (*this, compiler, getType());

    // x = x - y on a local is x -= y: the operation works on the variable's own register
    // instead of a temporary that is copied back.
    if (auto* op = getOperationOnTarget())
    {
        auto* right = op->getSubExpr (1);
        right->process (compiler, scope);
        auto* target = getSubExpr (1);
        target->process (compiler, scope);

        auto v = cachedCast<BinaryOp> (getSubExpr (0)) == op ? op->getSubExpr (1)->reg : nullptr;
        auto t = getSubRegister (1);

        if (v == nullptr || t == nullptr)
            throwError ("Can't generate the assignment");

        gen.emitBinaryOp (op->op, t, v);
        RegisterPool::releaseImmediate (v.get());

        if (t != v)
            releaseConsumedTemporary (*v);

        return;
    }

    if (auto* value = getSubExpr (0))
        value->process (compiler, scope);

    if (auto* target = getSubExpr (1))
        target->process (compiler, scope);

    auto v = getSubRegister (0);
    auto t = getSubRegister (1);

    if (v == nullptr || t == nullptr)
        throwError ("Can't generate the assignment");

    if (complexAssignFunction != nullptr)
    {
        // A compound operator works on the object's value: read it as the int it converts
        // to, apply the operator with int rules, and assign the result through the overload
        // (so a wrap folds it once more).
        if (assignmentType != JitTokens::assign)
        {
            const auto fc = getTypeInfo().complexType != nullptr ? getTypeInfo().complexType->createFunctionClass() : nullptr;
            const auto read = fc != nullptr ? fc->getSpecialFunction (FunctionClass::NativeTypeCast, TypeDesc (Types::Integer), {})
                                            : FunctionSignature();

            if (read.inliner == nullptr && read.functionPointer == nullptr)
                throwError ("Can't apply " + juce::String (JitTokens::getTokenText (assignmentType)) + " to " + getTypeInfo().toString());

            auto current = compiler->registerPool.acquireRegister (scope, TypeDesc (Types::Integer));
            const auto readResult = gen.emitFunctionCall (current, read, t, {});

            if (readResult.failed())
                throwError (readResult.getErrorMessage());

            auto intGen = makeGenerator (*this, compiler, Types::Integer);
            intGen.emitBinaryOp (assignmentType, current, v);
            RegisterPool::releaseImmediate (v.get());
            v = current;
        }

        AsmCodeGenerator::RegList args;
        args.add (t);
        args.add (v);
        const auto r = gen.emitFunctionCall (t, *complexAssignFunction, t, args);

        if (r.failed())
            throwError (r.getErrorMessage());

        return;
    }

    const auto targetType = getTypeInfo();

    if (auto* dyn = targetType.getTypedIfComplexType<DynType>())
    {
        gen.emitStackInitialisation (t, dyn, v, nullptr);
        return;
    }

    if (getTargetType() == Reference && isFirstAssignment)
    {
        // The reference is another name of the value's storage: no code.
        if (v->state == AssemblyRegister::PointerSet)
            v->createMemoryLocation (gen.cc);

        // Storage the caller sees (class data, an element, a member, a reference argument) is
        // aliased in memory. Anything else (a local in a register, a constant of the pool, which
        // is never written) is shared by its virtual register.
        if (v->isMemoryLocation() && (v->hasCustomMemoryLocation || v->isGlobalMemory()))
        {
            t->setCustomMemoryLocation (v->memory, true);
        }
        else
        {
            v->loadMemoryIntoRegister (gen.cc);

            // Class data already in its register: writes through the reference change that
            // register, so it is stored back like any written class variable.
            if (v->isGlobalMemory())
                v->getMemoryLocationForWriting (location);

            t->reg = v->reg;
            t->state = AssemblyRegister::InRegister;
        }

        return;
    }

    // An object or span assigned from one of its type gets a copy of its bytes: a store of the
    // value's register would only make the target's register name the other object.
    const auto valueType = getSubExpr (0) != nullptr ? getSubExpr (0)->getTypeInfo() : TypeDesc();
    const bool valueOfTargetType = valueType.isComplexType() && targetType.isComplexType()
                                   && ComplexType::isSameType (*valueType.complexType, *targetType.complexType);

    // A float4 target also takes a float, in every lane (the store below).
    if (assignmentType == JitTokens::assign && targetType.isComplexType() && ! targetType.isRef && (! targetType.isSimdType() || valueOfTargetType)
        && (targetType.getTypedIfComplexType<StructType>() != nullptr || targetType.getTypedIfComplexType<SpanType>() != nullptr))
    {
        if (! valueOfTargetType)
            throwError ("Can't assign " + valueType.toString() + " to " + targetType.toString());

        if (t != v)
        {
            if (v->state == AssemblyRegister::PointerSet)
                v->createMemoryLocation (gen.cc);

            gen.emitComplexTypeCopy (t, v, targetType.complexType);
        }

        return;
    }

    if (assignmentType == JitTokens::assign)
    {
        // The operation's own take-over first (it also covers a local worked on in place),
        // then any other used-up temporary (a conversion, a call).
        if (t != v && (takeOverOperationResult (*t, *v) || takeOverUsedUpValue (*t, *v)))
            return;

        if (t != v)
        {
            gen.emitStore (t, v);
            RegisterPool::releaseImmediate (v.get());
            releaseConsumedTemporary (*v);
        }

        return;
    }

    gen.emitBinaryOp (assignmentType, t, v);
    RegisterPool::releaseImmediate (v.get());

    if (t != v)
        releaseConsumedTemporary (*v);
}

bool Assignment::mayTakeValueRegister (const AssemblyRegister& target) const
{
    // The first value of a plain local of a function: a native number that lives in its own
    // virtual register only. Class data, references, elements and members are written where
    // they live, and a register that stands for memory, an immediate or a loop's register keeps
    // what it holds.
    auto* ref = getTargetVariable();
    const auto type = target.getType();
    auto* scope = target.getScope();

    return isFirstAssignment && ref != nullptr && ref->reg.get() == &target && ref->parameterIndex == -1 && ref->getObjectExpression() == nullptr
           && ref->getObjectAddress().getType() == Types::Void && (type == Types::Float || type == Types::Double || type == Types::Integer)
           && scope != nullptr && (scope->getScopeType() == BaseScope::Function || scope->getScopeType() == BaseScope::Nested)
           && ! target.isAnonymous() && ! target.isGlobalVariableRegister() && ! target.type.isRef && ! target.hasCustomMemoryLocation
           && ! target.hasOwnDataMemory() && ! target.isImmediate() && ! target.isIter && ! target.dirty && target.numMemoryReferences == 0
           && target.state != AssemblyRegister::DirtyGlobalRegister;
}

bool Assignment::takeOverUsedUpValue (AssemblyRegister& target, AssemblyRegister& value)
{
    // A local defined from a computed value (float y = x * 2.0f) names the value's virtual
    // register instead of copying it into one of its own, which was never written (the local
    // had no value yet).
    if (! mayTakeValueRegister (target) || ! value.isConsumableTemporary() || value.getType() != target.getType()
        || (target.hasRegister() && target.reg.type() != value.reg.type()))
        return false;

    target.takeOverTemporary (value);
    return true;
}

bool Assignment::takeOverOperationResult (AssemblyRegister& target, AssemblyRegister& value)
{
    // A local defined from the result of an operation names the temporary's virtual
    // register instead of copying it into one of its own: a long body otherwise hands asmjit a
    // move, and its allocator a record, for every definition. Only a temporary that nothing
    // else shares qualifies.
    auto* op = cachedCast<BinaryOp> (getSubExpr (0));

    if (op == nullptr || op->isLogicOp() || op->reg.get() != &value || ! mayTakeValueRegister (target))
        return false;

    // Or the local the operation worked on in place, which nothing reads after this statement.
    const bool dyingLocal = ! value.isAnonymous() && op->worksInPlace;

    const bool plainValue = ! value.hasCustomMemoryLocation && value.numMemoryReferences == 0 && ! value.hasOwnDataMemory() && ! value.isImmediate()
                            && ! value.isIter && ! value.dirty && ! value.type.isRef;

    if (! plainValue || ! (value.isAnonymous() || dyingLocal) || value.state != AssemblyRegister::InRegister || ! value.hasRegister()
        || value.getType() != target.getType() || value.isSimd4Float())
        return false;

    if (target.hasRegister() && target.reg.signature() != value.reg.signature())
        return false;

    // The temporary keeps the register the local had, if any, for the next value of its kind.
    std::swap (target.reg, value.reg);
    target.state = AssemblyRegister::InRegister;
    target.getMemoryLocationForWriting (location);
    value.flagForReuse (true);
    return true;
}

void Assignment::releaseConsumedTemporary (AssemblyRegister& value)
{
    // The value's register held the result of an operation or a call, which the store has
    // used up: the next value of its kind takes it over (with its virtual register), so that a
    // long body does not need a register for every statement. A register that stands for
    // memory, or that an inlined body reserved for an argument (isIter), stays.
    if (value.isAnonymous() && ! value.hasCustomMemoryLocation && value.numMemoryReferences == 0 && ! value.hasOwnDataMemory()
        && ! value.isImmediate())
        value.flagForReuse();
}

// DotOperator ----------------------------------------------------------------------------------

bool DotOperator::useLoopMemberRegister (BaseCompiler* compiler, BaseScope* scope, AssemblyRegister& object, Expression& member,
                                         const TypedSymbol& symbol)
{
    auto& members = compiler->registerPool.loopMembers;
    auto* base = static_cast<uint8_t*> (object.getGlobalDataPointer());
    const auto type = member.getTypeInfo();

    if (members.getNumOpenScopes() == 0 || base == nullptr || member.reg == nullptr || type.isComplexType() || type.isRef)
        return false;

    const auto offset = member.reg->getImmediateIntValue();

    // Counted as written: a member that was only read is stored back unchanged after the loop.
    const auto held = members.find (getAsmCompiler (*this, compiler), base + offset, type.type, true);

    if (! held.isValid())
        return false;

    // A register of this access alone, outside the pool so that no later value takes it over,
    // and named so that operations copy it before they change a value in place.
    reg = new AssemblyRegister (type);
    reg->setReference (scope, symbol);
    reg->reg = held;
    reg->state = AssemblyRegister::InRegister;
    return true;
}

DotOperator::DotOperator (Location l, Expression::Ptr object, Expression::Ptr member) : Expression (l)
{
    addStatement (object.get());
    addStatement (member.get());
}

TypeDesc DotOperator::getTypeInfo() const
{
    auto* m = getMember();
    return m != nullptr ? m->getTypeInfo() : TypeDesc();
}

Statement::Ptr DotOperator::clone (Location l) const
{
    return new DotOperator (l, cloneExpression (getObject(), l), cloneExpression (getMember(), l));
}

juce::Identifier DotOperator::getStatementId() const
{
    static const juce::Identifier id ("Dot");
    return id;
}

void DotOperator::process (BaseCompiler* compiler, BaseScope* scope)
{
    if (isRestartingSweep (compiler))
        return;

    const bool codeGen = isPass (compiler, BaseCompiler::AllocatingRegisters) || isPass (compiler, BaseCompiler::GeneratingAssemblyCode);

    if (codeGen)
        Statement::process (compiler, scope);
    else
        Expression::process (compiler, scope);

    if (isRestartingSweep (compiler))
        return;

    if (compiler == nullptr || getParent() == nullptr)
        return;

    auto* member = getMember();

    if (member != nullptr && member->isConstExpr())
    {
        replaceInParent (new Immediate (location, member->getConstExprValue()));
        return;
    }

    static const Identifier callId ("FunctionCall");

    if (isPass (compiler, BaseCompiler::CheckingTypes) && member != nullptr && member->getStatementId() == callId)
        if (auto* object = getObject(); object == nullptr || object->getType() != Types::Pointer)
            throwError ("Can't call non-object");

    if (! codeGen)
        return;

    // An element is found where the access stands: its index (a local, a wrap) may change in
    // the code before it, so its address is not made ahead of the code with the registers. So is
    // an inlined parameter object passed by value, whose copy is made where the inlined body
    // begins, and a reference parameter bound to such an element: made ahead, its argument would
    // read the index before the code that sets it.
    const bool emitsAccess = processChildrenForCodeGen (compiler, scope, [this] {
        auto* object = getObject();

        if (object == nullptr)
            return true;

        if (cachedCast<Subscript> (object) != nullptr)
            return false;

        std::function<bool (Statement::Ptr)> foundInPlace = [&foundInPlace] (Statement::Ptr s) {
            if (auto* p = cachedCast<InlinedParameter> (s.get()))
            {
                if (p->symbol.typeInfo.isComplexType() && ! p->symbol.typeInfo.isRef)
                    return true;

                auto* source = p->getSource();
                return source != nullptr && source->forEachRecursive (foundInPlace);
            }

            auto* subscript = cachedCast<Subscript> (s.get());
            auto* index = subscript != nullptr ? subscript->getSubExpr (1) : nullptr;
            return index != nullptr && ! index->isConstExpr();
        };

        return ! object->forEachRecursive (foundInPlace);
    });

    member = getMember();
    auto* symbolMember = dynamic_cast<SymbolStatement*> (member);

    if (symbolMember == nullptr || member->reg == nullptr)
        return;

    auto object = getSubRegister (0);

    // The access was made while registers were allocated; the code that uses it is emitted
    // now, inside any loop that holds the member in a register.
    if (isPass (compiler, BaseCompiler::GeneratingAssemblyCode) && object != nullptr
        && useLoopMemberRegister (compiler, scope, *object, *member, symbolMember->getSymbol()))
        return;

    if (! emitsAccess)
        return;

    if (object == nullptr)
        throwError ("Can't resolve object pointer");

    reg = acquireResultRegister (compiler, scope, member->getTypeInfo());
    reg->setReference (scope, symbolMember->getSymbol());

    auto gen = makeGenerator (*this, compiler, getType());
    gen.emitMemberOffset (reg, object, member->reg);
    reg = compiler->registerPool.findEqualMemoryRegister (reg);
    reuseExistingRegister (compiler);
}

} // namespace Operations
} // namespace jit
} // namespace tumo
