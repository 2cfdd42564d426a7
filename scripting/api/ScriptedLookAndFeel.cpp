#include "scripting/api/ScriptedLookAndFeel.h"

#include "scripting/engine/OvraJavascriptEngine.h"
#include "scripting/engine/ScriptCallArguments.h"
#include "scripting/processors/JavascriptProcessor.h"
#include "vq_core/main/MainController.h"
#include "vq_core/processor/Processor.h"
#include "vq_core/threading/LockHelpers.h"

namespace ovra
{
namespace ScriptingObjects
{
namespace
{
ScriptedLookAndFeel* lafOf (ApiClass* a) { return static_cast<ScriptedLookAndFeel*> (a); }

MainController* mainControllerOf (ScriptObjectOwner* owner)
{
    auto* p = owner != nullptr ? owner->getOwnerAsProcessor() : nullptr;
    return p != nullptr ? p->getMainController() : nullptr;
}
} // namespace

ScriptedLookAndFeel::ScriptedLookAndFeel (ScriptObjectOwner* owner)
    : ConstScriptingObject (owner, 0),
      mainController (mainControllerOf (owner)),
      font (14.0f),
      functions (new juce::DynamicObject()),
      graphics (new GraphicsObject (owner, this))
{
    addFunction ("registerFunction", [] (ApiClass* a, juce::var name, juce::var f) -> juce::var
    {
        lafOf (a)->registerFunction (name.toString(), f);
        return juce::var::undefined();
    });

    addFunction ("setGlobalFont", [] (ApiClass* a, juce::var name, juce::var size) -> juce::var
    {
        lafOf (a)->setGlobalFont (name.toString(), (float) (double) size);
        return juce::var::undefined();
    });

    if (auto* mc = mainControllerOf (owner))
        mc->setCurrentScriptLookAndFeel (this);
}

ScriptedLookAndFeel::~ScriptedLookAndFeel()
{
    functions = juce::var();
    graphics = nullptr;
}

juce::var ScriptedLookAndFeel::getOrCreate (ScriptObjectOwner* owner)
{
    auto* mc = mainControllerOf (owner);

    if (mc == nullptr)
        return {};

    if (auto* current = getCurrent (*mc))
        return juce::var (current);

    return juce::var (new ScriptedLookAndFeel (owner));
}

ScriptedLookAndFeel* ScriptedLookAndFeel::getCurrent (MainController& mc)
{
    return dynamic_cast<ScriptedLookAndFeel*> (mc.getCurrentScriptLookAndFeel());
}

OvraJavascriptEngine* ScriptedLookAndFeel::getOwnerEngine() const
{
    auto* jp = dynamic_cast<JavascriptProcessor*> (getScriptProcessor());
    return jp != nullptr ? jp->getScriptEngine() : nullptr;
}

void ScriptedLookAndFeel::registerFunction (const juce::String& functionName, const juce::var& function)
{
    if (functionName.isEmpty() || ! OvraJavascriptEngine::isJavascriptFunction (function))
        return;

    // Functions of an interpreter that has been replaced can no longer run: a new interpreter
    // starts the list afresh.
    auto* engine = getOwnerEngine();

    if (engine != functionEngine.get())
    {
        functions = new juce::DynamicObject();
        functionEngine = engine;
    }

    functions.getDynamicObject()->setProperty (juce::Identifier (functionName), function);
}

void ScriptedLookAndFeel::setGlobalFont (const juce::String& fontName, float fontSize)
{
    if (auto* mc = mainControllerOf (getScriptProcessor()))
        font = mc->getFontFromString (fontName, fontSize);
}

juce::var ScriptedLookAndFeel::getFunction (const juce::Identifier& functionName) const
{
    auto* o = functions.getDynamicObject();
    return o != nullptr && functionName.isValid() ? o->getProperty (functionName) : juce::var();
}

bool ScriptedLookAndFeel::functionDefined (MainController& mc, const juce::String& functionName)
{
    if (functionName.isEmpty())
        return false;

    const juce::GenericScopedTryLock<juce::CriticalSection> tl (LockHelpers::getLockUnchecked (&mc, LockHelpers::ScriptLock));

    if (! tl.isLocked())
        return false;

    auto* current = getCurrent (mc);
    return current != nullptr && current->canCall (juce::Identifier (functionName));
}

bool ScriptedLookAndFeel::canCall (const juce::Identifier& functionName) const
{
    // A function of an interpreter that has been replaced counts as none.
    auto* engine = functionEngine.get();
    return engine != nullptr && engine == getOwnerEngine() && OvraJavascriptEngine::isJavascriptFunction (getFunction (functionName));
}

juce::var ScriptedLookAndFeel::callDefinedFunction (MainController& mc, const juce::Identifier& functionName, const juce::var& argument)
{
    // A paint never waits for the interpreter: while another thread runs script code the base
    // look-and-feel draws instead.
    const juce::GenericScopedTryLock<juce::CriticalSection> tl (LockHelpers::getLockUnchecked (&mc, LockHelpers::ScriptLock));

    if (! tl.isLocked())
        return {};

    auto* current = getCurrent (mc);
    return current != nullptr ? current->callDefinedFunction (functionName, argument) : juce::var();
}

juce::var ScriptedLookAndFeel::callDefinedFunction (const juce::Identifier& functionName, const juce::var& argument)
{
    // The processor is asked only under the lock, under which it cuts its links when it goes.
    if (mainController == nullptr)
        return {};

    const juce::GenericScopedTryLock<juce::CriticalSection> tl (LockHelpers::getLockUnchecked (mainController, LockHelpers::ScriptLock));

    if (! tl.isLocked())
        return {};

    const juce::var args[1] = { argument };
    juce::var result;
    return callLocked (functionName, args, 1, result) ? result : juce::var();
}

bool ScriptedLookAndFeel::callWithGraphics (juce::Graphics& g, const juce::Identifier& functionName, const juce::var& properties)
{
    if (mainController == nullptr)
        return false;

    const juce::GenericScopedTryLock<juce::CriticalSection> tl (LockHelpers::getLockUnchecked (mainController, LockHelpers::ScriptLock));

    if (! tl.isLocked() || ! canCall (functionName))
        return false;

    // Only what this call records is drawn: anything a script recorded into the object elsewhere
    // since the last drawing is dropped.
    auto& handler = graphics->getDrawHandler();
    handler.clearPending();

    const juce::var args[2] = { juce::var (graphics.get()), properties };
    juce::var result;
    callLocked (functionName, args, 2, result);

    handler.flush();

    // The recorded state changes (colour, font, transform) stay inside this drawing.
    const juce::Graphics::ScopedSaveState state (g);

    for (auto* action : DrawActions::Handler::getActionListCopy (&handler))
        action->perform (g);

    return true;
}

bool ScriptedLookAndFeel::callLocked (const juce::Identifier& functionName, const juce::var* args, int numArgs, juce::var& result)
{
    if (! canCall (functionName))
        return false;

    const auto f = getFunction (functionName);
    auto* engine = functionEngine.get();

    // The call holds its "this" (this object) until the function returns.
    const ScriptCallArguments call (juce::var (this), args, numArgs);
    juce::Result r = juce::Result::ok();
    result = engine->callExternalFunction (f, call, &r);

    // An error inside the function is swallowed: what it returned counts as nothing.
    if (r.failed())
        result = juce::var();

    return true;
}
} // namespace ScriptingObjects
} // namespace ovra
