#pragma once

#include "ui/floating_tiles/FloatingTileContent.h"
#include "ui/keyboard/KeyboardBase.h"
#include "vq_core/midi/MpeConnections.h"

#include <atomic>
#include <memory>

namespace ovra
{
/** "Keyboard": the on-screen keyboard of the main controller, configured by the panel's keys
    (range, key width, black-key length, octave numbers, toggle mode, channel, drawing style, the
    MPE channel range). It shows the standard keyboard, or the MPE keyboard while both the
    "MPEKeyboard" key and the engine's MPE mode are on; a change of the mode swaps the keyboard on
    the message thread through the Updater, which re-applies the last JSON the panel read.

    With the default appearance the keyboard is 72 pixels high, at most 868 wide and centred, and
    the panel asks for that fixed height. Owned by its tile. Message thread only, but for
    mpeModeChanged, which may come from any thread. */
class MidiKeyboardPanel : public FloatingTileContent,
                          public juce::Component,
                          public ComponentWithKeyboard,
                          public MpeListener
{
public:
    enum KeyboardPropertyId
    {
        CustomGraphics = numPanelProperties,
        KeyWidth,
        LowKey,
        HiKey,
        BlackKeyRatio,
        DefaultAppearance,
        DisplayOctaveNumber,
        ToggleMode,
        MidiChannel,
        MPEKeyboard,
        MPEStartChannel,
        MPEEndChannel,
        UseVectorGraphics,
        UseFlatStyle,
        numKeyboardProperties
    };

    static constexpr int defaultHeight = 72;
    static constexpr int maxDefaultWidth = 868;

    /** The widest key the layout takes; wider ones would push the keys' pixel positions beyond
        what the keyboard's integer layout can hold. */
    static constexpr double maxKeyWidth = 1000.0;

    /** Re-applies the stored JSON on the message thread after the engine's MPE mode changed. */
    class Updater : public juce::AsyncUpdater
    {
    public:
        explicit Updater (MidiKeyboardPanel& p) : panel (p) {}
        ~Updater() override { cancelPendingUpdate(); }

        void handleAsyncUpdate() override;

        /** The last JSON object the panel read (void before the first). */
        juce::var data;

    private:
        MidiKeyboardPanel& panel;
    };

    explicit MidiKeyboardPanel (FloatingTile* parent);
    ~MidiKeyboardPanel() override;

    static juce::Identifier getPanelId() { return "Keyboard"; }
    juce::Identifier getTypeId() const override { return getPanelId(); }

    int getNumDefaultableProperties() const override { return numKeyboardProperties; }
    juce::Identifier getDefaultablePropertyId (int index) const override;
    juce::var getDefaultProperty (int index) const override;

    /** The panel keys, then the keyboard keys as the keyboard reports them, each only when it
        differs from its default. */
    juce::var toDynamicObject() const override;
    void fromDynamicObject (const juce::var& object) override;

    int getFixedPanelHeight() const override { return defaultAppearance ? defaultHeight : 0; }
    bool wantsTitleBar() const override { return false; }

    /** Applies the keyboard keys of a JSON object (defaults for missing keys), swapping the
        keyboard first when the wanted kind changed. A "KeyWidth" that is not a number from above 0
        to maxKeyWidth, or a "BlackKeyRatio" that is not a number from 0 to 1, is refused with a
        console line and the keyboard keeps its value. */
    void applyProperties (const juce::var& object);

    juce::Component* getKeyboard() const override;
    KeyboardBase& getKeyboardBase() const noexcept { return *keyboard; }

    juce::Range<int> getMpeChannelRange() const noexcept { return mpeChannelRange; }
    bool isMpeModeOn() const noexcept { return mpeModeOn.load(); }

    // MpeListener: any thread; only the mode matters here.
    void mpeModeChanged (bool isEnabled) override;
    void mpeModulatorAssigned (MPEModulator*, bool) override {}
    void mpeDataReloaded() override {}

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    /** Replaces the keyboard by one of the wanted kind when it is of the other. */
    void makeKeyboard (bool mpe);

    /** The JSON value of a key as an integer, or its default when it is no finite number. */
    int readInt (const juce::var& object, int index) const;

    Updater updater { *this };
    std::atomic<bool> mpeModeOn { false };
    bool mpeKeyboardWanted = false;
    bool defaultAppearance = true;
    std::unique_ptr<KeyboardBase> keyboard;
    juce::Range<int> mpeChannelRange { 2, 16 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiKeyboardPanel)
};
} // namespace ovra
