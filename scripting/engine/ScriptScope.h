#pragma once

#include "scripting/engine/ScriptTokeniser.h"
#include "scripting/engine/ScriptValueAccess.h"

#include <atomic>

namespace ovra
{

/** Holder of the nested types of inline functions (functions whose calls allocate no scope). */
struct OvraJavascriptEngine::RootObject::InlineFunction
{
    struct Object;
    struct FunctionCall;
    struct ParameterReference;
    struct ActiveCall;
};

/** The running state of one `for ... in` loop. It lives on the native stack of the loop's perform, so
    a recursive or re-entrant run of the same loop keeps its own element and index. */
struct OvraJavascriptEngine::RootObject::LoopState
{
    LoopStatement* loop = nullptr;
    juce::var currentObject;
    int index = 0;
    LoopState* previous = nullptr;
};

/** The scope object of one call of an ordinary function. Next to its names it keeps a summary of them,
    one bit of 64 per name, so a lookup along the chain of calling scopes passes over the scopes that
    cannot hold the name without reading their names. The summary is made again whenever the number of
    names differs from the one it was made for. Every name added to or removed from any such scope
    (they all go through setProperty and removeProperty) advances namesEpoch, which tells the summaries
    of whole chains that the Scopes keep that they are old. */
class ScriptFunctionScope : public juce::DynamicObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ScriptFunctionScope>;

    static juce::uint64 bitOf (const juce::Identifier& name) noexcept
    {
        const auto address = (juce::uint64) (juce::pointer_sized_uint) name.getCharPointer().getAddress();
        return (juce::uint64) 1 << ((address * 0x9e3779b97f4a7c15ull) >> 58);
    }

    /** The bits of all names. */
    juce::uint64 names() noexcept
    {
        const auto& props = std::as_const (getProperties());
        const auto size = props.end() - props.begin();

        if (size != summarisedSize)
        {
            summary = 0;

            for (auto& p : props)
                summary |= bitOf (p.name);

            summarisedSize = size;
        }

        return summary;
    }

    /** False only when none of the names has the bit. */
    bool mayHold (juce::uint64 bit) noexcept { return (names() & bit) != 0; }

    void setProperty (const juce::Identifier& name, const juce::var& value) override
    {
        const auto& props = std::as_const (getProperties());
        const auto sizeBefore = props.end() - props.begin();
        juce::DynamicObject::setProperty (name, value);

        if (props.end() - props.begin() != sizeBefore)
            namesEpoch.fetch_add (1, std::memory_order_relaxed);
    }

    void removeProperty (const juce::Identifier& name) override
    {
        juce::DynamicObject::removeProperty (name);
        summarisedSize = -1;
        namesEpoch.fetch_add (1, std::memory_order_relaxed);
    }

    static juce::uint64 currentEpoch() noexcept { return namesEpoch.load (std::memory_order_relaxed); }

private:
    // Shared by every engine: only its changes matter, and they are rare (new names only).
    static inline std::atomic<juce::uint64> namesEpoch { 1 };

    juce::uint64 summary = 0;
    std::ptrdiff_t summarisedSize = -1;
};

/** The evaluation context every node receives: the local names of this level (`scope`), the enclosing
    scope, the root and the running `for ... in` loops. */
struct OvraJavascriptEngine::RootObject::Scope
{
    Scope (const Scope* p, RootObject* r, juce::DynamicObject* s) noexcept
        : currentLoop (p != nullptr ? p->currentLoop : nullptr), parent (p), root (r), scope (s) {}

    /** The scope of a function call. */
    Scope (const Scope* p, RootObject* r, ScriptFunctionScope* s) noexcept
        : currentLoop (p != nullptr ? p->currentLoop : nullptr), parent (p), root (r), scope (s), functionScope (s),
          bottom (p != nullptr ? p->bottom : this) {}

    Scope (const Scope&) = delete;
    Scope& operator= (const Scope&) = delete;

    /** The bits of the names of all function scopes above this one, up to the bottom scope. */
    juce::uint64 namesAbove() const noexcept
    {
        return aboveEpoch == ScriptFunctionScope::currentEpoch() ? aboveBits : summariseAbove();
    }

    /** The bits of the names of this function scope and of all above it (for function scopes only). */
    juce::uint64 namesInChain() const noexcept
    {
        return chainEpoch == ScriptFunctionScope::currentEpoch() ? chainBits : summariseChain();
    }

    juce::uint64 summariseAbove() const noexcept;
    juce::uint64 summariseChain() const noexcept;

    juce::var findSymbolInParentScopes (const juce::Identifier& name) const;
    juce::var findFunctionCall (const CodeLocation& location, const juce::var& target, const juce::Identifier& name) const;

    /** The state of the given loop if it runs in this scope's chain, else null. */
    LoopState* findLoop (const LoopStatement* loop) const noexcept
    {
        for (auto* s = currentLoop; s != nullptr; s = s->previous)
            if (s->loop == loop)
                return s;

        return nullptr;
    }

    mutable LoopState* currentLoop = nullptr;
    const Scope* parent = nullptr;
    RootObject* root = nullptr;
    juce::DynamicObject* scope = nullptr;
    ScriptFunctionScope* functionScope = nullptr; // the same object as scope for function calls, else null
    const FunctionObject* function = nullptr;      // the function whose call this is, held by its caller
    const Scope* bottom = this;                    // the outermost scope of the chain (the root's)
    mutable juce::uint64 aboveBits = 0, aboveEpoch = 0;
    mutable juce::uint64 chainBits = 0, chainEpoch = 0;
};

/** Base of every syntax-tree node; keeps the location where the parser made it. */
struct OvraJavascriptEngine::RootObject::Statement
{
    explicit Statement (const CodeLocation& l) noexcept : location (l) {}
    virtual ~Statement() = default;
    virtual ResultCode perform (const Scope&, juce::var*) { return ok; }

    CodeLocation location;
    JUCE_DECLARE_NON_COPYABLE (Statement)
};

/** Base of every expression node. The plain Expression is also the literal `undefined`. */
struct OvraJavascriptEngine::RootObject::Expression : public Statement
{
    using Statement::Statement;

    ResultCode perform (const Scope& s, juce::var*) override
    {
        // The unused result may be the last reference of a nested value.
        auto unused = getResult (s);
        ScriptValueAccess::release (unused);
        return ok;
    }

    virtual juce::var getResult (const Scope&) { return juce::var::undefined(); }

    /** For nodes that read a stored value and do nothing else: the slot that getResult would copy, or
        null when there is none (then getResult gives the value). Valid until any other node runs. */
    virtual const juce::var* getReference (const Scope&) { return nullptr; }

    /** True for the nodes whose getReference serves: reading them runs no script. */
    virtual bool isPlainRead() const noexcept { return false; }

    /** True when evaluating the node runs no script (no call, no assignment), so the slots that other
        nodes read stay where they are while it runs. */
    virtual bool runsNoScript() const noexcept { return isPlainRead(); }

    /** The value as a condition of if, the loops, ?: and the logical operators. */
    virtual bool getCondition (const Scope& s) { return (bool) getResult (s); }

    /** target = the value. Numbers go into a target that holds a trivial kind without the library's
        calls. The target is storage of the caller that no script reads while the node runs. */
    virtual void evaluateInto (const Scope& s, juce::var& target)
    {
        if (isPlainRead())
        {
            if (auto* v = getReference (s))
            {
                ScriptValueAccess::assign (target, *v);
                return;
            }
        }

        ScriptValueAccess::assign (target, getResult (s));
    }
    virtual void assign (const Scope&, const juce::var&) { location.report ([&] { return juce::String ("Cannot assign to this expression!"); }); }
};

using ExpPtr = std::unique_ptr<OvraJavascriptEngine::RootObject::Expression>;
using StatementPtr = std::unique_ptr<OvraJavascriptEngine::RootObject::Statement>;

} // namespace ovra
