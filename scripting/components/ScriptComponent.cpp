#include "scripting/components/ScriptComponent.h"

#include "scripting/engine/ScriptFunctions.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"
#include "vq_core/main/MainController.h"
#include "vq_core/processor/Processor.h"
#include "vq_core/tree/ProcessorTreeOperations.h"

namespace ovra
{
using ScriptComponentClass = ScriptingApi::Content::ScriptComponent;

namespace
{
const juce::Identifier baseIds[] = { "text", "visible", "enabled", "x", "y", "width", "height", "min", "max",
                                     "defaultValue", "tooltip", "bgColour", "itemColour", "itemColour2",
                                     "textColour", "macroControl", "saveInPreset", "isPluginParameter",
                                     "pluginParameterName", "isMetaParameter", "linkedTo", "useUndoManager",
                                     "parentComponent", "processorId", "parameterId" };

bool isPositionProperty (const juce::Identifier& id)
{
    return id == baseIds[ScriptComponentClass::x] || id == baseIds[ScriptComponentClass::y] || id == baseIds[ScriptComponentClass::width]
           || id == baseIds[ScriptComponentClass::height];
}

bool isDescendantOrSelf (const juce::ValueTree& node, const juce::ValueTree& ancestor)
{
    for (auto t = node; t.isValid(); t = t.getParent())
        if (t == ancestor)
            return true;

    return false;
}

juce::ValueTree findNodeWithId (const juce::ValueTree& root, const juce::var& id)
{
    if (root.getProperty ("id") == id && root.hasProperty ("id"))
        return root;

    for (auto c : root)
        if (auto found = findNodeWithId (c, id); found.isValid())
            return found;

    return {};
}

ScriptComponentClass* componentOf (ApiClass* a) { return static_cast<ScriptComponentClass*> (a); }
} // namespace

ScriptComponentClass::ScriptComponent (ProcessorWithScriptingContent* p, Content* c, const juce::Identifier& n, int xPos, int yPos,
                            int w, int h)
    : ConstScriptingObject (p, 0), componentName (n), content (c)
{
    // Made here, so that taking a weak reference later on any thread allocates nothing.
    WeakPtr init (this);

    propertyTree = n.isValid() && content != nullptr ? content->getValueTreeForComponent (n) : juce::ValueTree ("Component");

    for (auto& id : baseIds)
        propertyIds.add (id);

    deactivatedProperties.add ("isPluginParameter");

    defaultValues.set (baseIds[text], n.toString());
    defaultValues.set (baseIds[visible], true);
    defaultValues.set (baseIds[enabled], true);
    defaultValues.set (baseIds[min], 0.0);
    defaultValues.set (baseIds[max], 1.0);
    defaultValues.set (baseIds[defaultValue], 0);
    defaultValues.set (baseIds[tooltip], "");
    defaultValues.set (baseIds[bgColour], (juce::int64) 0x55ffffff);
    defaultValues.set (baseIds[itemColour], (juce::int64) 0x66333333);
    defaultValues.set (baseIds[itemColour2], (juce::int64) 0xfb111111);
    defaultValues.set (baseIds[textColour], (juce::int64) 0xffffffff);
    defaultValues.set (baseIds[macroControl], -1);
    defaultValues.set (baseIds[saveInPreset], true);
    defaultValues.set (baseIds[isPluginParameter], false);
    defaultValues.set (baseIds[pluginParameterName], "");
    defaultValues.set (baseIds[isMetaParameter], false);
    defaultValues.set (baseIds[linkedTo], "");
    defaultValues.set (baseIds[useUndoManager], false);
    defaultValues.set (baseIds[parentComponent], "");
    defaultValues.set (baseIds[processorId], " ");
    defaultValues.set (baseIds[parameterId], "");

    defaultValues.set (baseIds[x], xPos);
    defaultValues.set (baseIds[y], yPos);
    defaultValues.set (baseIds[width], w);
    defaultValues.set (baseIds[height], h);

    registerScriptMethods();
}

ScriptComponentClass::~ScriptComponent()
{
    removeFromLinkTarget();
}

juce::Identifier ScriptComponentClass::getPropertyId (int index) const
{
    return juce::isPositiveAndBelow (index, propertyIds.size()) ? propertyIds.getReference (index) : juce::Identifier();
}

void ScriptComponentClass::addProperty (const juce::Identifier& id, const juce::var& defaultVal)
{
    propertyIds.addIfNotAlreadyThere (id);
    defaultValues.set (id, defaultVal);
}

void ScriptComponentClass::setDefaultValue (int index, const juce::var& v)
{
    if (auto id = getPropertyId (index); id.isValid())
        defaultValues.set (id, v);
}

juce::var ScriptComponentClass::getScriptObjectPropertyById (const juce::Identifier& id) const
{
    if (! id.isValid())
        return {};

    if (propertyTree.isValid() && propertyTree.hasProperty (id))
        return propertyTree.getProperty (id);

    if (auto* v = defaultValues.getVarPointer (id))
        return *v;

    return {};
}

void ScriptComponentClass::setScriptObjectPropertyByIndex (int index, const juce::var& v, juce::NotificationType notify)
{
    const auto id = getPropertyId (index);

    if (! id.isValid() || ! propertyTree.isValid())
        return;

    if (removeDefaults && ! isPositionProperty (id))
    {
        const auto* d = defaultValues.getVarPointer (id);
        const bool isDefault = d != nullptr ? (*d == v && d->isString() == v.isString()) : v.isVoid();

        if (isDefault)
        {
            propertyTree.removeProperty (id, nullptr);

            if (notify == juce::sendNotification)
                propertyTree.sendPropertyChangeMessage (id);

            return;
        }
    }

    propertyTree.setProperty (id, v, nullptr);
}

void ScriptComponentClass::applyScriptObjectProperty (const juce::Identifier& id, const juce::var& v, juce::NotificationType notify)
{
    if (id == baseIds[macroControl])
    {
        // Any text that is no entry of the list (a ninth macro, a number) means no macro too.
        const int position = getOptionsFor (id).indexOf (v.toString());
        macroIndex.store (position < 0 ? -2 : position - 1);
    }
    else if (id == baseIds[linkedTo])
    {
        removeFromLinkTarget();
        linkedComponent = nullptr;

        if (v.toString().isNotEmpty() && content != nullptr)
        {
            if (auto* target = content->getComponentWithName (juce::Identifier (v.toString())); target != nullptr && target != this)
            {
                linkedComponent = target->getWeakReference();
                target->linkedFollowers.addIfNotAlreadyThere (getWeakReference());
            }
        }

        updateLinkedProperties();

        if (auto* l = getLinkedComponent())
            setValue (l->getValue());
    }
    else if (id == baseIds[parentComponent])
    {
        if (content == nullptr || ! propertyTree.isValid())
            return;

        auto root = content->getContentProperties();

        if (v.toString().isNotEmpty())
        {
            auto node = findNodeWithId (root, v.toString());

            if (! node.isValid() || isDescendantOrSelf (node, propertyTree))
                return;

            if (propertyTree.getParent() != node)
            {
                propertyTree.getParent().removeChild (propertyTree, nullptr);
                node.appendChild (propertyTree, nullptr);
            }
        }
        else if (propertyTree.getParent() != root)
        {
            propertyTree.getParent().removeChild (propertyTree, nullptr);
            root.appendChild (propertyTree, nullptr);
        }
    }
    else if (id == baseIds[processorId])
    {
        const auto processorName = v.toString();

        if (processorName.isEmpty() || processorName == " ")
        {
            connectedProcessor = nullptr;
            applyScriptObjectProperty (baseIds[parameterId], "", juce::sendNotification);
        }
        else
        {
            auto* owner = content != nullptr ? content->getOwnerProcessor() : nullptr;
            auto* mc = owner != nullptr ? owner->getMainController() : nullptr;
            auto* found = mc != nullptr ? ProcessorTreeOperations::findProcessorWithId (mc->getTreeRoot(), processorName) : nullptr;
            connectedProcessor = found;
        }
    }
    else if (id == baseIds[parameterId])
    {
        const auto parameterName = v.toString();

        if (parameterName.isEmpty())
            connectedParameterIndex.store (noParameter);
        else if (parameterName == "Intensity")
            connectedParameterIndex.store (intensityParameter);
        else if (parameterName == "Bypass")
            connectedParameterIndex.store (bypassedParameter);
        else if (parameterName == "Enabled")
            connectedParameterIndex.store (enabledParameter);
        else
            connectedParameterIndex.store (ProcessorTreeOperations::getParameterIndexForIdentifier (
                getConnectedProcessor(), juce::Identifier (parameterName)));
    }

    setScriptObjectPropertyByIndex (getPropertyIndex (id), v, notify);
}

void ScriptComponentClass::setScriptObjectProperty (const juce::Identifier& id, const juce::var& v)
{
    if (! defaultValues.contains (id))
        return; // "the property does not exist"

    const bool duringInit = content != nullptr && content->allowsCreation();
    applyScriptObjectProperty (id, v, duringInit ? juce::dontSendNotification : juce::sendNotification);
}

void ScriptComponentClass::applyJsonProperties (const juce::var& object)
{
    auto* o = object.getDynamicObject();

    if (o == nullptr)
        return;

    for (auto& id : propertyIds)
        if (o->hasProperty (id))
            applyScriptObjectProperty (id, o->getProperty (id), juce::sendNotification);
}

void ScriptComponentClass::initPropertyFromTreeOrDefault (int index)
{
    const auto id = getPropertyId (index);
    applyScriptObjectProperty (id, getScriptObjectPropertyById (id), juce::dontSendNotification);
}

juce::StringArray ScriptComponentClass::getOptionsFor (const juce::Identifier& id) const
{
    juce::StringArray options;

    if (id == baseIds[macroControl])
    {
        options.add ("No MacroControl");

        for (int i = 1; i <= 8; ++i)
            options.add ("Macro " + juce::String (i));
    }
    else if (id == baseIds[parentComponent] || id == baseIds[linkedTo])
    {
        options.add ("");

        if (content != nullptr)
        {
            for (int i = 0; i < content->getNumComponents(); ++i)
            {
                auto* c = content->getComponent (i);

                if (c == this)
                    break;

                if (c != nullptr && (id == baseIds[parentComponent] || c->getObjectName() == getObjectName()))
                    options.add (c->getName().toString());
            }
        }
    }

    return options;
}

void ScriptComponentClass::updateLinkedProperties()
{
    static const juce::Identifier linkedIds[] = { "min", "max", "saveInPreset", "macroControl", "isPluginParameter",
                                                  "pluginParameterName", "isMetaParameter", "processorId", "parameterId" };

    if (auto* l = getLinkedComponent())
    {
        auto* o = new juce::DynamicObject();
        juce::var holder (o);
        o->setProperty ("min", l->getScriptObjectPropertyById ("min"));
        o->setProperty ("max", l->getScriptObjectPropertyById ("max"));
        o->setProperty ("saveInPreset", false);
        o->setProperty ("macroControl", -1);
        o->setProperty ("isPluginParameter", false);
        o->setProperty ("pluginParameterName", "");
        o->setProperty ("isMetaParameter", false);
        o->setProperty ("processorId", "");
        o->setProperty ("parameterId", "");
        applyJsonProperties (holder);

        for (auto& id : linkedIds)
            deactivatedProperties.addIfNotAlreadyThere (id);
    }
    else
    {
        for (auto& id : linkedIds)
            deactivatedProperties.removeAllInstancesOf (id);

        deactivatedProperties.addIfNotAlreadyThere ("isPluginParameter");
    }
}

void ScriptComponentClass::removeFromLinkTarget()
{
    if (auto* l = getLinkedComponent())
        l->linkedFollowers.removeAllInstancesOf (getWeakReference());
}

juce::var ScriptComponentClass::getValue() const
{
    SimpleReadWriteLock::ScopedReadLock sl (valueLock);
    return value;
}

void ScriptComponentClass::setValue (const juce::var& newValue)
{
    {
        const bool entered = valueLock.enterWrite();
        value = newValue;

        if (entered)
            valueLock.exitWrite();
    }

    for (auto& f : linkedFollowers)
        if (auto* follower = fromWeak (f))
            follower->setValue (newValue);
}

float ScriptComponentClass::getValueAsFloat() const
{
    const auto v = getValue();
    return v.isDouble() || v.isInt() || v.isInt64() || v.isBool() ? (float) v : 1.0f;
}

void ScriptComponentClass::changed()
{
    if (content == nullptr || ! content->isInitialised())
        return;

    if (auto* p = content->getScriptingContentProcessor())
        p->controlCallback (this, getValue());
}

void ScriptComponentClass::setControlCallback (const juce::var& f)
{
    using Inline = OvraJavascriptEngine::RootObject::InlineFunction::Object;

    if (auto* inlineFunction = dynamic_cast<Inline*> (f.getObject()))
    {
        if (inlineFunction->parameterNames.size() == 2)
            customControlCallback = f;

        // Otherwise: "Control Callback function must have 2 parameters: component and value".
        return;
    }

    if (f.isUndefined() || f.isVoid())
        customControlCallback = juce::var();

    // Anything else: "Control Callback function must be a inline function".
}

Processor* ScriptComponentClass::getConnectedProcessor() const
{
    return dynamic_cast<Processor*> (connectedProcessor.get());
}

ScriptComponentClass* ScriptComponentClass::getLinkedComponent() const
{
    return fromWeak (linkedComponent);
}

bool ScriptComponentClass::hasParentComponent() const
{
    return propertyTree.getParent().hasType ("Component");
}

ScriptComponentClass* ScriptComponentClass::getParentScriptComponent() const
{
    if (! hasParentComponent() || content == nullptr)
        return nullptr;

    return content->getComponentWithName (juce::Identifier (propertyTree.getParent().getProperty ("id").toString()));
}

juce::ValueTree ScriptComponentClass::exportAsValueTree() const
{
    juce::ValueTree v ("Control");
    v.setProperty ("type", getObjectName().toString(), nullptr);
    v.setProperty ("id", componentName.toString(), nullptr);

    const auto current = getValue();

    if (current.isObject() || current.isArray())
        v.setProperty ("value", "JSON" + juce::JSON::toString (current, true, 15), nullptr);
    else
        v.setProperty ("value", current, nullptr);

    return v;
}

void ScriptComponentClass::restoreFromValueTree (const juce::ValueTree& v)
{
    const auto stored = v.hasProperty ("value") ? v.getProperty ("value") : juce::var::undefined();
    setValue (Content::valueFromSavedState (stored, getObjectName() == juce::Identifier ("ScriptLabel")));
}

void ScriptComponentClass::prepareForRecompile()
{
    setControlCallback (juce::var());
}

void ScriptComponentClass::registerScriptMethods()
{
    addFunction ("set", [] (ApiClass* a, juce::var id, juce::var v) -> juce::var
                 {
                     componentOf (a)->setScriptObjectProperty (juce::Identifier (id.toString()), v);
                     return juce::var::undefined();
                 });
    addFunction ("get", [] (ApiClass* a, juce::var id) -> juce::var
                 { return componentOf (a)->getScriptObjectPropertyById (juce::Identifier (id.toString())); });
    addFunction ("getValue", [] (ApiClass* a) -> juce::var { return componentOf (a)->getValue(); });
    addFunction ("setValue", [] (ApiClass* a, juce::var v) -> juce::var
                 {
                     componentOf (a)->setValue (v);
                     return juce::var::undefined();
                 });
    addFunction ("setValueNormalized", [] (ApiClass* a, juce::var v) -> juce::var
                 {
                     componentOf (a)->setValue ((double) v);
                     return juce::var::undefined();
                 });
    addFunction ("getValueNormalized", [] (ApiClass* a) -> juce::var { return (double) componentOf (a)->getValue(); });
    addFunction ("setColour", [] (ApiClass* a, juce::var id, juce::var colour) -> juce::var
                 {
                     const int i = (int) id;

                     if (juce::isPositiveAndBelow (i, 4))
                         componentOf (a)->propertyTree.setProperty (baseIds[bgColour + i], (juce::int64) (juce::int32) (juce::int64) colour, nullptr);

                     return juce::var::undefined();
                 });
    addFunction ("setPosition", [] (ApiClass* a, juce::var px, juce::var py, juce::var pw, juce::var ph) -> juce::var
                 {
                     auto& t = componentOf (a)->propertyTree;
                     t.setProperty (baseIds[x], (int) px, nullptr);
                     t.setProperty (baseIds[y], (int) py, nullptr);
                     t.setProperty (baseIds[width], (int) pw, nullptr);
                     t.setProperty (baseIds[height], (int) ph, nullptr);
                     return juce::var::undefined();
                 });
    addFunction ("setTooltip", [] (ApiClass* a, juce::var t) -> juce::var
                 {
                     componentOf (a)->setScriptObjectPropertyByIndex (tooltip, t.toString(), juce::dontSendNotification);
                     return juce::var::undefined();
                 });
    addFunction ("showControl", [] (ApiClass* a, juce::var b) -> juce::var
                 {
                     componentOf (a)->applyScriptObjectProperty (baseIds[visible], (bool) b, juce::sendNotification);
                     return juce::var::undefined();
                 });
    addFunction ("addToMacroControl", [] (ApiClass* a, juce::var i) -> juce::var
                 {
                     componentOf (a)->setMacroIndex ((int) i);
                     return juce::var::undefined();
                 });
    addFunction ("getWidth", [] (ApiClass* a) -> juce::var { return (int) componentOf (a)->getScriptObjectProperty (width); });
    addFunction ("getHeight", [] (ApiClass* a) -> juce::var { return (int) componentOf (a)->getScriptObjectProperty (height); });
    addFunction ("changed", [] (ApiClass* a) -> juce::var
                 {
                     componentOf (a)->changed();
                     return juce::var::undefined();
                 });
    addFunction ("getGlobalPositionX", [] (ApiClass* a) -> juce::var
                 {
                     int sum = 0;

                     for (auto* c = componentOf (a); c != nullptr; c = c->getParentScriptComponent())
                         sum += (int) c->getScriptObjectProperty (x);

                     return sum;
                 });
    addFunction ("getGlobalPositionY", [] (ApiClass* a) -> juce::var
                 {
                     int sum = 0;

                     for (auto* c = componentOf (a); c != nullptr; c = c->getParentScriptComponent())
                         sum += (int) c->getScriptObjectProperty (y);

                     return sum;
                 });
    addFunction ("setControlCallback", [] (ApiClass* a, juce::var f) -> juce::var
                 {
                     componentOf (a)->setControlCallback (f);
                     return juce::var::undefined();
                 });
    addFunction ("getAllProperties", [] (ApiClass* a) -> juce::var
                 {
                     juce::Array<juce::var> names;

                     for (auto& id : componentOf (a)->propertyIds)
                         if (! componentOf (a)->deactivatedProperties.contains (id))
                             names.add (id.toString());

                     return names;
                 });
}
} // namespace ovra
