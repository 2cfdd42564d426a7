#pragma once

#include "ui/floating_tiles/panels/PanelWithProcessorConnection.h"

namespace ovra
{
/** "MidiOverlayPanel": one overlay of the connected MIDI player, chosen by "Index" among the
    overlay factory's ids (0 "Drag 'n Drop", 1 "Midi Viewer", 2 "Looper"; any other index shows
    nothing). The overlay gets the panel's font and colours (background "bgColour", items
    "itemColour1" and "itemColour2", text "textColour", outline "itemColour3"), and the panel is
    as high as the overlay wants. Message thread only. */
class MidiOverlayPanel : public PanelWithProcessorConnection
{
public:
    explicit MidiOverlayPanel (FloatingTile* parent);

    static juce::Identifier getPanelId();
    juce::Identifier getTypeId() const override { return getPanelId(); }
    juce::Identifier getProcessorTypeId() const override;

    juce::Component* createContentComponent (int index) override;
    void fillModuleList (juce::StringArray& moduleList) override;
    void fillIndexList (juce::StringArray& indexList) override;
    bool hasSubIndex() const override { return true; }

    /** A new overlay may want another height: the tile takes it and its stack is laid out again. */
    void contentChanged() override;

    /** The overlay's preferred height, 0 without one. */
    int getFixedPanelHeight() const override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiOverlayPanel)
};
} // namespace ovra
