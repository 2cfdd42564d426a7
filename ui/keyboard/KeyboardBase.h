#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ovra
{

/** What the keyboard panel configures on either on-screen keyboard (the standard one and the MPE
    one) without knowing which it holds. Keys are MIDI note numbers 0-127. Message thread only. */
class KeyboardBase
{
public:
    virtual ~KeyboardBase() = default;

    virtual bool isMPEKeyboard() const = 0;

    /** Scrolls so that this key is the leftmost. */
    virtual void setLowestKeyToDisplay (int key) = 0;

    /** The width of a white key in pixels. */
    virtual float getKeyWidth() const = 0;

    virtual bool isDisplayingOctaveNumber() const = 0;

    /** The playable range as last set. */
    virtual int getLowKey() const = 0;
    virtual int getHiKey() const = 0;

    /** Whether the keys are drawn from the project's key images. */
    virtual bool isUsingCustomGraphics() const = 0;

    /** Black-key length as a share of the white-key length. */
    virtual float getBlackKeyRatio() const = 0;

    virtual bool isToggleModeEnabled() const = 0;

    /** The channel mouse notes play on (1-16), or -1 for a keyboard that plays on many. */
    virtual int getMidiChannel() const = 0;

    virtual void setUseCustomGraphics (bool shouldUseCustomGraphics) = 0;
    virtual void setRange (int lowKey, int hiKey) = 0;
    virtual void setKeyWidth (float widthInPixels) = 0;
    virtual void setDisplayOctaveNumber (bool shouldDisplay) = 0;
    virtual void setBlackKeyRatio (float ratio) = 0;
    virtual void setToggleMode (bool shouldToggle) = 0;
    virtual void setMidiChannel (int midiChannel) = 0;
    virtual void setUseVectorGraphics (bool useVectorGraphics, bool useFlatStyle) = 0;
    virtual bool isUsingVectorGraphics() const = 0;
    virtual bool isUsingFlatStyle() const = 0;
};

/** Mixed into a component that owns an on-screen keyboard (the keyboard panel), so that widgets
    inside it can find the keyboard. */
class ComponentWithKeyboard
{
public:
    virtual ~ComponentWithKeyboard() = default;

    /** The owned keyboard, or null. */
    virtual juce::Component* getKeyboard() const = 0;

    /** The keyboard of the nearest ancestor of c (c itself excluded) that owns one, or null. */
    static juce::Component* findKeyboardFor (juce::Component* c);
};

} // namespace ovra
