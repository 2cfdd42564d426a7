#include "scripting/processors/WeakCallbackHolder.h"

#include "scripting/engine/ScriptCallArguments.h"
#include "scripting/processors/JavascriptProcessor.h"
#include "scripting/processors/JavascriptThreadPool.h"
#include "vq_core/processor/Processor.h"
#include "vq_core/threading/KillStateHandler.h"

namespace ovra
{
WeakCallbackHolder::WeakCallbackHolder (ScriptObjectOwner* owner, const juce::var& f, int expectedNumArgs)
    : ScriptingObject (owner), expectedNumArguments (expectedNumArgs)
{
    if (auto* jp = getOwningScriptProcessor())
    {
        engine = jp->getScriptEngine();
        mainController = jp->getMainControllerOfScript();
    }

    if (auto* p = getThisAsProcessor())
        target = p;

    if (auto* callable = OvraJavascriptEngine::CallableObject::fromVar (f))
    {
        function = callable;

        // A function written inline in the call: nothing else keeps it, so the holder does.
        if (f.getObject()->getReferenceCount() == 1)
            retainedFunction = f;
    }
}

// Copies share the other's weak links without resolving them: a copy is made on any thread
// (every call makes one), while the owner may be in its destruction on another.
WeakCallbackHolder::WeakCallbackHolder (const WeakCallbackHolder& other)
    : ScriptingObject (other),
      highPriority (other.highPriority),
      expectedNumArguments (other.expectedNumArguments),
      arguments (other.arguments),
      retainedFunction (other.retainedFunction),
      function (other.function),
      thisObject (other.thisObject),
      engine (other.engine),
      target (other.target),
      mainController (other.mainController)
{
}

WeakCallbackHolder::WeakCallbackHolder (WeakCallbackHolder&& other) noexcept
    : ScriptingObject (other),
      highPriority (other.highPriority),
      expectedNumArguments (other.expectedNumArguments),
      lastResult (other.lastResult),
      retainedFunction (other.retainedFunction),
      function (other.function),
      thisObject (other.thisObject),
      engine (other.engine),
      target (other.target),
      mainController (other.mainController)
{
    arguments.swapWith (other.arguments);
}

WeakCallbackHolder& WeakCallbackHolder::operator= (WeakCallbackHolder&& other) noexcept
{
    // The owner of this holder stays as it was, and with it the processor and controller of the calls.
    lastResult = other.lastResult;
    function = other.function;
    expectedNumArguments = other.expectedNumArguments;
    highPriority = other.highPriority;
    retainedFunction = other.retainedFunction;
    engine = other.engine;
    thisObject = other.thisObject;
    arguments.swapWith (other.arguments);
    return *this;
}

WeakCallbackHolder::~WeakCallbackHolder()
{
    clear();
}

JavascriptProcessor* WeakCallbackHolder::getOwningScriptProcessor() const
{
    auto* owner = getScriptProcessor();
    return owner != nullptr ? dynamic_cast<JavascriptProcessor*> (owner) : nullptr;
}

void WeakCallbackHolder::setThisObject (ConstScriptingObject* newThisObject)
{
    thisObject = newThisObject;
}

void WeakCallbackHolder::incRefCount()
{
    if (auto* callable = function.get())
        retainedFunction = juce::var (dynamic_cast<juce::DynamicObject*> (callable));
}

void WeakCallbackHolder::clear()
{
    engine = nullptr;
    function = nullptr;
    thisObject = nullptr;
    arguments.clear();
    retainedFunction = juce::var();
}

void WeakCallbackHolder::call (const juce::var* args, int numArgs)
{
    auto* mc = mainController;

    // Work asked for on the audio thread is dropped; nothing is copied there.
    if (mc == nullptr || mc->getKillStateHandler().getCurrentThread() == MainController::KillStateHandler::AudioThread)
        return;

    {
        // The owner may be in its destruction on another thread: the weak links are read only
        // under the script lock, under which the owner cuts them. Without waiting for the lock
        // (a callback may be running), the call is queued unchecked and the task, which resolves
        // everything under the lock, finds out.
        const juce::GenericScopedTryLock<juce::CriticalSection> sl (mc->getJavascriptThreadPool().getLock());

        // "function not found": nothing to call, nothing reported.
        if (sl.isLocked() && (function.get() == nullptr || getOwningScriptProcessor() == nullptr || target.get() == nullptr))
            return;
    }

    // Several threads may call one holder: the messages are the call's own until stored below.
    juce::StringArray messages;

    if (numArgs < expectedNumArguments)
        messages.add ("external call: argument amount mismatch: " + juce::String (numArgs)
                              + ", Expected: " + juce::String (expectedNumArguments));

    WeakCallbackHolder copy (*this);

    for (int i = 0; i < numArgs; ++i)
    {
        if (args[i].isUndefined())
            messages.add ("external call: argument " + juce::String (i + 1) + " is undefined!");

        copy.arguments.add (args[i]);
    }

    // The messages go to the console; the call goes on with the arguments given.
    {
        const juce::SpinLock::ScopedLockType sl (messageLock);
        argumentMessages = messages;
    }

    for (const auto& message : messages)
        mc->writeToConsole (message);

    const auto kind = highPriority ? JavascriptThreadPool::Task::UrgentCallback : JavascriptThreadPool::Task::RegularCallback;

    try
    {
        mc->getJavascriptThreadPool().addJob (kind, target,
                                              [holder = std::move (copy)] (SuspendableProcessor* p) mutable
                                              {
                                                  return holder (p);
                                              });
    }
    catch (const juce::String&)
    {
        // A failure while handing the call over is dropped, as the call's other failures are.
    }
}

juce::Result WeakCallbackHolder::operator() (SuspendableProcessor*)
{
    auto* e = engine.get();

    if (e == nullptr)
    {
        clear();
        return juce::Result::fail ("Engine is dangling");
    }

    auto* callable = function.get();

    if (callable == nullptr)
        return lastResult;

    juce::var thisValue;

    if (auto* t = thisObject.get())
        thisValue = juce::var (t);

    const juce::var functionValue (dynamic_cast<juce::DynamicObject*> (callable));
    const ScriptCallArguments args (thisValue, arguments.getRawDataPointer(), arguments.size());

    lastResult = juce::Result::ok();
    e->callExternalFunction (functionValue, args, &lastResult);
    return lastResult;
}
} // namespace ovra
