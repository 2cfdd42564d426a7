/*
 * Builds the overlay chosen by index for the connected MIDI player, dresses it in the panel's font
 * and colours and lets the tile follow its height. The index list and createContentComponent both
 * read the factory's id list, so a position in one names the same overlay in the other. Once an
 * overlay has become the content, contentChanged has the tile size itself again, and
 * getFixedPanelHeight answers from the overlay shown at that time.
 */
#include "ui/floating_tiles/panels/MidiOverlayPanel.h"

#include "ui/floating_tiles/FloatingTile.h"
#include "ui/floating_tiles/FloatingTileContainer.h"
#include "ui/floating_tiles/panels/MidiOverlays.h"
#include "ui/look_and_feel/ComponentColours.h"
#include "vq_modules/midi_processors/MidiPlayer.h"

namespace ovra
{
MidiOverlayPanel::MidiOverlayPanel (FloatingTile* parent) : PanelWithProcessorConnection (parent)
{
    setDefaultPanelColour (bgColour, juce::Colour (0x25000000));
    setDefaultPanelColour (textColour, juce::Colour (0xffffffff));
    setDefaultPanelColour (itemColour1, juce::Colour (0xff888888));
    setDefaultPanelColour (itemColour2, juce::Colour (0xff444444));
    setDefaultPanelColour (itemColour3, juce::Colour (0xffffffff));
}

juce::Identifier MidiOverlayPanel::getPanelId()
{
    static const juce::Identifier id ("MidiOverlayPanel");
    return id;
}

juce::Identifier MidiOverlayPanel::getProcessorTypeId() const
{
    return MidiPlayer::getClassType();
}

juce::Component* MidiOverlayPanel::createContentComponent (int index)
{
    // The cast gives null both when nothing is connected and when the processor is of another
    // type.
    auto* player = dynamic_cast<MidiPlayer*> (getConnectedProcessor());

    if (player == nullptr)
        return nullptr;

    auto& factory = MidiOverlayFactory::getInstance();
    const auto ids = factory.getIdList();
    // With three ids, index 2 picks the last one, while 3 and -1 give a null identifier and so no
    // content.
    const auto wanted = juce::isPositiveAndBelow (index, ids.size()) ? ids[index] : juce::Identifier();

    if (wanted.isNull())
        return nullptr;

    // The pointer frees the overlay on the early return below; release at the end hands it to the
    // caller.
    std::unique_ptr<MidiPlayerBaseType> overlay (factory.create (wanted, player));
    auto* c = dynamic_cast<juce::Component*> (overlay.get());

    // Every overlay is a component; one that is not could not be shown, so it is not kept.
    if (c == nullptr)
        return nullptr;

    // The overlay's constructor sets colours of its own, so the panel's have to come after it.
    overlay->setFont (getFont());
    c->setColour (backgroundColourId, getPanelColour (bgColour));
    c->setColour (itemColourId, getPanelColour (itemColour1));
    c->setColour (itemColour2Id, getPanelColour (itemColour2));
    c->setColour (textColourId, getPanelColour (textColour));
    c->setColour (outlineColourId, getPanelColour (itemColour3));

    overlay.release();
    return c;
}

void MidiOverlayPanel::fillModuleList (juce::StringArray& moduleList)
{
    PanelWithProcessorConnection::fillModuleList<MidiPlayer> (getMainController(), moduleList);
}

void MidiOverlayPanel::fillIndexList (juce::StringArray& indexList)
{
    for (auto& id : MidiOverlayFactory::getInstance().getIdList())
        indexList.add (id.toString());
}

void MidiOverlayPanel::contentChanged()
{
    // The tile takes a fixed size only when its content is set; a new overlay of another height
    // must hand its height to the tile and have the stack laid out again.
    if (auto* tile = getParentShell())
    {
        // The size comes first, so that the layout pass meets the new height.
        tile->applyFixedPanelSize();

        if (auto* container = tile->getOwningContainer())
            container->refreshLayout();
    }
}

int MidiOverlayPanel::getFixedPanelHeight() const
{
    if (auto* overlay = dynamic_cast<MidiPlayerBaseType*> (getContent()))
        return overlay->getPreferredHeight();

    return 0;
}
} // namespace ovra
