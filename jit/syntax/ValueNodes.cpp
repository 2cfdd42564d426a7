#include "jit/syntax/ValueNodes.h"

#include "jit/compiler/ClassCompiler.h"
#include "jit/scopes/ClassScope.h"
#include "jit/scopes/GlobalScope.h"
#include "jit/syntax/AssignmentNodes.h"
#include "jit/syntax/BlockNodes.h"
#include "jit/syntax/CallNodes.h"
#include "jit/syntax/NodeHelpers.h"
#include "jit/syntax/OperatorNodes.h"
#include "jit/syntax/StatementWalker.h"
#include "jit/types/CachedCast.h"
#include "jit/types/StructType.h"

#include <cstring>
#include <typeinfo>

namespace tumo
{
namespace jit
{
namespace Operations
{

using namespace NodeHelpers;

// Immediate ------------------------------------------------------------------------------------

juce::Identifier Immediate::getStatementId() const
{
    static const juce::Identifier id ("Immediate");
    return id;
}

juce::ValueTree Immediate::toValueTree() const
{
    auto v = Expression::toValueTree();
    v.setProperty ("Value", value.toString(), nullptr);
    return v;
}

void Immediate::process (BaseCompiler* compiler, BaseScope* scope)
{
    if (isRestartingSweep (compiler))
        return;

    Expression::process (compiler, scope);

    if (isRestartingSweep (compiler))
        return;

    if (! isPass (compiler, BaseCompiler::GeneratingAssemblyCode))
        return;

    auto& cc = getAsmCompiler (*this, compiler);
    reg = compiler->registerPool.acquireImmediateRegister (scope, TypeDesc (value.getType()));
    reg->setImmediateValue (value);
    reg->createMemoryLocation (cc);
}

// VariableReference ----------------------------------------------------------------------------

// A compile makes one or two per local: its flags and index sit in the symbol's tail padding, so
// it takes the 144-byte size class of the small-object cache, not the 160-byte one.
static_assert (sizeof (void*) != 8 || sizeof (VariableReference) <= 144, "a reference grew out of its size class");

juce::Identifier VariableReference::getStatementId() const
{
    static const juce::Identifier id ("VariableReference");
    return id;
}

juce::ValueTree VariableReference::toValueTree() const
{
    auto v = Expression::toValueTree();
    v.setProperty ("Symbol", symbol.toString(), nullptr);
    return v;
}

juce::String VariableReference::getWriteAccessType() const
{
    const auto* access = getWriteAccess();
    return access != nullptr ? access : "void";
}

const char* VariableReference::getWriteAccess() const noexcept
{
    auto* p = getParent();
    const char* access = nullptr;

    if (auto* a = cachedCast<Assignment> (p); a != nullptr && a->getChildPointer (1) == this)
        access = JitTokens::getTokenText (a->assignmentType);
    else if (auto* inc = cachedCast<Increment> (p))
        access = inc->isDecrement ? "-" : "+";

    return access != nullptr && std::strcmp (access, "void") != 0 ? access : nullptr;
}

namespace
{
enum class FirstReferenceSearch { notYet, found, stop };

// Pre-order search for the first reference to the same variable. It runs for every reference
// while registers are allocated, so it walks the tree in place without building a list; a
// missing child ends the search as the walker's list would.
FirstReferenceSearch findFirstReference (Statement* s, const VariableReference& ref, const VariableReference*& first)
{
    if (s == nullptr)
        return FirstReferenceSearch::stop;

    // A dynamic_cast through the multiple bases, or a comparison of type names, cost more
    // than the rest of the search; the remembered cast answers the same.
    if (auto* v = cachedCast<VariableReference> (s))
    {

        if (v->symbol.id == ref.symbol.id && v->variableScope.get() == ref.variableScope.get())
        {
            first = v;
            return FirstReferenceSearch::found;
        }
    }

    for (int i = 0; i < s->getNumChildStatements(); ++i)
    {
        const auto r = findFirstReference (s->getChildPointer (i), ref, first);

        if (r != FirstReferenceSearch::notYet)
            return r;
    }

    return FirstReferenceSearch::notYet;
}
} // namespace

namespace
{
const void* nameKeyOf (const VariableReference& v) noexcept
{
    return v.symbol.id.getIdentifier().getCharPointer().getAddress();
}

/** The test of a table entry under the reference's key: a reference to the same id. */
auto namesSameId (const VariableReference& v) noexcept
{
    return [&v] (const Statement* s) { return static_cast<const VariableReference*> (s)->symbol.id == v.symbol.id; };
}

/** The first reference of the reference's variable in the table, or null. */
const Statement* findFirstReferenceIn (BaseCompiler::FirstReferences& table, const VariableReference& v)
{
    const auto* found = table.table.find (nameKeyOf (v), v.variableScope.get(), namesSameId (v));
    return found != nullptr ? *found : nullptr;
}

void addFirstReference (BaseCompiler::FirstReferences& table, const VariableReference& v)
{
    table.table.findOrAdd (nameKeyOf (v), v.variableScope.get(), namesSameId (v), &v);
}

/** The same walk as findFirstReference, for every variable at once: false where a missing
    child ends it. */
bool collectFirstReferences (Statement* s, BaseCompiler::FirstReferences& table)
{
    if (s == nullptr)
        return false;

    if (auto* v = cachedCast<VariableReference> (s))
        addFirstReference (table, *v);

    for (int i = 0; i < s->getNumChildStatements(); ++i)
        if (! collectFirstReferences (s->getChildPointer (i), table))
            return false;

    return true;
}
} // namespace

bool VariableReference::isFirstReferenceInTree (BaseCompiler* compiler) const
{
    auto* root = getRoot (const_cast<VariableReference*> (this));

    if (compiler != nullptr && (isPass (compiler, BaseCompiler::AllocatingRegisters) || isPass (compiler, BaseCompiler::GeneratingAssemblyCode)))
    {
        auto& cache = compiler->firstReferences;

        if (cache.root != root || cache.passNumber != compiler->passNumber)
        {
            cache.root = root;
            cache.passNumber = compiler->passNumber;
            // Small again for the next function: the table grows with what it meets.
            cache.table.clear();
            collectFirstReferences (root, cache);
        }

        const auto* first = findFirstReferenceIn (cache, *this);
        return first == nullptr || first == this;
    }

    const VariableReference* first = nullptr;

    if (findFirstReference (root, *this, first) == FirstReferenceSearch::found)
        return first == this;

    return true;
}

void VariableReference::addToFirstReferences (BaseCompiler& compiler) const
{
    addFirstReference (compiler.firstReferences, *this);
}

int VariableReference::getNumWriteAccesses() const
{
    StatementWalker w;
    w.add (getRoot (const_cast<VariableReference*> (this)));
    int n = 0;

    while (auto* v = w.getNextStatementOfType<VariableReference>())
        if (v->symbol.id == symbol.id && v->isWritten())
            ++n;

    return n;
}

bool VariableReference::isInsideConditionalBranch() const
{
    for (auto* p = getParent(); p != nullptr; p = p->getParent())
        if (cachedCast<ConditionalBranch> (p) != nullptr)
            return true;

    return false;
}

bool VariableReference::isOnConditionalPath() const
{
    const Statement* child = this;

    for (auto* p = getParent(); p != nullptr; child = p, p = p->getParent())
    {
        if (cachedCast<ConditionalBranch> (p) != nullptr)
            return true;

        if (cachedCast<TernaryOp> (p) != nullptr && p->getChildPointer (0) != child)
            return true;

        if (auto* op = cachedCast<BinaryOp> (p); op != nullptr && op->isLogicOp() && p->getChildPointer (0) != child)
            return true;

        // A return inside the body may jump over this reference to the body's end.
        if (auto* b = cachedCast<StatementBlock> (p); b != nullptr && b->emitsEarlyReturn)
            return true;
    }

    return false;
}

void VariableReference::process (BaseCompiler* compiler, BaseScope* scope)
{
    if (isRestartingSweep (compiler))
        return;

    Expression::process (compiler, scope);

    if (isRestartingSweep (compiler))
        return;

    if (compiler == nullptr || getParent() == nullptr)
        return;

    switch (compiler->getCurrentPass())
    {
        case BaseCompiler::AllocatingData: bindName (compiler, scope); break;

        case BaseCompiler::CheckingTypes:
            if (auto* e = getObjectExpression(); e != nullptr && e->getType() != Types::Pointer)
                e->throwError ("expression must have class type");
            break;

        case BaseCompiler::AllocatingRegisters:    allocateRegister (compiler, scope); break;
        case BaseCompiler::GeneratingAssemblyCode: generateCode (compiler, scope); break;
        default: break;
    }
}

namespace
{
// The definition of a local in one inlined body; the bodies inlined inside it have their own.
VariableReference* findDefinitionInBody (Statement* s, const QualifiedId& id, const VariableReference* except)
{
    for (int i = 0; i < s->getNumChildStatements(); ++i)
    {
        auto* c = s->getChildStatement (i).get();

        if (c == nullptr)
            continue;

        if (auto* v = dynamic_cast<VariableReference*> (c); v != nullptr && v != except && v->isDefinition && v->symbol.id == id
                                                            && v->variableScope != nullptr)
            return v;

        if (auto* b = dynamic_cast<StatementBlock*> (c); b != nullptr && b->isInlinedFunction)
            continue;

        if (auto* found = findDefinitionInBody (c, id, except))
            return found;
    }

    return nullptr;
}
} // namespace

bool VariableReference::bindInsideInlinedBody (BaseCompiler* compiler, BaseScope* scope)
{
    // From the innermost inlined body outward; an argument's own value belongs to the code
    // around its block, so that block is skipped for names inside an argument.
    const Statement* child = this;

    for (auto* p = getParent(); p != nullptr; child = p, p = p->getParent())
    {
        auto* block = cachedCast<StatementBlock> (p);

        if (block == nullptr || ! block->isInlinedFunction)
            continue;

        if (cachedCast<const InlinedArgument> (child) != nullptr)
            continue;

        if (auto* argument = block->findInlinedParameter (symbol.id))
        {
            Statement::Ptr self (this);
            Statement::Ptr parameter (new InlinedParameter (location, argument->symbol, argument));
            replaceInParent (parameter);
            parameter->process (compiler, scope);
            return true;
        }

        // A local of the inlined body: the scope of its definition in this copy, not the one
        // of the function the body was copied from.
        if (! isDefinition)
        {
            auto* definition = findDefinitionInBody (block, symbol.id, this);

            if (definition != nullptr)
            {
                variableScope = definition->variableScope;
                symbol = TypedSymbol (symbol.id, definition->symbol.typeInfo);
                return true;
            }
        }
    }

    return false;
}

void VariableReference::bindName (BaseCompiler* compiler, BaseScope* scope)
{
    if (variableScope != nullptr)
        return;

    auto& handler = compiler->namespaceHandler;

    // A built-in object such as the console.
    if (getFunctionClassForSymbol (scope) != nullptr)
    {
        symbol.typeInfo = TypeDesc (Types::Pointer, true, false);
        symbol.resolved = true;
        return;
    }

    if (TypedValue constant; ! namesNoConstant && handler.findConstantValue (symbol.id, constant))
    {
        replaceInParent (new Immediate (location, constant));
        return;
    }

    if (! compiler->bindingParsedBody && bindInsideInlinedBody (compiler, scope))
        return;

    if (symbol.id.getNamespaces().size() > 0 && scope != nullptr)
    {
        if (auto* root = scope->getRootData())
        {
            if (auto* sub = root->getSubFunctionClassOfMember (symbol.id))
            {
                if (sub->hasConstant (symbol.id))
                {
                    symbol.constExprValue = sub->getConstantValue (symbol.id);
                    variableScope = scope;
                    return;
                }
            }
        }
    }

    if (auto* dot = getParent() != nullptr ? getParent()->asDotOperator() : nullptr)
    {
        auto* object = dot->getObject();
        const bool isMember = dot->getChildPointer (1) == this;

        if (object != nullptr && isMember)
        {
            if (auto* st = object->getTypeInfo().getTypedIfComplexType<StructType>())
            {
                const auto name = symbol.id.getIdentifier();

                if (! st->hasMember (name))
                    throwError ("Can't find member " + name.toString());

                symbol = TypedSymbol (st->id.getChildId (name), st->getMemberTypeInfo (name));
                namesNoConstant = false;
                variableScope = scope;
                auto& access = getObjectAccess();
                access.address = TypedValue (static_cast<int> (st->getMemberOffset (name)));
                access.type = st;
                access.expression = object;
                return;
            }
        }

        if (auto* objectSymbol = cachedCast<SymbolStatement> (object))
        {
            const auto objectId = objectSymbol->getSymbol().id;

            if (handler.isStaticFunctionClass (objectId))
            {
                if (isMember && scope != nullptr)
                {
                    // The console is an object class of the global scope, the maths class one of
                    // its nested classes; a name of such a class other than a constant has no
                    // value, and would be read from nowhere.
                    auto* global = scope->getGlobalScope();
                    auto* fc = global != nullptr ? global->getGlobalFunctionClass (objectId) : nullptr;

                    if (fc == nullptr && global != nullptr)
                        fc = global->getSubFunctionClass (objectId);

                    const auto constantId = objectId.getChildId (symbol.id.getIdentifier());

                    if (fc == nullptr || ! fc->hasConstant (constantId))
                        throwError ("Can't find constant " + constantId.toString());

                    symbol.constExprValue = fc->getConstantValue (constantId);
                }

                return;
            }
        }
    }

    const auto cantFind = [this]() { throwError ("Can't find symbol " + symbol.toString()); };

    if (! symbol.resolved)
    {
        if (handler.getSymbolType (symbol.id) == NamespaceHandler::Unknown)
            cantFind();

        symbol = TypedSymbol (symbol.id, handler.getVariableType (symbol.id));

        if (! symbol.resolved)
            cantFind();
    }

    if (isDefinition)
    {
        variableScope = scope;
    }
    else if (auto* declaring = scope != nullptr ? scope->getScopeForSymbol (symbol.id) : nullptr)
    {
        variableScope = declaring;

        if (declaring->getScopeType() == BaseScope::Function)
            if (auto* f = declaring->asFunctionScope())
                parameterIndex = static_cast<std::int16_t> (f->getParameters().indexOf (symbol.id.getIdentifier()));
    }
    else
    {
        // A complex-typed object of the class data.
        const auto t = handler.getVariableType (symbol.id);

        if (! t.isComplexType())
            throwError ("Can't resolve symbol " + symbol.toString());

        auto* root = scope != nullptr ? scope->getRootData() : nullptr;
        auto& access = getObjectAccess();
        access.address = TypedValue (root != nullptr ? root->getDataPointer (symbol.id) : nullptr, static_cast<int> (t.complexType->getByteSize()));
        access.type = t.complexType.get();
        symbol.typeInfo = TypeDesc (t.complexType, symbol.typeInfo.isConst);
        symbol.resolved = true;
    }

    if (auto* s = variableScope.get(); s != nullptr && s->getScopeType() == BaseScope::Class)
    {
        if (! isSet (symbol.typeInfo))
            throwError ("Use of undefined variable " + symbol.toString());

        // Every reference of a class variable: the casts' answers are the same for each.
        if (auto* cs = cachedCast<ClassScope> (s))
        {
            if (auto* st = cachedCast<StructType> (cs->getType()))
            {
                auto& access = getObjectAccess();
                access.address = TypedValue (static_cast<int> (st->getMemberOffset (symbol.id.getIdentifier())));
                access.type = st;
            }
        }
    }
}

const TypedValue& VariableReference::getObjectAddress() const noexcept
{
    static const TypedValue none;
    return object != nullptr ? object->address : none;
}

VariableReference::ObjectAccess& VariableReference::getObjectAccess()
{
    if (object == nullptr)
        object = std::make_unique<ObjectAccess>();

    return *object;
}

void VariableReference::allocateRegister (BaseCompiler* compiler, BaseScope* scope)
{
    if (isConstExpr())
    {
        replaceInParent (new Immediate (location, getConstExprValue()));
        return;
    }

    if (parameterIndex == -1)
        return;

    reg = findRegisterForSymbol (compiler->registerPool, scope, symbol);

    auto* f = findCompilingFunctionScope (scope);

    if (f == nullptr)
        return;

    // Bound once, by whichever reference comes first: what the binding emits (the argument's
    // register) is the same from every reference of the parameter.
    auto& bound = f->boundParameters;
    const bool recorded = juce::isPositiveAndBelow (parameterIndex, static_cast<int> (bound.size()));

    if (recorded ? bound[static_cast<size_t> (parameterIndex)] == reg.get() : ! isFirstReferenceInTree (compiler))
        return;

    makeGenerator (*this, compiler, reg->getType()).emitParameter (f->asmFunction, f->getFunctionData(), f->hasObjectPointer, reg, parameterIndex);

    if (recorded)
        bound[static_cast<size_t> (parameterIndex)] = reg.get();
}

void VariableReference::generateCode (BaseCompiler* compiler, BaseScope* scope)
{
    // A reference parameter may be a class variable this function also names.
    if (parameterIndex != -1 && reg != nullptr && symbol.typeInfo.isRef)
        makeGenerator (*this, compiler, reg->getType()).emitReferenceAccess (*reg);

    if (parameterIndex != -1 || isApiClass (scope))
        return;

    auto& cc = getAsmCompiler (*this, compiler);
    auto& pool = compiler->registerPool;

    if (reg == nullptr)
    {
        // A member of the object the function is called on.
        if (auto* f = getObjectExpression() == nullptr && getObjectAddress().getType() == Types::Integer ? findCompilingFunctionScope (scope) : nullptr;
            f != nullptr && f->objectPointer != nullptr)
        {
            reg = acquireResultRegister (compiler, scope, symbol.typeInfo);
            reg->setReference (scope, symbol);
            makeGenerator (*this, compiler, reg->getType()).emitMemberAccess (reg, f->objectPointer, getObjectAddress());
            // Read or written a statement before, the member is still in that register (a
            // write through another address or a call gives it up, as for obj.member).
            reg = pool.findEqualMemoryRegister (reg);
            return;
        }

        // The member offset (or the object's class-data address) that a member access uses.
        if (object != nullptr && (object->address.getType() != Types::Void || object->expression != nullptr))
        {
            auto& o = *object;

            if (o.type == nullptr && o.expression != nullptr)
                o.type = o.expression->getTypeInfo().complexType.get();

            if (o.type == nullptr && o.expression == nullptr)
                throwError ("Can't resolve object pointer");

            const bool isAddress = o.address.getType() == Types::Pointer;
            const auto t = isAddress && o.type != nullptr ? TypeDesc (ComplexType::Ptr (o.type.get())) : TypeDesc (Types::Integer);
            reg = pool.acquireRegister (scope, t);
            reg->setImmediateValue (o.address);
            reg->createMemoryLocation (cc);
            return;
        }

        reg = findRegisterForSymbol (pool, variableScope.get() != nullptr ? variableScope.get() : scope, symbol);
    }

    // Only a class variable's first reference sets anything up, so the scope is looked at
    // before the first-reference question: a function that names no class variable then never
    // builds the first-reference table, a walk of its whole tree while the code grows beside it.
    // Before the walk up to the branches around, too: most references are locals.
    auto* s = variableScope.get();
    auto* root = s != nullptr && s->getScopeType() == BaseScope::Class ? s->getRootData() : nullptr;

    if (root == nullptr)
        return;

    // Set up before the branch this reference is in (or by an earlier reference): a memory
    // operand made here would hold an address register set on this path only.
    if (reg->isActiveOrDirtyGlobalRegister() && isOnConditionalPath())
        return;

    if ((reg->isMemoryLocation() || reg->isActiveOrDirtyGlobalRegister()) && ! isFirstReferenceInTree (compiler))
        return;

    if (! root->contains (symbol))
        return;

    reg->setDataPointer (root->getDataPointer (symbol.id));

    // An object of the class data is addressed where it lives: writes go through its
    // operations, never into a register that is stored back. Its address is loaded once (a
    // float4 value's register would hold the values instead).
    if (symbol.typeInfo.isComplexType())
    {
        reg->createMemoryLocation (cc);

        if (! reg->isSimd4Float())
            reg->loadMemoryIntoRegister (cc);

        return;
    }

    const auto* access = getWriteAccess();

    if (access == nullptr)
    {
        reg->createMemoryLocation (cc);

        const auto isReference = [] (Statement& st) { return cachedCast<VariableReference> (&st) != nullptr; };

        if (auto* first = cachedCast<VariableReference> (findFirstInSubtree (getRoot (this), isReference)))
            if (first->symbol.id == symbol.id && first->variableScope.get() == s)
                return;

        reg->loadMemoryIntoRegister (cc);
    }
    else if (std::strcmp (access, "=") == 0 && ! isOnConditionalPath())
    {
        // Written before anything reads it, on every path: the old value is not needed.
        reg->createRegister (cc);
    }
    else
    {
        reg->createMemoryLocation (cc);
        reg->loadMemoryIntoRegister (cc);
    }
}

// MemoryReference ------------------------------------------------------------------------------

MemoryReference::MemoryReference (Location l, Expression::Ptr base, const TypeDesc& t, int offset_)
    : Expression (l), offset (offset_), type (t)
{
    addStatement (base.get());
}

Statement::Ptr MemoryReference::clone (Location l) const
{
    return new MemoryReference (l, cloneExpression (getSubExpr (0), l), type, offset);
}

juce::Identifier MemoryReference::getStatementId() const
{
    static const juce::Identifier id ("MemoryReference");
    return id;
}

juce::ValueTree MemoryReference::toValueTree() const
{
    auto v = Expression::toValueTree();
    v.setProperty ("Offset", offset, nullptr);
    return v;
}

void MemoryReference::process (BaseCompiler* compiler, BaseScope* scope)
{
    if (isRestartingSweep (compiler))
        return;

    Expression::process (compiler, scope);

    if (isRestartingSweep (compiler))
        return;

    if (! isPass (compiler, BaseCompiler::GeneratingAssemblyCode))
        return;

    auto b = getSubRegister (0);

    if (b == nullptr)
        throwError ("Can't resolve object pointer");

    reg = acquireResultRegister (compiler, scope, type);

    // The base's memory operand moved by the offset, or its address in a register plus the
    // offset (a 64-bit absolute address cannot be a displacement).
    makeGenerator (*this, compiler, reg->getType()).emitMemberAccess (reg, b, TypedValue (offset));
    reg = compiler->registerPool.findEqualMemoryRegister (reg);
}

} // namespace Operations
} // namespace jit
} // namespace tumo
