/*
 * Builds two scrolling lists of switches and passes their clicks on, one to the MIDI inputs of the
 * driver's device manager, the other to the bits of the root chain's channel filter. Each panel
 * owns its viewport and list and is the list's listener, so a click comes back with an index that
 * alone says which device or channel is meant. Both share one setup and one layout function; the
 * layout runs from resized, so colour and font are applied again there too.
 */
#include "settings/MidiPanels.h"

#include "scripting/graphics/ScriptedLookAndFeelLaf.h"
#include "settings/AudioProcessorDriver.h"
#include "ui/floating_tiles/FloatingTile.h"
#include "vq_core/main/MainController.h"
#include "vq_core/synth/ModulatorSynthChain.h"

namespace ovra
{
namespace
{
/** The layout both MIDI panels share: the viewport inside the tile's area (below the tile's title
    bar when it draws one), the list as wide as the viewport's content area, in the panel's text
    colour and font. A folded tile shows neither. */
void layOutList (FloatingTileContent& panel, juce::Viewport& viewport, ToggleButtonList& list)
{
    auto* tile = panel.getParentShell();

    if (tile == nullptr || tile->getLayoutData().isFolded())
    {
        viewport.setBounds ({});
        // Only the width goes to 0; the height stays, because the layout never works it out and
        // takes it from the list itself.
        list.setSize (0, list.getHeight());
        return;
    }

    int th = tile->getHeight();
    int y = 5;

    if (tile->showsTitleBar())
    {
        th -= FloatingTile::titleBarHeight;
        y = 21;
    }

    const int tw = tile->getWidth();
    viewport.setBounds (5, y, juce::jmax (0, tw - 10), juce::jmax (0, th - 10));

    // Asked after the viewport has its bounds, since setting them can show or hide the scroll bar.
    const int bar = viewport.getVerticalScrollBar().isVisible() ? viewport.getScrollBarThickness() : 0;
    list.setSize (juce::jmax (0, tw - bar - 5), list.getHeight());
    list.setColourAndFont (panel.getPanelColour (FloatingTileContent::textColour), panel.getFont());
}

void setUpPanel (FloatingTileContent& panel, juce::Component& asComponent, juce::Viewport& viewport, ToggleButtonList& list)
{
    panel.setDefaultPanelColour (FloatingTileContent::bgColour, juce::Colours::black);
    panel.setDefaultPanelColour (FloatingTileContent::textColour, juce::Colours::white);
    asComponent.addAndMakeVisible (viewport);
    // False leaves the list with the panel's unique_ptr; a viewport that owned it too would delete
    // it a second time.
    viewport.setViewedComponent (&list, false);
    viewport.setScrollBarsShown (true, false);
}
} // namespace

void setMidiInputEnabled (MainController* mc, int deviceIndex, bool shouldBeEnabled)
{
    // The cross-cast gives null for a null mc as well as for a controller that is no driver.
    auto* driver = dynamic_cast<AudioProcessorDriver*> (mc);

    if (driver == nullptr || driver->deviceManager == nullptr)
        return;

    // Fetched anew for each call, so the index may lie past the end once a device has gone; the
    // range check comes before the lookup for that reason.
    const auto devices = juce::MidiInput::getAvailableDevices();

    if (juce::isPositiveAndBelow (deviceIndex, devices.size()) && devices[deviceIndex].name.isNotEmpty())
        driver->deviceManager->setMidiInputDeviceEnabled (devices[deviceIndex].identifier, shouldBeEnabled);
}

// ==================================================================================== MIDI sources

MidiSourcePanel::MidiSourcePanel (FloatingTile* parent)
    : FloatingTileContent (parent),
      viewport (std::make_unique<juce::Viewport>()),
      list (std::make_unique<ToggleButtonList> (juce::StringArray(), this))
{
    setUpPanel (*this, *this, *viewport, *list);

    auto* mc = getMainController();

    if (mc != nullptr && mc->getCurrentScriptLookAndFeel() != nullptr)
    {
        scriptedLookAndFeel = std::make_unique<ScriptingObjects::ScriptedLookAndFeel::Laf> (mc);
        viewport->setLookAndFeel (scriptedLookAndFeel.get());
        list->setLookAndFeel (scriptedLookAndFeel.get());
    }

    list->startTimer (checkIntervalMs);
}

// The timer stops first, so no check runs during the teardown. The list leaves the viewport before
// it is freed, and both let go of the look-and-feel, which they do not own, before it is destroyed
// with the members.
MidiSourcePanel::~MidiSourcePanel()
{
    list->stopTimer();
    viewport->setViewedComponent (nullptr, false);
    list->setLookAndFeel (nullptr);
    list.reset();
    viewport->setLookAndFeel (nullptr);
    viewport.reset();
}

void MidiSourcePanel::periodicCheckCallback (ToggleButtonList* l)
{
    const auto names = getListedDeviceNames();

    // Compares counts, not names. With no listed devices and numDevices starting at 0 the two are
    // equal, so the list is not rebuilt.
    if (l != nullptr && names.size() != numDevices)
    {
        l->rebuildList (names);
        numDevices = names.size();
        resized();
    }
}

void MidiSourcePanel::toggleButtonWasClicked (ToggleButtonList*, int index, bool value)
{
    setMidiInputEnabled (getMainController(), index, value);
}

void MidiSourcePanel::resized()
{
    layOutList (*this, *viewport, *list);
}

// ==================================================================================== MIDI channels

namespace
{
// The position in this array is the bit number in the filter's set: 0 for all channels, n for
// channel n.
juce::StringArray channelItemNames()
{
    juce::StringArray names ("All Channels");

    for (int i = 1; i <= 16; ++i)
        names.add ("Channel " + juce::String (i));

    return names;
}

MidiChannelFilter* getRootFilter (MainController* mc)
{
    auto* root = mc != nullptr ? mc->getMainSynthChain() : nullptr;
    return root != nullptr ? &root->getMidiChannelFilter() : nullptr;
}
} // namespace

MidiChannelPanel::MidiChannelPanel (FloatingTile* parent)
    : FloatingTileContent (parent),
      viewport (std::make_unique<juce::Viewport>()),
      list (std::make_unique<ToggleButtonList> (channelItemNames(), this))
{
    setUpPanel (*this, *this, *viewport, *list);

    if (auto* filter = getRootFilter (getMainController()))
    {
        const int bits = filter->toBitSet();

        for (int i = 0; i <= 16; ++i)
            list->setValue (i, (bits & (1 << i)) != 0);
    }
}

MidiChannelPanel::~MidiChannelPanel()
{
    viewport->setViewedComponent (nullptr, false);
    list.reset();
    viewport.reset();
}

// Works on the filter's present bits, not on what the switches show. With bits 1 (all channels),
// switching index 2 on gives 1 | 4 = 5, and switching it off again gives 1.
void MidiChannelPanel::toggleButtonWasClicked (ToggleButtonList*, int index, bool value)
{
    auto* filter = getRootFilter (getMainController());

    if (filter == nullptr || ! juce::isPositiveAndNotGreaterThan (index, 16))
        return;

    // One flag changes; the others keep what the audio thread reads now.
    auto bits = filter->toBitSet();
    bits = value ? (bits | (1 << index)) : (bits & ~(1 << index));
    filter->setFromBitSet (bits);
}

void MidiChannelPanel::resized()
{
    layOutList (*this, *viewport, *list);
}
} // namespace ovra
