#pragma once

#include "scripting/components/ScriptingContent.h"
#include "scripting/components/controls/AsyncValueTreePropertyListener.h"
#include "scripting/components/wrappers/ValuePopup.h"
#include "ui/widgets/TableEditor.h"
#include "vq_core/notification/broadcasters/GlobalScriptCompileBroadcaster.h"
#include "vq_core/notification/broadcasters/SafeChangeListener.h"
#include "vq_core/processor/Processor.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ovra
{
class ProcessorWithScriptingContent;

/** The component that shows the interface of one script processor: one wrapper per script
    component, in the content's order (so wrapper index, component index and attribute index are
    one number), each control placed in its parent control and kept in step with the script. A
    recompile or rebuild deletes every control at once and shows a "Rebuilding..." curtain until
    the new controls are made; script panels shown as modal popups rise above a darkening overlay.

    Created by whoever shows the interface (the plug-in editor); message thread only. Compile and
    rebuild messages may come from other threads: they reach the message thread through the
    notifier. */
class ScriptContentComponent : public juce::Component,
                               public SafeChangeListener,
                               public GlobalScriptCompileListener,
                               public ScriptingApi::Content::RebuildListener,
                               public AsyncValueTreePropertyListener,
                               public Processor::DeleteListener,
                               public TableEditor::ValuePopupHost // the wrappers show the table popups
{
public:
    /** Darkens the interface behind a script panel shown as modal popup; a click on it closes the
        popup. */
    class ModalOverlay : public juce::Component
    {
    public:
        explicit ModalOverlay (ScriptContentComponent& p) : parent (p) {}

        void mouseDown (const juce::MouseEvent&) override { closeModalPopup(); }
        void paint (juce::Graphics& g) override;
        void closeModalPopup();

        ScriptingApi::Content::ScriptPanel* getCurrentPopup() const;

    private:
        friend class ScriptContentComponent;

        ScriptingApi::Content::ScriptComponent::WeakPtr currentPopup;
        juce::Component::SafePointer<juce::Component> popupComponent;
        ScriptContentComponent& parent;
    };

    /** Shows the content given last, on the message thread (at once when told there). */
    class ContentRebuildNotifier : public juce::AsyncUpdater
    {
    public:
        explicit ContentRebuildNotifier (ScriptContentComponent& p) : parent (p) {}
        ~ContentRebuildNotifier() override { cancelPendingUpdate(); }

        void notify (ScriptingApi::Content* c);
        void handleAsyncUpdate() override;

    private:
        juce::WeakReference<ScriptingApi::Content> contentToShow;
        ScriptContentComponent& parent;
    };

    static constexpr juce::uint32 overlayColour = 0x99000000;
    static constexpr juce::uint32 curtainColour = 0xCC000000;
    static constexpr int curtainRepaintDelayMs = 100;

    explicit ScriptContentComponent (ProcessorWithScriptingContent* p);
    ~ScriptContentComponent() override;

    // ------------------------------------------------------------------ building

    /** Deletes every wrapper and makes one for each component of c; null does nothing. */
    void setNewContent (ScriptingApi::Content* c);
    void deleteAllScriptComponents();

    // ------------------------------------------------------------------ keeping in step

    void updateContent();
    void updateComponent (int index);
    void updateComponentVisibility (ScriptCreatedComponentWrapper* w);
    void updateComponentParent (ScriptCreatedComponentWrapper* w);
    void updateComponentPosition (ScriptCreatedComponentWrapper* w);
    void updateComponentValue (int index);

    /** Drops, for each control index, the first macro parameter of this processor at that index
        whose name is not the control's (a stale entry after a rebuild), and tells the console. */
    void checkMacroIndexes();

    /** Shows the wrapper's script panel above the overlay, or closes the popup. */
    void setModalPopup (ScriptCreatedComponentWrapper* w, bool shouldShow);

    // ------------------------------------------------------------------ accessors

    ScriptingApi::Content* getScriptingContent() const { return content.get(); }
    Processor* getProcessor() const { return processor.get(); }
    ProcessorWithScriptingContent* getScriptProcessor() const { return processor != nullptr ? scriptProcessor : nullptr; }
    ScriptCreatedComponentWrapper::ValuePopup::Properties* getValuePopupProperties() const { return valuePopupProperties.get(); }

    int getNumWrappers() const noexcept { return componentWrappers.size(); }

    /** The wrapper of a component index; null outside the list and for types without one. */
    ScriptCreatedComponentWrapper* getWrapper (int index) const noexcept { return componentWrappers[index]; }

    /** The control of a component index, or null. */
    juce::Component* getControl (int index) const;

    /** The script component a control shows, child panels included; null for none. */
    ScriptingApi::Content::ScriptComponent* getScriptComponentFor (const juce::Component* control) const;

    bool isRebuilding() const noexcept { return rebuilding; }
    ModalOverlay& getModalOverlay() noexcept { return modalOverlay; }

    // ------------------------------------------------------------------ juce::Component

    void paint (juce::Graphics&) override {}
    void paintOverChildren (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress&) override { return false; }
    void resized() override;

    // ------------------------------------------------------------------ listeners

    void scriptWasCompiled (JavascriptProcessor* q) override;
    void contentWasRebuilt() override;
    void contentRebuildStateChanged (bool isRebuilding) override;
    void processorDeleted (Processor* deletedProcessor) override;
    void childProcessorsChanged (bool) override {}
    void changeListenerCallback (SafeChangeBroadcaster* b) override;
    void asyncValueTreePropertyChanged (juce::ValueTree&, juce::Identifier) override {}

private:
    /** The content's tree and dispatcher for the property-listener base (empty without one). */
    static juce::ValueTree treeOf (ProcessorWithScriptingContent* p);
    static UpdateDispatcher* dispatcherOf (ProcessorWithScriptingContent* p);

    MainController* getMainControllerOfProcessor() const;

    ModalOverlay modalOverlay { *this };
    ContentRebuildNotifier rebuildNotifier { *this };
    bool rebuilding = false;
    bool processorIsGoing = false;
    juce::WeakReference<ScriptingApi::Content> content;
    ProcessorWithScriptingContent* scriptProcessor;
    juce::WeakReference<Processor> processor;
    juce::OwnedArray<ScriptCreatedComponentWrapper> componentWrappers;
    ScriptCreatedComponentWrapper::ValuePopup::Properties::Ptr valuePopupProperties;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScriptContentComponent)
};
} // namespace ovra
