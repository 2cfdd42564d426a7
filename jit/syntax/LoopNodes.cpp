#include "jit/syntax/LoopNodes.h"

#include "jit/codegen/LoopEmitters.h"
#include "jit/compiler/NamespaceHandler.h"
#include "jit/scopes/MathFunctions.h"
#include "jit/scopes/RootClassData.h"
#include "jit/syntax/AssignmentNodes.h"
#include "jit/syntax/BlockNodes.h"
#include "jit/syntax/CallNodes.h"
#include "jit/syntax/CastNodes.h"
#include "jit/syntax/ComplexTypeNodes.h"
#include "jit/syntax/NodeHelpers.h"
#include "jit/syntax/OperatorNodes.h"
#include "jit/syntax/StatementWalker.h"
#include "jit/syntax/ValueNodes.h"
#include "jit/types/CachedCast.h"
#include "jit/types/DynType.h"
#include "jit/types/SpanType.h"
#include "jit/types/WrapType.h"

#include <algorithm>
#include <vector>

namespace tumo
{
namespace jit
{
namespace Operations
{

using namespace NodeHelpers;

namespace LoopNodeHelpers
{
bool isSameTypeAs (const TypeDesc& a, const TypeDesc& b)
{
    if (a.isComplexType() || b.isComplexType())
        return a.isComplexType() && b.isComplexType() && ComplexType::isSameType (*a.complexType, *b.complexType);

    return a.type == b.type;
}

const VariableReference* findFirstReferenceTo (Statement* s, const QualifiedId& id)
{
    if (s == nullptr)
        return nullptr;

    if (auto* v = dynamic_cast<const VariableReference*> (s); v != nullptr && v->symbol.id == id)
        return v;

    for (int i = 0; i < s->getNumChildStatements(); ++i)
        if (auto* found = findFirstReferenceTo (s->getChildPointer (i), id))
            return found;

    return nullptr;
}
/** The object of the class data that the reference names, else null. */
const ComplexType* classDataObject (const VariableReference& v)
{
    auto* s = v.variableScope.get();

    if (s == nullptr || s->getScopeType() != BaseScope::Class || s->getRootClassScope() != s || ! v.symbol.typeInfo.isComplexType())
        return nullptr;

    auto* root = s->getRootData();
    return root != nullptr && root->contains (v.symbol) ? v.symbol.typeInfo.complexType.get() : nullptr;
}

/** The reference is the object of a member access that only reads or writes a float, double or
    int member's value (the access, `DotOperator::process`, then takes the loop's register): no
    reference to the member is bound and it is passed to no call but a math routine's. Or it is
    the object an inlined method is called on, which its body names only through such accesses
    (they are rewritten to name the object itself), never as its "this". */
bool isObjectOfPlainMemberAccess (const VariableReference& v)
{
    auto* parent = v.getParent();

    if (auto* dot = cachedCast<DotOperator> (parent))
    {
        if (dot->getObject() != &v || cachedCast<VariableReference> (dot->getMember()) == nullptr || ! isNativeValueType (dot->getTypeInfo()))
            return false;

        auto* user = dot->getParent();

        if (auto* call = cachedCast<FunctionCall> (user))
            return dynamic_cast<MathFunctions*> (call->functionClass.get()) != nullptr;

        if (auto* a = cachedCast<Assignment> (user))
            return a->getTargetType() != Assignment::Reference;

        return user != nullptr && cachedCast<InlinedArgument> (user) == nullptr && cachedCast<DotOperator> (user) == nullptr
            && cachedCast<Subscript> (user) == nullptr;
    }

    if (auto* argument = cachedCast<InlinedArgument> (parent); argument != nullptr && argument->argumentIndex == -1)
    {
        StatementWalker parameters;
        parameters.add (argument->getParent());

        while (auto* p = parameters.getNextStatementOfType<InlinedParameter>())
            if (p->argument.get() == argument)
                return false;

        return true;
    }

    return false;
}

/** The reference names a wrap whose value it only reads or assigns: the operand of its cast to
    int, a subscript's index or the target of an assignment (a reference bound to it is none of
    these). The wrap's generators reach its value through the code generator's member operands. */
bool isPlainWrapUse (const VariableReference& v)
{
    if (v.symbol.typeInfo.getTypedIfComplexType<WrapType>() == nullptr)
        return false;

    auto* parent = v.getParent();

    if (auto* c = cachedCast<Cast> (parent))
        return ! c->getTypeInfo().isComplexType();

    if (auto* s = cachedCast<Subscript> (parent))
        return s->getSubExpr (1) == &v;

    if (auto* a = cachedCast<Assignment> (parent))
        return a->getSubExpr (1) == &v && a->getTargetType() != Assignment::Reference;

    return false;
}

/** Whether the body names a value of the type through a reference (a parameter, an inlined
    parameter or an iterator): it may be an object of the class data, whose memory the loop
    would no longer read or write while it holds the object's members in registers. */
bool bodyNamesReferenceOfType (Statement* body, const ComplexType& type)
{
    StatementWalker w;
    w.add (body);

    while (auto* s = w.getNextStatementOfType<Statement>())
    {
        TypeDesc t;

        // A local object of the function is its own memory.
        if (auto* v = cachedCast<VariableReference> (s);
            v != nullptr && classDataObject (*v) == nullptr && (v->parameterIndex >= 0 || v->symbol.typeInfo.isRef))
            t = v->symbol.typeInfo;
        else if (auto* p = cachedCast<InlinedParameter> (s))
            t = p->symbol.typeInfo;
        else
            continue;

        if (t.isComplexType() && ComplexType::isSameType (*t.complexType, type))
            return true;

        // A float, double or int parameter by reference may be a member of any object.
        if (t.isRef && ! t.isComplexType() && (t.type == Types::Float || t.type == Types::Double || t.type == Types::Integer)
            && (cachedCast<InlinedParameter> (s) != nullptr || cachedCast<VariableReference> (s)->parameterIndex >= 0))
            return true;
    }

    return false;
}

/** The wrap that the reference names when it is a local object of the function (no parameter,
    no reference), else null. */
const ComplexType* localWrapObject (const VariableReference& v)
{
    auto* s = v.variableScope.get();

    if (s == nullptr || s->getScopeType() < BaseScope::Function || v.parameterIndex >= 0 || v.symbol.typeInfo.isRef)
        return nullptr;

    return v.symbol.typeInfo.getTypedIfComplexType<WrapType>();
}

/** Whether the body defines an object of that name (each run of the definition writes its
    stack slot). */
bool bodyDefinesObject (Statement* body, const QualifiedId& id)
{
    StatementWalker w;
    w.add (body);

    while (auto* d = w.getNextStatementOfType<ComplexTypeDefinition>())
        for (const auto& s : d->getSymbols())
            if (s.id == id)
                return true;

    return false;
}

/** The objects whose native members the loop may keep in registers: objects of the class data
    and local wraps defined before the loop. Each is named in the body only as the object of
    calls whose assembly generators reach its members through the code generator's member
    operands, of plain member accesses (`isObjectOfPlainMemberAccess`) or as a wrap whose value
    is read or assigned (`isPlainWrapUse`), and never through a reference of its type; the body
    calls no function that is not emitted inline (a called function may read or write the class
    data or an object passed to it), math excepted. */
std::vector<LoopMembers::Object> findObjectsForRegisters (Statement* body, BaseCompiler* compiler, BaseScope* scope)
{
    StatementWalker calls;
    calls.add (body);

    while (auto* c = calls.getNextStatementOfType<FunctionCall>())
        if (! c->shouldInlineFunctionCall (scope) && dynamic_cast<MathFunctions*> (c->functionClass.get()) == nullptr)
            return {};

    struct Candidate
    {
        QualifiedId id;
        BaseScope* scope;
        const ComplexType* type;
        bool refused;
        bool local;
    };

    std::vector<Candidate> candidates;
    StatementWalker references;
    references.add (body);

    while (auto* v = references.getNextStatementOfType<VariableReference>())
    {
        auto* type = classDataObject (*v);
        const bool local = type == nullptr && (type = localWrapObject (*v)) != nullptr;

        if (type == nullptr)
            continue;

        auto* call = dynamic_cast<FunctionCall*> (v->getParent());
        const auto& inliner = call != nullptr ? call->function.inliner : nullptr;
        const bool throughMemberOperands = (call != nullptr && call->objectExpression.get() == v && inliner != nullptr
                                            && inliner->reachesMembersThroughGenerator && call->shouldInlineFunctionCall (scope))
                                        || isObjectOfPlainMemberAccess (*v) || isPlainWrapUse (*v);

        auto known = std::find_if (candidates.begin(), candidates.end(), [v] (const Candidate& c) {
            return c.id == v->symbol.id && c.scope == v->variableScope.get();
        });

        if (known == candidates.end())
            candidates.push_back ({ v->symbol.id, v->variableScope.get(), type, ! throughMemberOperands, local });
        else
            known->refused = known->refused || ! throughMemberOperands;
    }

    std::vector<LoopMembers::Object> objects;

    if (candidates.empty())
        return objects;

    // An inlined body may write class data in the middle of an expression of the loop.
    bool inlinedCode = false;
    StatementWalker blocks;
    blocks.add (body);

    while (! inlinedCode)
    {
        auto* b = blocks.getNextStatementOfType<StatementBlock>();

        if (b == nullptr)
            break;

        inlinedCode = b->isInlinedFunction;
    }

    for (const auto& c : candidates)
    {
        if (c.refused || bodyNamesReferenceOfType (body, *c.type))
            continue;

        if (c.local)
        {
            auto* r = compiler->registerPool.findBoundRegister (c.scope, c.id);

            if (r != nullptr && r->hasCustomMemoryLocation && ! r->customMemoryIsGlobal && r->memory.hasBase() && ! bodyDefinesObject (body, c.id))
                objects.push_back ({ nullptr, c.type->getByteSize(), r->memory, true });

            continue;
        }

        auto* root = c.scope != nullptr ? c.scope->getRootData() : nullptr;

        if (root == nullptr)
            continue;

        if (auto* address = root->getDataPointer (c.id))
            objects.push_back ({ static_cast<const uint8_t*> (address), c.type->getByteSize(), {}, ! inlinedCode });
    }

    return objects;
}
/** Whether the body may reach the target's elements other than through the iterator. Any
    element, member, dyn view, span or reference the body names may be one of them (the target
    may be an outer loop's element, a view of another span, a reference argument), and so may
    whatever a call reaches: only a body that names nothing but the iterator and native values
    of its own (not an enclosing loop's element) cannot. */
bool bodyMayAliasTarget (Statement* body, const TypedSymbol& iterator)
{
    // An enclosing loop's iterator by reference is its element.
    std::vector<QualifiedId> outerElements;

    for (auto* p = body->getParent() != nullptr ? body->getParent()->getParent() : nullptr; p != nullptr; p = p->getParent())
        if (auto* outer = cachedCast<Loop> (p); outer != nullptr && outer->iteratorByReference)
            outerElements.push_back (outer->iterator.id);

    StatementWalker inBody;
    inBody.add (body);

    while (auto* s = inBody.getNextStatementOfType<Statement>())
    {
        if (cachedCast<FunctionCall> (s) != nullptr)
            return true;

        if (auto* p = cachedCast<InlinedParameter> (s); p != nullptr && (p->symbol.typeInfo.isRef || p->symbol.typeInfo.isComplexType()))
            return true;

        if (auto* v = cachedCast<VariableReference> (s); v != nullptr && ! (v->symbol.id == iterator.id))
        {
            if (v->symbol.typeInfo.isRef || v->symbol.typeInfo.isComplexType())
                return true;

            if (std::find (outerElements.begin(), outerElements.end(), v->symbol.id) != outerElements.end())
                return true;
        }
    }

    return false;
}

/** Whether a return in the body leaves the loop: one out of the function, or out of an inlined
    body the loop is part of. The element of an iterator by reference is written back only where
    the body ends and at a break, so such a loop writes its element directly. */
bool bodyReturnsOutOfLoop (Statement* body)
{
    StatementWalker returns;
    returns.add (body);

    while (auto* r = returns.getNextStatementOfType<ReturnStatement>())
    {
        auto* root = r->findInlinedRoot();

        if (root == nullptr)
            return true;

        bool rootInBody = false;

        for (Statement* p = root; p != nullptr && ! rootInBody; p = p->getParent())
            rootInBody = p == body;

        if (! rootInBody)
            return true;
    }

    return false;
}

/** Whether the body may write memory through an address: an assignment to anything but a
    plain variable, a nested loop by reference, or a call. */
bool bodyWritesThroughAddresses (Statement* body)
{
    StatementWalker inBody;
    inBody.add (body);

    while (auto* s = inBody.getNextStatementOfType<Statement>())
    {
        if (cachedCast<FunctionCall> (s) != nullptr)
            return true;

        if (auto* a = cachedCast<Assignment> (s); a != nullptr && a->getTargetType() != Assignment::Variable)
            return true;

        if (auto* l = cachedCast<Loop> (s); l != nullptr && l->iteratorByReference)
            return true;
    }

    return false;
}

/** A float, double or int parameter of the function by reference, or an inlined body's
    parameter bound to one: it may be a class variable, and reaches its memory at each access. */
bool isNativeReferenceParameter (Statement* s)
{
    while (auto* p = cachedCast<InlinedParameter> (s))
    {
        if (! p->symbol.typeInfo.isRef)
            return false;

        s = p->getSource();
    }

    auto* v = cachedCast<VariableReference> (s);

    if (v == nullptr || v->parameterIndex < 0)
        return false;

    const auto& t = v->symbol.typeInfo;
    return t.isRef && ! t.isComplexType() && (t.type == Types::Float || t.type == Types::Double || t.type == Types::Integer);
}

/** The float, double and int class variables the body names, held in registers (loaded
    before the loop), when the body calls a function after which the class variables are read
    again, returns from the function or names a reference parameter that may be one of them;
    else none. */
std::vector<AssemblyRegister*> findClassVariablesAcrossCalls (Statement* body, BaseCompiler* compiler, BaseScope* scope)
{
    std::vector<AssemblyRegister*> found;
    StatementWalker calls;
    calls.add (body);
    bool readsBack = false;

    while (auto* c = calls.getNextStatementOfType<FunctionCall>())
        readsBack = readsBack || (! c->shouldInlineFunctionCall (scope) && (c->callType == FunctionCall::RootFunction || c->callType == FunctionCall::MemberFunction));

    // A return out of the function in a later iteration stores what is written at that point,
    // which includes what the body writes after the return in an earlier iteration.
    StatementWalker returns;
    returns.add (body);

    while (auto* r = returns.getNextStatementOfType<ReturnStatement>())
        readsBack = readsBack || r->findInlinedRoot() == nullptr;

    // A float, double or int parameter by reference may be one of the class variables: each
    // access through it reads or writes the memory, so what a later iteration reads there must
    // have been stored by the writes of the earlier ones.
    readsBack = readsBack || body->forEachRecursive ([] (Statement::Ptr s) { return isNativeReferenceParameter (s.get()); });

    if (! readsBack)
        return found;

    // Only a variable the body writes can be newer than its memory: one it only reads may hold
    // its register on some paths only, and a store of it would write what the others left there.
    std::vector<std::pair<QualifiedId, const BaseScope*>> written;
    StatementWalker targets;
    targets.add (body);

    while (auto* v = targets.getNextStatementOfType<VariableReference>())
    {
        auto* p = v->getParent();
        bool writes = cachedCast<Increment> (p) != nullptr;

        if (auto* a = cachedCast<Assignment> (p))
            writes = a->getChildPointer (1) == v;

        if (auto* call = cachedCast<FunctionCall> (p))
            for (int i = 0; i < call->getNumArguments(); ++i)
                if (call->getArgument (i) == v)
                    writes = writes || i >= call->function.args.size() || call->function.args.getReference (i).typeInfo.isRef;

        // Passed to a copied body that writes it through its reference parameter.
        if (auto* a = cachedCast<InlinedArgument> (p))
            writes = writes || a->isWrittenReference();

        if (writes)
            written.emplace_back (v->symbol.id, v->variableScope.get());
    }

    // Written through a reference parameter of a copied body bound before the loop: the body
    // names the variable only as the parameter, which shares its register.
    StatementWalker parameters;
    parameters.addOfType<InlinedParameter> (body);

    while (auto* p = parameters.getNextStatementOfType<InlinedParameter>())
        if (auto* r = p->getWrittenClassVariable(); r != nullptr && r->hasRegister() && ! r->isIter
                                                    && std::find (found.begin(), found.end(), r) == found.end())
            found.push_back (r);

    StatementWalker references;
    references.add (body);

    auto& pool = compiler->registerPool;

    while (auto* v = references.getNextStatementOfType<VariableReference>())
    {
        if (std::find (written.begin(), written.end(), std::make_pair (v->symbol.id, static_cast<const BaseScope*> (v->variableScope.get()))) == written.end())
            continue;

        auto* r = v->reg.get();

        // A variable named before the loop too is held in the register of its first reference.
        for (int i = 0; r == nullptr && i < pool.size(); ++i)
            if (auto* held = pool.getRegister (i); held->getVariableId() == v->symbol.id && held->getScope() == v->variableScope.get())
                r = held;

        if (r == nullptr || ! r->hasRegister() || r->isIter || ! r->isGlobalMemory() || std::find (found.begin(), found.end(), r) != found.end())
            continue;

        if (const auto t = r->getType(); t == Types::Float || t == Types::Double || t == Types::Integer)
            found.push_back (r);
    }

    return found;
}
} // namespace LoopNodeHelpers

using namespace LoopNodeHelpers;

// Loop -------------------------------------------------------------------------------------------

Loop::Loop (Location l, const TypedSymbol& iterator_, Expression::Ptr target, Statement::Ptr body)
    : Expression (l), iterator (iterator_)
{
    if (target != nullptr)
        addStatement (target.get());

    if (body != nullptr)
        addStatement (body);
}

Loop::~Loop() = default;

Statement::Ptr Loop::clone (Location l) const
{
    auto* target = getSubExpr (0);
    auto body = getChildStatement (1);
    auto* copy = new Loop (l, iterator, cloneExpression (target, l), body != nullptr ? body->clone (l) : nullptr);
    copy->iteratorByReference = iteratorByReference;
    return copy;
}

juce::Identifier Loop::getStatementId() const
{
    static const juce::Identifier id ("Loop");
    return id;
}

juce::ValueTree Loop::toValueTree() const
{
    // A dyn shows as "Block" and a block as "CustomObject": the names of the value tree that
    // tools read.
    static const char* const names[] = { "Undefined", "Span", "Block", "CustomObject" };

    auto v = Expression::toValueTree();
    v.setProperty ("LoopType", names[juce::jlimit (0, 3, loopType)], nullptr);
    v.setProperty ("LoadIterator", loadIterator, nullptr);
    v.setProperty ("Iterator", iterator.toString(), nullptr);
    return v;
}

StatementBlock* Loop::getLoopBlock() const
{
    return dynamic_cast<StatementBlock*> (getChildPointer (1));
}

void Loop::process (BaseCompiler* compiler, BaseScope* scope)
{
    if (isRestartingSweep (compiler))
        return;

    Statement::process (compiler, scope);

    if (isRestartingSweep (compiler))
        return;

    if (compiler == nullptr || getParent() == nullptr)
        return;

    if (isPass (compiler, BaseCompiler::GeneratingAssemblyCode))
    {
        generateCode (compiler, scope);
        return;
    }

    if (auto* target = getSubExpr (0))
        target->process (compiler, scope);

    // The iterator's type is published before the body binds its names.
    if (isPass (compiler, BaseCompiler::AllocatingData))
        settleType (compiler);

    // A target that is no span, dyn or block runs nothing: its body is left as it was parsed.
    if (loopType == Undefined && ! isPass (compiler, BaseCompiler::OptimizationStage1))
        return;

    if (auto* body = getChildPointer (1))
        body->process (compiler, scope);

    if (isPass (compiler, BaseCompiler::AllocatingData))
        decideLoadIterator();
}

void Loop::settleType (BaseCompiler* compiler)
{
    auto* target = getSubExpr (0);

    if (target == nullptr)
        return;

    const auto t = target->getTypeInfo();
    TypeDesc element;

    if (auto* span = t.getTypedIfComplexType<SpanType>())
    {
        loopType = Span;
        element = span->getElementType();
    }
    else if (auto* dyn = t.getTypedIfComplexType<DynType>())
    {
        loopType = Dyn;
        element = dyn->getElementType();
    }
    else if (! t.isComplexType() && t.type == Types::Block)
    {
        loopType = Block;
        element = TypeDesc (Types::Float);
    }
    else
    {
        return;
    }

    const auto& declared = iterator.typeInfo;
    const bool isDeclared = isSet (declared);

    if (loopType == Block)
    {
        if (isDeclared && (declared.isComplexType() || declared.type != Types::Float))
            throwError ("Illegal iterator type");
    }
    else if (isDeclared && ! isSameTypeAs (declared, element))
    {
        throwError ("iterator type mismatch: " + declared.toString() + " expected: " + element.toString());
    }

    iteratorByReference = iteratorByReference || declared.isRef;
    iterator = TypedSymbol (iterator.id, element.isComplexType() ? element : TypeDesc (element.type));
    compiler->namespaceHandler.setTypeInfo (iterator.id, NamespaceHandler::Variable, iterator.typeInfo);
}

void Loop::decideLoadIterator()
{
    auto* body = getChildPointer (1);
    auto* first = findFirstReferenceTo (body, iterator.id);

    if (first == nullptr)
        return;

    Assignment* a = nullptr;

    for (auto* p = first->getParent(); p != nullptr && p != this; p = p->getParent())
    {
        if ((a = dynamic_cast<Assignment*> (p)) != nullptr)
            break;
    }

    if (a == nullptr)
        return;

    if (a->getChildPointer (1) != first || a->assignmentType != JitTokens::assign)
    {
        loadIterator = true;
        return;
    }

    // Only a store that runs in every iteration before anything else may skip the load: a
    // store under a condition would leave the iterator stale for the write-back.
    const bool readsIterator = findFirstReferenceTo (a->getChildPointer (0), iterator.id) != nullptr;
    const bool isFirstStatement = body != nullptr && a->getParent() == body && body->getChildPointer (0) == a;
    loadIterator = readsIterator || ! isFirstStatement;
}

void Loop::generateCode (BaseCompiler* compiler, BaseScope* scope)
{
    auto* target = getSubExpr (0);
    auto body = getChildStatement (1);

    if (target == nullptr || body == nullptr)
        return;

    const auto iteratorType = iterator.typeInfo.isComplexType() ? Types::Pointer : iterator.typeInfo.type;
    auto gen = makeGenerator (*this, compiler, iteratorType == Types::Dynamic ? Types::Void : iteratorType);

    target->process (compiler, scope);

    if (loopType == Undefined)
        return;

    target = getSubExpr (0);
    auto r = target != nullptr ? target->reg : nullptr;

    if (r == nullptr)
        throwError ("Can't resolve the loop target");

    preallocateVariableRegistersBeforeBranching (body, compiler, scope);

    const auto t = target->getTypeInfo();

    switch (loopType)
    {
        case Span: loopEmitter = std::make_unique<SpanLoopEmitter> (iterator, r, body, loadIterator, t.getTypedIfComplexType<SpanType>()); break;
        case Dyn:  loopEmitter = std::make_unique<DynLoopEmitter> (iterator, r, body, loadIterator, t.getTypedIfComplexType<DynType>()); break;
        case Block: loopEmitter = std::make_unique<BlockLoopEmitter> (iterator, r, body, loadIterator); break;
        default: break;
    }

    if (loopEmitter != nullptr)
    {
        loopEmitter->objectsInRegisters = findObjectsForRegisters (body.get(), compiler, scope);
        loopEmitter->loopIdentity = this;
        loopEmitter->iteratorInMemory = iteratorByReference && (bodyMayAliasTarget (body.get(), iterator) || bodyReturnsOutOfLoop (body.get()));
        loopEmitter->bodyWritesThroughAddresses = iteratorByReference || LoopNodeHelpers::bodyWritesThroughAddresses (body.get());
        // A copy is what an object iterator by value names; it is only made where the body may
        // write the elements another way.
        loopEmitter->copyObjectElement = ! iteratorByReference && iterator.typeInfo.isComplexType() && ! iterator.typeInfo.isSimdType()
                                         && LoopNodeHelpers::bodyWritesThroughAddresses (body.get());
        loopEmitter->classVariablesAcrossCalls = findClassVariablesAcrossCalls (body.get(), compiler, scope);

        if (iteratorByReference && gen.registerPool != nullptr)
            loopEmitter->elementwise = ElementwiseLoop::match (body.get(), iterator, *gen.registerPool, loopEmitter->objectsInRegisters);

        loopEmitter->emitLoop (gen, compiler, scope);
    }
}

// ControlFlowStatement -----------------------------------------------------------------------------

ControlFlowStatement::ControlFlowStatement (Location l, bool isBreak_) : Expression (l), isBreak (isBreak_) {}

juce::Identifier ControlFlowStatement::getStatementId() const
{
    static const juce::Identifier breakId ("break");
    static const juce::Identifier continueId ("continue");
    return isBreak ? breakId : continueId;
}

Loop* ControlFlowStatement::getParentLoop() const
{
    // A node's parents are alive (a dying parent clears the link), so the loop found among them
    // is the one recorded, not a dead one.
    for (auto* p = getParent(); p != nullptr; p = p->getParent())
        if (p == parentLoop)
            return parentLoop;

    return nullptr;
}

void ControlFlowStatement::process (BaseCompiler* compiler, BaseScope* scope)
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
        Loop* loop = nullptr;

        for (auto* p = getParent(); p != nullptr && loop == nullptr; p = p->getParent())
            loop = dynamic_cast<Loop*> (p);

        if (loop == nullptr)
            throwError ("a " + getStatementId().toString() + " may only be used within a loop or switch");

        parentLoop = loop;
    }

    if (isPass (compiler, BaseCompiler::GeneratingAssemblyCode))
    {
        auto* loop = getParentLoop();

        if (loop == nullptr || loop->loopEmitter == nullptr)
            throwError ("Can't find the loop of " + getStatementId().toString());

        makeGenerator (*this, compiler, Types::Void)
            .emitLoopControlFlow (loop->loopEmitter->continueLabel, loop->loopEmitter->exitLabel, isBreak ? 1 : 0);
    }
}

} // namespace Operations
} // namespace jit
} // namespace tumo
