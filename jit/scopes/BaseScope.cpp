#include "jit/scopes/BaseScope.h"

#include "jit/compiler/NamespaceHandler.h"
#include "jit/scopes/ClassScope.h"
#include "jit/scopes/GlobalScope.h"
#include "jit/types/CachedCast.h"

#include <algorithm>
#include <atomic>

namespace tumo
{
namespace jit
{

namespace
{
// The names of an id from the outermost on: its namespaces, then its final identifier when that
// is valid.
int getNumNamesOfScopeId (const QualifiedId& id) noexcept
{
    return id.getNamespaces().size() + (id.getIdentifier().isValid() ? 1 : 0);
}

const Identifier& getNameOfScopeId (const QualifiedId& id, int index) noexcept
{
    const auto& namespaces = id.getNamespaces();
    return index < namespaces.size() ? namespaces.getReference (index) : id.getIdentifier();
}

// Whether the names of prefix start the names of the list (which a caller gives as a count and
// an accessor, so that an id's parent need not be made).
template <typename NameOfList>
bool scopeIdNamesStartWith (const QualifiedId& prefix, int numListNames, NameOfList&& nameOfList) noexcept
{
    const auto numPrefix = getNumNamesOfScopeId (prefix);

    if (numPrefix > numListNames)
        return false;

    for (int i = 0; i < numPrefix; ++i)
        if (getNameOfScopeId (prefix, i) != nameOfList (i))
            return false;

    return true;
}

bool scopeIdStartsWith (const QualifiedId& id, const QualifiedId& prefix) noexcept
{
    return scopeIdNamesStartWith (prefix, getNumNamesOfScopeId (id), [&id] (int i) -> const Identifier& { return getNameOfScopeId (id, i); });
}
} // namespace

/** The id a search looks for: either the id itself or, without making it, the parent of one. */
struct BaseScope::SearchTarget
{
    SearchTarget (const QualifiedId& id_, bool isParentOfId_) noexcept
        : id (id_), isParentOfId (isParentOfId_), finalName (getFinalName (id_, isParentOfId_))
    {
    }

    const QualifiedId& id;
    bool isParentOfId;

    // The final identifier a matching scope id has: the id's own, or for its parent the id's last
    // namespace (none for an id without namespaces). Identifiers are interned, so comparing their
    // text addresses answers most scopes of a search, and of the remembered ones, at once.
    const char* finalName;

    bool isEqualTo (const QualifiedId& scopeId) const noexcept
    {
        if (scopeId.getIdentifier().getCharPointer().getAddress() != finalName)
            return false;

        return isParentOfId ? scopeId.isParentOf (id) : scopeId == id;
    }

    // An id below a scope that starts with the scope's id can only equal the target when the
    // target starts with it too. The names of an id's parent are the id's namespaces.
    bool startsWith (const QualifiedId& scopeId) const noexcept
    {
        if (! isParentOfId)
            return scopeIdStartsWith (id, scopeId);

        const auto& namespaces = id.getNamespaces();
        return scopeIdNamesStartWith (scopeId, namespaces.size(), [&namespaces] (int i) -> const Identifier& { return namespaces.getReference (i); });
    }

    QualifiedId make() const { return isParentOfId ? id.getParent() : id; }

private:
    static const char* getFinalName (const QualifiedId& id, bool ofParent) noexcept
    {
        if (! ofParent)
            return id.getIdentifier().getCharPointer().getAddress();

        const auto& namespaces = id.getNamespaces();
        return namespaces.isEmpty() ? Identifier().getCharPointer().getAddress()
                                    : namespaces.getReference (namespaces.size() - 1).getCharPointer().getAddress();
    }
};

namespace
{
// Changes whenever a scope is made or destroyed, in any tree: a remembered search result stays
// valid while it does not change.
std::atomic<unsigned> scopeTreeGeneration { 1 };
} // namespace

BaseScope::BaseScope (const QualifiedId& id, BaseScope* p) : scopeId (id), parent (p)
{
    creationOrder = ++scopeTreeGeneration;

    if (p != nullptr && ! scopeIdStartsWith (scopeId, p->scopeId))
    {
        for (auto* s = p; s != nullptr; s = s->getParent())
        {
            if (s->idsBelowExtendThisId)
                if (auto* grand = s->getParent())
                    grand->searchChildAlways (s);

            s->idsBelowExtendThisId = false;
        }
    }

    if (p == nullptr)
        scopeType = Global;
    else if (p->getParent() == nullptr)
        scopeType = Class;
    else if (p->getParent()->getParent() == nullptr)
        scopeType = Function;
    else
        scopeType = Nested;

    if (p != nullptr)
    {
        p->childScopes.add (this);
        p->addChild (this);
        topScope = p->getScopeType() == Global ? this : p->topScope;
        topClassScope = p->getScopeType() == Global ? nullptr : p->topClassScope;
    }
}

void BaseScope::addChild (BaseScope* child)
{
    if (getNumNamesOfScopeId (child->scopeId) == 0 || ! child->idsBelowExtendThisId)
        childrenAlwaysSearched.push_back (child);
    else
        childrenByFinalName.add (getNameOfScopeId (child->scopeId, getNumNamesOfScopeId (child->scopeId) - 1).getCharPointer().getAddress(), nullptr, child);
}

void BaseScope::searchChildAlways (BaseScope* child)
{
    if (std::find (childrenAlwaysSearched.begin(), childrenAlwaysSearched.end(), child) == childrenAlwaysSearched.end())
        childrenAlwaysSearched.push_back (child);
}

void BaseScope::removeChild (BaseScope* child)
{
    childrenAlwaysSearched.erase (std::remove (childrenAlwaysSearched.begin(), childrenAlwaysSearched.end(), child), childrenAlwaysSearched.end());

    if (const auto n = getNumNamesOfScopeId (child->scopeId); n > 0)
    {
        const auto* name = getNameOfScopeId (child->scopeId, n - 1).getCharPointer().getAddress();

        while (childrenByFinalName.erase (name, nullptr, [child] (const BaseScope* c) { return c == child; }))
        {
        }
    }
}

void BaseScope::forgetTopScopeBelow()
{
    for (auto& c : childScopes)
    {
        if (auto* child = c.get(); child != nullptr && child->topScope != nullptr)
        {
            child->topScope = nullptr;
            child->topClassScope = nullptr;
            child->forgetTopScopeBelow();
        }
    }
}

BaseScope::~BaseScope()
{
    ++scopeTreeGeneration;

    // The scopes below walk up from now on. A global scope's end changes no answer (its
    // children were the tops already), and its children may belong to other threads.
    if (scopeType != Global)
        forgetTopScopeBelow();

    if (auto* p = parent.get())
    {
        p->removeChild (this);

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

    if (topScope != nullptr)
        return topClassScope;

    auto* s = const_cast<BaseScope*> (this);

    while (auto* p = s->getParent())
    {
        if (p->getScopeType() == Global)
            break;

        s = p;
    }

    return cachedCast<ClassScope> (s);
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
    if (scopeType != Global && topScope != nullptr)
    {
        // The top is never a global scope: it has a parent, or had one.
        auto* above = topScope->getParent();
        return above != nullptr && above->isGlobalScopeObject ? static_cast<GlobalScope*> (above) : nullptr;
    }

    auto* s = const_cast<BaseScope*> (this);

    while (s->getScopeType() != Global && s->getParent() != nullptr)
        s = s->getParent();

    return cachedCast<GlobalScope> (s);
}

FunctionClass* BaseScope::getFunctionClassForId (const QualifiedId& id) const
{
    // Here, beside the two walks up, so that they inline: every name a body binds and every
    // reference it emits asks, and the calls cost more than the answers.
    if (auto* global = getGlobalScope())
        if (auto* fc = global->getGlobalFunctionClass (id))
            return fc;

    if (scopeType == Global)
        return nullptr;

    if (auto* root = getRootData())
        return root->getSubFunctionClass (id);

    return nullptr;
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
        if (auto* g = cachedCast<const GlobalScope> (this))
            if (g->getGlobalFunctionClass (id) != nullptr)
                return const_cast<BaseScope*> (this);

        return nullptr;
    }

    return findScopeRemembered (getRootClassScope(), { id, true });
}

unsigned BaseScope::getTreeGeneration() noexcept
{
    return scopeTreeGeneration.load (std::memory_order_relaxed);
}

BaseScope* BaseScope::findScopeWithId (BaseScope* scope, const QualifiedId& id)
{
    return findScopeRemembered (scope, { id, false });
}

BaseScope* BaseScope::findScopeRemembered (BaseScope* scope, const SearchTarget& target)
{
    // A global scope may serve several compiles at once; it remembers nothing.
    if (scope == nullptr || scope->scopeType == Global)
        return findScope (scope, target);

    const auto generation = scopeTreeGeneration.load (std::memory_order_relaxed);

    if (scope->foundScopesGeneration != generation)
    {
        std::fill (std::begin (scope->foundScopes), std::end (scope->foundScopes), nullptr);
        scope->foundScopesGeneration = generation;
    }

    // A scope found for an equal id is the first one the search meets while the tree is the
    // same; a scope answered for an undeclared name has another id and is never taken here.
    // The latest answers first: a search asks again what it asked last.
    // Unsigned, the ring's index wraps with a mask instead of a signed remainder.
    for (unsigned i = 1; i <= static_cast<unsigned> (numFoundScopes); ++i)
    {
        auto* s = scope->foundScopes[(static_cast<unsigned> (scope->nextFoundScope) + static_cast<unsigned> (numFoundScopes) - i) % static_cast<unsigned> (numFoundScopes)];

        if (s != nullptr && target.isEqualTo (s->scopeId))
            return s;
    }

    auto* found = findScope (scope, target);

    if (found != nullptr && target.isEqualTo (found->scopeId))
    {
        scope->foundScopes[scope->nextFoundScope] = found;
        scope->nextFoundScope = (scope->nextFoundScope + 1) % numFoundScopes;
    }

    return found;
}

BaseScope* BaseScope::findScope (BaseScope* scope, const SearchTarget& target)
{
    if (scope == nullptr)
        return nullptr;

    if (target.isEqualTo (scope->scopeId))
        return scope;

    if (scope->scopeType != Global && scope->childScopes.size() > 16)
    {
        ChildrenToSearch children;
        scope->getChildrenToSearch (target, children);

        for (auto* child : children)
            if (auto* found = findScope (child, target))
                return found;
    }
    else
    {
        for (auto& c : scope->childScopes)
        {
            auto* child = c.get();

            // A branch whose ids all start with the child's id cannot hold the target unless the
            // target starts with it. An outermost class scope is always looked into: it also
            // answers for names nobody declared.
            if (child != nullptr && child->idsBelowExtendThisId && scope->scopeType != Global && ! target.startsWith (child->scopeId))
                continue;

            if (auto* found = findScope (child, target))
                return found;
        }
    }

    // Only the outermost scope below the global one can be the root class scope; checking that
    // first keeps the walk up to the root out of the search through every scope.
    const auto* parentScope = scope->getParent();
    const bool isTopScope = scope->getScopeType() != Global && (parentScope == nullptr || parentScope->getScopeType() == Global);

    if (isTopScope && scope == scope->getRootClassScope())
    {
        // Struct namespaces and names nobody declared belong to the outermost class.
        if (auto* h = scope->getNamespaceHandler())
        {
            const auto id = target.make();
            const auto kind = h->getSymbolType (id);

            if (kind == NamespaceHandler::Unknown || (kind == NamespaceHandler::Struct && h->getNamespace (id) != nullptr))
                return scope;
        }
    }

    return nullptr;
}

void BaseScope::getChildrenToSearch (const SearchTarget& target, ChildrenToSearch& found) const
{
    for (auto* child : childrenAlwaysSearched)
        found.add (child);

    // A child's id the target starts with ends in the target's name at the same place.
    const auto& id = target.id;
    const auto numNames = target.isParentOfId ? id.getNamespaces().size() : getNumNamesOfScopeId (id);

    for (int i = 0; i < numNames; ++i)
    {
        childrenByFinalName.forEach (getNameOfScopeId (id, i).getCharPointer().getAddress(), nullptr, [&] (BaseScope* child) {
            if (child->idsBelowExtendThisId && getNumNamesOfScopeId (child->scopeId) == i + 1 && target.startsWith (child->scopeId))
                found.add (child);
        });
    }

    // The index keeps no order; creation order is unique, so the sort below gives the same list
    // whatever order the children came in. Mostly one child or none: nothing to order.
    if (found.size() > 1)
    {
        std::sort (found.begin(), found.end(), [] (const BaseScope* a, const BaseScope* b) { return a->creationOrder < b->creationOrder; });
        found.truncate (std::unique (found.begin(), found.end()));
    }
}

namespace
{
QualifiedId makeRegisterScopeId (BaseScope* parent, const QualifiedId& requested)
{
    const auto parentId = parent != nullptr ? parent->getScopeId() : QualifiedId();

    if (parentId.isParentOf (requested))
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

const FunctionSignature FunctionScope::noFunctionData;
const juce::Array<Identifier> FunctionScope::noParameters;

void FunctionScope::setFunction (const FunctionSignature& data, const juce::Array<Identifier>& parameterNames) noexcept
{
    functionData = &data;
    parameters = &parameterNames;
}

} // namespace jit
} // namespace tumo
