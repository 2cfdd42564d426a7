#pragma once

#include "scripting/engine/OvraJavascriptEngine.h"
#include "scripting/engine/ScriptingObject.h"
#include "vq_core/threading/Dispatchable.h"

namespace ovra
{
class Dispatchable;
class JavascriptProcessor;
class MainController;
class SuspendableProcessor;

/** A script function that engine code calls later (a paint routine, a download's callback, a
    server answer): held by weak reference, so holding it keeps nothing alive behind the script's
    back, and called as a task of the "Javascript Thread", never on the thread that noticed the
    event. Each call copies the holder with its arguments into the task; the copy holds the same
    weak references, so a function, processor or interpreter that went before the task runs makes
    it a no-op or a failed result, never a call into freed objects.

    An anonymous function (one that nothing but the given value holds) is kept alive by the holder;
    incRefCount does the same for any function. Owners replace the holder by move assignment on the
    thread that runs the script; call may be made from any thread (it is dropped on the audio
    thread, as every pool job asked for there), even while the owner is being destroyed on
    another: the weak links are resolved only under the script lock, under which the owner cuts
    them, and call never waits for that lock. The main controller outlives every call. */
class WeakCallbackHolder : public ScriptingObject
{
public:
    WeakCallbackHolder (ScriptObjectOwner* owner, const juce::var& function, int expectedNumArguments);
    WeakCallbackHolder (const WeakCallbackHolder& other);
    WeakCallbackHolder (WeakCallbackHolder&& other) noexcept;
    WeakCallbackHolder& operator= (WeakCallbackHolder&& other) noexcept;
    ~WeakCallbackHolder() override;

    /** Calls go to the urgent queue instead of the regular one. */
    void setHighPriority() noexcept { highPriority = true; }
    bool isHighPriority() const noexcept { return highPriority; }

    /** The object that is `this` in each call, held weakly. */
    void setThisObject (ConstScriptingObject* thisObject);

    /** Keeps the function alive (when it still is) for as long as the holder. */
    void incRefCount();

    /** Queues one call with copies of the arguments. Nothing is queued when the function or the
        owner has gone. Too few arguments still queue the call with the ones given. */
    void call (const juce::var* arguments, int numArguments);

    /** Runs the function now (the body of the queued task; the processor is not used): "Engine is
        dangling" when the interpreter has gone, the last result when the function has. */
    juce::Result operator() (SuspendableProcessor* ignored);

    /** Drops the interpreter, function and this-object references, the arguments and the retained
        function. */
    void clear();

    bool hasFunction() const { return function.get() != nullptr; }
    bool hasEngine() const { return engine.get() != nullptr; }
    const juce::Result& getLastResult() const noexcept { return lastResult; }
    int getExpectedNumArguments() const noexcept { return expectedNumArguments; }

    /** The messages the last call composed for bad arguments (too few, undefined). */
    juce::StringArray getArgumentMessages() const
    {
        const juce::SpinLock::ScopedLockType sl (messageLock);
        return argumentMessages;
    }

private:
    JavascriptProcessor* getOwningScriptProcessor() const;

    bool highPriority = false;
    int expectedNumArguments = 0;
    juce::Result lastResult = juce::Result::ok();
    juce::Array<juce::var> arguments;
    juce::var retainedFunction;
    juce::WeakReference<OvraJavascriptEngine::CallableObject> function;
    juce::WeakReference<ConstScriptingObject> thisObject;
    juce::WeakReference<OvraJavascriptEngine> engine;
    juce::WeakReference<Dispatchable> target;
    MainController* mainController = nullptr;
    juce::StringArray argumentMessages;
    mutable juce::SpinLock messageLock;
};
} // namespace ovra
