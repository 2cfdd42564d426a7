#include "scripting/engine/ScriptingObject.h"
#include "scripting/engine/OvraJavascriptEngine.h"

namespace ovra
{

ScriptingObject::ScriptingObject (ScriptObjectOwner* owner)
    : processor (owner), thisAsProcessor (owner != nullptr ? owner->getOwnerAsProcessor() : nullptr)
{
}

ScriptingObject::~ScriptingObject() = default;

//==============================================================================
ConstScriptingObject::ConstScriptingObject (ScriptObjectOwner* owner, int numConstants)
    : ScriptingObject (owner), ApiClass (numConstants)
{
}

ConstScriptingObject::~ConstScriptingObject()
{
    masterReference.clear();
}

juce::Identifier ConstScriptingObject::getInstanceName() const
{
    return name.isNotEmpty() ? juce::Identifier (name) : getObjectName();
}

bool ConstScriptingObject::checkValidObject() const
{
    const auto prefix = getObjectName().toString() + " " + getInstanceName().toString();

    if (! objectExists())
    {
        OvraJavascriptEngine::reportToRunningEngine (prefix + " does not exist.");
        return false;
    }

    if (objectDeleted())
    {
        OvraJavascriptEngine::reportToRunningEngine (prefix + " was deleted");
        return false;
    }

    return true;
}

//==============================================================================
DynamicScriptingObject::DynamicScriptingObject (ScriptObjectOwner* owner) : ScriptingObject (owner)
{
    setMethod ("exists", [] (const juce::var::NativeFunctionArgs& args) -> juce::var
    {
        if (auto* o = dynamic_cast<DynamicScriptingObject*> (args.thisObject.getObject()))
            return o->checkValidObject();

        return {};
    });
}

DynamicScriptingObject::~DynamicScriptingObject() = default;

bool DynamicScriptingObject::checkValidObject() const
{
    const auto prefix = getObjectName().toString() + " " + name;

    if (! objectExists())
    {
        OvraJavascriptEngine::reportToRunningEngine (prefix + " does not exist.");
        return false;
    }

    if (objectDeleted())
    {
        OvraJavascriptEngine::reportToRunningEngine (prefix + " was deleted");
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
    s.append (description, regular, juce::Colours::black.withBrightness (0.2f));
    s.append ("\nParameters: ", bold, juce::Colours::black);

    for (int i = 0; i < parameterNames.size(); ++i)
    {
        if (i > 0)
            s.append (", ", bold, juce::Colours::black);

        s.append (parameterNames.getReference (i).toString(), code, juce::Colours::darkblue);
    }

    return s;
}

} // namespace ovra
