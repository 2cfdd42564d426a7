/*
 * Gives script-facing objects their argument checks, validity checks and error reporting. A failed
 * check hands its text to reportScriptError, which writes to the console reached through the owner
 * or, when no owner or controller can be reached, to the running engine. Objects refer to their
 * owner weakly, so they may outlive it: once the owner has cleared its master reference, reports
 * take the engine path.
 */
#include "scripting/engine/ScriptingObject.h"
#include "scripting/engine/OvraJavascriptEngine.h"
#include "vq_core/main/CodeHandler.h"
#include "vq_core/processor/Processor.h"

namespace ovra
{

ScriptObjectOwner::~ScriptObjectOwner()
{
    if (! unlinked)
        masterReference.clear();
}

// Cuts the weak references to this owner ahead of its destructor: from here on processor.get()
// yields null in the objects that point to it. A second call does nothing, and the destructor then
// skips its own clear.
void ScriptObjectOwner::unlinkScriptObjects() noexcept
{
    if (! unlinked)
    {
        unlinked = true;
        masterReference.clear();
    }
}

// A null owner is accepted: thisAsProcessor is then null too, and errors go to the running engine.
ScriptingObject::ScriptingObject (ScriptObjectOwner* owner)
    : processor (owner), thisAsProcessor (owner != nullptr ? owner->getOwnerAsProcessor() : nullptr)
{
}

ScriptingObject::~ScriptingObject() = default;

// Only too few arguments fail; surplus ones pass. With 2 expected, 3 given returns true and 1
// given returns false.
bool ScriptingObject::checkArguments (const juce::String& callName, int numArguments, int expectedArguments) const
{
    if (numArguments >= expectedArguments)
        return true;

    // The call is refused even when no message may be composed: only the text is skipped, not the
    // result.
    if (! shouldComposeScriptMessage())
        return false;

    reportScriptError ("Call to " + callName + " - Too few arguments: " + juce::String (numArguments)
                       + ", (Expected: " + juce::String (expectedArguments) + ")");
    return false;
}

// Returns the zero-based index of the first undefined argument, or -1 when there is none, so
// callers must compare with -1: 0 means that the first argument is bad. For (5, undefined,
// undefined) it reports once and returns 1. A void argument is not undefined and passes.
int ScriptingObject::checkValidArguments (const juce::var::NativeFunctionArgs& args) const
{
    for (int i = 0; i < args.numArguments; ++i)
    {
        if (args.arguments[i].isUndefined())
        {
            if (shouldComposeScriptMessage())
                reportScriptError ("Argument " + juce::String (i) + " is undefined!");
            return i;
        }
    }

    return -1;
}

void ScriptingObject::reportIllegalCall (const juce::String& callName, const juce::String& allowedCallback) const
{
    reportScriptError ("Call of " + callName + " outside of " + allowedCallback + " callback");
}

void ScriptingObject::reportScriptError (const juce::String& rawMessage) const
{
    // Inside a render callback the line says which one.
    auto message = rawMessage;

    // With a running callback named onNote, the text "x" becomes "onNote(): x"; with no sink or an
    // empty name it stays as it is.
    if (auto* sink = getCurrentScriptReportSink())
        if (const auto callback = sink->getRunningCallbackName(); callback.isNotEmpty())
            message = callback + "(): " + rawMessage;

    // The processor pointer is only trusted while the owner itself is still alive.
    if (auto* owner = processor.get())
    {
        if (auto* p = owner->getOwnerAsProcessor())
        {
            if (auto* mc = p->getMainController())
            {
                // The console queue takes messages from any thread, the audio thread included.
                mc->getConsoleHandler().writeToConsole (message, MainController::CodeHandler::Normal, p);
                // Leaving here keeps the message from being reported a second time through the
                // engine.
                return;
            }
        }
    }

    OvraJavascriptEngine::reportToRunningEngine (message);
}

//==============================================================================
ConstScriptingObject::ConstScriptingObject (ScriptObjectOwner* owner, int numConstants)
    : ScriptingObject (owner), ApiClass (numConstants)
{
}

ConstScriptingObject::~ConstScriptingObject()
{
    // Cleared in the body so that weak references to this object already read null while its
    // members and bases are destroyed.
    masterReference.clear();
}

juce::Identifier ConstScriptingObject::getInstanceName() const
{
    // An Identifier must not be built from empty text, so an unnamed instance goes by its object
    // name.
    return name.isNotEmpty() ? juce::Identifier (name) : getObjectName();
}

bool ConstScriptingObject::checkValidObject() const
{
    // The message is only composed when it is needed: valid calls run on the audio thread too.
    // A callback on the audio thread formats its first such message and only counts the rest.
    if (! objectExists())
    {
        if (shouldComposeScriptMessage())
            reportScriptError (getObjectName().toString() + " " + getInstanceName().toString() + " does not exist.");

        return false;
    }

    if (objectDeleted())
    {
        if (shouldComposeScriptMessage())
            reportScriptError (getObjectName().toString() + " " + getInstanceName().toString() + " was deleted");

        return false;
    }

    return true;
}

//==============================================================================
DynamicScriptingObject::DynamicScriptingObject (ScriptObjectOwner* owner) : ScriptingObject (owner)
{
    // The function captures nothing and finds its object through thisObject at call time. A false
    // answer also reports the reason as a script error; a thisObject of another class gives void.
    setMethod ("exists", [] (const juce::var::NativeFunctionArgs& args) -> juce::var
    {
        if (auto* o = dynamic_cast<DynamicScriptingObject*> (args.thisObject.getObject()))
            return o->checkValidObject();

        return {};
    });
}

DynamicScriptingObject::~DynamicScriptingObject() = default;

// Existence is tested before deletion, so an object that fails both tests reports only that it
// does not exist.
bool DynamicScriptingObject::checkValidObject() const
{
    const auto prefix = getObjectName().toString() + " " + name;

    if (! objectExists())
    {
        reportScriptError (prefix + " does not exist.");
        return false;
    }

    if (objectDeleted())
    {
        reportScriptError (prefix + " was deleted");
        return false;
    }

    return true;
}

//==============================================================================
juce::AttributedString createFunctionDescription (const juce::String& description,
                                                  const juce::Array<juce::Identifier>& parameterNames)
{
    juce::AttributedString s;
    s.setJustification (juce::Justification::centredLeft);
    s.setWordWrap (juce::AttributedString::byWord);

    const juce::Font bold ("Oxygen", 14.0f, juce::Font::bold);
    const juce::Font regular ("Oxygen", 13.0f, juce::Font::plain);
    const juce::Font code ("Source Code Pro", 14.0f, juce::Font::plain);

    s.append ("Description: ", bold, juce::Colours::black);
    // Black has no saturation, so a brightness of 0.2 gives a dark grey, about 51 of 255 per
    // channel.
    s.append (description, regular, juce::Colours::black.withBrightness (0.2f));
    s.append ("\nParameters: ", bold, juce::Colours::black);

    for (int i = 0; i < parameterNames.size(); ++i)
    {
        // The separator goes before each name but the first: a and b give "a, b", and an empty
        // list leaves the heading with nothing after it.
        if (i > 0)
            s.append (", ", bold, juce::Colours::black);

        s.append (parameterNames.getReference (i).toString(), code, juce::Colours::darkblue);
    }

    return s;
}

} // namespace ovra
