#include "scripting/engine/ManualEventObject.h"

#include "scripting/engine/RootObject.h"
#include "scripting/engine/ScriptFunctions.h"
#include "scripting/engine/ScriptNamespaces.h"

namespace ovra
{
namespace
{
struct EventProperty
{
    const char* name;
    const char* type;
    const char* description;
};

const EventProperty eventProperties[] = {
    { "mouseDownX", "int", "The x - position of the mouse click" },
    { "mouseDownY", "int", "the y - position of the mouse click" },
    { "x", "int", "the current mouse x - position" },
    { "y", "int", "the current mouse y - position" },
    { "clicked", "bool", "true if the mouse is currently clicked" },
    { "doubleClick", "bool", "true if the mouse is currently double clicked" },
    { "rightClick", "bool", "true if the mouse is currently right clicked" },
    { "mouseUp", "bool", "true if the mouse was released" },
    { "drag", "bool", "true if the mouse is currently dragged" },
    { "dragX", "int", "the drag x - delta from the start" },
    { "dragY", "int", "the drag y - delta from the start" },
    { "insideDrag", "bool", "true if the mouse is being dragged inside the component" },
    { "hover", "bool", "true if the mouse is hovering the component" },
    { "result", "int", "the result of the popup menue" },
    { "itemText", "String", "the text of the popup menu" },
    { "shiftDown", "bool", "true if the shift modifier is pressed" },
    { "cmdDown", "bool", "true if the cmd modifier is pressed" },
    { "altDown", "bool", "true if the alt modifier is pressed" },
    { "ctrlDown", "bool", "true if the ctrl modifier is pressed" },
};
} // namespace

juce::Array<juce::Identifier> ManualEventObject::getPropertyNames()
{
    juce::Array<juce::Identifier> names;

    for (const auto& p : eventProperties)
        names.add (p.name);

    return names;
}

void ManualEventObject::getAllConstants (juce::Array<juce::Identifier>& names) const
{
    for (const auto& p : eventProperties)
        names.add (p.name);
}

DebugInformationBase* ManualEventObject::createChildInformation (const juce::Identifier& childName) const
{
    for (const auto& p : eventProperties)
    {
        if (childName != juce::Identifier (p.name))
            continue;

        auto* info = new SettableDebugInfo();
        info->type = 2;
        info->name = "event." + juce::String (p.name);
        info->codeToInsert = info->name;
        info->dataType = p.type;
        info->typeName = p.type;
        info->description.append ("\n" + juce::String (p.description), juce::Font (14.0f));
        info->category = "Event Callback property";
        return info;
    }

    return nullptr;
}

void addInlineCallbackNames (int numParameters, const OvraJavascriptEngine::RootObject::JavascriptNamespace& ns,
                             juce::StringArray& names)
{
    const bool isRoot = ns.id == juce::Identifier ("root");

    for (auto* f : ns.inlineFunctions)
    {
        if (f == nullptr || (numParameters != -1 && f->parameterNames.size() != numParameters))
            continue;

        names.add (isRoot ? f->name.toString() : ns.id.toString() + "." + f->name.toString());
    }
}

juce::StringArray getInlineCallbackCandidates (const OvraJavascriptEngine& engine)
{
    juce::StringArray names;
    auto* root = engine.getRoot();

    if (root == nullptr || root->specialData == nullptr)
        return names;

    addInlineCallbackNames (1, *root->specialData, names);

    for (auto* ns : root->specialData->namespaceList)
        addInlineCallbackNames (1, *ns, names);

    return names;
}
} // namespace ovra
