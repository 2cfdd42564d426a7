#pragma once

#include "scripting/engine/ScriptNamespaces.h"

namespace ovra
{

/** An ordinary script function (`function f(a) {...}` or a literal): every call gets a fresh scope
    object holding "this" and the parameters. */
struct OvraJavascriptEngine::RootObject::FunctionObject : public juce::DynamicObject,
                                                          public OvraJavascriptEngine::CyclicReferenceCheckBase,
                                                          public OvraJavascriptEngine::CallableObject
{
    FunctionObject() = default;
    FunctionObject (const FunctionObject& other);
    ~FunctionObject() override;

    juce::DynamicObject::Ptr clone() override;
    void writeAsJSON (juce::OutputStream& out, int, bool, int) override { out << "function " << functionCode; }
    void prepareCycleCheck() override { cycleCheckEnabled = true; }
    bool checkReferences (CycleCheckData& data, const juce::Identifier& name) override;

    /** Runs the body in a scope of its own. When thisToMove is given it is args.thisObject, which the
        scope may take over instead of copying it. */
    juce::var invoke (const Scope& s, const juce::var::NativeFunctionArgs& args, juce::var* thisToMove = nullptr) const;

    bool cycleCheckEnabled = false;
    juce::String functionCode;
    juce::Array<juce::Identifier> parameterNames;
    std::unique_ptr<Statement> body;
    juce::String comment;
    juce::String signature;
    juce::var lastScope;
    juce::ReferenceCountedObjectPtr<OvraSpecialData> cloneTables;

    /** Scope objects of finished calls that nothing else kept, reused so calls allocate nothing once
        warmed up. Their names stay; the values are the undeclared marker until the call sets them. */
    mutable std::vector<ScriptFunctionScope::Ptr> scopePool;
};

/** The record of one running inline-function call: its parameter values (on the caller's native
    stack) and the call it interrupted, so re-entrant calls keep their own arguments. */
struct OvraJavascriptEngine::RootObject::InlineFunction::ActiveCall
{
    const juce::var* parameters = nullptr;
    int numParameters = 0;
    ActiveCall* previous = nullptr;
};

/** An inline function: arguments are passed in fixed slots, locals live in one set owned by the
    function and a call creates no scope object, so it suits audio callbacks. */
struct OvraJavascriptEngine::RootObject::InlineFunction::Object : public juce::DynamicObject,
                                                                  public OvraJavascriptEngine::CyclicReferenceCheckBase,
                                                                  public OvraJavascriptEngine::CallableObject,
                                                                  public DebugableObject
{
    Object (const juce::Identifier& name, const juce::Array<juce::Identifier>& parameterNames);
    ~Object() override;

    // What the debug list shows of the function: its signature, found by its name.
    juce::Identifier getObjectName() const override { return "InlineFunction"; }
    juce::Identifier getInstanceName() const override { return name; }
    juce::String getDebugName() const override { return signature; }
    juce::String getDebugDataType() const override { return "function"; }
    Location getLocation() const override { return { definitionPlace.externalFile, definitionPlace.charNumber }; }

    void prepareCycleCheck() override { cycleCheckEnabled = true; }
    bool checkReferences (CycleCheckData& data, const juce::Identifier& name) override;

    /** Runs the body in the given scope with ready values (the first min(count, parameters) are used). */
    juce::var callWithArguments (const Scope& s, const juce::var* values, int count);

    /** Runs the body with the given parameter values; shared by call nodes and callWithArguments. */
    juce::var run (const Scope& s, const juce::var* parameterValues, const CodeLocation& location);

    void clearLocals();
    juce::var createArgsAndLocalsObject() const;

    juce::Identifier name;
    juce::Array<juce::Identifier> parameterNames;
    std::unique_ptr<BlockStatement> body;
    juce::String signature;
    juce::String comment;
    juce::var lastReturnValue = juce::var::undefined();
    ActiveCall* currentCall = nullptr;
    juce::NamedValueSet locals;
    bool cycleCheckEnabled = false;
    ScriptDefinitionPlace definitionPlace;
    int callDepth = 0;

    using Ptr = juce::ReferenceCountedObjectPtr<Object>;
};

/** A call of an inline function with argument expressions, bound when parsed. */
struct OvraJavascriptEngine::RootObject::InlineFunction::FunctionCall : public Expression
{
    FunctionCall (const CodeLocation& l, Object* function, bool holdReference);
    juce::var getResult (const Scope& s) override;

    Object::Ptr functionReference;
    Object* f = nullptr;
    juce::OwnedArray<Expression> parameterExpressions;
    int numParameters = 0;
};

/** A parameter of the inline function whose body holds this node. */
struct OvraJavascriptEngine::RootObject::InlineFunction::ParameterReference : public Expression
{
    ParameterReference (const CodeLocation& l, Object* function, int i) : Expression (l), f (function), index (i) {}

    juce::var getResult (const Scope&) override
    {
        if (f->currentCall != nullptr)
            return juce::isPositiveAndBelow (index, f->currentCall->numParameters) ? f->currentCall->parameters[index]
                                                                                  : juce::var();

        location.report ([&] { return juce::String ("Accessing parameter reference outside the function call"); });
        return {};
    }

    const juce::var* getReference (const Scope&) override
    {
        if (f->currentCall != nullptr && juce::isPositiveAndBelow (index, f->currentCall->numParameters))
            return f->currentCall->parameters + index;

        return nullptr;
    }

    bool isPlainRead() const noexcept override { return true; }

    Object* f;
    int index;
};

} // namespace ovra
