#include "scripting/processors/JavascriptProcessor.h"

#include "scripting/components/ScriptingContent.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"
#include "scripting/processors/SnippetDocument.h"
#include "vq_core/main/CodeHandler.h"
#include "vq_core/processor/Processor.h"
#include "vq_core/threading/KillStateHandler.h"
#include "vq_core/threading/LockFreeDispatcher.h"
#include "vq_core/threading/LockHelpers.h"
#include "vq_core/util/DeviceType.h"
#include "vq_core/util/ModalDialogs.h"
#include "vq_core/util/OutsideText.h"

#include <optional>

namespace ovra
{
namespace
{
const juce::String externalScriptMarker ("{EXTERNAL_SCRIPT}");

/** Sets the content's initialisation state and the processor's objects-allowed flag for the time
    the snippets of a compile execute. */
struct ScopedInitialisation
{
    ScopedInitialisation (OvraJavascriptEngine& e, ProcessorWithScriptingContent* p) : engine (e), processor (p)
    {
        engine.initialising = true;

        if (processor != nullptr)
            processor->setObjectsAllowed (true);
    }

    ~ScopedInitialisation()
    {
        engine.initialising = false;

        if (processor != nullptr)
        {
            processor->setObjectsAllowed (false);

            if (auto* c = processor->getContent())
                c->endInitialization();
        }
    }

    OvraJavascriptEngine& engine;
    ProcessorWithScriptingContent* processor;
};
} // namespace

JavascriptProcessor::JavascriptProcessor (MainController* mc)
    : FileChangeListener (mc), ComplexDataHolder (mc), scriptEngine (std::make_unique<OvraJavascriptEngine> (this)), mainController (mc)
{
    juce::ValueTree desktop ("ContentProperties");
    desktop.setProperty ("DeviceType", "Desktop", nullptr);
    interfaceDataTree.appendChild (desktop, nullptr);

    if (mc != nullptr)
        setGlobalSettingReader (mc->getGlobalSettingReader());
}

JavascriptProcessor::~JavascriptProcessor()
{
    releaseNetworks();
    scriptEngine.reset();
    masterReference.clear();
}

juce::CriticalSection* JavascriptProcessor::getNetworkAudioLock() const
{
    return mainController != nullptr ? &mainController->getLock() : nullptr;
}

juce::String JavascriptProcessor::getNetworkHolderId() const
{
    if (auto* p = asProcessor())
        return p->getId();

    return {};
}

Processor* JavascriptProcessor::asProcessor() const
{
    return dynamic_cast<Processor*> (const_cast<JavascriptProcessor*> (this));
}

ProcessorWithScriptingContent* JavascriptProcessor::asContentProcessor() const
{
    return dynamic_cast<ProcessorWithScriptingContent*> (const_cast<JavascriptProcessor*> (this));
}

void JavascriptProcessor::setGlobalSettingReader (GlobalSettingReader reader)
{
    settingReader = std::move (reader);
    callstackEnabled = GlobalSettingGetters::isCallstackEnabled (settingReader);
}

void JavascriptProcessor::setCallStackEnabled (bool shouldBeEnabled)
{
    callstackEnabled = shouldBeEnabled;

    if (scriptEngine != nullptr)
        scriptEngine->setCallStackEnabled (shouldBeEnabled);
}

juce::Result JavascriptProcessor::getLastCompileResult() const
{
    const juce::SpinLock::ScopedLockType sl (resultLock);
    return lastCompileResult;
}

void JavascriptProcessor::setLastCompileResult (const juce::Result& r)
{
    const juce::SpinLock::ScopedLockType sl (resultLock);
    lastCompileResult = r;
}

// ---------------------------------------------------------------------------------- compiling

void JavascriptProcessor::requestCompile (CompileCallback callback)
{
    auto* p = asProcessor();

    if (p == nullptr || mainController == nullptr)
        return;

    // Compiling is never the audio thread's work: such a request is dropped.
    if (mainController->getKillStateHandler().getCurrentThread() == MainController::KillStateHandler::AudioThread)
        return;

    auto compile = [callback] (SuspendableProcessor* target)
    {
        auto* jp = dynamic_cast<JavascriptProcessor*> (target);

        if (jp == nullptr)
            return SafeFunctionCall::NoTarget;

        const auto outcome = jp->compileAllSnippets();

        jp->mainController->getLockFreeDispatcher().callOnMessageThreadAfterSuspension (
            target, [outcome, callback] (Dispatchable* d)
            {
                if (auto* owner = dynamic_cast<JavascriptProcessor*> (d))
                {
                    owner->finishCompileOnMessageThread (outcome);

                    if (callback)
                        callback (outcome);
                }

                return Dispatchable::Status::Finished;
            });

        return SafeFunctionCall::Done;
    };

    mainController->getKillStateHandler().killVoicesAndCall (p, compile, MainController::KillStateHandler::ScriptingThread);
}

void JavascriptProcessor::rebuildEngine()
{
    auto* content = asContentProcessor() != nullptr ? asContentProcessor()->getContent() : nullptr;

    clearWatchedFiles();

    if (content != nullptr)
        content->resetComponentsForRecompile();

    // A new script: every callback may run again, and its messages are formatted again.
    suspendedCallbacks.store (0);
    composedFormatted.store (0);
    composedErrorCalls.fill (0);

    // The old interpreter goes first, and with it every script object it held.
    scriptEngine.reset();
    scriptEngine = std::make_unique<OvraJavascriptEngine> (this);
    scriptEngine->addBreakpointListener (this);
    scriptEngine->setCallStackEnabled (callstackEnabled);
    scriptEngine->executionTimeLimit = getCompileTimeLimit();

    registerApiObjects();

    if (content != nullptr)
        scriptEngine->setGlobalObject ("Content", content);

    if (mainController != nullptr)
        scriptEngine->setGlobalVariableObject (mainController->getGlobalVariableObject());

    auto* p = asProcessor();
    const double bufferMs = p != nullptr && p->getSampleRate() > 0.0 && p->getLargestBlockSize() > 0
                                ? (double) p->getLargestBlockSize() / p->getSampleRate() * 1000.0
                                : 0.0;

    for (int i = 0; i < getSnippetCount(); ++i)
        if (auto* s = snippetAt (i))
            scriptEngine->addCallback (s->getCallbackName(), s->getNumArgs(), bufferMs);
}

JavascriptProcessor::CompileOutcome JavascriptProcessor::compileAllSnippets()
{
    // A compile that runs at once (audio stopped) must not overlap a callback task of the pool.
    const bool canLock = mainController != nullptr && ! mainController->haveWorkerThreadsStopped();
    LockHelpers::SafeLock sl (mainController, LockHelpers::ScriptLock, canLock);

    auto* contentProcessor = asContentProcessor();
    auto* content = contentProcessor != nullptr ? contentProcessor->getContent() : nullptr;

    // The new script starts with the values the user left, unless restored values wait.
    if (lastCompileSucceeded.load() && content != nullptr && ! useStoredContentData.load())
        contentProcessor->setRestoredContentValues (content->exportAsValueTree());

    if (scriptEngine != nullptr)
        scriptEngine->clearDebugInformation();

    if (content != nullptr)
        content->beginInitialization();

    rebuildEngine();

    const int numSnippets = getSnippetCount();

    {
        ScopedInitialisation init (*scriptEngine, contentProcessor);

        for (int i = 0; i < numSnippets; ++i)
        {
            auto* snippet = snippetAt (i);

            if (snippet == nullptr)
                continue;

            snippet->updateActiveState();

            if (! snippet->isSnippetActive())
                continue;

            const auto result = scriptEngine->execute (snippet->getSnippetText(), i == 0);
            setLastCompileResult (result);

            if (result.failed())
            {
                for (int j = i; j < numSnippets; ++j)
                    if (auto* later = snippetAt (j))
                        later->updateActiveState();

                lastCompileSucceeded.store (false);
                scriptEngine->rebuildDebugInformation();
                return { result, i };
            }
        }

        scriptEngine->rebuildDebugInformation();

        if (content != nullptr)
        {
            try
            {
                content->restoreAllControlsFromPreset (contentProcessor->getRestoredContentValues());
            }
            catch (const juce::String&)
            {
                // A failing restore does not make the compile fail.
            }
        }
    }

    useStoredContentData.store (false);
    lastCompileSucceeded.store (true);
    setLastCompileResult (juce::Result::ok());
    afterSuccessfulCompile();
    return { juce::Result::ok(), numSnippets };
}

void JavascriptProcessor::finishCompileOnMessageThread (const CompileOutcome& outcome)
{
    clearWatchedFiles();

    {
        LockHelpers::SafeLock sl (mainController, LockHelpers::ScriptLock, ! mainController->haveWorkerThreadsStopped());

        if (scriptEngine != nullptr)
        {
            for (int i = 0; i < scriptEngine->getNumIncludedFiles(); ++i)
            {
                const auto file = scriptEngine->getIncludedFile (i);
                addWatchedFile (file);
                setWatchedFileResult (file.getFullPathName(), scriptEngine->getIncludedFileErrorMessage (i));
            }
        }
    }

    const auto message = outcome.result.getErrorMessage();

    // An error of the processor's own script begins with "Line"; others name their file first
    // ("Lib.js (12): ...").
    if (outcome.result.failed() && ! message.startsWith ("Line"))
    {
        const auto fileName = message.upToFirstOccurrenceOf (" (", false, false).trimEnd();

        for (auto* w : getWatchedFiles())
            if (w->getFile().getFullPathName().fromLastOccurrenceOf ("/", false, false) == fileName)
                w->setErrorText (message);
    }

    mainController->sendScriptCompileMessage (this);
}

// ---------------------------------------------------------------------------------- render callbacks

namespace
{
juce::uint64 callbackBit (int index) noexcept
{
    return juce::isPositiveAndBelow (index, 64) ? (juce::uint64) 1 << index : 0;
}
} // namespace

bool JavascriptProcessor::isCallbackSuspended (int callbackIndex) const noexcept
{
    return (suspendedCallbacks.load() & callbackBit (callbackIndex)) != 0;
}

juce::var JavascriptProcessor::executeRenderCallback (int callbackIndex, double timeLimit)
{
    auto* engine = scriptEngine.get();

    if (engine == nullptr)
        return {};

    if (isCallbackSuspended (callbackIndex))
    {
        suspendedCallbackSkips.fetch_add (1);
        return {};
    }

    const auto previousLimit = engine->executionTimeLimit;
    const int previousCallback = std::exchange (runningRenderCallback, callbackIndex);
    const bool previousComposed = std::exchange (composedInRunningCallback, false);
    engine->executionTimeLimit = timeLimit;
    auto r = juce::Result::ok();
    auto value = engine->executeCallback (callbackIndex, &r);
    engine->executionTimeLimit = previousLimit;
    const bool composed = composedInRunningCallback;
    runningRenderCallback = previousCallback;
    composedInRunningCallback = previousComposed;
    setLastCompileResult (r);

    if (r.wasOk())
    {
        // Errors the interpreter went on after are not raised, but they come back with every
        // event: after the limit the callback is suspended as a failing one is.
        if (composed && juce::isPositiveAndBelow (callbackIndex, (int) composedErrorCalls.size())
            && ++composedErrorCalls[(size_t) callbackIndex] >= composedErrorCallLimit)
            suspendRenderCallback (callbackIndex,
                                   "The callback reported errors in " + juce::String (composedErrorCallLimit) + " calls.",
                                   timeLimit);

        return value;
    }

    // Running it again would fail again, on every event: one failure is all it may cost.
    suspendRenderCallback (callbackIndex, r.getErrorMessage().trim(), timeLimit);
    return {};
}

void JavascriptProcessor::suspendRenderCallback (int callbackIndex, const juce::String& error, double timeLimit)
{
    suspendedCallbacks.fetch_or (callbackBit (callbackIndex));
    stoppedCallbacks.fetch_add (1);
    lastStoppedCallbackLimit.store (timeLimit);

    if (mainController != nullptr)
    {
        const auto* snippet = snippetAt (callbackIndex);
        const auto name = snippet != nullptr ? snippet->getCallbackName().toString() : juce::String (callbackIndex);
        const bool ended = error.endsWithChar ('.') || error.endsWithChar ('!') || error.endsWithChar ('?');
        const auto text = error + (ended ? " " : ". ") + "The callback " + name + " is suspended until the script compiles again.";
        auto* p = asProcessor();

        // The console's queue and the overlay take messages on any thread without blocking.
        mainController->getConsoleHandler().writeToConsole (text, MainController::CodeHandler::Normal, p);
        mainController->sendOverlayMessage (OverlayMessageBroadcaster::CustomErrorState,
                                            (p != nullptr ? p->getId() + ": " : juce::String()) + text);
    }
}

bool JavascriptProcessor::tryEnterScriptLockForInspection()
{
    if (mainController == nullptr)
        return true;

    if (inspectionDepth > 0)
    {
        ++inspectionDepth;
        return true;
    }

    auto& ksh = mainController->getKillStateHandler();

    if (ksh.currentThreadHoldsLock (LockHelpers::ScriptLock))
        return true;

    auto& lock = LockHelpers::getLockUnchecked (mainController, LockHelpers::ScriptLock);

    if (! lock.tryEnter())
        return false;

    ksh.setLockOwnerForCurrentThread (LockHelpers::ScriptLock, true);
    inspectionLock = &lock;
    inspectionDepth = 1;
    return true;
}

void JavascriptProcessor::exitScriptLockAfterInspection()
{
    if (inspectionDepth == 0 || --inspectionDepth > 0)
        return;

    if (auto* lock = std::exchange (inspectionLock, nullptr))
    {
        mainController->getKillStateHandler().setLockOwnerForCurrentThread (LockHelpers::ScriptLock, false);
        lock->exit();
    }
}

bool JavascriptProcessor::acceptsComposedMessage()
{
    composedErrors.fetch_add (1);
    const int callback = runningRenderCallback;

    // Outside the render path (onInit, control callbacks, timers of the interface) every message
    // is shown: they do not come back with every event.
    if (callback < 0)
        return true;

    composedInRunningCallback = true;
    const auto bit = callbackBit (callback);
    return bit == 0 || (composedFormatted.fetch_or (bit) & bit) == 0;
}

juce::String JavascriptProcessor::getRunningCallbackName() const
{
    if (runningRenderCallback < 0)
        return {};

    const auto* snippet = snippetAt (runningRenderCallback);
    return snippet != nullptr ? snippet->getCallbackName().toString() : juce::String();
}

void JavascriptProcessor::reportCallbackError (const juce::Result& r)
{
    if (r.wasOk() || mainController == nullptr)
        return;

    mainController->getConsoleHandler().writeToConsole (r.getErrorMessage().trim(), MainController::CodeHandler::Normal, asProcessor());
}

void JavascriptProcessor::reportUnusableScript (const juce::String& reason)
{
    if (mainController == nullptr)
        return;

    auto* p = asProcessor();
    const auto text = (p != nullptr ? p->getId() + ": " : juce::String()) + "The stored script cannot be used, the previous script stays: " + reason;
    mainController->writeToConsole (text);
    mainController->sendOverlayMessage (OverlayMessageBroadcaster::CustomErrorState, text);
}

// ---------------------------------------------------------------------------------- script text

void JavascriptProcessor::joinSnippets (juce::String& output, const juce::String& separator) const
{
    for (int i = 0; i < getSnippetCount(); ++i)
        if (auto* s = snippetAt (i))
            output << s->getSnippetText() << separator;
}

juce::Result JavascriptProcessor::checkScriptText (const juce::String& text) const
{
    for (int i = getSnippetCount() - 1; i >= 1; --i)
    {
        const auto* snippet = snippetAt (i);

        if (snippet == nullptr)
            continue;

        const auto header = "function " + snippet->getCallbackName().toString() + "(";

        if (! text.contains (header))
            return juce::Result::fail ("The script you are trying to load is not a valid OVRA script file.\nThe callback "
                                       + header + " is not defined.");
    }

    return juce::Result::ok();
}

bool JavascriptProcessor::splitScriptIntoSnippets (const juce::String& text, bool clearUndoHistory, bool showErrorWindow)
{
    // Checked as a whole first: a refused text leaves every snippet as it was.
    if (const auto check = checkScriptText (text); check.failed())
    {
        if (showErrorWindow && juce::MessageManager::getInstanceWithoutCreating() != nullptr
            && juce::MessageManager::getInstance()->isThisTheMessageThread())
            showMessageWindow ("Invalid script", check.getErrorMessage(), 3);

        return false;
    }

    auto remainder = text;
    const int numSnippets = getSnippetCount();

    for (int i = numSnippets - 1; i >= 1; --i)
    {
        auto* snippet = snippetAt (i);

        if (snippet == nullptr)
            continue;

        const auto header = "function " + snippet->getCallbackName().toString() + "(";
        const int position = remainder.lastIndexOf (header);

        if (position <= 0)
        {
            snippet->replaceText (remainder);

            if (position == 0)
                remainder = {};
        }
        else
        {
            snippet->replaceText (remainder.substring (position));
            remainder = remainder.substring (0, position);
        }

        if (clearUndoHistory)
            snippet->clearUndoHistory();
    }

    if (auto* init = snippetAt (0))
        init->replaceText (remainder);

    return true;
}

// ---------------------------------------------------------------------------------- state

void JavascriptProcessor::saveScriptState (juce::ValueTree& v) const
{
    saveComplexDataCounts (v);
    writeNetworks (v);

    // A copy: a tree has one parent, and an exported state must not change with later edits or
    // exports of the processor.
    v.appendChild (interfaceDataTree.createCopy(), nullptr);

    if (externalScriptReference.isNotEmpty())
    {
        v.setProperty ("Script", externalScriptMarker + externalScriptReference, nullptr);
    }
    else
    {
        juce::String script;
        joinSnippets (script, {});
        v.setProperty ("Script", script, nullptr);
    }
}

void JavascriptProcessor::restoreScriptState (const juce::ValueTree& v)
{
    const auto script = v.getProperty ("Script").toString();
    const bool isExternal = script.startsWith (externalScriptMarker);
    const auto reference = isExternal ? script.fromFirstOccurrenceOf (externalScriptMarker, false, false) : juce::String();

    // A stored script that cannot become the snippets would leave a half-restored processor: the
    // script state stays as it is, running the previous script, and the console and the overlay
    // say why. (A state without any "Script" restores the rest, as it always did.)
    if (v.hasProperty ("Script"))
    {
        const auto check = checkScriptText (isExternal ? getExternalScriptText (reference) : script);

        if (check.failed())
        {
            reportUnusableScript (isExternal ? "the external script \"" + reference + "\": " + check.getErrorMessage()
                                             : check.getErrorMessage());
            return;
        }
    }

    // A compile queued by an earlier change may be running on the scripting thread: it reads the
    // snippets, the data slots, the content's property tree and the restored values, all of which
    // a restore replaces. Both happen under the script lock, so the restore waits for that compile
    // to end, and a compile that starts later sees the restored state whole. The compile this
    // restore asks for is asked for after the lock is let go: run at once, it tells its listeners.
    const bool canLock = mainController != nullptr && ! mainController->haveWorkerThreadsStopped();
    std::optional<LockHelpers::SafeLock> sl (std::in_place, mainController, LockHelpers::ScriptLock, canLock);

    restoreComplexData (v);
    readNetworks (v);

    auto* contentProcessor = asContentProcessor();

    if (auto old = v.getChildWithName ("ContentProperties"); old.isValid())
    {
        auto copy = old.createCopy();
        ScriptingApi::Content::sanitizeNumberProperties (copy);
        copy.setProperty ("DeviceType", "Desktop", nullptr);
        interfaceDataTree = juce::ValueTree ("UIData");
        interfaceDataTree.appendChild (copy, nullptr);
        applyInterfaceData (copy);
    }

    if (auto ui = v.getChildWithName ("UIData"); ui.isValid())
    {
        // A copy, so that later edits never reach back into the tree that was restored.
        interfaceDataTree = ui.createCopy();
        ScriptingApi::Content::sanitizeNumberProperties (interfaceDataTree);
        selectDeviceInterface (getCurrentDeviceTypeIndex());
    }

    if (isExternal)
        loadExternalScript (reference);
    else if (v.hasProperty ("Script"))
        splitScriptIntoSnippets (script, true);

    auto* p = asProcessor();

    if (p == nullptr || p->getParentProcessor (false) == nullptr)
        return;

    if (mainController->isLoadingPreset() || mainController->isRestoringPreset())
    {
        if (contentProcessor != nullptr)
            contentProcessor->setRestoredContentValues (v.getChildWithName ("Content"));

        useStoredContentData.store (true);
        return;
    }

    sl.reset();
    requestCompile();
}

juce::ValueTree JavascriptProcessor::getInterfaceDataForDevice (int deviceIndex) const
{
    if (auto t = interfaceDataTree.getChildWithProperty ("DeviceType", getDeviceTypeName (deviceIndex)); t.isValid())
        return t;

    if (auto t = interfaceDataTree.getChildWithProperty ("DeviceType", "Desktop"); t.isValid())
        return t;

    return interfaceDataTree.getChild (0);
}

void JavascriptProcessor::selectDeviceInterface (int deviceIndex)
{
    applyInterfaceData (getInterfaceDataForDevice (deviceIndex));
}

void JavascriptProcessor::applyInterfaceData (const juce::ValueTree& data)
{
    auto* contentProcessor = asContentProcessor();

    if (contentProcessor == nullptr || contentProcessor->getContent() == nullptr || ! data.isValid())
        return;

    LockHelpers::SafeLock sl (mainController, LockHelpers::ScriptLock);
    auto* content = contentProcessor->getContent();
    content->setContentProperties (data);
    content->rebuildComponentListFromValueTree();
}

int JavascriptProcessor::getCurrentDeviceTypeIndex() const
{
    return getCurrentDeviceType();
}

juce::String JavascriptProcessor::getCurrentDeviceTypeName()
{
    return getDeviceTypeName (getCurrentDeviceTypeIndex());
}

// ---------------------------------------------------------------------------------- lifecycle

void JavascriptProcessor::releaseEngine()
{
    const bool canLock = mainController != nullptr && ! mainController->haveWorkerThreadsStopped();
    LockHelpers::SafeLock sl (mainController, LockHelpers::ScriptLock, canLock);

    // Tasks and callback holders of other threads resolve their weak links to this processor
    // under the script lock only. Cutting the links here, before anything is torn down, means
    // that queued work either finished before the lock was ours or finds no processor; the base
    // destructors, which would cut them too, run only after every kind's destructor.
    if (auto* p = asProcessor())
        p->unlinkWeakReferences();

    if (auto* cp = asContentProcessor())
        cp->unlinkScriptObjects();

    scriptEngine.reset();

    if (auto* cp = asContentProcessor())
        cp->releaseContent();
}

void JavascriptProcessor::onBreakpointHit (int index)
{
    lastHitBreakpoint.store (index);

    for (auto& l : breakpointListeners)
        if (auto* listener = l.get())
            listener->onBreakpointHit (index);
}

juce::String JavascriptProcessor::getExternalScriptFromCollection (const juce::String& fileName)
{
    if (mainController == nullptr)
        return {};

    const auto name = fileName.replace ("{DEVICE}", getCurrentDeviceTypeName());
    auto text = mainController->getEmbeddedFileContent (name);

    // A relative include that the collection does not hold is a file of the script folder.
    if (text.isEmpty())
        if (auto f = getScriptFolder().getChildFile (name); isInsideScriptFolder (f) && f.existsAsFile())
            text = OutsideText::fromFile (f);

    return text;
}

void JavascriptProcessor::reportScriptMessage (const juce::String& locationText, const juce::String& message)
{
    if (mainController == nullptr)
        return;

    auto text = locationText.isEmpty() ? message : locationText + ": " + message;

    // Inside a render callback the line says which one, and goes through the console's queue,
    // which takes it on any thread without blocking.
    if (const auto callback = getRunningCallbackName(); callback.isNotEmpty())
    {
        mainController->getConsoleHandler().writeToConsole (callback + "(): " + text, MainController::CodeHandler::Normal,
                                                            asProcessor());
        return;
    }

    mainController->writeToConsole (text);
}
} // namespace ovra
