#pragma once

#include "scripting/components/ScriptingContent.h"
#include "vq_core/threading/Dispatchable.h"

#include <atomic>

namespace ovra
{
class Processor;

/** Base of every interface component a script creates. Every component carries an ordered table of
    named properties (index = position, ids only ever appended by the type constructors), each with
    a default; a property that differs from its default is stored in the component's node of the
    content's property tree. Scripts use the table through "set" and "get"; the content, the script
    processor and the state use the value, the control callback and the connections (a macro
    control, a processor parameter, a linked component).

    Properties are read and written under the script lock (script calls, the compile, the control
    routing of the processor). The value has a lock of its own: any thread may read it, and a
    reader gets either the old or the new value, whole. */
class ScriptingApi::Content::ScriptComponent : public ConstScriptingObject,
                                               public RestorableObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ScriptComponent>;

    /** A weak reference that a queued job may hold; resolve it under the script lock. */
    using WeakPtr = juce::WeakReference<ConstScriptingObject>;

    /** The base property ids, in index order. */
    enum Properties
    {
        text = 0,
        visible,
        enabled,
        x,
        y,
        width,
        height,
        min,
        max,
        defaultValue,
        tooltip,
        bgColour,
        itemColour,
        itemColour2,
        textColour,
        macroControl,
        saveInPreset,
        isPluginParameter,
        pluginParameterName,
        isMetaParameter,
        linkedTo,
        useUndoManager,
        parentComponent,
        processorId,
        parameterId,
        numBaseProperties
    };

    /** Parameter indexes of a processor connection that are no attribute. */
    enum SpecialParameters
    {
        noParameter = -1,
        intensityParameter = -2,
        bypassedParameter = -3,
        enabledParameter = -4
    };

    ScriptComponent (ProcessorWithScriptingContent* processor, Content* content, const juce::Identifier& name,
                     int x, int y, int width, int height);
    ~ScriptComponent() override;

    static ScriptComponent* fromWeak (const WeakPtr& w) noexcept { return static_cast<ScriptComponent*> (w.get()); }
    WeakPtr getWeakReference() { return WeakPtr (this); }

    const juce::Identifier& getName() const noexcept { return componentName; }
    Content* getContent() const noexcept { return content; }
    bool objectExists() const override { return true; }

    // --------------------------------------------------------------------------- properties

    juce::Identifier getPropertyId (int index) const;
    int getNumPropertyIds() const noexcept { return propertyIds.size(); }
    int getPropertyIndex (const juce::Identifier& id) const noexcept { return propertyIds.indexOf (id); }

    /** The tree's value, else the default, else void. */
    juce::var getScriptObjectPropertyById (const juce::Identifier& id) const;
    juce::var getScriptObjectProperty (int index) const { return getScriptObjectPropertyById (getPropertyId (index)); }

    void setDefaultValue (int index, const juce::var& value);

    /** Stores without side effects: a value equal to the default (positions aside) is removed. */
    void setScriptObjectPropertyByIndex (int index, const juce::var& value, juce::NotificationType notify);

    /** The side effects of a property (connections, links, parents), then storing. */
    virtual void applyScriptObjectProperty (const juce::Identifier& id, const juce::var& value, juce::NotificationType notify);

    /** The script method "set": refused for ids without a default. */
    void setScriptObjectProperty (const juce::Identifier& id, const juce::var& value);

    void applyJsonProperties (const juce::var& object);

    juce::ValueTree getPropertyTree() const { return propertyTree; }
    juce::StringArray getOptionsFor (const juce::Identifier& id) const;

    // --------------------------------------------------------------------------- value

    juce::var getValue() const;

    /** Stores the value and passes it on to the components linked to this one. Runs no callback. */
    virtual void setValue (const juce::var& newValue);

    virtual void resetToDefaultValue() { setValue (0); }

    /** The value as a number (1.0 when it is none). */
    float getValueAsFloat() const;

    /** Whether the value can be a host parameter (sliders, buttons, combo boxes, panels). */
    virtual bool canBeHostParameter() const { return false; }

    /** Runs the processor's control callback with the current value, once onInit has finished. */
    void changed();

    // --------------------------------------------------------------------------- connections

    /** The custom control callback (an inline function with two parameters), or void. */
    juce::var getCustomControlCallback() const { return customControlCallback; }
    void setControlCallback (const juce::var& f);

    int getMacroIndex() const noexcept { return macroIndex.load(); }
    void setMacroIndex (int index) noexcept { macroIndex.store (index); }

    /** Set while the component drives its macro control, so the macro setting it back does not
        recurse. */
    bool isMacroRecursionActive() const noexcept { return macroRecursion.load(); }
    void setMacroRecursion (bool active) noexcept { macroRecursion.store (active); }

    Processor* getConnectedProcessor() const;
    int getConnectedParameterIndex() const noexcept { return connectedParameterIndex.load(); }

    /** The component this one follows, or null. */
    ScriptComponent* getLinkedComponent() const;

    bool hasParentComponent() const;
    ScriptComponent* getParentScriptComponent() const;

    // --------------------------------------------------------------------------- state

    /** "Control" with "type", "id" and "value" (objects and arrays as "JSON" + text). */
    juce::ValueTree exportAsValueTree() const override;

    /** Restores the value (the stored-value rule) without callbacks. */
    void restoreFromValueTree (const juce::ValueTree& v) override;

    /** Before a recompile: the control callback is cleared. */
    virtual void prepareForRecompile();

protected:
    /** For type constructors: appends a property id with its default. */
    void addProperty (const juce::Identifier& id, const juce::var& defaultValue);

    /** Applies the stored or default value of a property with its side effects. */
    void initPropertyFromTreeOrDefault (int index);

    juce::Array<juce::Identifier> deactivatedProperties;

private:
    void registerScriptMethods();
    void updateLinkedProperties();
    void removeFromLinkTarget();

    const juce::Identifier componentName;
    Content* content;
    juce::Array<juce::Identifier> propertyIds;
    bool removeDefaults = true;
    juce::ValueTree propertyTree;
    juce::NamedValueSet defaultValues;

    mutable SimpleReadWriteLock valueLock;
    juce::var value { 0.0 };

    WeakPtr linkedComponent;
    juce::Array<WeakPtr> linkedFollowers;
    juce::var customControlCallback;
    juce::WeakReference<Dispatchable> connectedProcessor;
    std::atomic<int> connectedParameterIndex { noParameter };
    std::atomic<int> macroIndex { -1 };
    std::atomic<bool> macroRecursion { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScriptComponent)
};
} // namespace ovra
