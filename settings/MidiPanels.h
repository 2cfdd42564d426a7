#pragma once

#include "settings/ToggleButtonList.h"
#include "ui/floating_tiles/FloatingTileContent.h"

namespace ovra
{
/** A panel of switches, one per MIDI input device ("MidiSources"). Inside a host the host owns
    the MIDI inputs, so the panel lists no devices: its list stays empty, and the check it runs
    every 4 seconds finds nothing to add. A click switches the device of the same index of
    juce::MidiInput::getAvailableDevices on the driver's device manager (nothing without one).
    The tile draws no title bar for it. Owned by its tile. Message thread only. */
class MidiSourcePanel : public juce::Component,
                        public FloatingTileContent,
                        public ToggleButtonList::Listener
{
public:
    static constexpr int checkIntervalMs = 4000;

    explicit MidiSourcePanel (FloatingTile* parent);
    ~MidiSourcePanel() override;

    static juce::Identifier getPanelId() { return "MidiSources"; }
    juce::Identifier getTypeId() const override { return getPanelId(); }
    bool wantsTitleBar() const override { return false; }

    /** The devices the panel lists: none (see the class comment). */
    juce::StringArray getListedDeviceNames() const { return {}; }

    void toggleButtonWasClicked (ToggleButtonList* list, int index, bool value) override;
    void periodicCheckCallback (ToggleButtonList* list) override;

    ToggleButtonList& getList() noexcept { return *list; }
    juce::Viewport& getViewport() noexcept { return *viewport; }

    void resized() override;

private:
    std::unique_ptr<juce::LookAndFeel> scriptedLookAndFeel;
    std::unique_ptr<juce::Viewport> viewport;
    std::unique_ptr<ToggleButtonList> list;
    int numDevices = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiSourcePanel)
};

/** The switches of the root container's MIDI channel filter ("MidiChannelList"): "All Channels",
    then "Channel 1" to "Channel 16". They show the filter as it is when the panel is made, and a
    click acts on the MIDI the root container lets through at once (the flags are atomics the
    audio thread reads); the plug-in's state and global settings store the filter. Owned by its
    tile. Message thread only. */
class MidiChannelPanel : public juce::Component,
                         public FloatingTileContent,
                         public ToggleButtonList::Listener
{
public:
    explicit MidiChannelPanel (FloatingTile* parent);
    ~MidiChannelPanel() override;

    static juce::Identifier getPanelId() { return "MidiChannelList"; }
    juce::Identifier getTypeId() const override { return getPanelId(); }

    /** Index 0 is the all-channels flag, index n channel n. */
    void toggleButtonWasClicked (ToggleButtonList* list, int index, bool value) override;
    void periodicCheckCallback (ToggleButtonList*) override {}

    ToggleButtonList& getList() noexcept { return *list; }
    juce::Viewport& getViewport() noexcept { return *viewport; }

    void resized() override;

private:
    std::unique_ptr<juce::Viewport> viewport;
    std::unique_ptr<ToggleButtonList> list;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiChannelPanel)
};

/** Switches a MIDI input device (by its index in juce::MidiInput::getAvailableDevices) on the
    device manager of mc's driver; nothing for an index without a device or without a device
    manager. */
void setMidiInputEnabled (MainController* mc, int deviceIndex, bool shouldBeEnabled);
} // namespace ovra
