#pragma once

#include "scripting/engine/OvraJavascriptEngine.h"
#include "scripting/engine/ScriptingObject.h"
#include "vq_core/data/RestorableObject.h"
#include "vq_core/data/SimpleReadWriteLock.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>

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
                public OvraJavascriptEngine::ComponentContent
{
public:
    class ScriptComponent;
    class ScriptSlider;
    class ScriptButton;
    class ScriptComboBox;
    class ScriptLabel;
    class ScriptPanel;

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

    /** The add-methods: while onInit runs, the existing component of that name (moved to x, y;
        null when it has another type) or a new one with its node appended to the property tree and
        the processor's saved value for its name applied. Null after onInit. */
    ScriptComponent* addComponent (const juce::Identifier& typeName, const juce::Identifier& name, int x, int y);

    // The engine's teardown prepares every component for the recompile before its tables go.
    int getNumComponentsToPrepare() const override { return getNumComponents(); }
    juce::var getComponentToPrepare (int index) const override;
    void prepareComponentForRecompile (const juce::var& component) override;

    // ------------------------------------------------------------------------------ compile cycle

    /** Start of an onInit run: components may be created and the size changed. */
    void beginInitialization() noexcept { allowCreation.store (true); }

    /** End of an onInit run: creation refused from now on; the content counts as initialised. */
    void endInitialization() noexcept;

    /** Before a compile, a rebuild or a change of the property tree: the content is no longer
        initialised and every component loses its control callback. */
    void resetComponentsForRecompile();

    /** Replaces every component by one built from the property tree; values saved in presets
        survive. Takes the script lock. */
    void rebuildComponentListFromValueTree();

    bool isInitialised() const noexcept { return initialised.load(); }
    bool allowsCreation() const noexcept { return allowCreation.load(); }

    // ------------------------------------------------------------------------------ property tree

    /** The tree "ContentProperties" (shared with the processor's interface data). */
    juce::ValueTree getContentProperties() const { return contentPropertyData; }

    /** Makes the given tree the property tree (the processor's interface data for a device). */
    void setContentProperties (const juce::ValueTree& newTree) { contentPropertyData = newTree; }

    /** The first node, depth first, whose "id" equals the name; an invalid tree when none. */
    juce::ValueTree getValueTreeForComponent (const juce::Identifier& name) const;

    /** Makes every numeric component property of the tree and its children a single-precision
        number held as a double; values that are not finite or are subnormal become 0. */
    static void sanitizeNumberProperties (juce::ValueTree tree);

    // ------------------------------------------------------------------------------ state

    /** "Content" with one "Control" child per component saved in presets. */
    juce::ValueTree exportAsValueTree() const override;

    /** Values only, no callbacks: saved components get their stored value, the others of them
        their default. */
    void restoreFromValueTree (const juce::ValueTree& state) override;

    /** Values, control callbacks and macro values of every component saved in presets. */
    void restoreAllControlsFromPreset (const juce::ValueTree& state);

    /** The rule for stored values: "JSON..." texts are parsed, labels keep texts, everything else
        becomes a single-precision number held as a double. */
    static juce::var valueFromSavedState (const juce::var& v, bool isLabel);

    int getContentWidth() const noexcept { return width; }
    int getContentHeight() const noexcept { return height; }
    const juce::String& getContentName() const noexcept { return name; }

    /** The processor of this content, as a processor (null when it is none). */
    Processor* getOwnerProcessor() const;

private:
    void registerScriptMethods();
    void addComponentsFromValueTree (const juce::ValueTree& node);
    ScriptComponent* createComponent (const juce::Identifier& typeName, const juce::Identifier& name, int x, int y);

    ProcessorWithScriptingContent* processor;
    std::atomic<bool> rebuilding { false };
    std::atomic<bool> initialised { false };
    juce::ValueTree contentPropertyData { "ContentProperties" };
    std::atomic<bool> allowCreation { true };
    int width = 600;
    int height = 50;
    juce::ReferenceCountedArray<ScriptComponent> components;
    juce::String name;
    mutable SimpleReadWriteLock componentLock;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Content)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Content)
};
} // namespace ScriptingApi
} // namespace ovra
