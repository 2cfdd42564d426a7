#pragma once

#include "ui/keyboard/CustomKeyboardLookAndFeel.h"
#include "ui/keyboard/KeyboardBase.h"
#include "ui/keyboard/KeyboardStateMirror.h"
#include "vq_core/notification/broadcasters/SafeChangeListener.h"

#include <juce_audio_utils/juce_audio_utils.h>

namespace ovra
{
class CustomKeyboardState;
class MainController;
class SafeChangeBroadcaster;

/** The on-screen keyboard of a main controller: JUCE's keyboard component over the main
    controller's keyboard state, so a click plays the instrument as a host note does and host notes
    light the keys. Keys are drawn by its look-and-feel (bitmap, vector or flat style) or from the
    twelve pairs of key images "keyboard/up_<n>.png" and "keyboard/down_<n>.png" (n = pitch class)
    that the project's image pool or the current expansion supplies (see KeyImageLoader).

    Its own mirror of the state comes first among its bases, because the component is built on it.
    The keyboard panel owns it. Message thread only. */
class CustomKeyboard : private KeyboardStateMirror,
                       public juce::MidiKeyboardComponent,
                       public SafeChangeListener,
                       public juce::Button::Listener,
                       public KeyboardBase
{
public:
    explicit CustomKeyboard (MainController* mc);
    ~CustomKeyboard() override;

    // KeyboardBase
    bool isMPEKeyboard() const override { return false; }
    void setLowestKeyToDisplay (int key) override;
    float getKeyWidth() const override { return juce::MidiKeyboardComponent::getKeyWidth(); }
    bool isDisplayingOctaveNumber() const override { return displayOctaveNumber; }
    int getLowKey() const override { return lowKey; }
    int getHiKey() const override { return hiKey; }
    bool isUsingCustomGraphics() const override { return useCustomGraphics; }
    float getBlackKeyRatio() const override { return getBlackNoteLengthProportion(); }
    bool isToggleModeEnabled() const override { return toggleMode; }
    int getMidiChannel() const override { return juce::MidiKeyboardComponent::getMidiChannel(); }

    /** Loads the 24 key images; custom graphics stays on only when every one was found. */
    void setUseCustomGraphics (bool shouldUseCustomGraphics) override;

    /** Stores lowKey limited to 0-100 and hiKey to 10-128, and shows that range (within 0-127). */
    void setRange (int lowKey, int hiKey) override;

    /** Widths that are not a finite number above 0 are ignored. */
    void setKeyWidth (float widthInPixels) override;
    void setDisplayOctaveNumber (bool shouldDisplay) override;

    /** Ratios that are not a number from 0 to 1 are ignored. */
    void setBlackKeyRatio (float ratio) override;
    void setToggleMode (bool shouldToggle) override { toggleMode = shouldToggle; }

    /** Releases the keys the mouse holds when the channel changes; plays on the channel limited to
        1-16 and shows only that channel's keys. */
    void setMidiChannel (int midiChannel) override;
    void setUseVectorGraphics (bool useVectorGraphics, bool useFlatStyle) override;
    bool isUsingVectorGraphics() const override { return lookAndFeel.useVectorGraphics; }
    bool isUsingFlatStyle() const override { return lookAndFeel.useFlatStyle; }

    /** The keyboard's own look-and-feel (the keyboard panel sets its colours). */
    CustomKeyboardLookAndFeel& getKeyboardLookAndFeel() noexcept { return lookAndFeel; }

    /** "OctaveUp" shifts the shown range up an octave, any other button down. */
    void buttonClicked (juce::Button* b) override;

    /** The state changed (keys from the host or a script, key colours): redraws. */
    void changeListenerCallback (SafeChangeBroadcaster* b) override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    void drawWhiteNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver,
                        juce::Colour lineColour, juce::Colour textColour) override;
    void drawBlackNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver,
                        juce::Colour noteFillColour) override;

private:
    /** The installed look-and-feel when it draws keyboards, else the keyboard's own. */
    CustomKeyboardLookAndFeelBase& keyboardDrawing();
    /** The pooled image of the key's pitch class, stretched into r. */
    void drawKeyImage (juce::Graphics& g, int midiNoteNumber, bool isDown, juce::Rectangle<int> r) const;

    juce::Array<juce::Image> upImages, downImages;
    MainController* mc;
    CustomKeyboardLookAndFeel lookAndFeel;
    CustomKeyboardState* state;
    bool useCustomGraphics = false;
    int lowKey = 12;
    int hiKey = 127;
    bool displayOctaveNumber = false;
    bool toggleMode = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomKeyboard)
};

} // namespace ovra
