/*
 * Lets render code call script callbacks without ever waiting for the script lock. An entry tries
 * the lock once, marks the thread as its owner if an engine is present, and undoes both when it
 * ends. One call can be wrapped in its own entry, or a caller can keep an entry open for several.
 * The static helpers pass events to a network, choose the parameter handler and register script
 * objects.
 */
#include "scripting/processors/ScriptAudioCallback.h"

#include "scripting/api/ScriptingApiConsole.h"
#include "scripting/api/ScriptingApiEngine.h"
#include "scripting/dsp/DspFactory.h"
#include "vq_core/data/VariantBuffer.h"
#include "vq_core/main/MainController.h"
#include "vq_core/threading/KillStateHandler.h"
#include "vq_core/threading/LockHelpers.h"

namespace ovra
{
ScriptAudioCallback::ScopedEntry::ScopedEntry (ScriptAudioCallback& o) : owner (o)
{
    auto* mc = owner.processor.getMainControllerOfScript();

    if (mc == nullptr)
        return;

    auto& l = LockHelpers::getLockUnchecked (mc, LockHelpers::ScriptLock);

    // Only this exit counts as a skip; a missing controller or engine does not.
    if (! l.tryEnter())
    {
        ++owner.skipped;
        return;
    }

    // Stored before the engine test, so an entry that finds no engine still releases the lock in
    // its destructor.
    lock = &l;

    // The interpreter is replaced only under the script lock.
    if (owner.processor.getScriptEngine() == nullptr)
        return;

    // JUCE's CriticalSection is re-entrant, so a thread already inside gets here too; its earlier
    // owner mark must outlive this entry.
    wasOwner = LockHelpers::isLockedBySameThread (mc, LockHelpers::ScriptLock);
    mc->getKillStateHandler().setLockOwnerForCurrentThread (LockHelpers::ScriptLock, true);
    entered = true;
}

ScriptAudioCallback::ScopedEntry::~ScopedEntry()
{
    // Cleared while the lock is still held, so the thread is never marked without holding it.
    if (entered && ! wasOwner)
        owner.processor.getMainControllerOfScript()->getKillStateHandler().setLockOwnerForCurrentThread (LockHelpers::ScriptLock, false);

    if (lock != nullptr)
        lock->exit();
}

juce::var ScriptAudioCallback::ScopedEntry::execute (int callbackIndex, std::initializer_list<juce::var> parameters, double timeLimit)
{
    if (! entered)
        return {};

    if (owner.processor.isCallbackSuspended (callbackIndex))
        return owner.processor.executeRenderCallback (callbackIndex, timeLimit); // counts the skip

    auto* engine = owner.processor.getScriptEngine();
    int i = 0;

    for (const auto& p : parameters)
        engine->setCallbackParameter (callbackIndex, i++, p);

    return owner.processor.executeRenderCallback (callbackIndex, timeLimit);
}

bool ScriptAudioCallback::run (int callbackIndex, std::initializer_list<juce::var> parameters, juce::var* returnValue, double timeLimit)
{
    ScopedEntry entry (*this);

    // returnValue stays untouched here, so the caller's previous value survives.
    if (! entry.isEntered())
        return false;

    auto value = entry.execute (callbackIndex, parameters, timeLimit);

    if (returnValue != nullptr)
        *returnValue = value;

    return true;
}

void ScriptAudioCallback::forwardEventToVoice (vennet::DspNetwork& n, int voiceIndex, const OvraEvent& e) noexcept
{
    n.handleVoiceEvent (e, voiceIndex);
}

ScriptParameterHandler& ScriptAudioCallback::chooseParameterHandler (const vennet::DspNetwork::Holder& h, ProcessorWithScriptingContent& content)
{
    // Without an active network, or with one that does not forward, the content's handler answers.
    if (auto* n = h.getActiveNetwork(); n != nullptr && n->forwardsControlsToParameters())
        return n->getParameterHandler();

    return content.getContentParameterHandler();
}

void ScriptAudioCallback::registerRenderingObjects (JavascriptProcessor& p, ScriptObjectOwner* owner, Processor* processor)
{
    auto* engine = p.getScriptEngine();
    engine->registerApiClass (new ScriptingApi::Engine (owner));
    engine->registerApiClass (new ScriptingApi::Console (owner));
    engine->setGlobalObject ("Libraries", new DspFactory::LibraryLoader (processor));
    engine->setGlobalObject ("Buffer", new juce::VariantBuffer::Factory());
}
} // namespace ovra
