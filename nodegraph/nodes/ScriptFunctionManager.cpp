/*
 * Runs one script function, chosen by name through a node property, on a double, and hands back
 * its result. postInit ties the object to the script processor that holds the network; a changed
 * name or a new compile then leads to a lookup that swaps the found function into the binding.
 * callWithDouble copies that binding and runs it under the script lock with a time limit,
 * returning its input unchanged when it cannot get that far. The script lock is taken before the
 * binding lock on both paths, and that order must stay.
 */
#include "nodegraph/nodes/ScriptFunctionManager.h"

#include "nodegraph/core/DspNetwork.h"
#include "nodegraph/core/NodeBase.h"
#include "scripting/engine/RootObject.h"
#include "scripting/engine/ScriptCallArguments.h"
#include "scripting/engine/ScriptFunctions.h"
#include "scripting/engine/ScriptNamespaces.h"
#include "scripting/processors/JavascriptProcessor.h"
#include "vq_core/main/MainController.h"
#include "vq_core/threading/KillStateHandler.h"
#include "vq_core/threading/LockHelpers.h"

namespace vennet
{
ScriptFunctionManager::ScriptFunctionManager() : NodeProperty ("Callback", "undefined", true)
{
    // The call's argument list is made here, so a call on the audio thread only assigns.
    arguments.resize (8);
}

ScriptFunctionManager::~ScriptFunctionManager()
{
    if (broadcaster != nullptr)
        broadcaster->removeScriptListener (this);
}

void ScriptFunctionManager::postInit (NodeBase* n)
{
    // Each step tolerates null: without a node, a network or a script processor as its parent
    // holder, jp ends up null, the binding is emptied at the next lookup and callWithDouble
    // returns its input.
    auto* network = n != nullptr ? n->getRootNetwork() : nullptr;
    auto* jp = network != nullptr ? dynamic_cast<ovra::JavascriptProcessor*> (network->getParentHolder()) : nullptr;

    if (auto* mc = jp != nullptr ? jp->getMainControllerOfScript() : nullptr)
    {
        // The registration with a different controller is dropped before the pointer to it is
        // overwritten, since the destructor only unregisters from the current one.
        if (broadcaster != nullptr && broadcaster != mc)
            broadcaster->removeScriptListener (this);

        broadcaster = mc;
        broadcaster->addScriptListener (this, false);
    }

    processor = jp;
    owner = n;
    suspensionReport.setHandler (network != nullptr ? network->getUIUpdater() : nullptr);
    suspensionReport.callback = [this] { reportSuspension(); };
    callbackListener.setCallback (d, { PropertyIds::Value }, ovra::valuetree::AsyncMode::Asynchronously,
                                  [this] (const juce::Identifier&, const juce::var& v) {
                                      {
                                          // The inner scope ends before the rebinder is triggered,
                                          // so resultLock covers the assignment alone.
                                          const juce::SpinLock::ScopedLockType sl (resultLock);
                                          functionName = v;
                                      }
                                      rebinder.triggerAsyncUpdate();
                                  });
}

// Every rebinding lifts a suspension, even one that installs an empty binding.
void ScriptFunctionManager::setBinding (Binding newBinding)
{
    {
        const juce::SpinLock::ScopedLockType sl (bindingLock);
        std::swap (binding, newBinding);
        // A function found again (renamed or recompiled) may be called again.
        suspended.store (false);
    }

    // newBinding now holds the old function, released here on the calling (message or
    // compiling) thread.
}

void ScriptFunctionManager::updateFunction (const juce::Identifier&, const juce::var& value)
{
    auto* p = processor.get();

    // Without a processor nothing can be looked up: the binding is emptied and the stored name
    // stays as it was.
    if (p == nullptr)
    {
        setBinding ({});
        return;
    }

    {
        const juce::SpinLock::ScopedLockType sl (resultLock);
        functionName = value;
    }

    Binding b;

    auto* mc = p->getMainControllerOfScript();

    // The engine and its root are replaced only under the script lock.
    const juce::ScopedLock sl (ovra::LockHelpers::getLockUnchecked (mc, ovra::LockHelpers::ScriptLock));

    const auto name = value.toString();

    // A top-level function is a global of the root; an inline one lives in the root namespace.
    if (auto* engine = p->getScriptEngine(); engine != nullptr && name.isNotEmpty())
    {
        if (auto* root = engine->getRoot())
        {
            // A global that holds an object wins over an inline function of the same name; the
            // namespace is searched only when the global is missing or a plain value.
            b.function = root->getProperty (juce::Identifier (name));

            if (! b.function.isObject() && root->specialData != nullptr)
                if (auto* inlineFunction = root->specialData->getInlineFunction (juce::Identifier (name)))
                    b.function = juce::var (inlineFunction);
        }
    }

    b.isValid = b.function.isObject();
    setBinding (std::move (b));
}

void ScriptFunctionManager::onScriptCompiled (ovra::JavascriptProcessor* p)
{
    // A compile replaces the function objects, so the same name is looked up again; compiles of
    // other processors are ignored.
    if (p != nullptr && p == processor.get())
        updateFunction ("Callback", getFunctionName());
}

// Tells whether a function was found, not whether it will run: a suspended function still counts
// as valid.
bool ScriptFunctionManager::isValid() const noexcept
{
    const juce::SpinLock::ScopedLockType sl (const_cast<juce::SpinLock&> (bindingLock));
    return binding.isValid;
}

// Holds the outcome of the last call that reached the engine; skipped calls leave it untouched.
juce::Result ScriptFunctionManager::getLastResult() const
{
    const juce::SpinLock::ScopedLockType sl (resultLock);
    return lastResult;
}

juce::var ScriptFunctionManager::getFunctionName() const
{
    // Compilations report on the compiling thread while the message thread renames.
    const juce::SpinLock::ScopedLockType sl (resultLock);
    return functionName;
}

double ScriptFunctionManager::callWithDouble (double x)
{
    auto* p = processor.get();
    auto* mc = p != nullptr ? p->getMainControllerOfScript() : nullptr;

    if (mc == nullptr)
        return x;

    // A function that ran over its time once would cost as much on every later call.
    if (suspended.load (std::memory_order_relaxed))
    {
        skippedCalls.fetch_add (1);
        return x;
    }

    auto& scriptLock = ovra::LockHelpers::getLockUnchecked (mc, ovra::LockHelpers::ScriptLock);

    // Never waits: while another thread compiles or runs script, this value passes through
    // unprocessed, so 0.5 comes back as 0.5, and the skip is counted.
    if (! scriptLock.tryEnter())
    {
        skippedCalls.fetch_add (1);
        return x;
    }

    // Read before the mark is set, so that a thread already marked as owner keeps its mark when
    // this nested call ends.
    const bool wasOwner = ovra::LockHelpers::isLockedBySameThread (mc, ovra::LockHelpers::ScriptLock);
    mc->getKillStateHandler().setLockOwnerForCurrentThread (ovra::LockHelpers::ScriptLock, true);

    double result = x;
    auto* engine = p->getScriptEngine();
    juce::var function;

    {
        // The function is copied, never released, here: the message thread releases a replaced
        // one, and only under the script lock this call holds.
        const juce::SpinLock::ScopedTryLockType sl (bindingLock);

        if (! sl.isLocked())
            skippedCalls.fetch_add (1);
        else if (binding.isValid)
            function = binding.function;
    }

    // bindingLock is already released here, so a long script call cannot hold up setBinding or
    // isValid. The local copy keeps the function alive.
    if (engine != nullptr && function.isObject())
    {
        // The limit belongs to the engine and applies to its other calls too, so it is swapped in
        // for this call only and put back whether or not the call fails.
        const auto previousLimit = engine->executionTimeLimit;
        engine->executionTimeLimit = callTimeLimit;
        arguments.getReference (0) = x;

        auto r = juce::Result::ok();
        juce::var value;

        using Root = ovra::OvraJavascriptEngine::RootObject;

        if (auto* fo = dynamic_cast<Root::FunctionObject*> (function.getObject()))
        {
            // A mismatch is stored as a failed result but does not suspend the function, as only a
            // timeout does.
            if (fo->parameterNames.size() != 1)
                r = juce::Result::fail ("Argument amount mismatch.");
            else
                value = engine->callExternalFunction (function, ovra::ScriptCallArguments ({}, arguments.begin(), 1), &r);
        }
        else
        {
            value = engine->executeFunctionObject (function, arguments, &r, 1);
        }
        engine->executionTimeLimit = previousLimit;

        // A timeout is recognised by the engine's message text, so rewording that message would
        // stop suspension from working. The result then stays at x.
        if (r.failed() && r.getErrorMessage().contains ("timed out"))
        {
            skippedCalls.fetch_add (1);
            suspended.store (true);
            // Only a message is sent from here; the log text is built later in reportSuspension,
            // outside the script lock.
            suspensionReport.sendPooledChangeMessage();
        }
        else
            result = (double) value;

        const juce::SpinLock::ScopedLockType rl (resultLock);
        lastResult = r;
    }

    function = juce::var(); // still under the script lock: the message thread cannot be releasing it

    if (! wasOwner)
        mc->getKillStateHandler().setLockOwnerForCurrentThread (ovra::LockHelpers::ScriptLock, false);

    scriptLock.exit();
    return result;
}
void ScriptFunctionManager::reportSuspension()
{
    auto* node = owner.get();
    auto* network = node != nullptr ? node->getRootNetwork() : nullptr;

    // A rebinding may have lifted the suspension between the message and this call, in which case
    // there is nothing left to report.
    if (network == nullptr || ! suspended.load())
        return;

    network->log ((node != nullptr ? node->readId() + ": " : juce::String()) + "the callback " + getFunctionName().toString()
                  + " ran over its time limit of " + juce::String (juce::roundToInt (callTimeLimit * 1000.0))
                  + " ms and is suspended until the script compiles again");
}
} // namespace vennet
