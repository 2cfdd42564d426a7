#include "scripting/engine/OvraJavascriptEngine.h"
#include "scripting/engine/PublishedScriptValues.h"
#include "scripting/engine/BuiltinClasses.h"
#include "scripting/engine/ScriptParser.h"
#include "scripting/engine/ScriptCycleCollector.h"
#include "vq_core/util/ThreadCpuTime.h"

namespace ovra
{

void setCurrentScriptReportSink (OvraJavascriptEngine::Owner* owner);
OvraJavascriptEngine::Owner* getCurrentScriptReportSink();

namespace
{
/** The deadline of the script that runs on this thread (null outside one). */
thread_local std::atomic<juce::int64>* runningDeadline = nullptr;

/** The time limit, in seconds, of the outermost call of that script (null outside one). */
thread_local const double* runningTimeLimit = nullptr;

/** The clock of the execution-time limit, in milliseconds: the processor time of the calling
    thread, so that a limit ends a script that runs too long and never one the system preempted
    (a loaded machine would otherwise stop a short callback half-way through and leave half its
    changes made). A script runs on one thread from its outermost entry to its end. */
double scriptClockMs() noexcept
{
    return threadCpuMilliseconds();
}
} // namespace

/** The milliseconds the outermost call of the script that runs on this thread may take in all
    (its time limit, whatever time has passed); a large number outside a script. */
double getRunningScriptTimeLimit() noexcept
{
    return runningTimeLimit != nullptr ? *runningTimeLimit * 1000.0 : 1.0e9;
}

namespace
{
const juce::Identifier& onInitId() { static const juce::Identifier i ("onInit"); return i; }

juce::String typeofValue (const juce::var& v)
{
    if (v.isVoid()) return "void";
    if (v.isString()) return "string";
    if (v.isInt() || v.isInt64() || v.isDouble() || v.isBool()) return "number";
    if (v.isMethod() || dynamic_cast<Root::FunctionObject*> (v.getObject()) != nullptr) return "function";
    if (v.isObject() || v.isArray()) return "object";
    return "undefined";
}
} // namespace

//==============================================================================
Root::RootObject (OvraJavascriptEngine* e, Owner* o) : engine (e), owner (o)
{
    specialData = new OvraSpecialData (this);
    specialData->owner = o;

    setMethod ("exec", [] (const juce::var::NativeFunctionArgs& a) -> juce::var
    {
        if (auto* r = dynamic_cast<RootObject*> (a.thisObject.getObject()))
            r->execute (a.numArguments > 0 ? a.arguments[0].toString() : juce::String(), false);

        return juce::var::undefined();
    });

    setMethod ("eval", [] (const juce::var::NativeFunctionArgs& a) -> juce::var
    {
        if (auto* r = dynamic_cast<RootObject*> (a.thisObject.getObject()))
            return r->evaluate (a.numArguments > 0 ? a.arguments[0].toString() : juce::String());

        return juce::var::undefined();
    });

    setMethod ("trace", JSONClass::stringify);

    setMethod ("charToInt", [] (const juce::var::NativeFunctionArgs& a) -> juce::var
    {
        return a.numArguments > 0 ? (int) a.arguments[0].toString()[0] : 0;
    });

    setMethod ("parseInt", IntegerClass::parseInt);

    setMethod ("typeof", [] (const juce::var::NativeFunctionArgs& a) -> juce::var
    {
        return typeofValue (a.numArguments > 0 ? a.arguments[0] : juce::var());
    });
}

Root::~RootObject() = default;

void Root::execute (const juce::String& code, bool allowConstDeclarations)
{
    ScriptParser p (code, {}, specialData.get());

    if (allowConstDeclarations && code.isNotEmpty())
        p.preprocessCode (code, {});

    std::unique_ptr<BlockStatement> tree (p.parseStatementList());

    if (p.currentType != ScriptTokens::eof)
        p.location.throwError ("Found " + ScriptTokens::getTokenName (p.currentType) + " when expecting a statement");

    if (cycleReferenceCheckEnabled)
        static_cast<CyclicReferenceCheckBase*> (this)->prepareCycleCheck();

    tree->perform (Scope (nullptr, this, this), nullptr);
}

juce::var Root::evaluate (const juce::String& code)
{
    ScriptParser p (code, {}, specialData.get());

    if (code.isNotEmpty())
        p.preprocessCode (code, {});

    std::unique_ptr<Expression> e (p.parseExpression());
    return e->getResult (Scope (nullptr, this, this));
}

void Root::checkTimeoutNow (const CodeLocation& location)
{
    const auto deadline = timeout.load();

    if (deadline == 0)
        location.throwError ("Execution stopped");

    if (scriptClockMs() > (double) deadline)
        location.throwError ("Execution timed out: the script ran longer than its time limit");
}

Root::CallDepthGuard::CallDepthGuard (RootObject& r, const CodeLocation& location) : root (r)
{
    if (++root.callDepth > maxCallDepth)
    {
        --root.callDepth;
        location.throwError ("Stack overflow: more than " + juce::String (maxCallDepth) + " nested function calls");
    }

    root.checkTimeout (location);
}

//==============================================================================
/** Set up by every public entry: the deadline of the outermost call, the sink for composed
    messages, and the nesting count. */
struct OvraJavascriptEngine::EntryGuard
{
    EntryGuard (OvraJavascriptEngine& e)
        : engine (e), lock (e.entryLock), previousSink (getCurrentScriptReportSink()), previousDeadline (runningDeadline),
          previousTimeLimit (runningTimeLimit)
    {
        if (engine.entryDepth++ == 0 && engine.root != nullptr)
        {
            engine.root->timeout = (juce::int64) (scriptClockMs() + engine.executionTimeLimit * 1000.0);
            engine.root->callDepth = 0;
        }

        setCurrentScriptReportSink (engine.root != nullptr ? engine.root->owner : nullptr);
        runningDeadline = engine.root != nullptr ? &engine.root->timeout : nullptr;
        runningTimeLimit = engine.root != nullptr ? &engine.executionTimeLimit : nullptr;
    }

    ~EntryGuard()
    {
        // The outermost entry leaves the values for the tools, still inside the lock.
        if (--engine.entryDepth == 0)
            engine.publishValues();

        setCurrentScriptReportSink (previousSink);
        runningDeadline = previousDeadline;
        runningTimeLimit = previousTimeLimit;
    }

    /** Tries first and waits only when another thread is inside. The audio thread reaches the
        engine only behind a try-locked script lock, so its entry never waits, and an entry that
        never waits adds no wait to the lock order (the tree locks taken inside stay in order). */
    struct TryFirstLock
    {
        explicit TryFirstLock (const juce::CriticalSection& c) : cs (c)
        {
            if (! cs.tryEnter())
                cs.enter();
        }

        ~TryFirstLock() { cs.exit(); }

        const juce::CriticalSection& cs;
    };

    OvraJavascriptEngine& engine;
    const TryFirstLock lock;
    Owner* previousSink;
    std::atomic<juce::int64>* previousDeadline;
    const double* previousTimeLimit;
};

static juce::String formatErrorMessage (Root& root, Root::Error e, const juce::Identifier& callbackId)
{
    if (! root.callStackEnabled)
    {
        juce::String prefix;

        if (auto* c = root.specialData->getCallback (callbackId))
        {
            if (e.externalLocation.isEmpty() && callbackId != onInitId())
            {
                e.externalLocation = c->getDebugName();
                prefix = c->getDebugName() + " - ";
            }
        }

        return prefix + e.getLocationString() + ": " + e.errorMessage + " ";
    }

    return e.errorMessage + " \n:\t\t\t" + callbackId.toString() + "() - " + e.getLocationString() + "\t\n";
}

OvraJavascriptEngine::OvraJavascriptEngine (Owner* owner)
{
    root = new RootObject (this, owner);

    root->setProperty (Root::ObjectClass::getClassName(), new Root::ObjectClass());
    root->setProperty (Root::ArrayClass::getClassName(), new Root::ArrayClass());
    root->setProperty (Root::StringClass::getClassName(), new Root::StringClass());
    registerApiClass (new Root::MathClass());
    root->setProperty (Root::JSONClass::getClassName(), new Root::JSONClass());
    root->setProperty (Root::IntegerClass::getClassName(), new Root::IntegerClass());

    // Until the owner hands over the object shared by all scripts, globals live in one of our own.
    setGlobalVariableObject (new juce::DynamicObject());
}

OvraJavascriptEngine::~OvraJavascriptEngine()
{
    // Watch records may outlive the engine: from now on they answer from the published numbers.
    if (publishedValues != nullptr)
        publishedValues->detach();

    publishedValues.reset();

    ScriptCycleCollector cycles;

    if (root != nullptr)
    {
        root->timeout = 0;

        static const juce::Identifier contentId ("Content");
        const auto contentValue = root->getProperty (contentId);

        if (auto* content = dynamic_cast<ComponentContent*> (contentValue.getObject()))
        {
            for (int i = 0; i < content->getNumComponentsToPrepare(); ++i)
            {
                const auto component = content->getComponentToPrepare (i);
                content->prepareComponentForRecompile (component);
            }
        }

        auto& sd = *root->specialData;

        cycles.addRoots (root->getProperties());
        cycles.keepAlive (juce::var (sd.globalObject.get()));

        for (auto* ns : sd.namespaceList)
        {
            cycles.addRoots (ns->constants);

            for (auto& v : ns->registers.values)
                cycles.addRoot (v);

            for (auto* f : ns->inlineFunctions)
                cycles.addRoots (f->locals);
        }

        cycles.addRoots (sd.constants);

        for (auto& v : sd.registers.values)
            cycles.addRoot (v);

        for (auto* f : sd.inlineFunctions)
            cycles.addRoots (f->locals);

        for (auto* c : sd.callbacks)
        {
            cycles.addRoots (c->locals);

            for (auto& v : c->parameterValues)
                cycles.addRoot (v);
        }

        // Bodies can hold references to their own functions (recursive calls): drop them first.
        for (auto* ns : sd.namespaceList)
            for (auto* f : ns->inlineFunctions)
                f->body.reset();

        for (auto* f : sd.inlineFunctions)
            f->body.reset();

        for (auto* c : sd.callbacks)
            c->setBody (nullptr);

        // The debug list keeps its namespaces, functions, callbacks and the root itself alive
        // until its records go on the message thread: they let go of the script's values now,
        // as they would if they went here.
        auto dropValues = [] (Root::JavascriptNamespace& ns)
        {
            for (int i = 0; i < ns.constants.size(); ++i)
                *ns.constants.getVarPointerAt (i) = juce::var();

            for (auto& v : ns.registers.values)
                v = juce::var();

            for (auto* f : ns.inlineFunctions)
                for (int i = 0; i < f->locals.size(); ++i)
                    *f->locals.getVarPointerAt (i) = juce::var();
        };

        for (auto* ns : sd.namespaceList)
            dropValues (*ns);

        dropValues (sd);

        for (auto* c : sd.callbacks)
            c->clearLocals();

        sd.clear();
        sd.namespaceList.clear();
        sd.includeRecords.clear();
        root->clear();
    }

    root = nullptr;
    lastInspectedValue = juce::var();
    cycles.release();
    breakpointListeners.clear();
    masterReference.clear();
}

void OvraJavascriptEngine::registerApiClass (ApiClass* apiClass)
{
    juce::ReferenceCountedObjectPtr<ApiClass> holder (apiClass);
    root->specialData->apiClassList.add (apiClass);
    root->specialData->apiClassNames.add (apiClass->getObjectName());
}

void OvraJavascriptEngine::setGlobalObject (const juce::Identifier& name, juce::DynamicObject* object)
{
    root->setProperty (name, object);
}

void OvraJavascriptEngine::setGlobalVariableObject (juce::DynamicObject* globals)
{
    static const juce::Identifier globalsId ("Globals");
    root->setProperty (globalsId, globals);
    root->specialData->globalObject = globals;
}

juce::Result OvraJavascriptEngine::execute (const juce::String& code, bool allowConstDeclarations)
{
    EntryGuard guard (*this);

    try
    {
        root->specialData->preScannedScripts.clear();
        root->execute (code, allowConstDeclarations);
    }
    catch (const juce::String& message)
    {
        return juce::Result::fail (message);
    }
    catch (const Root::Error& e)
    {
        // The script's author needs the place: parse errors and errors of the top-level code
        // (onInit) keep their line and column.
        return juce::Result::fail (formatErrorMessage (*root, e, onInitId()));
    }
    catch (Breakpoint& bp)
    {
        if (bp.localScope != nullptr)
            copyBreakpointLocalsToRoot (bp);

        notifyBreakpointListeners (bp.index);
        return juce::Result::fail (formatErrorMessage (*root, Root::Error::fromBreakpoint (bp), onInitId()));
    }

    return juce::Result::ok();
}

juce::var OvraJavascriptEngine::evaluate (const juce::String& code, juce::Result* result)
{
    EntryGuard guard (*this);

    if (result != nullptr)
        *result = juce::Result::ok();

    try
    {
        root->specialData->preScannedScripts.clear();
        return root->evaluate (code);
    }
    catch (const juce::String& message)
    {
        if (result != nullptr)
            *result = juce::Result::fail (message);
    }
    catch (const Root::Error& e)
    {
        if (result != nullptr)
            *result = juce::Result::fail (formatErrorMessage (*root, e, "eval"));
    }
    catch (const Breakpoint& bp)
    {
        if (result != nullptr)
            *result = juce::Result::fail (formatErrorMessage (*root, Root::Error::fromBreakpoint (bp), "eval"));
    }

    return juce::var::undefined();
}

juce::var OvraJavascriptEngine::callExternalFunction (juce::var function, const juce::var::NativeFunctionArgs& args,
                                                      juce::Result* result)
{
    EntryGuard guard (*this);

    if (result != nullptr)
        *result = juce::Result::ok();

    try
    {
        return callFunctionObject (function, args);
    }
    catch (const juce::String& message)
    {
        if (result != nullptr)
            *result = juce::Result::fail (message);
    }
    catch (const Root::Error& e)
    {
        if (result != nullptr)
            *result = juce::Result::fail (formatErrorMessage (*root, e, "function"));
    }
    catch (Breakpoint& bp)
    {
        copyBreakpointLocalsToRoot (bp);
        notifyBreakpointListeners (bp.index);

        if (result != nullptr)
            *result = juce::Result::fail (formatErrorMessage (*root, Root::Error::fromBreakpoint (bp), "function"));
    }

    return {};
}

juce::var OvraJavascriptEngine::callFunctionObject (juce::var function, const juce::var::NativeFunctionArgs& args)
{
    // Exceptions pass through; the guard only sets the deadline when nothing runs yet.
    EntryGuard guard (*this);
    const juce::ScopedValueSetter<bool> busySetter (busy, true);
    Root::Scope s (nullptr, root.get(), root.get());

    if (auto* fo = dynamic_cast<Root::FunctionObject*> (function.getObject()))
        return fo->invoke (s, args);

    if (auto* f = dynamic_cast<Root::InlineFunction::Object*> (function.getObject()))
        return f->callWithArguments (s, args.arguments, args.numArguments);

    return {};
}

juce::var OvraJavascriptEngine::executeFunctionObject (const juce::var& function, const juce::Array<juce::var>& args,
                                                       juce::Result* result, int numArgs)
{
    auto* f = dynamic_cast<Root::InlineFunction::Object*> (function.getObject());

    if (f == nullptr)
    {
        if (result != nullptr)
            *result = juce::Result::fail ("No valid function");

        return {};
    }

    const int numParameters = f->parameterNames.size();

    if (numArgs != -1 && numArgs != numParameters)
    {
        if (result != nullptr)
            *result = juce::Result::fail ("Argument amount mismatch.");

        return {};
    }

    EntryGuard guard (*this);

    if (result != nullptr)
        *result = juce::Result::ok();

    try
    {
        // Never read beyond the values given: parameters without a value receive undefined.
        Root::Scope s (nullptr, root.get(), root.get());
        return f->callWithArguments (s, args.begin(), juce::jmin (args.size(), numParameters));
    }
    catch (const juce::String& message)
    {
        if (result != nullptr)
            *result = juce::Result::fail (message);
    }
    catch (const Root::Error& e)
    {
        if (result != nullptr)
            *result = juce::Result::fail (formatErrorMessage (*root, e, f->name));
    }
    catch (Breakpoint& bp)
    {
        if (bp.localScope == nullptr)
            bp.localScope = f->createArgsAndLocalsObject().getDynamicObject();

        copyBreakpointLocalsToRoot (bp);
        notifyBreakpointListeners (bp.index);

        if (result != nullptr)
            *result = juce::Result::fail (formatErrorMessage (*root, Root::Error::fromBreakpoint (bp), f->name));
    }

    return {};
}

void OvraJavascriptEngine::reportToRunningEngine (const juce::String& message)
{
    if (auto* sink = getCurrentScriptReportSink())
        sink->reportScriptMessage ({}, message);
}

OvraJavascriptEngine::CallableObject* OvraJavascriptEngine::CallableObject::fromVar (const juce::var& value)
{
    if (auto* f = dynamic_cast<Root::FunctionObject*> (value.getObject()))
        return f;

    return dynamic_cast<Root::InlineFunction::Object*> (value.getObject());
}

bool OvraJavascriptEngine::isJavascriptFunction (const juce::var& value)
{
    return dynamic_cast<Root::FunctionObject*> (value.getObject()) != nullptr
           || dynamic_cast<Root::InlineFunction::Object*> (value.getObject()) != nullptr;
}

//==============================================================================
void OvraJavascriptEngine::addCallback (const juce::Identifier& name, int numParameters, double bufferTimeMs)
{
    root->specialData->callbacks.add (new Root::Callback (name, numParameters, bufferTimeMs));
}

void OvraJavascriptEngine::setCallbackParameter (int callbackIndex, int parameterIndex, const juce::var& value)
{
    auto* c = root->specialData->callbacks[callbackIndex].get();

    if (c != nullptr && juce::isPositiveAndBelow (parameterIndex, 4))
        c->parameterValues[parameterIndex] = value;
}

juce::var OvraJavascriptEngine::executeCallback (int callbackIndex, juce::Result* result)
{
    auto* c = root->specialData->callbacks[callbackIndex].get();

    if (c == nullptr)
        return {};

    if (! c->hasBody)
    {
        c->clearLocals();
        return {};
    }

    EntryGuard guard (*this);

    try
    {
        auto value = c->perform (root.get());

        if (result != nullptr)
            *result = juce::Result::ok();

        c->clearLocals();
        return value;
    }
    catch (const juce::String& message)
    {
        if (result != nullptr)
            *result = juce::Result::fail (message);
    }
    catch (const Root::Error& e)
    {
        if (result != nullptr)
            *result = juce::Result::fail (formatErrorMessage (*root, e, c->name));
    }
    catch (Breakpoint& bp)
    {
        if (bp.localScope == nullptr)
            bp.localScope = c->createArgsAndLocalsObject().getDynamicObject();

        copyBreakpointLocalsToRoot (bp);
        notifyBreakpointListeners (bp.index);

        if (result != nullptr)
            *result = juce::Result::fail (formatErrorMessage (*root, Root::Error::fromBreakpoint (bp), c->name));
    }

    c->clearLocals();
    return {};
}

//==============================================================================
void OvraJavascriptEngine::addBreakpointListener (Breakpoint::Listener* listener)
{
    breakpointListeners.addIfNotAlreadyThere (listener);
}

void OvraJavascriptEngine::removeBreakpointListener (Breakpoint::Listener* listener)
{
    breakpointListeners.removeAllInstancesOf (listener);
}

void OvraJavascriptEngine::notifyBreakpointListeners (int breakpointIndex)
{
    for (auto& l : breakpointListeners)
        if (auto* listener = l.get())
            listener->onBreakpointHit (breakpointIndex);
}

void OvraJavascriptEngine::copyBreakpointLocalsToRoot (Breakpoint& bp)
{
    static const juce::Identifier thisId ("this");

    if (bp.localScope != nullptr)
        for (auto& p : bp.localScope->getProperties())
            if (p.name != thisId)
                root->setProperty (p.name, p.value);

    bp.localScope = nullptr;
    rebuildDebugInformation();
}

//==============================================================================
void OvraJavascriptEngine::stop()
{
    if (root != nullptr)
        root->timeout = 0;
}

void OvraJavascriptEngine::extendTimeout (int milliseconds)
{
    if (root != nullptr && root->timeout.load() != 0)
        root->timeout += milliseconds;
}

OvraJavascriptEngine::RootObject* OvraJavascriptEngine::getRoot() const noexcept { return root.get(); }

void OvraJavascriptEngine::setCallStackEnabled (bool shouldBeEnabled)
{
    root->callStackEnabled = shouldBeEnabled;
}

bool OvraJavascriptEngine::isCallStackEnabled() const noexcept
{
    return root != nullptr && root->callStackEnabled;
}

juce::StringArray OvraJavascriptEngine::getInlineFunctionNames() const
{
    juce::StringArray names;

    if (root == nullptr)
        return names;

    for (auto* f : root->specialData->inlineFunctions)
        names.add (f->name.toString());

    for (auto* ns : root->specialData->namespaceList)
        for (auto* f : ns->inlineFunctions)
            names.add (ns->id.toString() + "." + f->name.toString());

    return names;
}

juce::var OvraJavascriptEngine::getInlineFunction (const juce::Identifier& name) const
{
    if (root == nullptr)
        return {};

    return juce::var (root->specialData->getInlineFunction (name));
}

int OvraJavascriptEngine::getNumIncludedFiles() const { return root->specialData->includeRecords.size(); }

juce::File OvraJavascriptEngine::getIncludedFile (int index) const
{
    auto* r = root->specialData->includeRecords[index];
    return r != nullptr ? r->file : juce::File();
}

juce::String OvraJavascriptEngine::getIncludedFileErrorMessage (int index) const
{
    auto* r = root->specialData->includeRecords[index];
    return r != nullptr ? r->errorMessage : juce::String();
}

//==============================================================================
/** A look into the engine for the developer tools. From the message thread it never waits: the
    owner's script lock and then the entry lock are only try-locked, and a busy script makes the
    look answer nothing at once (an audio callback that try-locked the script lock would otherwise
    wait behind it for the entry lock). From other threads it enters as every entry does. */
struct OvraJavascriptEngine::InspectionGuard
{
    explicit InspectionGuard (OvraJavascriptEngine& e) : engine (e)
    {
        if (engine.root == nullptr)
            return;

        if (! juce::MessageManager::existsAndIsCurrentThread())
        {
            entered = true;
            return;
        }

        owner = engine.root->owner;

        if (owner != nullptr && ! owner->tryEnterScriptLockForInspection())
        {
            owner = nullptr;
            engine.skippedInspections.fetch_add (1);
            return;
        }

        if (! engine.entryLock.tryEnter())
        {
            if (owner != nullptr)
                owner->exitScriptLockAfterInspection();

            owner = nullptr;
            engine.skippedInspections.fetch_add (1);
            return;
        }

        holdsEntryLock = true;
        entered = true;
    }

    ~InspectionGuard()
    {
        if (holdsEntryLock)
            engine.entryLock.exit();

        if (owner != nullptr)
            owner->exitScriptLockAfterInspection();
    }

    OvraJavascriptEngine& engine;
    Owner* owner = nullptr;
    bool holdsEntryLock = false;
    bool entered = false;

    JUCE_DECLARE_NON_COPYABLE (InspectionGuard)
};

juce::String OvraJavascriptEngine::getHoverString (const juce::String& token)
{
    InspectionGuard inspection (*this);

    if (! inspection.entered)
        return {};

    EntryGuard guard (*this);

    try
    {
        root->specialData->preScannedScripts.clear();
        auto text = root->evaluate (token).toString();

        if (token != text)
            return token + ": " + text;
    }
    catch (const juce::String&) {}
    catch (const Root::Error&) {}
    catch (const Breakpoint&) {}

    return {};
}

DebugableObjectBase* OvraJavascriptEngine::getDebugObject (const juce::String& token)
{
    if (token.isEmpty())
        return nullptr;

    // The records read the script's tables (root properties): the lookup runs inside as well.
    InspectionGuard inspection (*this);

    if (! inspection.entered)
        return nullptr;

    if (auto* found = ApiProviderBase::getDebugObject (token))
        return found;

    EntryGuard guard (*this);

    try
    {
        root->specialData->preScannedScripts.clear();
        auto value = root->evaluate (token);

        if (value.isArray())
            return ApiProviderBase::getDebugObject ("Array");

        if (value.isString())
            return ApiProviderBase::getDebugObject ("String");

        if (auto* d = dynamic_cast<DebugableObjectBase*> (value.getObject()))
        {
            // A value made by the expression alone lives until the next look.
            lastInspectedValue = value;
            return d;
        }
    }
    catch (const juce::String&) {}
    catch (const Root::Error&) {}
    catch (const Breakpoint&) {}

    return nullptr;
}

bool OvraJavascriptEngine::readValueWithoutWaiting (const juce::var& address, juce::var& result)
{
    return inspectWithoutWaiting ([&] { result = getDetachedCopy (address); });
}

bool OvraJavascriptEngine::inspectWithoutWaiting (const std::function<void()>& read)
{
    InspectionGuard inspection (*this);

    if (! inspection.entered)
        return false;

    read();
    return true;
}

void OvraJavascriptEngine::publishValues() noexcept
{
    if (publishedValues != nullptr)
        publishedValues->publish();
}

juce::String OvraJavascriptEngine::compactScript (const juce::String& code, juce::Result* result)
{
    if (result != nullptr)
        *result = juce::Result::ok();

    try
    {
        Root::OvraSpecialData::Ptr tables (new Root::OvraSpecialData (nullptr));
        Root::ScriptParser p (code, {}, tables.get());
        juce::String text;
        p.compactTokens (text);
        return text;
    }
    catch (const Root::Error& e)
    {
        if (result != nullptr)
            *result = juce::Result::fail (e.errorMessage);
    }

    return {};
}

} // namespace ovra
