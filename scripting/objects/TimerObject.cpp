/*
 * Connects a script's timer to the script thread pool. The constructor installs the script
 * methods, which forward to the C++ methods of the timer they are called on, and the function to
 * run is kept in the "callback" property. Each tick reads that property and queues a job instead
 * of running the script itself; the job checks the timer and the processor again when its turn
 * comes.
 */
#include "scripting/objects/TimerObject.h"

#include "scripting/engine/ScriptFunctions.h"
#include "scripting/processors/JavascriptProcessor.h"
#include "vq_core/main/MainController.h"
#include "vq_core/processor/Processor.h"

namespace ovra::ScriptingObjects
{
namespace
{
// Null when the method is called on some other object; the script methods then do nothing and
// return undefined.
TimerObject* timerOf (const juce::var::NativeFunctionArgs& a) { return dynamic_cast<TimerObject*> (a.thisObject.getObject()); }

bool isScriptFunction (const juce::var& f)
{
    return dynamic_cast<OvraJavascriptEngine::RootObject::FunctionObject*> (f.getObject()) != nullptr;
}
} // namespace

TimerObject::TimerObject (ScriptObjectOwner* owner, MainController* mc)
    : DynamicScriptingObject (owner), ControlledObject (mc, true)
{
    setMethod ("startTimer", [] (const juce::var::NativeFunctionArgs& a) -> juce::var
               {
                   // A call without arguments passes 0, which startTimer refuses by throwing.
                   if (auto* t = timerOf (a))
                       t->startTimer (a.numArguments > 0 ? (int) a.arguments[0] : 0);
                   return juce::var::undefined();
               });
    setMethod ("stopTimer", [] (const juce::var::NativeFunctionArgs& a) -> juce::var
               {
                   if (auto* t = timerOf (a))
                       t->stopTimer();
                   return juce::var::undefined();
               });
    setMethod ("setTimerCallback", [] (const juce::var::NativeFunctionArgs& a) -> juce::var
               {
                   if (auto* t = timerOf (a))
                       t->setTimerCallback (a.numArguments > 0 ? a.arguments[0] : juce::var());
                   return juce::var::undefined();
               });
}

TimerObject::~TimerObject()
{
    // The timer stops first so that no new tick can begin during destruction. Clearing the master
    // reference makes the weak references held by queued jobs read null.
    internalTimer.stopTimer();
    removeProperty ("callback");
    masterReference.clear();
}

void TimerObject::startTimer (int intervalMs)
{
    // An interval of 10 throws and 11 is accepted. The throw comes before the timer is touched, so
    // one already running keeps its old interval.
    if (intervalMs < minimumInterval)
        throw juce::String ("Go easy on the timer");

    internalTimer.startTimer (intervalMs);
}

void TimerObject::setTimerCallback (const juce::var& f)
{
    if (! isScriptFunction (f))
        throw juce::String ("You need to pass in a function for the timer callback");

    setProperty ("callback", f);
}

void TimerObject::tick()
{
    // Without a callback the tick does nothing, but the timer keeps running, so a function set
    // later is picked up by the next tick.
    const auto callback = getProperty ("callback");

    if (! OvraJavascriptEngine::isJavascriptFunction (callback))
        return;

    auto* scriptOwner = getScriptProcessor();
    auto* owner = scriptOwner != nullptr ? scriptOwner->getOwnerAsProcessor() : nullptr;
    auto* mc = getMainController();

    if (mc == nullptr || owner == nullptr)
        return;

    juce::WeakReference<TimerObject> weakThis (this);
    auto run = JavascriptThreadPool::createTimerTickTask (this, callback);

    // Only the MIDI script processor runs Timer objects; any other owner stops the timer.
    mc->getJavascriptThreadPool().addJob (JavascriptThreadPool::Task::RegularCallback, owner,
                                          [weakThis, run] (SuspendableProcessor* p)
                                          {
                                              // Looked up when the job runs, not when it is
                                              // queued, because the timer may be deleted in
                                              // between. A vanished timer counts as success, not
                                              // as a script error.
                                              auto* t = weakThis.get();

                                              if (t == nullptr)
                                                  return juce::Result::ok();

                                              auto* jp = dynamic_cast<JavascriptProcessor*> (p);

                                              if (jp == nullptr || ! jp->isMidiScriptProcessor())
                                              {
                                                  t->stopTimerAfterTick();
                                                  return juce::Result::ok();
                                              }

                                              return run (p);
                                          });
}
} // namespace ovra::ScriptingObjects
