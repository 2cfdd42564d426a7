#include "scripting/engine/ScriptParser.h"
#include "scripting/engine/ScriptValueAccess.h"

#include <utility>

namespace ovra
{

Root::FunctionObject::FunctionObject (const FunctionObject& other)
    : juce::DynamicObject (other), functionCode (other.functionCode)
{
    // A copy is parsed again from the code: a parameter list and a body. Named functions keep their
    // name in front of the list, so it is skipped here.
    // The copy binds its names against tables of its own, which it keeps alive.
    cloneTables = new OvraSpecialData (nullptr);
    ScriptParser p (functionCode, {}, cloneTables.get());

    if (p.currentType == ScriptTokens::identifier)
        p.skip();

    p.match (ScriptTokens::openParen);

    while (p.currentType != ScriptTokens::closeParen)
    {
        auto paramName = p.currentValue.toString();
        p.match (ScriptTokens::identifier);
        parameterNames.add (juce::Identifier (paramName));

        if (p.currentType != ScriptTokens::closeParen)
            p.match (ScriptTokens::comma);
    }

    p.match (ScriptTokens::closeParen);
    p.match (ScriptTokens::openBrace);
    body.reset (p.parseStatementList());
}

Root::FunctionObject::~FunctionObject() = default;

juce::DynamicObject::Ptr Root::FunctionObject::clone()
{
    return new FunctionObject (*this);
}

juce::var Root::FunctionObject::invoke (const Scope& s, const juce::var::NativeFunctionArgs& args, juce::var* thisToMove) const
{
    static const juce::Identifier thisIdent ("this");
    CallDepthGuard depth (*s.root, body->location);

    ScriptFunctionScope::Ptr functionRoot;

    if (scopePool.empty())
    {
        functionRoot = new ScriptFunctionScope();
    }
    else
    {
        functionRoot = std::move (scopePool.back());
        scopePool.pop_back();
    }

    // A reused scope holds "this" and the parameters first, in this order, unless names repeat:
    // then they are written by position, else by name.
    auto& names = functionRoot->getProperties();
    auto* first = const_cast<juce::NamedValueSet::NamedValue*> (std::as_const (names).begin());
    const int numNames = (int) (std::as_const (names).end() - first);
    const int numParameters = parameterNames.size();
    bool inPlace = numNames > numParameters && first[0].name == thisIdent;

    for (int i = 0; inPlace && i < numParameters; ++i)
        inPlace = first[i + 1].name == parameterNames.getReference (i);

    if (inPlace)
    {
        if (thisToMove != nullptr)
            first[0].value = std::move (*thisToMove);
        else
            first[0].value = args.thisObject;

        for (int i = 0; i < numParameters; ++i)
            ScriptValueAccess::assign (first[i + 1].value, i < args.numArguments ? args.arguments[i]
                                                                                 : juce::var::undefined());
    }
    else
    {
        functionRoot->setProperty (thisIdent, args.thisObject);

        for (int i = 0; i < parameterNames.size(); ++i)
            functionRoot->setProperty (parameterNames.getReference (i),
                                       i < args.numArguments ? args.arguments[i] : juce::var::undefined());
    }

    juce::var result;
    Scope callScope (&s, s.root, functionRoot.get());
    callScope.function = this;
    body->perform (callScope, &result);

    // Kept for the next call unless something still refers to it (a callee that kept its `this`).
    constexpr size_t maxPooledScopes = 256;

    if (functionRoot->getReferenceCount() == 1 && scopePool.size() < maxPooledScopes)
    {
        // "this" and the parameters are written by the next call before anything can read them:
        // they are only released. The other names are marked as not declared yet.
        const auto& marker = ScriptValueAccess::undeclaredMarker();
        const auto& props = std::as_const (functionRoot->getProperties());
        int numWrittenFirst = 0;

        if (props.size() > numParameters && props.begin()->name == thisIdent)
        {
            numWrittenFirst = 1;

            while (numWrittenFirst <= numParameters
                   && props.begin()[numWrittenFirst].name == parameterNames.getReference (numWrittenFirst - 1))
                ++numWrittenFirst;

            if (numWrittenFirst != numParameters + 1)
                numWrittenFirst = 0;
        }

        for (auto* p = props.begin(); p != props.end(); ++p)
        {
            auto& value = const_cast<juce::var&> (p->value);

            if (p - props.begin() < numWrittenFirst)
                ScriptValueAccess::release (value);
            else
                ScriptValueAccess::assign (value, marker);
        }

        scopePool.push_back (std::move (functionRoot));
    }
    else if (functionRoot->getReferenceCount() == 1)
    {
        // The scope goes now: its names let go of their values the way every slot does.
        for (int i = 0; i < functionRoot->getProperties().size(); ++i)
            ScriptValueAccess::release (*functionRoot->getProperties().getVarPointerAt (i));
    }

    return result;
}

//==============================================================================
Root::InlineFunction::Object::Object (const juce::Identifier& n, const juce::Array<juce::Identifier>& params)
    : name (n), parameterNames (params)
{
    juce::StringArray names;

    for (auto& p : parameterNames)
        names.add (p.toString());

    signature = name.toString() + "(" + names.joinIntoString (", ") + ")";
}

Root::InlineFunction::Object::~Object() = default;

juce::var Root::InlineFunction::Object::run (const Scope& s, const juce::var* parameterValues, const CodeLocation& location)
{
    if (body == nullptr)
        return juce::var::undefined();

    CallDepthGuard depth (*s.root, location);

    ActiveCall call;
    call.parameters = parameterValues;
    call.numParameters = parameterNames.size();
    call.previous = currentCall;

    // A re-entrant call keeps the outer call's locals aside and gives them back afterwards.
    juce::Array<juce::var> savedLocals;

    if (callDepth > 0)
        for (auto& l : locals)
            savedLocals.add (l.value);

    struct Restore
    {
        Object& f;
        ActiveCall& call;
        juce::Array<juce::var>& saved;

        ~Restore()
        {
            f.currentCall = call.previous;
            --f.callDepth;

            for (int i = 0; i < f.locals.size(); ++i)
                ScriptValueAccess::assign (*f.locals.getVarPointerAt (i), saved.isEmpty() ? juce::var() : saved[i]);
        }
    } restore { *this, call, savedLocals };

    currentCall = &call;
    ++callDepth;

    juce::var returnValue;
    ResultCode r = ok;

    try
    {
        r = body->perform (s, &returnValue);
    }
    catch (OvraJavascriptEngine::Breakpoint& bp)
    {
        // A breakpoint carries the arguments and locals of the innermost inline call to the debugger.
        if (bp.localScope == nullptr)
            bp.localScope = createArgsAndLocalsObject().getDynamicObject();

        throw;
    }

    lastReturnValue = returnValue;
    return r == returnWasHit ? returnValue : juce::var::undefined();
}

juce::var Root::InlineFunction::Object::callWithArguments (const Scope& s, const juce::var* values, int count)
{
    const int numParams = parameterNames.size();
    juce::var fixed[8];
    juce::Array<juce::var> heap;
    juce::var* params = fixed;

    if (numParams > 8)
    {
        heap.resize (numParams);
        params = heap.getRawDataPointer();
    }

    for (int i = 0; i < numParams; ++i)
        params[i] = i < count ? values[i] : juce::var::undefined();

    auto result = run (s, params, body != nullptr ? body->location : CodeLocation());
    // The argument values of a finished call may be the last references of nested values.
    ScriptValueAccess::release (params, numParams);
    return result;
}

void Root::InlineFunction::Object::clearLocals()
{
    for (int i = 0; i < locals.size(); ++i)
        ScriptValueAccess::release (*locals.getVarPointerAt (i));
}

juce::var Root::InlineFunction::Object::createArgsAndLocalsObject() const
{
    juce::DynamicObject::Ptr args (new juce::DynamicObject()), localObject (new juce::DynamicObject()),
        result (new juce::DynamicObject());

    for (int i = 0; i < parameterNames.size(); ++i)
    {
        juce::var v;

        if (currentCall != nullptr && i < currentCall->numParameters)
            v = currentCall->parameters[i];

        args->setProperty (parameterNames.getReference (i), v);
    }

    for (auto& l : locals)
        localObject->setProperty (l.name, l.value);

    result->setProperty ("args", args.get());
    result->setProperty ("locals", localObject.get());
    return result.get();
}

//==============================================================================
Root::InlineFunction::FunctionCall::FunctionCall (const CodeLocation& l, Object* function, bool holdReference)
    : Expression (l), f (function), numParameters (function->parameterNames.size())
{
    if (holdReference)
        functionReference = function;
}

juce::var Root::InlineFunction::FunctionCall::getResult (const Scope& s)
{
    // The arguments are evaluated into storage of this run, so a recursive call through the same
    // node cannot overwrite the values of the outer run.
    juce::var fixed[8];
    juce::Array<juce::var> heap;
    juce::var* params = fixed;

    if (numParameters > 8)
    {
        heap.resize (numParameters);
        params = heap.getRawDataPointer();
    }

    for (int i = 0; i < numParameters; ++i)
        params[i] = i < parameterExpressions.size() ? parameterExpressions.getUnchecked (i)->getResult (s)
                                                    : juce::var::undefined();

    auto result = f->run (s, params, location);
    ScriptValueAccess::release (params, numParameters);
    return result;
}

} // namespace ovra
