#pragma once

#include "scripting/components/ValueTreeUpdateWatcher.h"
#include "scripting/engine/OvraJavascriptEngine.h"
#include "scripting/engine/ScriptingObject.h"
#include "vq_core/data/RestorableObject.h"
#include "vq_core/data/SimpleReadWriteLock.h"
#include "vq_core/notification/updaters/UpdateDispatcher.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <utility>
#include <vector>

namespace ovra
{
class ProcessorWithScriptingContent;

namespace ScriptingApi
{
/** The interface script's model of the plug-in interface, reached by scripts as "Content": the
    components the script creates (in creation order; the index is the position), the property tree
    "ContentProperties" with one "Component" node per component (nested as the components are), the
    interface size and name, and the saved control values.

    Owned (reference-counted) by its processor for the processor's whole life; a recompile keeps
    the components, clears their callbacks and lets the new onInit find them again by name.
    Components are created only while onInit runs, under the script lock. The component list is
    changed under its own read-write lock, so other threads (a host reading a parameter) may look
    a component up at any time; they never wait for it. */
class Content : public juce::DynamicObject,
                public ScriptingObject,
                public RestorableObject,
                public OvraJavascriptEngine::ComponentContent,
                public ValueTreeUpdateWatcher::Listener
{
public:
    class ScriptComponent;
    class PluginParameterConnector;
    class ScriptSlider;
    class ScriptButton;
    class ScriptComboBox;
    class ScriptLabel;
    class ScriptTable;
    class ScriptSliderPack;
    class ScriptImage;
    class ScriptPanel;
    class ScriptedViewport;
    class ScriptAudioWaveform;
    class ScriptFloatingTile;

    /** Whoever must learn that the component list was rebuilt (the interface component). Told on
        the message thread. */
    class RebuildListener
    {
    public:
        virtual ~RebuildListener() = default;
        virtual void contentWasRebuilt() = 0;
        virtual void contentRebuildStateChanged (bool /*isRebuilding*/) {}

        JUCE_DECLARE_WEAK_REFERENCEABLE (RebuildListener)
    };

    using Ptr = juce::ReferenceCountedObjectPtr<Content>;

    static constexpr int maxWidth = 1280;
    static constexpr int maxHeight = 800;

    explicit Content (ProcessorWithScriptingContent* processor);
    ~Content() override;

    ProcessorWithScriptingContent* getScriptingContentProcessor() const noexcept { return processor; }

    // ------------------------------------------------------------------------------ components

    /** The component at that index, or null. Any thread (readers never wait: while the list is
        being changed the answer is null). */
    ScriptComponent* getComponent (int index) const;
    int getNumComponents() const;

    /** The value of component index as a number, read while the list cannot change; the fallback
        when there is no such component or the list is being changed. Any thread, never waits. */
    float getComponentValueAsFloat (int index, float fallback) const;

    /** The name of component index, or the empty identifier. Any thread, never waits. */
    juce::Identifier getComponentName (int index) const;

    /** The first component of that name, or null. */
    ScriptComponent* getComponentWithName (const juce::Identifier& name) const;
    int getComponentIndex (const ScriptComponent* c) const;
    int getComponentIndex (const juce::Identifier& name) const;

    /** Every component whose name contains a match of the regular expression (ECMAScript), in
        list order; an invalid expression gives none. */
    juce::Array<juce::var> getAllComponents (const juce::String& regex) const;

    /** The add-methods: while onInit runs, the existing component of that name (moved to x, y;
        null when it has another type) or a new one with its node appended to the property tree and
        the processor's saved value for its name applied. Null after onInit. */
    ScriptComponent* addComponent (const juce::Identifier& typeName, const juce::Identifier& name, int x, int y);

    /** Gives the last component of the list the processor's saved value for the name, if any. */
    void restoreSavedValue (const juce::Identifier& name);

    // The engine's teardown prepares every component for the recompile before its tables go.
    int getNumComponentsToPrepare() const override { return getNumComponents(); }
    juce::var getComponentToPrepare (int index) const override;
    void prepareComponentForRecompile (const juce::var& component) override;

    // ------------------------------------------------------------------------------ compile cycle

    /** Start of an onInit run: components may be created and the size changed; the property
        tree is no longer watched. */
    void beginInitialization();

    /** End of an onInit run: creation refused from now on; the content counts as initialised and
        watches the shape of its property tree. */
    void endInitialization();

    /** Before a compile, a rebuild or a change of the property tree: the content is no longer
        initialised and every component loses its control callback. */
    void resetComponentsForRecompile();

    /** Replaces every component by one built from the property tree; values saved in presets
        survive. Takes the script lock. The rebuild listeners are told on the message thread (at
        once when the rebuild runs there). */
    void rebuildComponentListFromValueTree();

    void addRebuildListener (RebuildListener* l) { rebuildListeners.addIfNotAlreadyThere (l); }
    void removeRebuildListener (RebuildListener* l) { rebuildListeners.removeAllInstancesOf (l); }

    /** The content's dispatcher of widget refreshes and deferred control callbacks; it runs (30 ms,
        message thread) once the processor is the front interface. */
    UpdateDispatcher* getUpdateDispatcher() const noexcept { return updateDispatcher.get(); }

    /** Sets the size (without limits) and, when the processor can be the front interface, makes it
        the front interface and starts the update dispatcher. */
    void makeFrontInterface (int newWidth, int newHeight);

    /** The size for a device type ("Desktop" 1024 x 768 ...; 0 x 0 for an unknown one). */
    static juce::Point<int> getFullScreenSize (int deviceType);

    /** Remembers a panel shown as a popup (closeOthers: the list holds only this one after). */
    void addPanelPopup (ScriptPanel* panel, bool closeOthers);
    int getNumPopupPanels() const noexcept { return popupPanels.size(); }

    bool isInitialised() const noexcept { return initialised.load(); }
    bool allowsCreation() const noexcept { return allowCreation.load(); }

    // ------------------------------------------------------------------------------ property tree

    /** The tree "ContentProperties" (shared with the processor's interface data). */
    juce::ValueTree getContentProperties() const { return contentPropertyData; }

    /** Makes the given tree the property tree (the processor's interface data for a device). */
    void setContentProperties (const juce::ValueTree& newTree) { contentPropertyData = newTree; }

    /** The first node, depth first, whose "id" equals the name; an invalid tree when none. */
    juce::ValueTree getValueTreeForComponent (const juce::Identifier& name) const;

    /** sanitizeNumericProperties (ui/floating_tiles/StoredValueConversions.h): every numeric
        component property of the tree and its children becomes a number held as a double, 0 for
        one that is zero, subnormal, infinite or NaN in single precision. */
    static void sanitizeNumberProperties (juce::ValueTree tree);

    // ------------------------------------------------------------------------------ state

    /** "Content" with one "Control" child per component saved in presets. */
    juce::ValueTree exportAsValueTree() const override;

    /** Values only, no callbacks: saved components get their stored value, the others of them
        their default. */
    void restoreFromValueTree (const juce::ValueTree& state) override;

    /** Values, control callbacks and macro values of every component saved in presets. A macro
        of a component whose "min" equals its "max" receives 0. */
    void restoreAllControlsFromPreset (const juce::ValueTree& state);

    /** The same with the state stored for this processor under the file name in the file
        handler's preset collection; when there is none every saved control is reset to its
        default (and its callback runs). */
    void restoreAllControlsFromPreset (const juce::String& fileName);

    /** Writes the control values of this processor into a preset file of the user-preset folder
        (root "Preset", one content state with "Processor" per processor). An entry this
        processor has in the file already is replaced; the others stay. Refused, with a console
        message and nothing written, for an absolute path, a name that leaves the folder and an
        existing file that is no readable XML. The file is written through a temporary file, so
        a failed write leaves the old one as it was. Not on the audio thread. */
    juce::Result storeAllControlsAsPreset (const juce::String& fileName, const juce::ValueTree& automationData = {});

    /** The preset file a name stands for: inside the user-preset folder, or a failure. */
    juce::File getPresetFile (const juce::String& fileName, juce::Result& result) const;

    /** restoreStoredValue (ui/floating_tiles/StoredValueConversions.h): "JSON..." texts are
        parsed, labels keep texts, everything else becomes a single-precision number held as a
        double. */
    static juce::var valueFromSavedState (const juce::var& v, bool isLabel);

    /** Ok unless the value a stored control value turns into is a number that is not finite
        (NaN, an infinity, or beyond single precision): then the reason, naming the control. Such a
        value never replaces the control's value, so the sound and the next saved state keep the
        value the control had. */
    static juce::Result checkRestoredValue (const juce::Identifier& controlName, const juce::var& restored);

    /** The "JSON" values of a stored control state as read, by the control's id. */
    using ReadValues = std::vector<std::pair<juce::String, juce::var>>;

    /** Ok when every "JSON" value among the children of a stored control state can be read;
        otherwise the reason, naming the control. The values read go to read when it is given, so
        that a restore reads each (megabytes in some states) once less. */
    static juce::Result checkSavedValues (const juce::ValueTree& state, ReadValues* read = nullptr);

    int getContentWidth() const noexcept { return width; }
    int getContentHeight() const noexcept { return height; }
    const juce::String& getContentName() const noexcept { return name; }
    const juce::String& getContentTooltip() const noexcept { return tooltip; }
    const juce::var& getValuePopupData() const noexcept { return valuePopupData; }
    bool usesHighResolutionForPanels() const noexcept { return useHighResolutionForPanels; }

    /** The processor of this content, as a processor (null when it is none). */
    Processor* getOwnerProcessor() const;

private:
    /** Sends the rebuild message from the message thread. */
    struct AsyncRebuildMessageBroadcaster : public juce::AsyncUpdater
    {
        explicit AsyncRebuildMessageBroadcaster (Content& c) : owner (c) {}
        ~AsyncRebuildMessageBroadcaster() override { cancelPendingUpdate(); }
        void handleAsyncUpdate() override { owner.sendRebuildMessage(); }
        Content& owner;
    };

    // The shape of the tree changed: the interface side rebuilds on its own notice.
    void valueTreeNeedsUpdate() override {}

    void sendRebuildMessage();

    /** Tells the rebuild listeners that the components are about to be made again (true) or are
        made (false): at once on the message thread, else posted to it in order. */
    void sendRebuildStateMessage (bool isRebuilding);
    void clearEditSelection();
    void registerScriptMethods();
    void addComponentsFromValueTree (const juce::ValueTree& node);
    ScriptComponent* createComponent (const juce::Identifier& typeName, const juce::Identifier& name, int x, int y,
                                      int w = 0, int h = 0);

    ProcessorWithScriptingContent* processor;
    std::atomic<bool> rebuilding { false };
    std::unique_ptr<UpdateDispatcher> updateDispatcher;
    juce::ReferenceCountedArray<ScriptComponent> popupPanels;
    std::atomic<bool> initialised { false };
    juce::Array<juce::WeakReference<RebuildListener>> rebuildListeners;
    juce::var valuePopupData;
    bool useHighResolutionForPanels = false;
    juce::ValueTree contentPropertyData { "ContentProperties" };
    std::unique_ptr<ValueTreeUpdateWatcher> updateWatcher;
    std::atomic<bool> allowCreation { true };
    int width = 600;
    int height = 50;
    juce::ReferenceCountedArray<ScriptComponent> components;
    juce::String name;
    juce::String tooltip;
    AsyncRebuildMessageBroadcaster rebuildBroadcaster { *this };
    mutable SimpleReadWriteLock componentLock;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Content)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Content)
};
} // namespace ScriptingApi
} // namespace ovra
