#include "jit/syntax/ComplexTypeNodes.h"

#include "jit/codegen/FunctionClass.h"
#include "jit/codegen/InlineData.h"
#include "jit/scopes/ClassScope.h"
#include "jit/scopes/RootClassData.h"
#include "jit/syntax/AssignmentNodes.h"
#include "jit/syntax/NodeHelpers.h"
#include "jit/syntax/ValueNodes.h"
#include "jit/types/DynType.h"
#include "jit/types/SpanType.h"
#include "jit/types/StructType.h"
#include "jit/types/VariadicTypeBase.h"
#include "jit/types/WrapType.h"

namespace tumo
{
namespace jit
{
namespace Operations
{

using namespace NodeHelpers;

namespace ComplexTypeNodeHelpers
{
/** A sample of a block: a reference to float. */
TypeDesc blockElementType()
{
    return TypeDesc (Types::Float, false, true);
}

bool isInsideFunction (BaseScope* scope)
{
    return dynamic_cast<RegisterScope*> (scope) != nullptr;
}

bool isOutermostClassScope (BaseScope* scope)
{
    return scope != nullptr && scope->getScopeType() == BaseScope::Class && scope->getRootClassScope() == scope;
}

int constantAsInt (const TypedValue& v)
{
    switch (v.getType())
    {
        case Types::Integer: return v.toInt();
        case Types::Float:
        case Types::Double:  return static_cast<int> (v.toDouble());
        default:             return 0;
    }
}
} // namespace ComplexTypeNodeHelpers

using namespace ComplexTypeNodeHelpers;

// Subscript --------------------------------------------------------------------------------------

Subscript::Subscript (Location l, Expression::Ptr container, Expression::Ptr index) : Expression (l)
{
    if (container != nullptr)
        addStatement (container.get());

    if (index != nullptr)
        addStatement (index.get());
}

Statement::Ptr Subscript::clone (Location l) const
{
    auto* copy = new Subscript (l, cloneExpression (getSubExpr (0), l), cloneExpression (getSubExpr (1), l));
    copy->elementType = elementType;
    copy->isWriteAccess = isWriteAccess;
    return copy;
}

juce::Identifier Subscript::getStatementId() const
{
    static const juce::Identifier id ("Subscript");
    return id;
}

juce::ValueTree Subscript::toValueTree() const
{
    auto v = Expression::toValueTree();
    v.setProperty ("Write", isWriteAccess, nullptr);
    v.setProperty ("ElementType", elementType.toString(), nullptr);

    if (auto* container = getSubExpr (0))
        v.setProperty ("ParentType", container->getTypeInfo().toString(), nullptr);

    return v;
}

void Subscript::process (BaseCompiler* compiler, BaseScope* scope)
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

    if (isPass (compiler, BaseCompiler::AllocatingData))
    {
        if (auto* container = getSubExpr (0))
        {
            spanType = container->getTypeInfo().getTypedIfComplexType<SpanType>();

            if (spanType != nullptr)
            {
                subscriptType = SpanElement;
                elementType = spanType->getElementType();
            }

            if (container->getType() == Types::Block)
            {
                subscriptType = BlockSample;
                elementType = blockElementType();
            }
        }

        if (auto* a = dynamic_cast<Assignment*> (getParent()); a != nullptr && a->getChildPointer (1) == this)
            isWriteAccess = true;
    }

    if (isPass (compiler, BaseCompiler::CheckingTypes))
        checkIndex();

    if (codeGen)
        generateCode (compiler, scope);
}

void Subscript::checkIndex()
{
    auto* container = getSubExpr (0);
    auto* index = getSubExpr (1);

    if (container == nullptr || index == nullptr)
        throwError ("Can't use []-operator");

    const auto indexType = index->getTypeInfo();
    auto* wrap = indexType.getTypedIfComplexType<WrapType>();

    if (indexType.isComplexType() ? wrap == nullptr : indexType.type != Types::Integer)
        throwError ("index must be an integer value");

    if (spanType != nullptr)
    {
        const auto n = static_cast<uint32_t> (spanType->getNumElements());

        if (index->isConstExpr())
        {
            // A negative constant is a large unsigned number: out of bounds as well.
            if (static_cast<uint32_t> (constantAsInt (index->getConstExprValue())) >= n)
                throwError ("constant index out of bounds");

            return;
        }

        if (wrap == nullptr)
            throwError ("Can't use non-constant or non-wrapped index");

        if (static_cast<uint32_t> (wrap->getLimit() - 1) >= n)
            throwError ("wrap limit exceeds span size");

        return;
    }

    if (container->getType() != Types::Block)
        throwError ("Can't use []-operator");

    elementType = blockElementType();
}

void Subscript::generateCode (BaseCompiler* compiler, BaseScope* scope)
{
    // Every access is generated where it stands: an element address made ahead of the code
    // would also be made for containers that only get their value there (a loop's iterator).
    if (! processChildrenForCodeGen (compiler, scope, [] { return false; }))
        return;

    auto container = getSubRegister (0);
    auto index = getSubRegister (1);

    if (container == nullptr || index == nullptr)
        throwError ("Can't resolve the subscript");

    reg = acquireResultRegister (compiler, scope, elementType);
    auto gen = makeGenerator (*this, compiler, nativeIdOf (elementType));

    bool indexIsTemporary = false;
    bool indexIsLoopRegister = false;

    if (auto* wrap = getSubExpr (1)->getTypeInfo().getTypedIfComplexType<WrapType>())
    {
        // A wrap that the loop holds and nothing changes inside an expression indexes through
        // the loop's register: nothing writes it before the element is read. The register stays
        // out of the pool (nothing else takes it), and the element is not shared with one
        // addressed before the wrap changed.
        if (const auto held = gen.getStableLoopRegister (*index); held.isValid())
        {
            index = new AssemblyRegister (TypeDesc (Types::Integer));
            index->reg = held;
            index->state = AssemblyRegister::InRegister;
            indexIsTemporary = spanType != nullptr;
            indexIsLoopRegister = true;
        }
        else if (auto fc = wrap->createFunctionClass())
        {
            const auto cast = fc->getSpecialFunction (FunctionClass::NativeTypeCast, TypeDesc (Types::Integer), {});
            auto asInt = compiler->registerPool.acquireRegister (scope, TypeDesc (Types::Integer));
            const auto r = gen.emitFunctionCall (asInt, cast, index, {});

            if (r.failed())
                throwError (r.getErrorMessage());

            index = asInt;
            indexIsTemporary = spanType != nullptr;
        }
    }

    const auto elementSize = spanType != nullptr ? spanType->getElementSize() : sizeof (float);
    gen.emitSpanReference (reg, container, index, elementSize, indexIsTemporary);

    if (! indexIsLoopRegister)
        reuseExistingRegister (compiler);
}

// ComplexTypeDefinition --------------------------------------------------------------------------

ComplexTypeDefinition::ComplexTypeDefinition (Location l, const juce::Array<QualifiedId>& ids_, const TypeDesc& type_)
    : Expression (l), ids (ids_), type (type_)
{
}

Statement::Ptr ComplexTypeDefinition::clone (Location l) const
{
    Statement::Ptr copy (new ComplexTypeDefinition (l, ids, type));
    static_cast<ComplexTypeDefinition*> (copy.get())->initValues = initValues;
    cloneChildren (copy);
    return copy;
}

juce::Identifier ComplexTypeDefinition::getStatementId() const
{
    static const juce::Identifier id ("ComplexTypeDefinition");
    return id;
}

juce::ValueTree ComplexTypeDefinition::toValueTree() const
{
    auto v = Expression::toValueTree();
    juce::String names;

    for (const auto& i : ids)
    {
        for (const auto& n : i.getNamespaces())
            names << n.toString() << "::";

        names << i.getIdentifier().toString() << ",";
    }

    v.setProperty ("Type", type.toString(), nullptr);
    v.setProperty ("Ids", names, nullptr);

    if (initValues != nullptr)
        v.setProperty ("InitValues", initValues->toString(), nullptr);

    return v;
}

juce::Array<TypedSymbol> ComplexTypeDefinition::getSymbols() const
{
    juce::Array<TypedSymbol> symbols;

    for (const auto& i : ids)
        symbols.add (TypedSymbol (i, type));

    return symbols;
}

FunctionSignature ComplexTypeDefinition::findAssignOperator() const
{
    auto* value = getSubExpr (0);

    if (value == nullptr || type.complexType == nullptr)
        return {};

    if (auto fc = type.complexType->createFunctionClass())
        return fc->getSpecialFunction (FunctionClass::AssignOverload, type, { type, value->getTypeInfo() });

    return {};
}

void ComplexTypeDefinition::process (BaseCompiler* compiler, BaseScope* scope)
{
    if (isRestartingSweep (compiler))
        return;

    Expression::process (compiler, scope);

    if (isRestartingSweep (compiler))
        return;

    if (compiler == nullptr || getParent() == nullptr || type.complexType == nullptr)
        return;

    const bool inFunction = isInsideFunction (scope);
    auto* root = scope != nullptr ? scope->getRootData() : nullptr;

    switch (compiler->getCurrentPass())
    {
        case BaseCompiler::ParsingComplexTypes:
            type.complexType->finaliseLayout();
            break;

        // The members of a struct live in each object: only the program's own class keeps its
        // variables in the class data.
        case BaseCompiler::CalculatingDataSize:
            if (isOutermostClassScope (scope) && root != nullptr)
                for (int i = 0; i < ids.size(); ++i)
                    if (! root->addToDataSize (type))
                        throwError ("Class data too large");
            break;

        case BaseCompiler::AllocatingData:
            if (isOutermostClassScope (scope) && root != nullptr)
                for (const auto& s : getSymbols())
                    root->add (scope, s);  // a name defined twice keeps its first storage
            break;

        case BaseCompiler::InitialisingData:
            if (getSubExpr (0) == nullptr && initValues == nullptr)
                initValues = type.makeDefaultInitialiserList();

            if (! inFunction)
                initialiseAtClassLevel (scope);
            break;

        case BaseCompiler::CheckingTypes:
            // A wrap made from a wrap takes the int it reads as, folded again.
            if (auto* value = getSubExpr (0); value != nullptr && type.getTypedIfComplexType<WrapType>() != nullptr
                                                  && value->getTypeInfo().getTypedIfComplexType<WrapType>() != nullptr)
                setTypeForChild (compiler, 0, TypeDesc (Types::Integer));

            if (auto* value = getSubExpr (0))
            {
                const auto f = findAssignOperator();

                if (f.inliner == nullptr && f.functionPointer == nullptr && ! (isCopyOfSameType() && (inFunction || copiesClassData (scope))))
                    throwError ("Can't assign" + value->getTypeInfo().toString() + " to " + type.toString());
            }
            break;

        case BaseCompiler::AllocatingRegisters:
            if (inFunction)
            {
                stackLocations.clear();

                for (const auto& s : getSymbols())
                {
                    auto r = findRegisterForSymbol (compiler->registerPool, scope, s);

                    // Inlined copies of one function share the register of each local: they
                    // share its stack slot too, or the accesses made for one copy would name the
                    // slot of another. The copies run one after the other.
                    if (! (r->hasCustomMemoryLocation && ! r->customMemoryIsGlobal && r->memory.hasBase()))
                    {
                        auto slot = newObjectStackSlot (*this, compiler, type.complexType->getByteSize(), type.complexType->getAlignment());
                        r->setCustomMemoryLocation (slot, false);
                    }

                    r->dirty = false;
                    stackLocations.add (r);
                }
            }
            break;

        case BaseCompiler::GeneratingAssemblyCode:
            if (inFunction)
                generateCode (compiler, scope);
            break;

        default: break;
    }
}

void ComplexTypeDefinition::initialiseAtClassLevel (BaseScope* scope)
{
    auto* classScope = dynamic_cast<ClassScope*> (scope);

    if (classScope == nullptr)
        return;

    if (isOutermostClassScope (scope))
    {
        auto* root = scope->getRootData();

        if (root == nullptr)
            return;

        for (const auto& s : getSymbols())
        {
            if (initValues != nullptr)
            {
                const auto r = root->initData (scope, s.id, initValues);

                if (r.failed())
                    throwError (r.getErrorMessage());

                continue;
            }

            auto* value = dynamic_cast<VariableReference*> (getSubExpr (0));

            // A copy of an object or span defined before it: its bytes, as they are initialised.
            if (copiesClassData (scope))
            {
                auto* source = root->getDataPointer (value->symbol.id);
                auto* target = root->getDataPointer (s.id);

                if (source != nullptr && target != nullptr && source != target)
                    std::memcpy (target, source, type.complexType->getByteSize());

                continue;
            }

            // A dyn bound to a span of the class data: both addresses are known now.
            auto* dyn = type.getTypedIfComplexType<DynType>();
            auto* span = value != nullptr ? value->getTypeInfo().getTypedIfComplexType<SpanType>() : nullptr;

            if (dyn == nullptr || span == nullptr)
                continue;

            auto* spanData = root->getDataPointer (value->symbol.id);
            auto* dynData = static_cast<char*> (root->getDataPointer (s.id));

            if (spanData == nullptr || dynData == nullptr)
                continue;

            const int32_t zero = 0, count = span->getNumElements();
            std::memcpy (dynData, &zero, sizeof (zero));
            std::memcpy (dynData + DynType::countOffset, &count, sizeof (count));
            std::memcpy (dynData + DynType::dataOffset, &spanData, sizeof (spanData));
        }

        return;
    }

    if (auto* st = dynamic_cast<StructType*> (classScope->getType()); st != nullptr && initValues != nullptr)
        for (const auto& s : getSymbols())
            st->setDefaultValues (s.id.getIdentifier(), initValues);
}

bool ComplexTypeDefinition::copiesClassData (BaseScope* scope) const
{
    // Only the program's own class data has its bytes before any function runs.
    auto* value = dynamic_cast<VariableReference*> (getSubExpr (0));
    auto* root = scope != nullptr && isOutermostClassScope (scope) ? scope->getRootData() : nullptr;
    return value != nullptr && root != nullptr && isCopyOfSameType() && root->getDataPointer (value->symbol.id) != nullptr;
}

bool ComplexTypeDefinition::isCopyOfSameType() const
{
    // A struct or span made from another of its type in a function is a copy of its bytes, as
    // an assignment between them is.
    auto* value = getSubExpr (0);
    const auto valueType = value != nullptr ? value->getTypeInfo() : TypeDesc();

    return valueType.isComplexType() && type.complexType != nullptr
           && (type.getTypedIfComplexType<StructType>() != nullptr || type.getTypedIfComplexType<SpanType>() != nullptr)
           && ComplexType::isSameType (*valueType.complexType, *type.complexType);
}

void ComplexTypeDefinition::generateCode (BaseCompiler* compiler, BaseScope* scope)
{
    auto gen = makeGenerator (*this, compiler, Types::Pointer);
    auto* value = getSubExpr (0);
    const auto assign = value != nullptr ? findAssignOperator() : FunctionSignature();

    for (auto* r : stackLocations)
    {
        if (initValues != nullptr)
        {
            gen.emitStackInitialisation (r, type.complexType, nullptr, initValues);
            continue;
        }

        if (value != nullptr && value->reg != nullptr && assign.inliner == nullptr && assign.functionPointer == nullptr && isCopyOfSameType())
        {
            if (value->reg->state == AssemblyRegister::PointerSet)
                value->reg->createMemoryLocation (gen.cc);

            gen.emitComplexTypeCopy (r, value->reg, type.complexType);
            continue;
        }

        if (assign.inliner != nullptr && assign.inliner->asmInliner && value != nullptr && value->reg != nullptr)
        {
            AsmInlineData d (&gen);
            d.target = r;
            d.object = r;
            d.args.add (r);
            d.args.add (value->reg.get());
            const auto result = assign.inliner->process (&d);

            if (result.failed())
                throwError (result.getErrorMessage());
        }
    }

    juce::ignoreUnused (scope);
}

// ClassStatement ---------------------------------------------------------------------------------

ClassStatement::ClassStatement (Location l, ComplexType::Ptr classType_, Statement::Ptr body) : Statement (l), classType (classType_)
{
    if (body != nullptr)
        addStatement (body);
}

ClassStatement::~ClassStatement() = default;

juce::Identifier ClassStatement::getStatementId() const
{
    static const juce::Identifier id ("ClassStatement");
    return id;
}

int ClassStatement::getRequiredByteSize (BaseCompiler*, BaseScope*) const
{
    return classType != nullptr ? static_cast<int> (classType->getByteSize()) : 0;
}

juce::ValueTree ClassStatement::toValueTree() const
{
    auto v = Statement::toValueTree();

    // A struct's text is its id.
    if (classType != nullptr)
        v.setProperty ("Type", classType->toString(), nullptr);

    return v;
}

void ClassStatement::process (BaseCompiler* compiler, BaseScope* scope)
{
    if (isRestartingSweep (compiler))
        return;

    if (subClass == nullptr && scope != nullptr)
    {
        auto* st = dynamic_cast<StructType*> (classType.get());
        subClass = std::make_unique<ClassScope> (scope, st != nullptr ? st->id : QualifiedId(), classType);
    }

    Statement::process (compiler, subClass.get());

    if (isRestartingSweep (compiler))
        return;

    if (compiler == nullptr || getParent() == nullptr)
        return;

    if (auto* body = getChildPointer (0))
        body->process (compiler, subClass.get());

    if (isPass (compiler, BaseCompiler::ParsingComplexTypes))
    {
        collectMembers();

        if (classType != nullptr)
            classType->finaliseLayout();
    }

    if (isPass (compiler, BaseCompiler::AllocatingData) && classType != nullptr)
        classType->finaliseLayout();
}

void ClassStatement::collectMembers()
{
    auto* st = dynamic_cast<StructType*> (classType.get());
    auto* body = getChildPointer (0);

    if (st == nullptr || body == nullptr || membersCollected)
        return;

    membersCollected = true;

    for (int i = 0; i < body->getNumChildStatements(); ++i)
    {
        auto* child = body->getChildPointer (i);
        auto* definition = dynamic_cast<TypeDefinitionBase*> (child);

        if (definition == nullptr)
            continue;

        const auto t = child->getTypeInfo();

        if (! t.isComplexType() && (t.type == Types::Void || t.type == Types::Dynamic))
            throwError ("Can't use auto on member variables");

        for (const auto& id : definition->getInstanceIds())
            st->addMember (id.getIdentifier(), t);
    }
}

// get<N> of variadic containers ------------------------------------------------------------------

namespace ComplexTypeNodeHelpers
{
juce::Result readIndex (const juce::Array<TemplateParameter>& parameters, int& index)
{
    if (parameters.size() != 1)
        return juce::Result::fail ("template amount mismatch. Expected 1");

    const auto& p = parameters.getReference (0);

    if (p.type.isComplexType() || (p.type.type != Types::Void && p.type.type != Types::Dynamic))
        return juce::Result::fail ("template type mismatch. Expected integer value");

    index = p.constant;
    return juce::Result::ok();
}
} // namespace ComplexTypeNodeHelpers

FunctionSignature makeVariadicGetFunction (const QualifiedId& templateId)
{
    FunctionSignature f;
    f.id = templateId.getChildId (Identifier ("get"));

    auto highLevel = [] (InlineData* d) -> juce::Result {
        auto* data = d != nullptr ? d->toSyntaxTreeData() : nullptr;
        auto* object = data != nullptr ? data->object : nullptr;
        auto* variadic = object != nullptr ? object->getTypeInfo().getTypedIfComplexType<VariadicTypeBase>() : nullptr;

        if (variadic == nullptr)
            return juce::Result::fail ("Can't find variadic type");

        int index = 0;
        const auto r = readIndex (d->templateParameters, index);

        if (r.failed())
            return r;

        if (index < 0 || index >= variadic->getNumSubTypes())
            return juce::Result::fail ("Can't find subtype with index " + juce::String (index));

        const auto offset = static_cast<int> (variadic->getOffsetForSubType (index));
        Statement::Ptr target (new MemoryReference (data->location, cloneExpression (object, data->location),
                                                    TypeDesc (variadic->getSubType (index)), offset));
        data->target = target.get();
        data->ownedTarget = std::make_shared<Statement::Ptr> (target.get());
        return juce::Result::ok();
    };

    Inliner::Ptr inliner = Inliner::create (f.id, highLevel);

    inliner->returnTypeInliner = [] (InlineData* d) -> juce::Result {
        auto* data = d != nullptr ? d->toReturnTypeData() : nullptr;

        if (data == nullptr)
            return juce::Result::fail ("Can't inline function");

        int index = 0;
        const auto r = readIndex (d->templateParameters, index);

        if (r.failed())
            return r;

        auto* object = data->object;
        auto* variadic = object != nullptr ? object->getTypeInfo().getTypedIfComplexType<VariadicTypeBase>() : nullptr;

        if (variadic == nullptr)
            return juce::Result::fail ("Can't call get on non-variadic templates");

        if (index < 0 || index >= variadic->getNumSubTypes())
            return juce::Result::fail ("Can't find subtype with index " + juce::String (index));

        data->f.returnType = TypeDesc (variadic->getSubType (index));
        return juce::Result::ok();
    };

    f.inliner = inliner;
    return f;
}

} // namespace Operations
} // namespace jit
} // namespace tumo
