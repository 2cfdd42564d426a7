/*
 * Keeps a panel connected to one processor and, for panel types with a sub-index, to one index in
 * it, and swaps the subclass's content when the connection changes. A processor chosen by name, a
 * restored layout, a deletion and a request from another panel all go through connectTo, which
 * refills the index list and runs a short-lived ProcessorConnection. The disconnect item of the
 * processor selector goes straight to setConnectedProcessor and rebuildContent instead. The index
 * and the processor have to be set before rebuildContent, which reads both from the panel.
 * Processors are held by weak reference, so a fetched pointer may be null.
 */
#include "ui/floating_tiles/panels/PanelWithProcessorConnection.h"

#include "ui/floating_tiles/FloatingTile.h"
#include "ui/floating_tiles/FloatingTileIterator.h"
#include "ui/look_and_feel/ComponentColours.h"
#include "vq_core/main/CodeHandler.h"
#include "vq_core/main/MainController.h"
#include "vq_core/processor/ProcessorNotifications.h"
#include "vq_core/tree/ProcessorTreeOperations.h"

#include <cmath>

namespace ovra
{

namespace
{
// Item ids are the index plus 2: index 0 is id 2, index 3 is id 5, and -1 lands on this id.
// ComboBox reserves id 0 for "nothing selected", so no item may use it.
constexpr int disconnectItemId = 1;

/** "Index" as stored: a whole number from -1 up to a bound no index list reaches; anything else
    (text, fractions, non-finite or huge values) reads as -1. */
int readIndex (const juce::var& v)
{
    // The type is tested first because juce::var would turn a text such as "3" into a number.
    // Booleans are turned away here too.
    if (! (v.isInt() || v.isInt64() || v.isDouble()))
        return -1;

    const double d = (double) v;

    // The range is checked before the cast, since casting a double that int cannot hold is
    // undefined. 4.0 passes and gives 4, while 2.5 differs from its floor and gives -1.
    if (! std::isfinite (d) || d < -1.0 || d > 65536.0 || d != std::floor (d))
        return -1;

    return (int) d;
}
const char* const disconnectedText = "Disconnected";
} // namespace

// ------------------------------------------------------------------------------ ProcessorConnection

PanelWithProcessorConnection::ProcessorConnection::ProcessorConnection (PanelWithProcessorConnection* p, Processor* next,
                                                                        int nextIndex, const juce::var& data)
    : panel (p), oldProcessor (p->getConnectedProcessor()), newProcessor (next), oldIndex (p->getCurrentIndex()),
      newIndex (nextIndex), undoData (data)
{
}

bool PanelWithProcessorConnection::ProcessorConnection::perform()
{
    // The safe pointer becomes null when the panel is deleted, so an action that outlives its
    // panel reports failure.
    if (panel == nullptr)
        return false;

    panel->currentIndex = newIndex;
    panel->setConnectedProcessor (newProcessor.get());
    panel->rebuildContent();
    return true;
}

// Goes back to the index and processor the constructor captured before perform() changed them. If
// the old processor has been deleted since, its weak reference is null and the panel ends up
// without content.
bool PanelWithProcessorConnection::ProcessorConnection::undo()
{
    if (panel == nullptr)
        return false;

    panel->currentIndex = oldIndex;
    panel->setConnectedProcessor (oldProcessor.get());
    panel->rebuildContent();
    // Comes after the rebuild, so the subclass applies its state to the restored content and not
    // to the one being replaced.
    panel->applyUndoData (undoData);
    return true;
}

// ------------------------------------------------------------------------------------- the panel

PanelWithProcessorConnection::PanelWithProcessorConnection (FloatingTile* parent) : FloatingTileContent (parent)
{
    connectionSelector = std::make_unique<juce::ComboBox>();
    indexSelector = std::make_unique<juce::ComboBox>();

    for (auto* selector : { connectionSelector.get(), indexSelector.get() })
    {
        addAndMakeVisible (selector);
        selector->addListener (this);

        if (auto* mc = getMainController())
            mc->setGlobalLookAndFeel (*selector);

        selector->setColour (itemColourId, juce::Colour (0x00000000));
        selector->setColour (itemColour2Id, juce::Colour (0x00000000));
        selector->setColour (outlineColourId, juce::Colour (0x00000000));
        // This text is only drawn; getText() stays empty, so comboBoxChanged cannot mistake it for
        // a processor id.
        selector->setTextWhenNothingSelected (disconnectedText);
    }

    // Set after the loop, so the panel's own look and feel is the one the selectors keep.
    connectionSelector->setLookAndFeel (&lookAndFeel);
    indexSelector->setLookAndFeel (&lookAndFeel);
}

PanelWithProcessorConnection::~PanelWithProcessorConnection()
{
    // The processor's list holds this panel by weak reference and skips it once it is gone.
    content.reset();

    for (auto* selector : { connectionSelector.get(), indexSelector.get() })
    {
        // The selectors let go of the listener and of lookAndFeel while both still exist; JUCE
        // requires that no component uses a look and feel when it is destroyed.
        selector->removeListener (this);
        selector->setLookAndFeel (nullptr);
    }

    connectionSelector.reset();
    indexSelector.reset();
}

juce::var PanelWithProcessorConnection::getDefaultProperty (int index) const
{
    switch (index)
    {
        case ProcessorId: return juce::String();
        case Index: return -1;
        default: return FloatingTileContent::getDefaultProperty (index);
    }
}

juce::Identifier PanelWithProcessorConnection::getDefaultablePropertyId (int index) const
{
    switch (index)
    {
        case ProcessorId: return "ProcessorId";
        case Index: return "Index";
        default: return FloatingTileContent::getDefaultablePropertyId (index);
    }
}

Processor* PanelWithProcessorConnection::findProcessor (const juce::String& id) const
{
    auto* mc = getMainController();

    if (mc == nullptr || id.isEmpty())
        return nullptr;

    // The lock covers the search alone; the panel afterwards keeps the result as weak references.
    ProcessorNotifications::ScopedIteratorLock lock (mc);
    return ProcessorTreeOperations::findProcessorWithId (mc->getMainSynthChain(), id);
}

void PanelWithProcessorConnection::setConnectedProcessor (Processor* p)
{
    // The listener is removed before the reference is overwritten, as the old processor could not
    // be reached afterwards. Registering with the new one is left to rebuildContent, which
    // therefore has to follow.
    if (auto* old = currentProcessor.get())
        old->removeDeleteListener (this);

    currentProcessor = p;
    selectedProcessor = p;
}

void PanelWithProcessorConnection::rebuildContent()
{
    if (auto* selected = selectedProcessor.get())
        connectionSelector->setText (selected->getId(), juce::dontSendNotification);
    else
        connectionSelector->setSelectedId (disconnectItemId, juce::sendNotificationAsync);

    indexSelector->setSelectedId (currentIndex + 2, juce::dontSendNotification);

    auto* connected = currentProcessor.get();

    // For a panel type with a sub-index, -1 means no choice, so nothing is shown even with a
    // processor connected. For the other types -1 is the normal index and content is built.
    if (connected == nullptr || (hasSubIndex() && currentIndex == -1))
    {
        content.reset();
    }
    else
    {
        connected->addDeleteListener (this); // added once
        // The new component is created before reset() deletes the old one, so both exist for a
        // moment.
        content.reset (createContentComponent (currentIndex));

        if (content != nullptr)
            addAndMakeVisible (*content);
    }

    auto title = getCustomTitle().isEmpty() ? getDefaultTitle() : getCustomTitle();

    if (currentProcessor.get() != nullptr)
        title << ": " << (selectedProcessor != nullptr ? selectedProcessor->getId() : juce::String());

    setRuntimeTitle (title);

    // New content has no bounds yet and the panel's size has not changed, so the layout is run by
    // hand.
    resized();
    repaint();
    contentChanged();
}

void PanelWithProcessorConnection::rebuildIndexList()
{
    // Read before clear(), which empties the text. The choice is found again by name, so it
    // survives when entries move: a name now at position 2 is selected as id 4.
    const auto remembered = indexSelector->getText();
    indexSelector->clear (juce::dontSendNotification);

    juce::StringArray names;
    fillIndexList (names);
    const int found = names.indexOf (remembered);

    indexSelector->addItem ("Disconnect", disconnectItemId);

    for (int i = 0; i < names.size(); ++i)
        indexSelector->addItem (names[i], i + 2);

    if (found >= 0)
        indexSelector->setSelectedId (found + 2, juce::dontSendNotification);
}

void PanelWithProcessorConnection::connectTo (Processor* p, int index)
{
    rebuildIndexList();

    {
        // getUndoData() is evaluated here, before perform() replaces the content it may describe.
        ProcessorConnection connection (this, p, index, getUndoData());
        connection.perform();
    }

    if (index != -1)
        indexSelector->setSelectedId (index + 2, juce::dontSendNotification);
}

void PanelWithProcessorConnection::comboBoxChanged (juce::ComboBox* changed)
{
    // Only the processor selector changes the connection; a change of the index selector is
    // ignored.
    if (changed != connectionSelector.get())
        return;

    indexSelector->clear (juce::dontSendNotification);
    currentIndex = -1;

    if (connectionSelector->getSelectedId() == disconnectItemId)
    {
        setConnectedProcessor (nullptr);
        rebuildContent();
        return;
    }

    auto* p = findProcessor (connectionSelector->getText());
    // Set ahead of rebuildIndexList, because fillIndexList lists the indexes of the selected
    // processor.
    selectedProcessor = p;

    if (hasSubIndex())
    {
        rebuildIndexList();
        connectTo (p, 0);
    }
    else
    {
        currentIndex = -1;
        connectTo (p, -1);
    }
}

void PanelWithProcessorConnection::processorDeleted (Processor*)
{
    // The argument is not needed, since the panel registers only with its connected processor.
    // Connecting to null drops the content as well as the references.
    connectTo (nullptr, -1);
}

juce::var PanelWithProcessorConnection::toDynamicObject() const
{
    auto object = FloatingTileContent::toDynamicObject();

    if (auto* o = object.getDynamicObject())
    {
        auto* selected = selectedProcessor.get();
        // These keys repeat the names in getDefaultablePropertyId, so a rename has to be made in
        // both places.
        o->setProperty ("ProcessorId", selected != nullptr ? selected->getId() : juce::String());
        o->setProperty ("Index", currentIndex);
    }

    return object;
}

void PanelWithProcessorConnection::fromDynamicObject (const juce::var& object)
{
    FloatingTileContent::fromDynamicObject (object);

    const auto id = getPropertyWithDefault (object, ProcessorId).toString();
    const auto storedIndex = getPropertyWithDefault (object, Index);
    const int index = readIndex (storedIndex);
    const bool storedIsNumber = storedIndex.isInt() || storedIndex.isInt64() || storedIndex.isDouble();
    // readIndex gives -1 both for a stored -1 and for unusable data, so the raw value tells them
    // apart: -1 is accepted quietly, 2.5 or "3" is refused.
    bool refused = index == -1 && ! (storedIsNumber && (double) storedIndex == -1.0);

    if (id.isNotEmpty())
    {
        if (auto* p = findProcessor (id))
        {
            connectTo (p, index);

            // An index beyond the connected processor's list shows nothing: it is no choice there.
            if (hasSubIndex() && index >= 0)
            {
                juce::StringArray choices;
                // Asked after connectTo, when the new processor is the selected one. With three
                // choices the indexes 0 to 2 are valid and 3 is reported.
                fillIndexList (choices);
                refused = refused || index >= choices.size();
            }
        }
    }

    if (refused)
        if (auto* mc = getMainController())
            mc->getConsoleHandler().writeToConsole (getTypeId().toString() + ": \"Index\" " + (storedIndex.isString() ? "\"" + storedIndex.toString().substring (0, 40) + "\"" : storedIndex.toString())
                                                    + " names no entry of the list; the panel shows none.");
}

void PanelWithProcessorConnection::resized()
{
    connectionSelector->setVisible (false);
    indexSelector->setVisible (false);

    if (content != nullptr)
    {
        content->setVisible (true);
        content->setBounds (0, 0, getWidth(), getHeight());
    }
}

void PanelWithProcessorConnection::connectOtherPanels (const juce::Identifier& typeId)
{
    auto* tile = getParentShell();
    auto* container = tile != nullptr ? tile->getOwningContainer() : nullptr;

    if (container == nullptr)
        return;

    // The walk starts at the container's own shell, so it takes in the panels beside this one. If
    // this panel has no processor, the matching panels are disconnected too.
    FloatingTile::Iterator<PanelWithProcessorConnection> it (container->getParentShell());

    for (auto* other : it.getPanels())
        if (other != this && other->getProcessorTypeId() == typeId)
            other->connectTo (getConnectedProcessor(), 0);
}

} // namespace ovra
