#pragma once

#include "jit/codegen/AssemblyRegister.h"
#include "jit/types/AddressPairTable.h"
#include "jit/types/FunctionSignature.h"
#include "jit/types/SmallObjectCache.h"

#include <array>
#include <vector>

namespace tumo
{
namespace jit
{

namespace Operations
{
struct Function;
}

class ClassScope;
class FunctionClass;
class FunctionScope;
class GlobalScope;
class NamespaceHandler;
class RootClassData;

/** A node of the tree of scopes in which a program's names are looked up. Parents and children
    hold each other weakly, so either end may be destroyed first. */
class BaseScope
{
public:
    enum ScopeType
    {
        Global = 0,
        Class,
        Function,
        Nested
    };

    /** The type follows from the depth of the live parent chain: Global without a parent, then
        Class, Function and Nested below. The scope joins its parent's children. */
    BaseScope (const QualifiedId& id, BaseScope* parent = nullptr);
    virtual ~BaseScope();

    BaseScope* getParent() const { return parent.get(); }

    /** The scope as a function body's scope, null for others: the same as a cast, without its
        cost at every name a body binds and every register it looks up. */
    virtual FunctionScope* asFunctionScope() noexcept { return nullptr; }
    ScopeType getScopeType() const noexcept { return scopeType; }
    const QualifiedId& getScopeId() const noexcept { return scopeId; }
    int getNumChildScopes() const { return childScopes.size(); }
    BaseScope* getChildScope (int index) const { return childScopes[index].get(); }

    /** The outermost class scope above this one (the last scope before the global scope); null
        for the global scope itself. */
    ClassScope* getRootClassScope() const;

    /** The data table of the outermost class scope, or null. */
    RootClassData* getRootData() const;

    /** The handler of the outermost class scope, or null. */
    NamespaceHandler* getNamespaceHandler() const;

    /** The global scope at the top, or null when the top is no global scope. */
    GlobalScope* getGlobalScope() const;

    /** The global object class with that id, else (below the global scope) the outermost
        class's nested class with that id; null when neither exists. */
    FunctionClass* getFunctionClassForId (const QualifiedId& id) const;

    /** Whether the outermost class's namespace handler knows the id. */
    bool isKnownSymbol (const QualifiedId& id) const;

    /** The scope that owns a symbol: the global scope for the id of one of its object classes,
        else the scope below the outermost class scope whose id is the symbol's parent. */
    BaseScope* getScopeForSymbol (const QualifiedId& id) const;

    /** Depth first: the scope with that id; the outermost class scope itself for an id its
        handler does not know or that names a struct's namespace; else null. */
    static BaseScope* findScopeWithId (BaseScope* scope, const QualifiedId& id);

    /** A number that changes whenever a scope is made or destroyed, in any tree: an answer of
        getScopeForSymbol stays right while it is the same. */
    static unsigned getTreeGeneration() noexcept;

protected:
    QualifiedId scopeId;
    juce::WeakReference<BaseScope> parent;
    ScopeType scopeType = Global;
    juce::Array<juce::WeakReference<BaseScope>> childScopes;

    /** The outermost scope below the global one on this scope's parent chain, found when the
        scope was made (the chain never changes while its scopes live), and that scope as a class
        scope (set by the class scope itself); both null once a scope of the chain other than the
        global one is gone, and where the walk up must answer. Every name a body binds and every
        register it looks up asks for them: the walk up cost more than the rest of those
        look-ups. */
    BaseScope* topScope = nullptr;
    ClassScope* topClassScope = nullptr;
    bool isGlobalScopeObject = false;

private:
    struct SearchTarget;

    /** The children one search step looks into: a search meets one or two, and a heap list made
        and freed at each step of a missed search cost more than the step's look-ups. Past the
        inline room the rest go to the heap. */
    class ChildrenToSearch
    {
    public:
        void add (BaseScope* s)
        {
            if (! spilled.empty())
                spilled.push_back (s);
            else if (num < numInline)
                inlineChildren[num++] = s;
            else
            {
                spilled.assign (inlineChildren, inlineChildren + num);
                spilled.push_back (s);
            }
        }

        BaseScope** begin() noexcept { return spilled.empty() ? inlineChildren : spilled.data(); }
        BaseScope** end() noexcept { return begin() + size(); }
        size_t size() const noexcept { return spilled.empty() ? static_cast<size_t> (num) : spilled.size(); }

        void truncate (BaseScope** newEnd)
        {
            if (spilled.empty())
                num = static_cast<int> (newEnd - inlineChildren);
            else
                spilled.resize (static_cast<size_t> (newEnd - spilled.data()));
        }

    private:
        static constexpr int numInline = 16;
        BaseScope* inlineChildren[numInline];
        int num = 0;
        std::vector<BaseScope*> spilled;
    };

    static BaseScope* findScope (BaseScope* scope, const SearchTarget& target);
    static BaseScope* findScopeRemembered (BaseScope* scope, const SearchTarget& target);

    /** True while every scope below this one has an id that starts with its parent's id, so
        every id below starts with this one's: a search for an id that does not start with it
        can pass this whole branch by. */
    bool idsBelowExtendThisId = true;

    /** The children a search for the target must look into, in the order of childScopes:
        those whose id the target starts with, found through the final name of their id, and
        those a search always looks into. A class with thousands of functions is searched
        without a walk over all of them. */
    void getChildrenToSearch (const SearchTarget& target, ChildrenToSearch& found) const;
    void addChild (BaseScope* child);
    void removeChild (BaseScope* child);
    void searchChildAlways (BaseScope* child);
    void forgetTopScopeBelow();

    // Keyed by the final name's text (the second address is unused): one block for all the
    // children, where a node and a list per child cost two allocations for every function.
    AddressPairTable<BaseScope*> childrenByFinalName;
    std::vector<BaseScope*> childrenAlwaysSearched;
    uint64_t creationOrder = 0;

    /** The last scopes a search from this one found, valid while no scope was made or destroyed
        anywhere since (scopeTreeGeneration): a search asks the same few ids over and over. */
    static constexpr int numFoundScopes = 8;
    BaseScope* foundScopes[numFoundScopes] = {};
    unsigned foundScopesGeneration = 0;
    int nextFoundScope = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (BaseScope)
    JUCE_DECLARE_NON_COPYABLE (BaseScope)
};

/** A scope that owns local symbols: a statement block or a function body. */
class RegisterScope : public BaseScope
{
public:
    /** Keeps a requested id that already lies in the parent; otherwise the parent's id with the
        requested id's final identifier appended. */
    RegisterScope (BaseScope* parent, const QualifiedId& requestedId);
    ~RegisterScope() override = default;

    juce::Array<TypedSymbol> localSymbols;
};

/** The scope of one function body, always of type Function. */
class FunctionScope : public RegisterScope
{
public:
    FunctionScope (BaseScope* parent, const QualifiedId& functionId);
    ~FunctionScope() override = default;

    // One for every function of a compile, all freed together at its end: too large for the
    // heap's per-thread cache to keep more than a few, each cost a trip through its bins.
    TUMO_JIT_SMALL_OBJECT_ALLOCATION

    FunctionScope* asFunctionScope() noexcept final { return this; }

    juce::Array<TypedSymbol> capturedSymbols;   // kept for the syntax tree; unused here
    Operations::Function* parentFunction = nullptr;

    /** The description and the parameter names of the function whose body this is, as its
        definition holds them (empty while none is set). The definition owns this scope, so it
        outlives it: a copy of each for every function cost two lists made and freed. */
    const FunctionSignature& getFunctionData() const noexcept { return *functionData; }
    const juce::Array<Identifier>& getParameters() const noexcept { return *parameters; }
    void setFunction (const FunctionSignature& data, const juce::Array<Identifier>& parameterNames) noexcept;

    /** Set by the function that compiles this body, for as long as its asmjit function is open:
        the function (parameters bind to its arguments) and, for a member function, the register
        of the hidden object pointer that member variables are addressed from. */
    asmjit::FuncNode* asmFunction = nullptr;
    AssemblyRegister::Ptr objectPointer;
    bool hasObjectPointer = false;

    /** While the function compiles: the register each parameter (by index) was bound to its
        argument in, so that the first reference the register pass meets binds it and the
        others need not search the body for the first one. */
    std::array<const AssemblyRegister*, 16> boundParameters {};

private:
    // Every name a body binds asks for the parameters: empty ones stand in until a function is
    // set, so that the answer needs no test.
    static const FunctionSignature noFunctionData;
    static const juce::Array<Identifier> noParameters;

    const FunctionSignature* functionData = &noFunctionData;
    const juce::Array<Identifier>* parameters = &noParameters;
};

} // namespace jit
} // namespace tumo
