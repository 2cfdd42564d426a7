#pragma once

#include "scripting/engine/ScriptTokeniser.h"
#include "scripting/engine/ScriptValueAccess.h"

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

/** The evaluation context every node receives: the local names of this level (`scope`), the enclosing
    scope, the root and the running `for ... in` loops. */
struct OvraJavascriptEngine::RootObject::Scope
{
    Scope (const Scope* p, RootObject* r, juce::DynamicObject* s) noexcept
        : currentLoop (p != nullptr ? p->currentLoop : nullptr), parent (p), root (r), scope (s) {}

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
        getResult (s);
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

        target = getResult (s);
    }
    virtual void assign (const Scope&, const juce::var&) { location.report ("Cannot assign to this expression!"); }
};

using ExpPtr = std::unique_ptr<OvraJavascriptEngine::RootObject::Expression>;
using StatementPtr = std::unique_ptr<OvraJavascriptEngine::RootObject::Statement>;

} // namespace ovra
