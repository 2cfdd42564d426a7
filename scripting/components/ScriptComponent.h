#pragma once

#include "scripting/components/ScriptingContent.h"
#include "scripting/engine/AssignableObject.h"
#include "vq_core/notification/broadcasters/SafeChangeBroadcaster.h"
#include "vq_core/notification/updaters/UpdateDispatcher.h"
#include "vq_core/threading/Dispatchable.h"

#include <atomic>

namespace ovra
{
class MainController;
class Processor;
class ScriptContentComponent;
class ScriptCreatedComponentWrapper;

/** Base of every interface component a script creates. Every component carries an ordered table of
    named properties (index = position, ids only ever appended by the type constructors), each with
    a default; a property that differs from its default is stored in the component's node of the
    content's property tree. Scripts use the table through "set", "get" and subscripts; the
    content, the script processor and the state use the value, the control callback and the
    connections (a macro control, a processor parameter, a linked component).

    Properties are read and written under the script lock (script calls, the compile, the control
    routing of the processor). The value has a spin lock of its own: any thread may read it, and a
    reader gets either the old or the new value, whole. A value change reaches the widgets as one
    change message on the next tick of the content's update dispatcher (message thread). */
class ScriptingApi::Content::ScriptComponent : public RestorableObject,
                                               public ConstScriptingObject,
                                               public AssignableObject,
                                               public SafeChangeBroadcaster,
                                               public UpdateDispatcher::Listener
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

    /** The stacking order of a widget among its siblings. */
    enum class ZLevel
    {
        Back = 0,
        Default,
        Front,
        AlwaysOnTop
    };

    /** The kinds of property editor an interface designer offers. */
    enum PropertyEditorKind
    {
        ToggleEditor = 0,
        ColourEditor,
        SliderEditor,
        ChoiceEditor,
        TextBlockEditor,
        NoEditor,
        FileEditor,
        DataEditor
    };

    /** Told on the thread that calls "setZLevel". */
    class ZLevelListener
    {
    public:
        virtual ~ZLevelListener() = default;
        virtual void zLevelChanged (int newLevel) = 0;
        JUCE_DECLARE_WEAK_REFERENCEABLE (ZLevelListener)
    };

    /** Told on the message thread when a child component was added or removed. */
    class SubComponentListener
    {
    public:
        virtual ~SubComponentListener() = default;
        virtual void subComponentAdded (ScriptComponent* child) = 0;
        virtual void subComponentRemoved (ScriptComponent* child) = 0;
        JUCE_DECLARE_WEAK_REFERENCEABLE (SubComponentListener)
    };

    /** A value change that the control undo manager can take back: sets the attribute of the
        processor (a script processor: that component's value, with its control callback). */
    class UndoableControlEvent : public juce::UndoableAction
    {
    public:
        UndoableControlEvent (Processor* p, int index, float newValue, float oldValue);

        bool perform() override { return apply (newValue); }
        bool undo() override { return apply (oldValue); }

    private:
        bool apply (float v);

        juce::WeakReference<Processor> processor;
        const int parameterIndex;
        const float newValue, oldValue;
    };

    ScriptComponent (ProcessorWithScriptingContent* processor, Content* content, const juce::Identifier& name,
                     int x, int y, int width, int height, int numConstants = 0);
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

    static bool isPositionProperty (const juce::Identifier& id);

    /** The tree's value, else the default, else void. */
    virtual juce::var getScriptObjectPropertyById (const juce::Identifier& id) const;
    juce::var getScriptObjectProperty (int index) const { return getScriptObjectPropertyById (getPropertyId (index)); }

    void setDefaultValue (int index, const juce::var& value);

    /** Stores without side effects: a value equal to the default (positions aside) is removed
        while default removal is on. Without notification a value already in the tree is replaced
        in place, telling no listener. */
    void setScriptObjectPropertyByIndex (int index, const juce::var& value, juce::NotificationType notify);

    /** The side effects of a property (connections, links, parents), then storing. */
    virtual void applyScriptObjectProperty (const juce::Identifier& id, const juce::var& value, juce::NotificationType notify);

    /** The script method "set": refused for ids without a default. */
    void setScriptObjectProperty (const juce::Identifier& id, const juce::var& value);

    /** Applies the members of an object that are property ids: the priority properties first,
        then the others in index order. */
    void applyJsonProperties (const juce::var& object);

    juce::ValueTree getPropertyTree() const { return propertyTree; }
    juce::Rectangle<int> getPosition() const;

    /** The choices a designer offers for a property (empty for a free property). */
    virtual juce::StringArray getOptionsFor (const juce::Identifier& id) const;

    /** The property names a script sees ("getAllProperties"): every id but the hidden ones. */
    juce::StringArray getAllPropertyNames() const;
    bool isPropertyDeactivated (const juce::Identifier& id) const { return deactivatedProperties.contains (id); }

    /** Files an id under one of the process-wide property-editor lists (once per kind; a slider
        registration stores its range again). */
    static void registerPropertyEditorType (int kind, const juce::Identifier& id, double min = 0.0, double max = 1.0, double step = 0.01);
    static bool hasPropertyEditorType (int kind, const juce::Identifier& id);
    static juce::Range<double> getSliderEditorRange (const juce::Identifier& id, double* step = nullptr);

    // Subscripts: the index is the position among the visible property ids; -1 does nothing.
    void assign (int index, juce::var newValue) override;
    juce::var getAssignedValue (int index) const override;
    int getCachedIndex (const juce::var& key) const override;

    // --------------------------------------------------------------------------- value

    /** Any thread; waits only while a writer assigns. */
    virtual juce::var getValue() const;

    /** Stores the value, passes it on to the components linked to this one and asks for a widget
        refresh. Runs no callback. Any thread. */
    virtual void setValue (const juce::var& newValue);

    virtual void setValueNormalized (double normalised) { setValue (normalised); }
    virtual double getValueNormalized() const { return (double) getValue(); }

    virtual void resetToDefaultValue() { setValue (0); }

    /** Sets the value through the control undo manager of the main controller. */
    void setValueWithUndo (const juce::var& newValue);

    /** The value as a number (1.0 when it is none). */
    float getValueAsFloat() const;

    /** Whether the value can be a host parameter (sliders, buttons, combo boxes, panels). */
    virtual bool canBeHostParameter() const { return false; }

    virtual bool isEnabled() const { return (bool) getScriptObjectProperty (enabled); }

    /** Sends the control callback once onInit has finished: at once on the scripting thread,
        otherwise on the next tick of the content's update dispatcher (several calls before it
        give one callback). */
    void changed();

    /** Whether a control callback waits for the dispatcher. */
    bool isControlCallbackPending() const noexcept { return callbackSender.pending.load(); }

    // --------------------------------------------------------------------------- connections

    /** The custom control callback (an inline function with two parameters), or void. */
    juce::var getCustomControlCallback() const { return customControlCallback; }
    void setControlCallback (const juce::var& f);

    int getMacroIndex() const noexcept { return macroIndex.load(); }

    /** Macros 0 to 7; anything else means no macro. */
    void setMacroIndex (int index) noexcept { macroIndex.store (juce::isPositiveAndBelow (index, 8) ? index : -1); }

    /** Set while the component drives its macro control, so the macro setting it back does not
        recurse. */
    bool isMacroRecursionActive() const noexcept { return macroRecursion.load(); }
    void setMacroRecursion (bool active) noexcept { macroRecursion.store (active); }

    Processor* getConnectedProcessor() const;
    int getConnectedParameterIndex() const noexcept { return connectedParameterIndex.load(); }

    /** The component this one follows, or null. */
    ScriptComponent* getLinkedComponent() const;
    int getNumLinkedFollowers() const noexcept { return linkedFollowers.size(); }

    bool hasParentComponent() const;
    ScriptComponent* getParentScriptComponent() const;
    virtual bool isVisibleWithParents (bool checkParents) const;
    int getGlobalPositionX() const;
    int getGlobalPositionY() const;

    void addSubComponentListener (SubComponentListener* l) { subComponentListeners.addIfNotAlreadyThere (l); }
    void removeSubComponentListener (SubComponentListener* l) { subComponentListeners.removeAllInstancesOf (l); }

    /** Tells the sub-component listeners later, on the message thread, when both still exist. */
    void sendSubComponentChangeMessage (ScriptComponent* child, bool wasAdded);

    void addZLevelListener (ZLevelListener* l) { zLevelListeners.addIfNotAlreadyThere (l); }
    void removeZLevelListener (ZLevelListener* l) { zLevelListeners.removeAllInstancesOf (l); }

    /** "Back", "Default", "Front", "AlwaysOnTop"; any other name gives -1. */
    void setZLevel (const juce::String& levelName);
    int getZLevel() const noexcept { return zLevel; }

    // --------------------------------------------------------------------------- state

    /** "Control" with "type", "id" and "value" (objects and arrays as "JSON" + text). */
    juce::ValueTree exportAsValueTree() const override;

    /** Restores the value (the stored-value rule) without callbacks. */
    void restoreFromValueTree (const juce::ValueTree& v) override;

    /** Before a recompile: a waiting control callback is dropped and the callback cleared. */
    virtual void prepareForRecompile();

    // --------------------------------------------------------------------------- interface

    /** A new wrapper that shows this component in the content component (owned by the caller);
        null for a type that has no control yet. Message thread. */
    virtual ScriptCreatedComponentWrapper* createComponentWrapper (ScriptContentComponent* /*contentComponent*/, int /*index*/)
    {
        return nullptr;
    }

    // --------------------------------------------------------------------------- debugging

    /** The value as text (the code editor's watch view). */
    juce::String getDebugValue() const override { return getValue().toString(); }
    juce::String getDebugName() const override { return componentName.toString(); }

    /** A double click on the component's record: it becomes the only component of its main
        controller's edit selection. */
    void doubleClickCallback (const juce::MouseEvent& e, juce::Component* componentToNotify) override;

    // --------------------------------------------------------------------------- shared lists

    /** The lines of a list text (items, popup menu items): split at line feeds, empty and
        all-blank lines dropped. */
    static juce::StringArray getLineList (const juce::String& text);

    /** The callback levels of a mouse-reporting widget, by name, in level order. */
    static const juce::StringArray& getMouseCallbackLevelNames();

    /** The designer's font names: "Default", "Oxygen", "Source Code Pro", the custom fonts of the
        main controller not yet listed, then every typeface of the system. */
    juce::StringArray getFontNameOptions() const;

    /** The styles the system has for the typeface of an "Arial" font of height 13. */
    static juce::StringArray getFontStyleOptions();

    /** The main controller of the content's processor, or null. */
    MainController* getMainControllerOfContent() const;

    /** Panels stop their timers here; nothing for the other types. */
    virtual void resetForRecompile() {}

    /** The properties a component takes over from the one it is linked to: (index, value) with an
        undefined value meaning the linked component's current one. */
    virtual juce::Array<std::pair<int, juce::var>> getLinkedPropertyValues() const;

    /** Takes the linked component's properties over and hides them, or shows them again. */
    void updateLinkedProperties();

protected:
    /** For type constructors: appends a property id with its default and, when kind is not
        NoEditor, its property-editor kind. */
    void addProperty (const juce::Identifier& id, const juce::var& defaultValue, int editorKind = NoEditor,
                      double min = 0.0, double max = 1.0, double step = 0.01);

    /** Applies the stored or default value of a property with its side effects (onlyMark: none). */
    void initPropertyFromTreeOrDefault (int index, bool onlyMark = false);

    /** Hides what the type does not support ("isPluginParameter" in the base). */
    virtual void deactivateUnsupportedProperties() { deactivatedProperties.addIfNotAlreadyThere ("isPluginParameter"); }

    void setRemoveDefaults (bool shouldRemove) noexcept { removeDefaults = shouldRemove; }

    /** Asks the dispatcher for a widget refresh without changing the value. */
    void requestUpdate() { triggerAsyncUpdate(); }

    /** Replaces the value under its lock and does nothing else: no widget message, no linked
        component, no callback. */
    void setValueQuietly (const juce::var& newValue);

    juce::Array<juce::Identifier> deactivatedProperties;
    juce::Array<juce::Identifier> priorityProperties;

private:
    /** Sends the control callback on the dispatcher's tick. */
    struct AsyncControlCallbackSender : public UpdateDispatcher::Listener
    {
        AsyncControlCallbackSender (UpdateDispatcher* d, ScriptComponent& c) : UpdateDispatcher::Listener (d), owner (c) {}
        void handleAsyncListenerCallback() override { send(); }
        void send();

        ScriptComponent& owner;
        std::atomic<bool> pending { false };
    };

    void handleAsyncListenerCallback() override { sendSynchronousChangeMessage(); }

    void registerScriptMethods();
    void removeFromLinkTarget();
    bool wouldCloseLinkCycle (const ScriptComponent* target) const;

    const juce::Identifier componentName;
    Content* content;
    juce::Array<juce::Identifier> propertyIds;
    bool removeDefaults = true;
    AsyncControlCallbackSender callbackSender;
    juce::ValueTree propertyTree;
    juce::Array<juce::WeakReference<SubComponentListener>> subComponentListeners;
    juce::Array<juce::WeakReference<ZLevelListener>> zLevelListeners;
    int zLevel = (int) ZLevel::Default;

    mutable SimpleReadWriteLock valueLock;
    juce::var value { 0.0 };

    WeakPtr linkedComponent;
    juce::Array<WeakPtr> linkedFollowers;
    juce::var customControlCallback;
    juce::NamedValueSet defaultValues;
    juce::WeakReference<Dispatchable> connectedProcessor;
    std::atomic<int> connectedParameterIndex { noParameter };
    std::atomic<int> macroIndex { -1 };
    std::atomic<bool> macroRecursion { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScriptComponent)
};
} // namespace ovra
