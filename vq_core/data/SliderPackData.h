#pragma once

#include "vq_core/notification/broadcasters/SafeChangeBroadcaster.h"
#include "vq_core/data/SimpleReadWriteLock.h"

#include <juce_data_structures/juce_data_structures.h>

namespace ovra
{

/** The array of values that a slider pack edits: a step sequence, a per-key value list, harmonic
    gains, wavetable positions. Processors read it on the audio thread (getValue); the slider-pack
    widget and scripts change it on the message or scripting thread. Values are guarded by a
    SimpleReadWriteLock; single-value changes can go through an undo manager as SliderPackActions.

    Every value that enters (setValue, setValuesHeld, fromBase64) is held to the range; the
    step only describes how editors quantise values. Listeners hear of value changes through the pooled change message (next tick of the
    UI updater) and of size changes through the asynchronous change message; never on the writing
    thread. */
class SliderPackData : public SafeChangeBroadcaster
{
public:
    /** An undoable change of one slider value. */
    class SliderPackAction : public juce::UndoableAction
    {
    public:
        SliderPackAction (SliderPackData* data, int index, float oldValue, float newValue,
                          juce::NotificationType notification);
        ~SliderPackAction() override;

        /** Sets the new value without recording another undo step; false when the data is gone. */
        bool perform() override;
        /** Sets the old value likewise. */
        bool undo() override;

    private:
        juce::WeakReference<SliderPackData> data;
        const int index;
        const float oldValue, newValue;
        const juce::NotificationType notification;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderPackAction)
    };

    /** undoManager may be null; updater delivers the pooled change messages (may be null: then
        value changes notify nobody). Message thread. */
    SliderPackData (juce::UndoManager* undoManager, PooledUIUpdater* updater);

    /** The most sliders values from outside (scripts, presets, host states) make: each slider is a
        widget of its own, so a stored count beyond it would build that many components. */
    static constexpr int maxNumSliders = 128;
    ~SliderPackData() override;

    /** 0 while no array has been set. Any thread. */
    int getNumSliders() const noexcept;

    /** The value at index, 0 outside the array. Any thread, the audio thread included: takes the
        read side of the spin lock, allocates nothing. */
    float getValue (int index) const noexcept;

    /** Stores the value held to the range (an index outside the array changes nothing). With
        useUndoManager and an undo manager the change is performed as a SliderPackAction. With
        sendNotification a pooled change message follows. Returns whether the value had to be
        held, for the caller's console line. Message or scripting thread. */
    bool setValue (int index, float value, juce::NotificationType notification = juce::sendNotification,
                   bool useUndoManager = false);

    /** The value held to the range (a value that is not finite gives the range's start). */
    double holdToRange (double value) const noexcept;

    /** "held to the range <start> ... <end>", the end of the console lines of held values. */
    juce::String describeRangeHold() const;

    /** Resizes to count sliders, keeping existing values; new ones take the default value. Always
        sends the asynchronous change message. Message or scripting thread (allocates). */
    void setNumSliders (int count);

    void setRange (double minValue, double maxValue, double stepSize);
    juce::Range<double> getRange() const noexcept;
    double getStepSize() const noexcept;

    /** The value sliders added by setNumSliders take. */
    void setDefaultValue (double newDefault);
    double getDefaultValue() const noexcept;

    /** The values as 32-bit little-endian floats in JUCE base64 ("12." for three sliders). */
    juce::String toBase64() const;

    /** Replaces the values with the decoded floats (one slider per float) through setValuesHeld;
        "" changes nothing. A text that does not decode is refused and keeps the values. Fails with
        the message for the console when anything was refused or held (the values that could be
        kept are kept). Sends no change message: the caller notifies. Message or scripting thread
        (allocates). */
    juce::Result fromBase64 (const juce::String& text);

    /** Makes values the new values in one swap, held to maxNumSliders: a value that is not finite
        keeps the slider's old value (a new slider takes the default), one outside the range is
        held to it. numOffered is how many values the source held (values may stop at
        maxNumSliders), named as `what` in the message. Fails with what was held, "held to 128
        sliders", "not finite numbers" and "held to the range". Sends no change message. Message
        or scripting thread (allocates). */
    juce::Result setValuesHeld (const juce::Array<double>& values, int numOffered, const juce::String& what);

    /** The slider being read, shown by the widget (-1: none). */
    void setDisplayedIndex (int index) noexcept { displayedIndex.store (index, std::memory_order_relaxed); }
    int getDisplayedIndex() const noexcept { return displayedIndex.load (std::memory_order_relaxed); }

    /** Whether the widget flashes the displayed slider (true by default). Any thread. */
    void setFlashActive (bool shouldFlash) noexcept { flashActive.store (shouldFlash, std::memory_order_relaxed); }
    bool isFlashActive() const noexcept { return flashActive.load (std::memory_order_relaxed); }

    /** Whether the widget shows the dragged value in its overlay (true by default). Any thread. */
    void setShowValueOverlay (bool shouldShow) noexcept { showValueOverlay.store (shouldShow, std::memory_order_relaxed); }
    bool isValueOverlayShown() const noexcept { return showValueOverlay.load (std::memory_order_relaxed); }

    juce::UndoManager* getUndoManager() const noexcept { return undoManager; }

    /** The lock guarding the values, for readers that read several values at once. */
    SimpleReadWriteLock& getLock() const noexcept { return lock; }

private:
    void swapInValues (juce::Array<juce::var>& newValues);

    mutable SimpleReadWriteLock lock;
    juce::UndoManager* const undoManager;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SliderPackData)

    std::atomic<int> displayedIndex { -1 };
    std::atomic<bool> flashActive { true }, showValueOverlay { true };
    juce::Range<double> sliderRange { 0.0, 1.0 };
    double stepSize = 0.01;
    juce::var values;
    double defaultValue = 1.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderPackData)
};

} // namespace ovra
