#include "jit/scopes/BaseScope.h"

#include "jit/compiler/NamespaceHandler.h"
#include "jit/scopes/ClassScope.h"
#include "jit/scopes/GlobalScope.h"

namespace tumo
{
namespace jit
{

BaseScope::BaseScope (const QualifiedId& id, BaseScope* p) : scopeId (id), parent (p)
{
    if (p == nullptr)
        scopeType = Global;
    else if (p->getParent() == nullptr)
        scopeType = Class;
    else if (p->getParent()->getParent() == nullptr)
        scopeType = Function;
    else
        scopeType = Nested;

    if (p != nullptr)
        p->childScopes.add (this);
}

BaseScope::~BaseScope()
{
    if (auto* p = parent.get())
    {
        for (int i = p->childScopes.size(); --i >= 0;)
        {
            auto* c = p->childScopes.getReference (i).get();

            if (c == this || c == nullptr)
                p->childScopes.remove (i);
        }
    }

    masterReference.clear();
}

ClassScope* BaseScope::getRootClassScope() const
{
    if (scopeType == Global)
        return nullptr;

    auto* s = const_cast<BaseScope*> (this);

    while (auto* p = s->getParent())
    {
        if (p->getScopeType() == Global)
            break;

        s = p;
    }

    return dynamic_cast<ClassScope*> (s);
}

RootClassData* BaseScope::getRootData() const
{
    if (auto* c = getRootClassScope())
        return c->getOwnRootData();

    return nullptr;
}

NamespaceHandler* BaseScope::getNamespaceHandler() const
{
    if (auto* c = getRootClassScope())
        return c->handler;

    return nullptr;
}

GlobalScope* BaseScope::getGlobalScope() const
{
    auto* s = const_cast<BaseScope*> (this);

    while (s->getScopeType() != Global && s->getParent() != nullptr)
        s = s->getParent();

    return dynamic_cast<GlobalScope*> (s);
}

bool BaseScope::isKnownSymbol (const QualifiedId& id) const
{
    if (auto* h = getNamespaceHandler())
        return h->getSymbolType (id) != NamespaceHandler::Unknown;

    return false;
}

BaseScope* BaseScope::getScopeForSymbol (const QualifiedId& id) const
{
    if (scopeType == Global)
    {
        if (auto* g = dynamic_cast<const GlobalScope*> (this))
            if (g->getGlobalFunctionClass (id) != nullptr)
                return const_cast<BaseScope*> (this);

        return nullptr;
    }

    return findScopeWithId (getRootClassScope(), id.getParent());
}

BaseScope* BaseScope::findScopeWithId (BaseScope* scope, const QualifiedId& id)
{
    if (scope == nullptr)
        return nullptr;

    if (scope->scopeId == id)
        return scope;

    for (auto& c : scope->childScopes)
        if (auto* found = findScopeWithId (c.get(), id))
            return found;

    // Only the outermost scope below the global one can be the root class scope; checking that
    // first keeps the walk up to the root out of the search through every scope.
    const auto* parentScope = scope->getParent();
    const bool isTopScope = scope->getScopeType() != Global && (parentScope == nullptr || parentScope->getScopeType() == Global);

    if (isTopScope && scope == scope->getRootClassScope())
    {
        // Struct namespaces and names nobody declared belong to the outermost class.
        if (auto* h = scope->getNamespaceHandler())
        {
            const auto kind = h->getSymbolType (id);

            if (kind == NamespaceHandler::Unknown || (kind == NamespaceHandler::Struct && h->getNamespace (id) != nullptr))
                return scope;
        }
    }

    return nullptr;
}

namespace
{
QualifiedId makeRegisterScopeId (BaseScope* parent, const QualifiedId& requested)
{
    const auto parentId = parent != nullptr ? parent->getScopeId() : QualifiedId();

    if (requested.getParent() == parentId)
        return requested;

    // A function of a namespace keeps its qualified id below the class scope.
    if (! parentId.isValid() && requested.getNamespaces().size() > 0)
        return requested;

    return parentId.getChildId (requested.getIdentifier());
}
} // namespace

RegisterScope::RegisterScope (BaseScope* p, const QualifiedId& requestedId)
    : BaseScope (makeRegisterScopeId (p, requestedId), p)
{
}

FunctionScope::FunctionScope (BaseScope* p, const QualifiedId& functionId) : RegisterScope (p, functionId)
{
    scopeType = Function;
}

} // namespace jit
} // namespace tumo
