#include "scripting/processors/ProcessorWithScriptingContent.h"
#include "devtools/DebugLogger.h"
#include "scripting/processors/JavascriptMidiProcessor.h"

#include "scripting/components/ScriptComponentTypes.h"
#include "scripting/engine/OvraJavascriptEngine.h"
#include "scripting/processors/JavascriptProcessor.h"
#include "scripting/processors/JavascriptThreadPool.h"
#include "scripting/processors/ScriptComponentHostParameter.h"
#include "scripting/processors/SnippetDocument.h"
#include "vq_core/main/CodeHandler.h"
#include "vq_core/modulation/Modulation.h"
#include "vq_core/processor/Processor.h"
#include "vq_core/synth/ModulatorSynthChain.h"
#include "vq_core/threading/KillStateHandler.h"
#include "vq_core/threading/LockHelpers.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <optional>

namespace ovra
{
using KSH = MainController::KillStateHandler;
using Task = JavascriptThreadPool::Task;

namespace
{
/** The time a control callback may run. */
constexpr double controlCallbackTimeLimit = 3.0;

/** The time a control callback may run on the audio thread or a host's parameter thread. */
constexpr double audioThreadControlCallbackTimeLimit = 0.03;

int countNodes (const juce::ValueTree& t)
{
    int n = 1;

    for (auto c : t)
        n += countNodes (c);

    return n;
}
} // namespace

ProcessorWithScriptingContent::ProcessorWithScriptingContent (MainController* mc) : mainController (mc) {}

ProcessorWithScriptingContent::~ProcessorWithScriptingContent()
{
    pendingControls.clear();
    releaseContent();
    restoredContentValues = {};
}

void ProcessorWithScriptingContent::createContent()
{
    content = new ScriptingApi::Content (this);
}

void ProcessorWithScriptingContent::releaseContent()
{
    if (content == nullptr)
        return;

    const bool canLock = mainController != nullptr && ! mainController->haveWorkerThreadsStopped();
    LockHelpers::SafeLock sl (mainController, LockHelpers::ScriptLock, canLock);
    content->resetComponentsForRecompile();
    content = nullptr;
}

JavascriptProcessor* ProcessorWithScriptingContent::getScriptSide() const
{
    return dynamic_cast<JavascriptProcessor*> (const_cast<ProcessorWithScriptingContent*> (this));
}

Processor* ProcessorWithScriptingContent::getOwnerAsProcessor()
{
    return dynamic_cast<Processor*> (this);
}

bool ProcessorWithScriptingContent::runsControlChangesAtOnce (int threadKind) noexcept
{
    // The scope counts on a thread the engine takes for an audio thread as well: a host that
    // renders on the thread it restores states on (an offline export does) has rendered there
    // before, and the restore keeps the audio silent while it runs.
    return threadKind == KSH::MessageThread || threadKind == KSH::ScriptingThread
           || ScopedControlChangesOnThisThread::isActive();
}

bool ProcessorWithScriptingContent::holdsLaterLock() const noexcept
{
    if (mainController == nullptr)
        return false;

    auto& ksh = mainController->getKillStateHandler();

    if (ksh.currentThreadHoldsLock (LockHelpers::ScriptLock))
        return false;

    return ksh.currentThreadHoldsLock (LockHelpers::SampleLock) || ksh.currentThreadHoldsLock (LockHelpers::IteratorLock)
           || ksh.currentThreadHoldsLock (LockHelpers::AudioLock);
}

// ---------------------------------------------------------------------------------- routing

/** The script lock for a control change on a thread other than the message and scripting
    threads (the audio thread, a host's parameter thread): taken by try-lock, never waited for, and
    marked as this thread's, so the change's script callback runs under it at once. Free when the
    thread holds the lock already (a script callback that changes a control). */
class ProcessorWithScriptingContent::ScriptLockAttempt
{
public:
    explicit ScriptLockAttempt (MainController& mc) noexcept : ksh (mc.getKillStateHandler())
    {
        if (ksh.currentThreadHoldsLock (LockHelpers::ScriptLock))
        {
            entered = true;
            return;
        }

        lock = &LockHelpers::getLockUnchecked (&mc, LockHelpers::ScriptLock);

        if (! lock->tryEnter())
        {
            lock = nullptr;
            return;
        }

        ksh.setLockOwnerForCurrentThread (LockHelpers::ScriptLock, true);
        entered = true;
    }

    ~ScriptLockAttempt()
    {
        if (lock == nullptr)
            return;

        ksh.setLockOwnerForCurrentThread (LockHelpers::ScriptLock, false);
        lock->exit();
    }

    bool isLocked() const noexcept { return entered; }

private:
    MainController::KillStateHandler& ksh;
    juce::CriticalSection* lock = nullptr;
    bool entered = false;

    JUCE_DECLARE_NON_COPYABLE (ScriptLockAttempt)
};

void ProcessorWithScriptingContent::controlCallback (ScriptComponent* component, const juce::var& value)
{
    if (component == nullptr || mainController == nullptr)
        return;

    // A change of the plug-in's own interface goes into the debug log; the record is made on the
    // message thread only (it allocates).
    if (auto* js = dynamic_cast<JavascriptMidiProcessor*> (this); js != nullptr && js->isFront())
        if (auto* logger = dynamic_cast<DebugLogger*> (mainController->getFaultRecorder());
            logger != nullptr && logger->isLogging() && juce::MessageManager::existsAndIsCurrentThread())
            logger->logParameterChange (js, component->getName().toString(), value);

    const auto kind = mainController->getKillStateHandler().getCurrentThread();

    if (runsControlChangesAtOnce (kind) && ! holdsLaterLock())
    {
        LockHelpers::SafeLock sl (mainController, LockHelpers::ScriptLock);
        routeControlChange (component, value, false);
        return;
    }

    // Any other thread applies the change in place, so a host's change takes effect in the block
    // it was sent for; it waits for the "Javascript Thread" only while the interpreter is busy.
    // The audio thread tries the lock even inside its render (a learned controller), as it does
    // for its note callbacks: a try-lock never waits, so it cannot break the lock order.
    if (kind == KSH::AudioThread || ! holdsLaterLock())
    {
        const ScriptLockAttempt sl (*mainController);

        if (sl.isLocked())
        {
            routeControlChange (component, value, kind == KSH::AudioThread);
            return;
        }
    }

    // Counted here, reported by the task that works the change off: the console's text would
    // allocate on this thread.
    deferredControlChanges.fetch_add (1);
    queueControlChange ({ component->getWeakReference(), -1, value, kind == KSH::AudioThread,
                          ScriptComponentHostParameter::isHostChangeInProgress() });
}

void ProcessorWithScriptingContent::setControlValue (int index, float newValue)
{
    if (content == nullptr || mainController == nullptr)
        return;

    const auto kind = mainController->getKillStateHandler().getCurrentThread();

    if (runsControlChangesAtOnce (kind) && ! holdsLaterLock())
    {
        LockHelpers::SafeLock sl (mainController, LockHelpers::ScriptLock);
        applyControlValue (index, newValue, false);
        return;
    }

    if (kind == KSH::AudioThread || ! holdsLaterLock())
    {
        const ScriptLockAttempt sl (*mainController);

        if (sl.isLocked())
        {
            applyControlValue (index, newValue, kind == KSH::AudioThread);
            return;
        }
    }

    deferredControlChanges.fetch_add (1);
    queueControlChange ({ {}, index, (double) newValue, kind == KSH::AudioThread,
                          ScriptComponentHostParameter::isHostChangeInProgress() });
}

void ProcessorWithScriptingContent::applyControlValue (int index, float newValue, bool fromAudioThread)
{
    auto* c = content != nullptr ? content->getComponent (index) : nullptr;

    if (c == nullptr)
        return;

    ScriptComponent::Ptr target (c);

    if (auto* linked = c->getLinkedComponent())
        target = linked;

    target->setValue ((double) newValue);

    using Button = ScriptingApi::Content::ScriptButton;

    if (auto* b = dynamic_cast<Button*> (target.get()); b != nullptr && b->getRadioGroup() != 0 && newValue > 0.5f)
    {
        const int group = b->getRadioGroup();

        for (int i = 0; i < content->getNumComponents(); ++i)
            if (auto* other = dynamic_cast<Button*> (content->getComponent (i)); other != nullptr && i != index && other->getRadioGroup() == group)
                other->setValue (0);
    }

    routeControlChange (target.get(), (double) newValue, fromAudioThread);
}

void ProcessorWithScriptingContent::queueControlChange (const PendingControl& change)
{
    pendingControls.push (change);

    // One task works off everything queued until it runs; the flag is cleared before it starts, so
    // a change that arrives meanwhile gets a task of its own.
    if (! pendingTaskQueued.exchange (true))
        mainController->getJavascriptThreadPool().pushToQueue (Task::UrgentCallback, getOwnerAsProcessor(),
                                                               [] (SuspendableProcessor* p)
                                                               {
                                                                   if (auto* pw = dynamic_cast<ProcessorWithScriptingContent*> (p))
                                                                       pw->workOffPendingControls();

                                                                   return juce::Result::ok();
                                                               });
}

void ProcessorWithScriptingContent::workOffQueuedControlChanges()
{
    if (mainController == nullptr)
        return;

    LockHelpers::SafeLock sl (mainController, LockHelpers::ScriptLock);
    workOffPendingControls();
}

void ProcessorWithScriptingContent::workOffPendingControls()
{
    pendingTaskQueued.store (false);

    const int deferred = deferredControlChanges.load();

    if (const int late = deferred - reportedDeferredControlChanges.exchange (deferred); late > 0)
    {
        if (auto* p = getOwnerAsProcessor())
            mainController->getConsoleHandler().writeToConsole (
                juce::String (late) + (late == 1 ? " control change" : " control changes")
                    + " waited for the script lock and took effect late (it was held by another thread, or the changing thread held a later lock)",
                MainController::CodeHandler::Normal, p);
    }

    pendingControls.clear ([this] (PendingControl& c)
                           {
                               std::optional<ScriptComponentHostParameter::ScopedHostChange> fromHost;

                               if (c.fromHost)
                                   fromHost.emplace();

                               if (holdsLaterLock())
                                   queueControlChange (c);
                               else if (c.index >= 0)
                                   applyControlValue (c.index, (float) (double) c.value, c.fromAudioThread);
                               else if (auto* component = ScriptComponent::fromWeak (c.component))
                                   routeControlChange (component, c.value, c.fromAudioThread);

                               return MultithreadedQueue<PendingControl>::ReturnStatus::OK;
                           });
}

void ProcessorWithScriptingContent::routeControlChange (ScriptComponent* component, const juce::var& value, bool fromAudioThread)
{
    auto* processor = getOwnerAsProcessor();

    // A change that came from the host is not echoed back to it.
    if (component->canBeHostParameter() && (bool) component->getScriptObjectProperty (ScriptComponent::isPluginParameter)
        && ! ScriptComponentHostParameter::isHostChangeInProgress())
        sendHostParameterChange (component, (float) value, fromAudioThread);

    auto* connected = component->getConnectedProcessor();
    const int parameterIndex = component->getConnectedParameterIndex();

    if (component->getMacroIndex() >= 0 && ! component->isMacroRecursionActive())
    {
        // The macro may set this component back; the flag sends that change down the other paths.
        const float macroValue = juce::jlimit (0.0f, 127.0f, (float) (double) component->getValue());
        component->setMacroRecursion (true);

        if (auto* chain = mainController->getMainSynthChain())
            chain->setMacroControl (component->getMacroIndex(), macroValue, juce::sendNotificationAsync);

        component->setMacroRecursion (false);
    }
    else if (connected != nullptr && parameterIndex != ScriptComponent::noParameter)
    {
        const auto v = (float) (double) value;

        switch (parameterIndex)
        {
            case ScriptComponent::intensityParameter:
                if (auto* m = dynamic_cast<Modulation*> (connected))
                    m->setIntensity (v);
                break;

            case ScriptComponent::bypassedParameter:
                connected->setBypassed (v > 0.5f, juce::sendNotification);
                break;

            case ScriptComponent::enabledParameter:
                connected->setBypassed (v < 0.5f, juce::sendNotification);
                break;

            default:
                connected->setInternalAttribute (parameterIndex, v);
                connected->sendChangeMessage();
                break;
        }

        if (auto* panel = dynamic_cast<ScriptingApi::Content::ScriptPanel*> (component))
            mainController->getJavascriptThreadPool().requestPanelRepaint (panel);
    }
    else if (OvraJavascriptEngine::isJavascriptFunction (component->getCustomControlCallback()))
    {
        dispatchScriptCallback (ScriptPath::ComponentCallback, component, value);
    }
    else
    {
        dispatchScriptCallback (ScriptPath::OnControl, component, value);
    }

    if (processor != nullptr)
    {
        if (mainController->getKillStateHandler().getCurrentThread() == KSH::MessageThread)
            processor->sendSynchronousChangeMessage();
        else
            processor->sendChangeMessage();
    }
}

void ProcessorWithScriptingContent::sendHostParameterChange (ScriptComponent* component, float value, bool fromAudioThread)
{
    if (auto* host = dynamic_cast<juce::AudioProcessor*> (mainController))
        ScriptComponentHostParameter::updateHostParameters (*host, component->getName().toString(), value, fromAudioThread);
}

void ProcessorWithScriptingContent::dispatchScriptCallback (ScriptPath path, ScriptComponent* component, const juce::var& value)
{
    auto* script = getScriptSide();

    if (script == nullptr)
    {
        if (path == ScriptPath::OnControl)
            nativeControlCallback (component, value);

        return;
    }

    if (path == ScriptPath::OnControl)
    {
        const auto* snippet = script->snippetAt (getControlCallbackIndex());

        if (snippet == nullptr || ! snippet->isSnippetActive())
            return;
    }

    const auto kind = mainController->getKillStateHandler().getCurrentThread();

    // A host's state restore promises that what the callbacks set is in place when its call
    // returns. Handed to the "Javascript Thread", a callback would run whenever that thread is
    // next scheduled: on a loaded machine after the host's first blocks, which it would render
    // without the restored sound, or silent while the callback waits there for the audio lock.
    if (ScopedControlChangesOnThisThread::isActive() && ! holdsLaterLock())
        runScriptCallback (path, component, value);
    else if (kind == KSH::MessageThread && ! holdsLaterLock())
        queueScriptCallback (path, component, value, false);
    else if (kind == KSH::ScriptingThread && ! holdsLaterLock())
        runScriptCallback (path, component, value);
    else if (mainController->getKillStateHandler().currentThreadHoldsLock (LockHelpers::ScriptLock) && ! holdsLaterLock())
        runScriptCallback (path, component, value); // another thread that entered by try-lock
    else
        queueScriptCallback (path, component, value, true);
}

void ProcessorWithScriptingContent::queueScriptCallback (ScriptPath path, ScriptComponent* component, const juce::var& value,
                                                         bool pushDirectly)
{
    auto f = [path, weak = component->getWeakReference(), value, generation = valueRestoreGeneration.load()] (SuspendableProcessor* p)
    {
        auto* pw = dynamic_cast<ProcessorWithScriptingContent*> (p);
        auto* c = ScriptComponent::fromWeak (weak);

        // A component that has gone meanwhile gets no callback.
        if (pw == nullptr || c == nullptr)
            return juce::Result::ok();

        // A restore since the change was queued holds: its value is the one the callback sees.
        if (pw->valueRestoreGeneration.load() != generation)
            return pw->runScriptCallback (path, c, c->getValue());

        return pw->runScriptCallback (path, c, value);
    };

    auto& pool = mainController->getJavascriptThreadPool();
    queuedScriptCallbacks.fetch_add (1);

    if (pushDirectly)
        pool.pushToQueue (Task::UrgentCallback, getOwnerAsProcessor(), f);
    else
        pool.addJob (Task::UrgentCallback, getOwnerAsProcessor(), f);
}

juce::Result ProcessorWithScriptingContent::runScriptCallback (ScriptPath path, ScriptComponent* component, const juce::var& value)
{
    // The script lock cannot be taken in order: the work waits for the "Javascript Thread".
    if (holdsLaterLock())
    {
        queueScriptCallback (path, component, value, true);
        return juce::Result::ok();
    }

    auto* script = getScriptSide();

    if (script == nullptr)
        return juce::Result::ok();

    LockHelpers::SafeLock sl (mainController, LockHelpers::ScriptLock);
    auto* engine = script->getScriptEngine();

    if (engine == nullptr)
        return juce::Result::ok();

    ScriptComponent::Ptr holder (component);
    const bool wasAllowed = objectsAllowed.exchange (true);
    // The audio thread, or a host's thread that sets a parameter, cannot wait seconds for a
    // callback: they get the limit of an event callback.
    const auto previousLimit = engine->executionTimeLimit;
    const auto kind = mainController->getKillStateHandler().getCurrentThread();
    const bool mayTakeLong = runsControlChangesAtOnce (kind);
    engine->executionTimeLimit = mayTakeLong ? controlCallbackTimeLimit : audioThreadControlCallbackTimeLimit;
    auto result = juce::Result::ok();

    if (path == ScriptPath::ComponentCallback)
    {
        juce::Array<juce::var> args;
        args.add (juce::var (component));
        args.add (value);
        engine->executeFunctionObject (component->getCustomControlCallback(), args, &result);
    }
    else
    {
        const int c = getControlCallbackIndex();
        engine->setCallbackParameter (c, 0, juce::var (component));
        engine->setCallbackParameter (c, 1, value);
        engine->executeCallback (c, &result);
        engine->setCallbackParameter (c, 0, {});
    }

    engine->executionTimeLimit = previousLimit;
    objectsAllowed.store (wasAllowed);
    script->setLastCompileResult (result);
    script->reportCallbackError (result);
    return result;
}

// ---------------------------------------------------------------------------------- parameters

float ProcessorWithScriptingContent::getControlValue (int index) const
{
    return content != nullptr ? content->getComponentValueAsFloat (index, 1.0f) : 1.0f;
}

juce::Identifier ProcessorWithScriptingContent::getParameterIdForIndex (int index) const
{
    if (content == nullptr)
        return {};

    if (auto name = content->getComponentName (index); name.isValid())
        return name;

    const auto child = content->getContentProperties().getChild (index);
    const auto id = child.getProperty ("id").toString();
    return child.isValid() && id.isNotEmpty() ? juce::Identifier (id) : juce::Identifier();
}

int ProcessorWithScriptingContent::getNumContentParameters() const
{
    return content != nullptr ? countNodes (content->getContentProperties()) - 1 : 0;
}

void ProcessorWithScriptingContent::setTimersSuspended (bool)
{
    // The panels' timers belong to the interface side; nothing of this processor runs a timer.
}

// ---------------------------------------------------------------------------------- saved values

juce::ValueTree ProcessorWithScriptingContent::exportContentState() const
{
    return content != nullptr ? content->exportAsValueTree() : juce::ValueTree();
}

void ProcessorWithScriptingContent::restoreContentState (const juce::ValueTree& contentState)
{
    if (content != nullptr)
        content->restoreAllControlsFromPreset (contentState);
}

void ProcessorWithScriptingContent::saveContentValues (juce::ValueTree& state) const
{
    if (content != nullptr)
        state.appendChild (content->exportAsValueTree(), nullptr);
}

void ProcessorWithScriptingContent::restoreContentValues (const juce::ValueTree& state)
{
    // The compile the restore of the script state queued may already run on the scripting thread,
    // making the controls and reading the restored values: it holds the script lock throughout.
    const bool canLock = mainController != nullptr && ! mainController->haveWorkerThreadsStopped();
    LockHelpers::SafeLock sl (mainController, LockHelpers::ScriptLock, canLock);
    restoredContentValues = state.getChildWithName ("Content");

    // A stored value that is no finite number is refused here, where it enters: the control keeps
    // the value it has (a compile the restore queues makes the controls again from these values),
    // and so do its sound and the next saved state.
    for (int i = 0; i < restoredContentValues.getNumChildren(); ++i)
    {
        auto child = restoredContentValues.getChild (i);
        const juce::Identifier id (child.getProperty ("id").toString().isNotEmpty() ? child.getProperty ("id").toString() : juce::String ("?"));
        const auto restored = ScriptingApi::Content::valueFromSavedState (child.getProperty ("value"), child.getProperty ("type").toString() == "ScriptLabel");

        if (const auto checked = ScriptingApi::Content::checkRestoredValue (id, restored); checked.failed())
        {
            if (restoredContentValues == state.getChildWithName ("Content"))
            {
                restoredContentValues = restoredContentValues.createCopy(); // the caller's state stays as it was
                child = restoredContentValues.getChild (i);
            }

            auto* current = content != nullptr ? content->getComponentWithName (id) : nullptr;

            if (current != nullptr)
                child.setProperty ("value", current->exportAsValueTree().getProperty ("value"), nullptr);
            else
                child.removeProperty ("value", nullptr);

            if (mainController != nullptr)
                mainController->writeToConsole (checked.getErrorMessage());
        }
    }

    if (content != nullptr)
        content->restoreFromValueTree (restoredContentValues);
}

juce::var ProcessorWithScriptingContent::getSavedValue (const juce::Identifier& componentName) const
{
    const auto child = restoredContentValues.getChildWithProperty ("id", componentName.toString());

    if (! child.isValid() || ! child.hasProperty ("value"))
        return juce::var::undefined();

    return child.getProperty ("value");
}
std::optional<juce::Range<double>> ProcessorWithScriptingContent::getControlRange (int attribute) const
{
    auto* controls = getContent();
    const int index = attribute - getContentAttributeOffset();
    auto* c = controls != nullptr && index >= 0 ? controls->getComponent (index) : nullptr;

    if (c == nullptr)
        return std::nullopt;

    const double lo = c->getScriptObjectProperty (ScriptComponent::min);
    const double hi = c->getScriptObjectProperty (ScriptComponent::max);

    if (std::isfinite (lo) && std::isfinite (hi) && hi > lo)
        return juce::Range<double> (lo, hi);

    return std::nullopt;
}
} // namespace ovra
