#include "jit/syntax/BlockNodes.h"

#include "jit/scopes/BaseScope.h"
#include "jit/scopes/ClassScope.h"
#include "jit/syntax/AssignmentNodes.h"
#include "jit/syntax/CallNodes.h"
#include "jit/syntax/LoopNodes.h"
#include "jit/syntax/NodeHelpers.h"
#include "jit/syntax/StatementWalker.h"
#include "jit/syntax/ValueNodes.h"
#include "jit/types/AddressPairTable.h"
#include "jit/types/CachedCast.h"

#include <algorithm>
#include <vector>

namespace tumo
{
namespace jit
{
namespace Operations
{

using namespace NodeHelpers;

namespace
{
const TypedValue emptyBlockValue = TypedValue (block());
} // namespace

// Locals handed on ------------------------------------------------------------------------------

namespace
{
/** The innermost arithmetic operation down the left side of e ((x * a + b) * c gives x * a),
    the one that reads the leftmost operand first. */
BinaryOp* leftmostOperation (Expression* e)
{
    auto* op = cachedCast<BinaryOp> (e);

    if (op == nullptr || op->isLogicOp())
        return nullptr;

    while (auto* inner = cachedCast<BinaryOp> (op->getSubExpr (0)))
    {
        if (inner->isLogicOp())
            break;

        op = inner;
    }

    return op;
}

/** Statement::forEachRecursive without a reference taken per node and a std::function call:
    the walk meets every node of every statement of a block once more before it is emitted.
    The nodes still to visit wait on a list of the caller's, not in a call per node: most nodes
    are leaves, and a call saved and restored half a dozen registers for each. An empty child
    is noted when its parent is met; the note counts only when the walk runs to the end. */
template <typename Visit>
bool forEachNode (Statement* root, const Visit& visit, bool& metEmptyChild, std::vector<Statement*>& toVisit)
{
    toVisit.clear();
    toVisit.push_back (root);

    while (! toVisit.empty())
    {
        auto* s = toVisit.back();
        toVisit.pop_back();

        if (visit (s))
            return true;

        // Last child first, so that the first is met next: the walk stays in pre-order.
        for (int i = s->getNumChildStatements(); --i >= 0;)
        {
            if (auto* c = s->getChildPointer (i))
                toVisit.push_back (c);
            else
                metEmptyChild = true;
        }
    }

    return false;
}
} // namespace

void emitStatementsReleasingLocals (Statement& block, BaseCompiler* compiler, BaseScope* scope, int firstToEmit)
{
    // In one block each, indexed by the final identifier's interned text (the full id decides
    // among equal names): a block of ten thousand locals made a heap node and a list for each.
    auto& scratch = compiler->blockLocals;
    auto& locals = scratch.locals;
    auto& localsByName = scratch.localsByName;
    locals.clear();
    localsByName.clear (localsByName.size());

    // A full list doubles, but never past what the rest of the block can add, one entry per
    // statement: plain doubling left a long block's lists up to twice the size they need, held
    // for the rest of the compile, and a block that adds nothing gets nothing.
    const auto numStatements = static_cast<size_t> (block.getNumChildStatements());
    const auto makeRoomFor = [] (auto& list, size_t mostToAdd) {
        if (list.size() == list.capacity())
            list.reserve (list.size() + std::max<size_t> (1, std::min (mostToAdd, std::max<size_t> (16, list.capacity()))));
    };
    bool definesReference = false;

    const auto findLocal = [&locals, &localsByName] (const QualifiedId& id) -> BaseCompiler::BlockLocals::Local* {
        const auto* index = localsByName.find (id.getIdentifier().getCharPointer().getAddress(), nullptr, [&] (int i) {
            return locals[static_cast<size_t> (i)].definition->symbol.id == id;
        });

        return index != nullptr ? &locals[static_cast<size_t> (*index)] : nullptr;
    };

    // Indices into locals: the list grows while the block is read.
    auto& named = scratch.named;

    // Statements of the form "T x = local op value" and the index of that local, when the
    // statement names it only there: if nothing after reads it, the operation may work on its
    // register in place (a direct child only: inside a loop or a branch it may run again or not).
    auto& lastUses = scratch.lastUses;
    lastUses.clear();
    const bool generating = compiler != nullptr && compiler->getCurrentPass() == BaseCompiler::GeneratingAssemblyCode;

    // The walk below meets a whole function body in pre-order, as the first-reference table of
    // code generation is made: it fills the table on the way, unless it ends early or meets an
    // empty child (where the table's own walk stops), when the first question makes it again.
    const bool isFunctionBody = generating && block.getParent() == nullptr;
    auto* firstReferences = isFunctionBody ? &compiler->firstReferences : nullptr;
    bool metEmptyChild = false;

    if (firstReferences != nullptr)
    {
        firstReferences->root = nullptr;
        firstReferences->table.clear();
    }

    for (int i = 0; i < block.getNumChildStatements() && ! definesReference; ++i)
    {
        auto child = block.getChildStatement (i);

        if (child == nullptr)
        {
            metEmptyChild = true;
            continue;
        }

        auto* assignment = child->getWalkKind() == Statement::WalkKind::Assignment ? static_cast<Assignment*> (child.get()) : nullptr;

        if (auto* a = assignment; a != nullptr && a->isFirstAssignment)
        {
            if (auto* target = a->getTargetVariable(); target != nullptr && target->parameterIndex == -1)
            {
                if (isNativeValueType (target->symbol.typeInfo) && findLocal (target->symbol.id) == nullptr)
                {
                    localsByName.add (target->symbol.id.getIdentifier().getCharPointer().getAddress(), nullptr, static_cast<int> (locals.size()));
                    makeRoomFor (locals, numStatements - static_cast<size_t> (i));
                    locals.push_back ({ target, i, false });
                }
            }
        }

        bool holdsReturn = false;
        named.clear();

        // References first: they are most of the nodes.
        const auto visit = [&] (Statement* st) {
            switch (st->getWalkKind())
            {
                case Statement::WalkKind::Reference:
                {
                    auto* v = static_cast<VariableReference*> (st);

                    if (auto* l = findLocal (v->symbol.id))
                    {
                        named.push_back (static_cast<int> (l - locals.data()));
                    }
                    else if (isFunctionBody && isNativeValueType (v->symbol.typeInfo) && v->parameterIndex >= 0 && v->getObjectExpression() == nullptr)
                    {
                        // A parameter is a local of the body from its first reference on: after
                        // its last statement it frees its register, and the operation of that
                        // statement may work on it in place, as on a local's.
                        localsByName.add (v->symbol.id.getIdentifier().getCharPointer().getAddress(), nullptr, static_cast<int> (locals.size()));
                        makeRoomFor (locals, numStatements - static_cast<size_t> (i));
                        named.push_back (static_cast<int> (locals.size()));
                        locals.push_back ({ v, i, false, true });
                    }

                    if (firstReferences != nullptr)
                        v->addToFirstReferences (*compiler);

                    break;
                }
                case Statement::WalkKind::Return:
                    holdsReturn = true;
                    break;
                case Statement::WalkKind::Assignment:
                    if (auto* a = static_cast<Assignment*> (st); a->isFirstAssignment && a->getTargetType() == Assignment::Reference)
                        definesReference = true;

                    break;
                case Statement::WalkKind::Parameter:
                case Statement::WalkKind::Other:
                    break;
            }

            return definesReference;
        };

        forEachNode (child.get(), visit, metEmptyChild, scratch.nodesToVisit);

        for (auto index : named)
        {
            auto& l = locals[static_cast<size_t> (index)];
            l.lastStatement = i;
            l.kept = l.kept || holdsReturn;
        }

        if (auto* a = assignment; generating && a != nullptr && a->isFirstAssignment)
            if (auto* op = leftmostOperation (a->getSubExpr (0)); op != nullptr)
                if (auto* v = asReference (op->getSubExpr (0)); v != nullptr)
                    if (auto* l = findLocal (v->symbol.id); l != nullptr && (l->isParameter || l->definition != v))
                    {
                        const auto index = static_cast<int> (l - locals.data());

                        if (std::count (named.begin(), named.end(), index) == 1)
                        {
                            makeRoomFor (lastUses, numStatements - static_cast<size_t> (i));
                            lastUses.push_back ({ i, index, v });
                        }
                    }
    }

    if (firstReferences != nullptr && ! definesReference && ! metEmptyChild)
    {
        firstReferences->root = &block;
        firstReferences->passNumber = compiler->passNumber;
    }

    if (! definesReference)
        for (const auto& u : lastUses)
            if (const auto& l = locals[static_cast<size_t> (u.local)]; l.lastStatement == u.statement && ! l.kept)
                u.reference->isLastUse = true;

    // The locals given up after each statement, in statement order (the order among those of
    // one statement does not matter: the pool hands out free registers in its own order). The
    // blocks this one emits add theirs after them, and take them off again before they return.
    auto& releases = scratch.releases;
    const auto firstRelease = releases.size();

    if (! definesReference)
    {
        if (releases.capacity() < firstRelease + locals.size())
            releases.reserve (firstRelease + locals.size());

        for (auto& l : locals)
            if (! l.kept)
                releases.emplace_back (l.lastStatement, l.definition);
    }

    std::stable_sort (releases.begin() + static_cast<std::ptrdiff_t> (firstRelease), releases.end(),
                      [] (const auto& a, const auto& b) { return a.first < b.first; });
    auto nextRelease = firstRelease;
    const auto endOfReleases = releases.size();

    // Also when a statement fails: the block around this one reads only its own part.
    struct TakeOff
    {
        std::vector<std::pair<int, VariableReference*>>& list;
        size_t size;
        ~TakeOff() { list.resize (size); }
    } takeOff { releases, firstRelease };

    auto& pool = compiler->registerPool;

    // Read the count again each time: processing may add children.
    for (int i = 0; i < block.getNumChildStatements(); ++i)
    {
        if (auto c = block.getChildStatement (i); c != nullptr && i >= firstToEmit)
            c->process (compiler, scope);

        for (; nextRelease < endOfReleases && releases[nextRelease].first == i; ++nextRelease)
        {
            auto* definition = releases[nextRelease].second;
            auto* declared = definition->variableScope.get();

            if (declared == nullptr)
                continue;

            // The register every reference to the local found (findRegisterForSymbol's rule).
            auto* declaring = pool.getDeclaringScope (declared, definition->symbol.id);
            auto* r = pool.findBoundRegister (declaring != nullptr ? declaring : declared, definition->symbol.id);

            if (r != nullptr && r->state == AssemblyRegister::InRegister && r->hasRegister() && ! r->isIter && ! r->dirty
                && ! r->hasCustomMemoryLocation && ! r->hasOwnDataMemory() && ! r->isImmediate() && r->numMemoryReferences == 0
                && ! r->isGlobalVariableRegister())
                r->flagForReuse (true);
        }
    }
}

// StatementBlock -------------------------------------------------------------------------------

StatementBlock::StatementBlock (Location l, const QualifiedId& scopeId_) : Expression (l)
{
    scopeId = scopeId_;
}

StatementBlock::~StatementBlock() = default;

Statement::Ptr StatementBlock::clone (Location l) const
{
    auto* copy = new StatementBlock (l, scopeId);
    Statement::Ptr p (copy);
    copy->isInlinedFunction = isInlinedFunction;
    copy->usesEnclosingScope = usesEnclosingScope;
    copy->returnType = returnType;
    cloneChildren (p);
    return p;
}

juce::Identifier StatementBlock::getStatementId() const
{
    static const juce::Identifier inlined ("InlinedFunction");
    static const juce::Identifier block ("StatementBlock");
    return isInlinedFunction ? inlined : block;
}

juce::ValueTree StatementBlock::toValueTree() const
{
    auto v = Expression::toValueTree();
    v.setProperty ("ScopeId", scopeId.toString(), nullptr);
    return v;
}

bool StatementBlock::isConstExpr() const
{
    for (int i = 0; i < getNumChildStatements(); ++i)
        if (auto c = getChildStatement (i); c != nullptr && ! c->isConstExpr())
            return false;

    return true;
}

TypedValue StatementBlock::getConstExprValue() const
{
    if (getNumChildStatements() > 0)
        if (auto* last = getSubExpr (getNumChildStatements() - 1))
            return last->getConstExprValue();

    return emptyBlockValue;
}

BaseScope* StatementBlock::createOrGetBlockScope (BaseScope* scope)
{
    if ((scope != nullptr && scope->getScopeType() == BaseScope::Class) || usesEnclosingScope)
        return scope;

    if (blockScope == nullptr)
        blockScope = std::make_unique<RegisterScope> (scope, scopeId);

    return blockScope.get();
}

void StatementBlock::addInlinedParameter (int index, const TypedSymbol& symbol, Expression::Ptr value)
{
    // After the arguments bound before it: they are evaluated in the order they are bound (the
    // object, then the arguments from left to right), as a call evaluates them.
    int position = 0;

    while (position < children.size() && cachedCast<InlinedArgument> (children.getObjectPointer (position)) != nullptr)
        ++position;

    addStatement (new InlinedArgument (location, index, symbol, value));
    children.move (children.size() - 1, position);
}

InlinedArgument* StatementBlock::findInlinedParameter (const QualifiedId& id) const
{
    for (int i = 0; i < getNumChildStatements(); ++i)
        if (auto* a = dynamic_cast<InlinedArgument*> (getChildStatement (i).get()); a != nullptr && a->symbol.id == id)
            return a;

    return nullptr;
}

void StatementBlock::process (BaseCompiler* compiler, BaseScope* scope)
{
    if (isRestartingSweep (compiler))
        return;

    auto* s = createOrGetBlockScope (scope);
    const bool emitsInlinedBody = isInlinedFunction && isPass (compiler, BaseCompiler::GeneratingAssemblyCode) && getParent() != nullptr;

    HeldMemoryValues heldBefore;
    bool leavesEarly = false;

    if (emitsInlinedBody)
    {
        endLabel = getAsmCompiler (*this, compiler).newLabel();

        forEachRecursive ([&] (Statement::Ptr st) {
            if (auto* r = dynamic_cast<ReturnStatement*> (st.get()); r != nullptr && r->findInlinedRoot() == this && ! r->endsInlinedBody (*this))
                leavesEarly = true;

            return leavesEarly;
        });

    }

    if (isPass (compiler, BaseCompiler::GeneratingAssemblyCode))
    {
        Statement::process (compiler, s);
        int firstToEmit = 0;

        // A return that jumps to the end skips the rest of the body: what the rest loads first
        // is loaded before the body, so that it holds its value on every path to the end. The
        // arguments come first: they hold the first references of the class data they pass,
        // which set up its register (a load made before them would be dropped there, and the
        // register loaded again on one path only).
        if (leavesEarly)
        {
            for (; firstToEmit < getNumChildStatements() && cachedCast<InlinedArgument> (getChildStatement (firstToEmit).get()) != nullptr; ++firstToEmit)
                getChildStatement (firstToEmit)->process (compiler, s);

            // What is set up here for the rest (a variable assigned before it is read included)
            // is loaded: the return's path reaches the end without the rest.
            emitsEarlyReturn = true;

            for (int i = firstToEmit; i < getNumChildStatements(); ++i)
                preallocateVariableRegistersBeforeBranching (getChildStatement (i), compiler, s);

            heldBefore = getMemoryValuesInRegisters (&compiler->registerPool);
        }

        emitStatementsReleasingLocals (*this, compiler, s, firstToEmit);
        emitsEarlyReturn = false;
    }
    else
    {
        Expression::process (compiler, s);

        if (isRestartingSweep (compiler))
            return;
    }

    if (isPass (compiler, BaseCompiler::AllocatingRegisters))
    {
        if (hasReturnType() && ! isInlinedFunction)
            allocateReturnRegister (compiler, s);

        // Several returns of an inlined body hand their values to one register; a single one
        // hands over the register of its value.
        if (isInlinedFunction && ! returnType.isComplexType() && returnType.type != Types::Void && returnType.type != Types::Dynamic)
        {
            int numReturns = 0;

            forEachRecursive ([&] (Statement::Ptr st) {
                if (auto* r = dynamic_cast<ReturnStatement*> (st.get()); r != nullptr && r->findInlinedRoot() == this)
                    ++numReturns;

                return false;
            });

            if (numReturns > 1)
                returnRegister = acquireResultRegister (compiler, s, returnType);
        }

        reg = returnRegister;
    }

    if (emitsInlinedBody)
    {
        getAsmCompiler (*this, compiler).bind (endLabel);

        if (leavesEarly)
            forgetMemoryValuesLoadedInBranch (&compiler->registerPool, heldBefore);

        if (returnRegister != nullptr)
            reg = returnRegister;

        // The value of the block may be an argument's register: that one stays in use.
        for (int i = 0; i < getNumChildStatements(); ++i)
            if (auto* a = dynamic_cast<InlinedArgument*> (getChildStatement (i).get()))
                a->releaseParameterRegister (a->getParameterRegister() != reg);
    }
}

// Noop -----------------------------------------------------------------------------------------

juce::Identifier Noop::getStatementId() const
{
    static const juce::Identifier id ("Noop");
    return id;
}

// IfStatement ----------------------------------------------------------------------------------

IfStatement::IfStatement (Location l, const Expression::Ptr& condition, const Statement::Ptr& trueBranch, const Statement::Ptr& falseBranch) : Statement (l)
{
    addStatement (condition.get());
    addStatement (trueBranch);

    if (falseBranch != nullptr)
        addStatement (falseBranch);
}

Statement::Ptr IfStatement::clone (Location l) const
{
    auto cloneOf = [l] (Statement::Ptr s) { return s != nullptr ? s->clone (l) : nullptr; };
    auto condition = cloneOf (getChildStatement (0));
    return new IfStatement (l, dynamic_cast<Expression*> (condition.get()), cloneOf (getTrueBranch()), cloneOf (getFalseBranch()));
}

juce::Identifier IfStatement::getStatementId() const
{
    static const juce::Identifier id ("IfStatement");
    return id;
}

void IfStatement::process (BaseCompiler* compiler, BaseScope* scope)
{
    if (isRestartingSweep (compiler))
        return;

    Statement::process (compiler, scope);

    if (isRestartingSweep (compiler))
        return;

    if (compiler == nullptr || getParent() == nullptr)
        return;

    if (! isPass (compiler, BaseCompiler::GeneratingAssemblyCode))
        processAllChildren (compiler, scope);

    if (isPass (compiler, BaseCompiler::CheckingTypes))
        if (auto* c = getCondition(); c == nullptr || c->getType() != Types::Integer)
            throwError ("Condition must be boolean expression");

    if (! isPass (compiler, BaseCompiler::GeneratingAssemblyCode))
        return;

    auto gen = makeGenerator (*this, compiler, Types::Integer);

    preallocateVariableRegistersBeforeBranching (getTrueBranch(), compiler, scope);

    if (auto f = getFalseBranch())
        preallocateVariableRegistersBeforeBranching (f, compiler, scope);

    gen.emitBranch (TypeDesc (Types::Void), getChildStatement (0), getTrueBranch(), getFalseBranch(), compiler, scope);
}

namespace
{
/** The class data of the outermost class that the reference names, else null. */
RootClassData* outermostClassDataOf (VariableReference& v)
{
    auto* s = v.variableScope.get();

    if (s == nullptr || s->getScopeType() != BaseScope::Class || s->getRootClassScope() != s)
        return nullptr;

    auto* root = s->getRootData();
    return root != nullptr && root->contains (v.symbol) ? root : nullptr;
}

/** Whether the reference passes its variable to a reference parameter that the inlined body
    writes. */
bool passesToWrittenReference (VariableReference& v)
{
    auto* a = cachedCast<InlinedArgument> (v.getParent());
    return a != nullptr && a->isWrittenReference();
}

/** Whether the reference to class data is one that the set-up before a branch acts on: its
    variable's first reference, or a write to a number, by name or through an inlined reference
    parameter (its register must hold the value on every path). */
bool needsSetUpBeforeBranch (VariableReference& v, BaseCompiler* compiler)
{
    return v.isFirstReferenceInTree (compiler)
           || (! v.symbol.typeInfo.isComplexType() && (v.isWritten() || passesToWrittenReference (v)));
}

/** The register of a class variable that the branch writes through an inlined reference
    parameter bound to it before the branch, not yet in its register; else null. The branch
    names the variable only through the parameter, which shares the variable's own register, so
    it would load it where it first writes it: a loop's next iteration would load the memory
    again and miss what the earlier ones wrote, which is only stored after the loop. */
AssemblyRegister* classVariableWrittenThroughReference (InlinedParameter& p)
{
    auto* r = p.getWrittenClassVariable();
    return r != nullptr && r->isMemoryLocation() ? r : nullptr;
}

/** Whether a reference of the subtree to class data needs the set-up: a branch that only reads
    class data set up before it needs nothing (and as nothing changes while it is asked, the
    answers are those the set-up itself would get). */
bool namesClassDataToSetUp (Statement* s, BaseCompiler* compiler)
{
    // One virtual call tells the two kinds that may need it from the rest of the nodes.
    switch (s->getWalkKind())
    {
        case Statement::WalkKind::Reference:
            if (auto* v = static_cast<VariableReference*> (s); outermostClassDataOf (*v) != nullptr && needsSetUpBeforeBranch (*v, compiler))
                return true;

            break;
        case Statement::WalkKind::Parameter:
            if (classVariableWrittenThroughReference (*static_cast<InlinedParameter*> (s)) != nullptr)
                return true;

            break;
        case Statement::WalkKind::Return:
        case Statement::WalkKind::Assignment:
        case Statement::WalkKind::Other:
            break;
    }

    for (int i = 0; i < s->getNumChildStatements(); ++i)
        if (auto* c = s->getChildPointer (i); c != nullptr && namesClassDataToSetUp (c, compiler))
            return true;

    return false;
}

} // namespace

void preallocateVariableRegistersBeforeBranching (Statement::Ptr branch, BaseCompiler* compiler, BaseScope* scope)
{
    if (branch == nullptr || compiler == nullptr)
        return;

    // Most branches name no class data, or only read class data set up before them: a look
    // over raw pointers spares them the list below.
    if (! namesClassDataToSetUp (branch.get(), compiler))
        return;

    // Only the references are listed. Processing one may end the nodes after it, and the walk
    // with them.
    StatementWalker references;
    references.addOfType<VariableReference> (branch.get());

    while (auto* v = references.getNextStatementOfType<VariableReference>())
    {
        auto* root = outermostClassDataOf (*v);

        if (root == nullptr)
            continue;

        auto* s = v->variableScope.get();

        if (v->isFirstReferenceInTree (compiler))
        {
            v->process (compiler, scope);
            continue;
        }

        if (v->symbol.typeInfo.isComplexType())
            continue;

        // Written in the branch (by name or through the inlined reference parameter it is
        // passed to), first reached by code that comes before it (the condition, a statement
        // before the if) or read only through its memory operand so far: the value goes into
        // its register here, so that the register stored back later holds it on every path.
        if (v->isWritten() || passesToWrittenReference (*v))
        {
            auto r = findRegisterForSymbol (compiler->registerPool, s, v->symbol);

            if (r != nullptr && ! r->isActiveOrDirtyGlobalRegister())
            {
                auto& cc = getAsmCompiler (*v, compiler);

                if (! r->isMemoryLocation())
                {
                    r->setDataPointer (root->getDataPointer (v->symbol.id));
                    r->createMemoryLocation (cc);
                }

                r->loadMemoryIntoRegister (cc);
            }
        }
    }

    StatementWalker parameters;
    parameters.addOfType<InlinedParameter> (branch.get());

    while (auto* p = parameters.getNextStatementOfType<InlinedParameter>())
        if (auto* r = classVariableWrittenThroughReference (*p))
            r->loadMemoryIntoRegister (getAsmCompiler (*p, compiler));
}

// ReturnStatement ------------------------------------------------------------------------------

ReturnStatement::ReturnStatement (Location l, const Expression::Ptr& value) : Expression (l)
{
    if (value != nullptr)
        addStatement (value.get());
}

TypeDesc ReturnStatement::getTypeInfo() const
{
    if (auto* root = findRoot())
        return root->returnType;

    return {};
}

ScopeStatementBase* ReturnStatement::findRoot() const
{
    return ScopeStatementBase::getReturnScope (getParent());
}

StatementBlock* ReturnStatement::findInlinedRoot() const
{
    auto* b = cachedCast<StatementBlock> (findRoot());
    return b != nullptr && b->isInlinedFunction ? b : nullptr;
}

Statement::Ptr ReturnStatement::clone (Location l) const
{
    return new ReturnStatement (l, isVoid() ? nullptr : cloneExpression (getSubExpr (0), l));
}

juce::Identifier ReturnStatement::getStatementId() const
{
    static const juce::Identifier inlined ("InlinedReturnValue");
    static const juce::Identifier plain ("ReturnStatement");
    return findInlinedRoot() != nullptr ? inlined : plain;
}

juce::ValueTree ReturnStatement::toValueTree() const
{
    auto v = Expression::toValueTree();
    v.setProperty ("Type", getTypeInfo().toString(), nullptr);
    return v;
}

bool ReturnStatement::isConstExpr() const
{
    if (isVoid())
        return true;

    auto* value = getSubExpr (0);
    return value != nullptr && value->isConstExpr();
}

TypedValue ReturnStatement::getConstExprValue() const
{
    if (auto* value = getSubExpr (0); value != nullptr && ! isVoid())
        return value->getConstExprValue();

    return emptyBlockValue;
}

void ReturnStatement::process (BaseCompiler* compiler, BaseScope* scope)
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
        if (scope != nullptr && scope->getScopeType() != BaseScope::Function)
        {
            auto* s = scope->getParent();

            while (s != nullptr && s->getScopeType() != BaseScope::Function)
                s = s->getParent();

            scope = s;
        }

        if (scope == nullptr || scope->asFunctionScope() == nullptr)
            throwError ("Can't deduce return type.");

        auto* value = getSubExpr (0);
        const auto valueType = value != nullptr ? value->getTypeInfo() : TypeDesc (Types::Void);
        const bool valueIsVoid = ! valueType.isComplexType() && valueType.type == Types::Void;

        if (isVoid() && ! valueIsVoid)
            throwError ("Can't return a value from a void function.");

        if (! isVoid() && valueIsVoid)
            throwError ("function must return a value");

        checkAndSetType (compiler, 0, getTypeInfo());
        return;
    }

    if (! isPass (compiler, BaseCompiler::GeneratingAssemblyCode))
        return;

    auto* inlinedRoot = findInlinedRoot();

    if (inlinedRoot != nullptr)
    {
        emitInlinedReturn (compiler, scope, *inlinedRoot);
        return;
    }

    if (! isVoid())
    {
        if (auto* root = findRoot())
        {
            reg = root->returnRegister;
        }

        if (reg == nullptr)
            throwError ("Can't find return register");
    }

    makeGenerator (*this, compiler, getType()).emitReturn (compiler, reg, isVoid() ? nullptr : getSubRegister (0));
}

bool ReturnStatement::endsInlinedBody (const StatementBlock& root) const
{
    // Nothing runs after the return when each node up to the body is the last statement of its
    // block (no-ops after it run nothing) or a branch of an if statement that is itself last.
    const Statement* node = this;
    const auto lastStatementOf = [] (const Statement& block) {
        auto n = block.getNumChildStatements();

        while (n > 1 && cachedCast<Noop> (block.getChildPointer (n - 1)) != nullptr)
            --n;

        return block.getChildPointer (n - 1);
    };

    for (auto* p = getParent(); p != nullptr; node = p, p = p->getParent())
    {
        if (cachedCast<IfStatement> (p) != nullptr)
        {
            if (p->getChildStatement (0).get() == node)
                return false;

            continue;
        }

        if (cachedCast<StatementBlock> (p) == nullptr)
            return false;

        if (lastStatementOf (*p) != node)
            return false;

        if (p == &root)
            return true;
    }

    return false;
}

void ReturnStatement::emitInlinedReturn (BaseCompiler* compiler, BaseScope* scope, StatementBlock& root)
{
    auto gen = makeGenerator (*this, compiler, getType());

    if (! isVoid())
    {
        auto value = getSubRegister (0);

        if (value == nullptr)
            throwError ("Can't find return register");

        if (root.returnRegister == nullptr)
        {
            reg = value;

            // A called function hands back a value, which no name and no memory owns: a
            // register that a name owns (a local or parameter of the body, a member, element or
            // class variable, a caller's variable behind a reference) or that reads memory (an
            // element, a member) is copied. Handed over, the caller would read it again after
            // code that writes that name or memory: another copy of the same body in the same
            // expression writes its locals, parameters and local objects, which are the same
            // symbols and so the same registers and stack slots (g (3, x) + g (3, -1) added the
            // second value twice).
            if ((! value->isAnonymous() || value->hasCustomMemoryLocation || value->isMemoryLocation()) && ! getTypeInfo().isComplexType())
            {
                if (value->state == AssemblyRegister::PointerSet)
                    value->createMemoryLocation (gen.cc);

                reg = compiler->registerPool.acquireRegister (scope, getTypeInfo());
                reg->createRegister (gen.cc);
                gen.emitComment ("Inlined return value");
                gen.emitStore (reg, value);
                reg->state = AssemblyRegister::InRegister;
            }
        }
        else
        {
            if (value->state == AssemblyRegister::PointerSet)
                value->createMemoryLocation (gen.cc);

            root.returnRegister->createRegister (gen.cc);
            gen.emitComment ("Inlined return value");
            gen.emitStore (root.returnRegister, value);
            root.returnRegister->state = AssemblyRegister::InRegister;
            reg = root.returnRegister;
        }

        root.reg = reg;
    }

    // A called function leaves at its return: the inlined body leaves its code the same way.
    if (! endsInlinedBody (root))
    {
        // The jump leaves every loop between here and the body's end.
        for (auto* p = getParent(); p != nullptr && p != &root; p = p->getParent())
            if (auto* loop = cachedCast<Loop> (p))
                compiler->registerPool.loopMembers.recordExit (gen.cc, loop);

        gen.cc.jmp (root.endLabel);
    }
}

} // namespace Operations
} // namespace jit
} // namespace tumo
