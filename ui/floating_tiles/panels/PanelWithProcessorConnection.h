#pragma once

#include "ui/floating_tiles/FloatingTileContent.h"
#include "ui/look_and_feel/GlobalOvraLookAndFeel.h"
#include "vq_core/main/MainController.h"
#include "vq_core/notification/broadcasters/ProcessorChangeHandler.h"
#include "vq_core/processor/Processor.h"
#include "vq_core/synth/ModulatorSynthChain.h"
#include "vq_core/tree/ProcessorIterator.h"

namespace ovra
{

/** The base of every panel that shows one processor of the tree (and, for panel types with a
    sub-index, one index inside it: a table number, a display kind). The connection is stored in
    the layout JSON as "ProcessorId" and "Index"; every change goes through connectTo, which
    deletes the content, asks the subclass for a new one and titles the panel "<title>: <id>".
    The panel follows the deletion of its processor (it disconnects itself before the processor
    goes).

    The two selectors of the connection bar exist as hidden children only: the processor selector
    has no items and shows the selected processor's id (or nothing); the index selector holds
    "Disconnect" (id 1) and the subclass's index names (ids from 2). Message thread only. */
class PanelWithProcessorConnection : public FloatingTileContent,
                                     public juce::Component,
                                     public juce::ComboBox::Listener,
                                     public Processor::DeleteListener,
                                     public ProcessorChangeHandler::Listener
{
public:
    enum ConnectionPropertyId
    {
        ProcessorId = numPanelProperties,
        Index,
        numConnectionProperties
    };

    /** One change of connection, performed at once (no undo manager keeps it); undone it gives
        the subclass its undo data back. */
    class ProcessorConnection : public juce::UndoableAction
    {
    public:
        ProcessorConnection (PanelWithProcessorConnection* panel, Processor* newProcessor, int newIndex,
                             const juce::var& undoData);

        bool perform() override;
        bool undo() override;

    private:
        juce::Component::SafePointer<PanelWithProcessorConnection> panel;
        juce::WeakReference<Processor> oldProcessor, newProcessor;
        int oldIndex = -1, newIndex = -1;
        juce::var undoData;
    };

    explicit PanelWithProcessorConnection (FloatingTile* parent);
    ~PanelWithProcessorConnection() override;

    // ---------------------------------------------------------------------------- subclass questions

    /** The processor type id the panel type stands for (connectOtherPanels finds panels by it). */
    virtual juce::Identifier getProcessorTypeId() const { return "unsupported"; }

    /** Extra state a connection change records for undo. */
    virtual juce::var getUndoData() const { return {}; }
    virtual void applyUndoData (const juce::var&) {}

    /** The content for the connected processor at an index, or null for none. */
    virtual juce::Component* createContentComponent (int index) = 0;

    /** Called at the end of every content rebuild. */
    virtual void contentChanged() {}

    /** The ids of every processor of the tree this panel type can show (see the template below). */
    virtual void fillModuleList (juce::StringArray& moduleList) = 0;

    /** The names of the selected processor's indexes. */
    virtual void fillIndexList (juce::StringArray&) {}

    virtual bool hasSubIndex() const { return false; }

    // ---------------------------------------------------------------------------- connection

    /** The one way to change the connection: refills the index list and connects. */
    void connectTo (Processor* p, int index);

    Processor* getConnectedProcessor() const { return currentProcessor.get(); }
    Processor* getSelectedProcessor() const { return selectedProcessor.get(); }
    void setConnectedProcessor (Processor* p);
    int getCurrentIndex() const noexcept { return currentIndex; }
    juce::Component* getContent() const noexcept { return content.get(); }

    template <class ContentType>
    ContentType* getContent() const noexcept
    {
        return dynamic_cast<ContentType*> (content.get());
    }

    void rebuildContent();
    void rebuildIndexList();

    /** Connects every other processor-connected panel below this panel's owning container whose
        processor type id is typeId to this panel's processor, at index 0. */
    void connectOtherPanels (const juce::Identifier& typeId);

    juce::ComboBox& getProcessorSelector() noexcept { return *connectionSelector; }
    juce::ComboBox& getIndexSelector() noexcept { return *indexSelector; }

    // ---------------------------------------------------------------------------- callbacks

    void comboBoxChanged (juce::ComboBox* comboBoxThatHasChanged) override;
    void processorDeleted (Processor* deletedProcessor) override;
    void childProcessorsChanged (bool) override {}

    /** Unused: the panel never registers with the processor-change handler. */
    void moduleListChanged (Processor*, int) override {}

    // ---------------------------------------------------------------------------- JSON

    /** The panel keys, then "ProcessorId" (the selected processor's id, "" without one) and
        "Index", both always. */
    juce::var toDynamicObject() const override;

    /** Connects to the processor named by "ProcessorId" at "Index" when there is one. */
    void fromDynamicObject (const juce::var& object) override;

    juce::var getDefaultProperty (int index) const override;
    int getNumDefaultableProperties() const override { return numConnectionProperties; }
    juce::Identifier getDefaultablePropertyId (int index) const override;

    void paint (juce::Graphics&) override {}
    void resized() override;

    /** Appends the ids of every processor of class T below the main synth chain (the root
        first, then depth first in child order) to ids, which is not cleared. The iterator lock
        is held only while the processors are collected; one deleted in between is skipped.
        Any thread but the audio thread. */
    template <class T>
    static void fillModuleList (MainController* mc, juce::StringArray& ids)
    {
        if (mc == nullptr)
            return;

        Processor::Iterator<T> it (mc->getMainSynthChain());

        while (auto* p = it.getNextProcessor())
            if (auto* asProcessor = dynamic_cast<Processor*> (p)) // T may be an interface of processors
                ids.add (asProcessor->getId());
    }

    /** The processor of an id under the main controller's root, or null. */
    Processor* findProcessor (const juce::String& id) const;

private:
    GlobalOvraLookAndFeel lookAndFeel;
    std::unique_ptr<juce::ComboBox> connectionSelector;
    std::unique_ptr<juce::ComboBox> indexSelector;
    int currentIndex = -1;
    juce::WeakReference<Processor> currentProcessor;
    juce::WeakReference<Processor> selectedProcessor;
    std::unique_ptr<juce::Component> content;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanelWithProcessorConnection)
};

} // namespace ovra
