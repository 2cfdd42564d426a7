/*
 * Polls a MIDI-input flag on a timer and paints the result as a lamp with an optional label. The
 * panel's JSON sets the label switch and two image references, which loadImage turns into pool
 * handles that the panel holds. The timer callback sets the on state, and paint picks one of the
 * two handles by it, so no image is looked up while drawing.
 */
#include "ui/floating_tiles/panels/ActivityLedPanel.h"

#include "expansions/ExpansionHandler.h"
#include "pools/PoolFileHandler.h"
#include "pools/PoolReference.h"
#include "vq_core/main/MainController.h"

namespace ovra
{
ActivityLedPanel::ActivityLedPanel (FloatingTile* parent) : FloatingTileContent (parent)
{
    setOpaque (true);
    startTimer (pollIntervalMs);
}

ActivityLedPanel::~ActivityLedPanel()
{
    stopTimer();
}

juce::Identifier ActivityLedPanel::getDefaultablePropertyId (int index) const
{
    switch (index)
    {
        case OnImage: return "OnImage";
        case OffImage: return "OffImage";
        case ShowMidiLabel: return "ShowMidiLabel";
        // The panel's own ids start at numPanelProperties, so a smaller index belongs to the base
        // class, and one past ShowMidiLabel gets an empty identifier.
        default: return index < numPanelProperties ? FloatingTileContent::getDefaultablePropertyId (index) : juce::Identifier();
    }
}

juce::var ActivityLedPanel::getDefaultProperty (int index) const
{
    switch (index)
    {
        case OnImage:
        case OffImage: return juce::String();
        case ShowMidiLabel: return true;
        default: return index < numPanelProperties ? FloatingTileContent::getDefaultProperty (index) : juce::var();
    }
}

juce::var ActivityLedPanel::toDynamicObject() const
{
    auto object = FloatingTileContent::toDynamicObject();
    storePropertyInObject (object, OffImage, offImageReference, getDefaultProperty (OffImage));
    storePropertyInObject (object, OnImage, onImageReference, getDefaultProperty (OnImage));
    storePropertyInObject (object, ShowMidiLabel, showMidiLabel, getDefaultProperty (ShowMidiLabel));
    return object;
}

void ActivityLedPanel::fromDynamicObject (const juce::var& object)
{
    FloatingTileContent::fromDynamicObject (object);

    showMidiLabel = (bool) getPropertyWithDefault (object, ShowMidiLabel);

    // An empty reference keeps the image it had (the handle is not touched, so nothing goes back
    // to the pool).
    onImageReference = getPropertyWithDefault (object, OnImage).toString();

    if (onImageReference.isNotEmpty())
        onImage = loadImage (onImageReference);

    offImageReference = getPropertyWithDefault (object, OffImage).toString();

    if (offImageReference.isNotEmpty())
        offImage = loadImage (offImageReference);

    repaint();
}

ImagePool::Handle ActivityLedPanel::loadImage (const juce::String& reference) const
{
    auto* mc = getMainController();

    if (mc == nullptr)
        return {};

    const PoolReference ref (mc, reference, PoolFileHandler::Images);

    if (! ref.isValid())
        return {};

    return mc->getExpansionHandler().loadImageReference (ref, 0);
}

void ActivityLedPanel::timerCallback()
{
    // Without a main controller the lamp keeps its last state.
    if (auto* mc = getMainController())
        on = mc->checkAndResetMidiInputFlag();

    repaint();
}

void ActivityLedPanel::paint (juce::Graphics& g)
{
    // The constructor declares the panel opaque, so every paint has to cover the whole area with a
    // solid colour first.
    g.fillAll (juce::Colour (0xff000000));
    g.setColour (juce::Colour (0xffffffff));
    g.setFont (getFont());

    if (showMidiLabel)
        g.drawText ("MIDI", 0, 0, 100, getHeight(), juce::Justification::centredLeft, false);

    const auto* image = (on ? onImage : offImage).getData();

    if (image == nullptr || ! image->isValid())
        return;

    // The picture is fitted, with its proportions kept, into a box 24 pixels wide: from x = 38
    // beside the label, or from x = 2 without one.
    g.drawImageWithin (*image, showMidiLabel ? 38 : 2, 2, 24, getHeight(), juce::RectanglePlacement::centred, false);
}
} // namespace ovra
