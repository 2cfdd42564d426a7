#include "jit/syntax/Statement.h"

#include "jit/compiler/BaseCompiler.h"
#include "jit/scopes/ClassScope.h"
#include "jit/scopes/GlobalScope.h"
#include "jit/syntax/BlockNodes.h"
#include "jit/types/CachedCast.h"

namespace tumo
{
namespace jit
{
namespace Operations
{

Statement::Statement (Location l) : location (l) {}

inline bool Statement::hasMoreToDo (const BaseCompiler* compiler) const noexcept
{
    return (compiler->bindingParsedBody && ! compiler->parsedBodyActsWhileResolving)
           || BaseCompiler::isOptimizationPass (static_cast<BaseCompiler::Pass> (currentPass));
}

Statement::~Statement()
{
    // A child that outlives this node (someone else holds it) is left without a parent.
    for (auto* c : children)
        if (c != nullptr && c->parent == this)
            c->parent = nullptr;
}

juce::String Statement::toString (int) const
{
    return {};
}

bool Statement::isAttached() const
{
    // A node only names a parent that lists it (replacing a child clears the name unless the
    // parent still lists it elsewhere): a search of the parent's children, every offer of a
    // node in a long block, made optimising a function of n statements take n * n steps.
    jassert (parent == nullptr || parent->children.contains (this));
    return parent != nullptr;
}

void Statement::process (BaseCompiler* compiler, BaseScope* scope)
{
    if (parent == nullptr || isRestartingSweep (compiler))
        return;

    currentPass = compiler->getCurrentPass();

    // Every node of every pass passes here and most do nothing more: kept apart, the rest
    // would make each of those visits save and restore registers it never uses.
    if (hasMoreToDo (compiler))
        markOrOffer (compiler, scope);
}

void Statement::markOrOffer (BaseCompiler* compiler, BaseScope* scope)
{
    // Both by tail calls: the visit that only notes a binding sets up no frame for the offer.
    if (BaseCompiler::isOptimizationPass (static_cast<BaseCompiler::Pass> (currentPass)))
        return offerToOptimisation (compiler, scope);

    // Each node of a body bound asks until one acts.
    if (compiler->bindingParsedBody && ! compiler->parsedBodyActsWhileResolving)
        return noteActingWhileResolving (compiler);
}

void Statement::noteActingWhileResolving (BaseCompiler* compiler)
{
    if (mayActWhileResolving())
        compiler->parsedBodyActsWhileResolving = true;
}

void Statement::offerToOptimisation (BaseCompiler* compiler, BaseScope* scope)
{
    if (compiler->bindingParsedBody && ! compiler->parsedBodyActsWhileResolving && mayActWhileResolving())
        compiler->parsedBodyActsWhileResolving = true;

    if (compiler->recordingSweep)
        compiler->sweepVisits.push_back ({ this, scope });

    auto* optimization = compiler->currentOptimization != nullptr ? compiler->currentOptimization->asTreeOptimization() : nullptr;

    // Both tests only look; the optimisation's own one is the cheaper.
    if (optimization == nullptr || ! optimization->mayOptimise (*this) || ! isAttached())
        return;

    // The walk returns from every node up to the driver, which starts the sweep again: a
    // thrown restart cost more than the sweep it ended, at every change of a compile.
    if (optimization->optimise (compiler, scope, this))
    {
        ++compiler->numTreeChanges;
        compiler->restartingSweep = true;
    }
}

int Statement::getRequiredByteSize (BaseCompiler*, BaseScope*) const
{
    return 0;
}

juce::ValueTree Statement::toValueTree() const
{
    juce::ValueTree v (getStatementId());
    v.setProperty ("Line", location.getLine(), nullptr);

    for (auto* c : children)
        if (c != nullptr)
            v.addChild (c->toValueTree(), -1, nullptr);

    return v;
}

void Statement::addStatement (Statement* child, bool addFirst)
{
    if (addFirst)
        children.insert (0, child);
    else
        children.add (child);

    child->parent = this;
}

Statement::Ptr Statement::replaceChildStatement (int index, Ptr newChild)
{
    if (! juce::isPositiveAndBelow (index, children.size()))
        return nullptr;

    Ptr old = children[index];
    children.set (index, newChild.get());

    if (newChild != nullptr)
        newChild->parent = this;

    if (old != nullptr && old->parent == this && ! children.contains (old.get()))
        old->parent = nullptr;

    return old;
}

Statement::Ptr Statement::replaceInParent (Ptr newNode)
{
    auto* p = parent;

    if (p == nullptr)
        return nullptr;

    const auto index = p->children.indexOf (this);

    if (index < 0)
        return nullptr;

    Ptr self (this);
    p->replaceChildStatement (index, newNode);
    return self;
}

void Statement::cloneChildren (Ptr newClone) const
{
    for (auto* c : children)
        if (c != nullptr)
            newClone->addStatement (c->clone (newClone->location));
}

void Statement::processAllChildren (BaseCompiler* compiler, BaseScope* scope)
{
    for (int i = 0; i < children.size() && ! isRestartingSweep (compiler); ++i)
        if (auto c = children[i])
            c->process (compiler, scope);
}

bool Statement::forEachRecursive (const std::function<bool (Ptr)>& f)
{
    if (f (this))
        return true;

    for (int i = 0; i < children.size(); ++i)
        if (auto c = children[i])
            if (c->forEachRecursive (f))
                return true;

    return false;
}

void Statement::throwError (const juce::String& message) const
{
    location.throwError (message);
}

void Statement::logMessage (BaseCompiler* compiler, int level, const juce::String& text) const
{
    // The line number and the text are made only for a log that takes them.
    if (compiler == nullptr || ! compiler->isLogging (static_cast<BaseCompiler::MessageType> (level)))
        return;

    compiler->logMessage (static_cast<BaseCompiler::MessageType> (level),
                          "Line " + juce::String (location.getLine()) + ": " + text);
}

void Expression::process (BaseCompiler* compiler, BaseScope* scope)
{
    // Statement::process spelt out, so that every path ends in a jump: most expressions are
    // leaves visited in a pass they do nothing in, and return without saving a register.
    if (isRestartingSweep (compiler))
        return;

    if (parent != nullptr)
    {
        currentPass = compiler->getCurrentPass();

        if (hasMoreToDo (compiler))
            return markOrOfferThenChildren (compiler, scope);
    }

    if (getNumChildStatements() > 0)
        processChildren (compiler, scope);
}

void Expression::markOrOfferThenChildren (BaseCompiler* compiler, BaseScope* scope)
{
    markOrOffer (compiler, scope);

    if (getNumChildStatements() > 0 && ! isRestartingSweep (compiler))
        processChildren (compiler, scope);
}

void Expression::processChildren (BaseCompiler* compiler, BaseScope* scope)
{
    // Read the count again each time: processing may add children.
    for (int i = 0; i < getNumChildStatements() && ! isRestartingSweep (compiler); ++i)
        if (auto c = getChildStatement (i))
            c->process (compiler, scope);
}

AssemblyRegister::Ptr Expression::getSubRegister (int index) const
{
    if (auto* e = getSubExpr (index))
        return e->reg;

    return nullptr;
}

void Expression::getAddress()
{
    throwError ("Can't use address of temporary register");
}

Types::ID Expression::getType() const
{
    const auto t = getTypeInfo();
    return t.isComplexType() ? Types::Pointer : t.type;
}

Expression* Expression::getSubExpr (int index) const
{
    auto* child = getChildPointer (index);
    return child != nullptr ? child->asExpression() : nullptr;
}

ScopeStatementBase* ScopeStatementBase::getReturnScope (Statement* start)
{
    for (auto* s = start; s != nullptr; s = s->getParent())
        if (auto* scopeNode = cachedCast<ScopeStatementBase> (s))
            if (scopeNode->hasReturnType())
                return scopeNode;

    return nullptr;
}

void ScopeStatementBase::allocateReturnRegister (BaseCompiler* compiler, BaseScope* scope)
{
    if (compiler != nullptr)
        returnRegister = compiler->getRegFromPool (scope, returnType);
}

FunctionClass* SymbolStatement::getFunctionClassForSymbol (BaseScope* scope) const
{
    return scope != nullptr ? scope->getFunctionClassForId (getSymbol().id) : nullptr;
}

bool SymbolStatement::isApiClass (BaseScope* scope) const
{
    auto* fc = getFunctionClassForSymbol (scope);
    return fc != nullptr && dynamic_cast<ComplexType*> (fc) == nullptr;
}

Statement::Ptr BranchingStatement::getTrueBranch() const
{
    auto* s = cachedCast<const Statement> (this);
    return s != nullptr && s->getNumChildStatements() >= 2 ? s->getChildStatement (1) : nullptr;
}

Statement::Ptr BranchingStatement::getFalseBranch() const
{
    auto* s = cachedCast<const Statement> (this);
    return s != nullptr && s->getNumChildStatements() >= 3 ? s->getChildStatement (2) : nullptr;
}

} // namespace Operations

SyntaxTree::SyntaxTree (Location l, const QualifiedId& id) : Statement (l)
{
    scopeId = id;
}

juce::String SyntaxTree::toString (int formatLevel) const
{
    if (formatLevel == 0)
        return dump();

    if (formatLevel != 1)
        return {};

    juce::String s ("{");

    for (auto* c : children)
        s << (c != nullptr ? c->toString (1) : juce::String()) << ";\n";

    return s + "}";
}

void SyntaxTree::process (BaseCompiler* compiler, BaseScope* scope)
{
    Statement::process (compiler, scope);

    if (isRestartingSweep (compiler))
        return;

    if (compiler != nullptr && compiler->getCurrentPass() == BaseCompiler::GeneratingAssemblyCode)
    {
        Operations::emitStatementsReleasingLocals (*this, compiler, scope);
    }
    else
    {
        for (int i = 0; i < getNumChildStatements() && ! isRestartingSweep (compiler); ++i)
            if (auto c = getChildStatement (i))
                c->process (compiler, scope);

        if (isRestartingSweep (compiler))
            return;
    }

    if (compiler != nullptr && compiler->getCurrentPass() == BaseCompiler::AllocatingRegisters && hasReturnType())
        allocateReturnRegister (compiler, scope);
}

int SyntaxTree::getRequiredByteSize (BaseCompiler* compiler, BaseScope* scope) const
{
    int sum = 0;

    for (auto* c : children)
        if (c != nullptr)
            sum += c->getRequiredByteSize (compiler, scope);

    return sum;
}

Operations::Statement::Ptr SyntaxTree::clone (Location l) const
{
    // A body copied for inlining becomes a block inside the caller; its return type is set by
    // the inliner.
    auto* block = new Operations::StatementBlock (l, scopeId);
    Statement::Ptr copy (block);
    block->isInlinedFunction = true;
    cloneChildren (copy);
    return copy;
}

juce::Identifier SyntaxTree::getStatementId() const
{
    static const juce::Identifier id ("SyntaxTree");
    return id;
}

namespace
{
void dumpValueTree (juce::StringArray& lines, const juce::ValueTree& v, int depth)
{
    static const juce::Identifier lineId ("Line");
    juce::String s;
    s << juce::String (static_cast<int> (v[lineId])).paddedLeft ('0', 2) << " " << juce::String::repeatedString ("-", depth)
      << v.getType().toString() << ": ";

    juce::StringArray properties;

    for (int i = 0; i < v.getNumProperties(); ++i)
    {
        const auto name = v.getPropertyName (i);

        if (name != lineId)
            properties.add (name.toString() + "=" + v[name].toString());
    }

    s << properties.joinIntoString (", ") << "\n";
    lines.add (s);

    for (const auto& c : v)
        dumpValueTree (lines, c, depth + 1);
}
} // namespace

juce::String SyntaxTree::dump() const
{
    // One line each, joined once: appending to one growing text copies it at every line.
    juce::StringArray lines;
    dumpValueTree (lines, toValueTree(), 1);
    return lines.joinIntoString ({});
}

} // namespace jit
} // namespace tumo
