#pragma once

#include "vq_core/data/SliderPackData.h"
#include "vq_core/events/OvraEvent.h"
#include "vq_modules/modulators/voicestart/StartValueResult.h"

#include <juce_data_structures/juce_data_structures.h>

namespace ovra
{

/** The array modulator's value: slider n of a 128-slider pack (0..1, step 0.001, all 1.0 at
    first) for note number n, 0 when the pack has fewer sliders. Attributes 0 to 127 are the
    sliders.

    Threads: setAttribute and the stored-state calls on the message or scripting thread; compute
    on the audio thread (one read under the pack's read lock; a changed displayed index is
    announced through the pack's pooled change message). */
class ArrayStartValue
{
public:
    static constexpr int numSliders = 128;
    static constexpr const char* sliderPackKey = "SliderPackData";

    ArrayStartValue (juce::UndoManager* undoManager, PooledUIUpdater* updater);

    /** Sets slider `index` with a change notification and without undo. */
    void setAttribute (int index, float value);
    /** The slider value, 0 outside the pack. */
    float getAttribute (int index) const noexcept;

    void exportProperties (juce::ValueTree& v) const;
    /** A missing or empty text keeps the values; another length changes the slider count, held
        as SliderPackData::fromBase64 holds it (the result says what was held, for the console). */
    juce::Result restoreProperties (const juce::ValueTree& v);

    StartValueResult compute (const OvraEvent& noteOn) noexcept;

    SliderPackData& getSliderPackData() noexcept { return values; }
    const SliderPackData& getSliderPackData() const noexcept { return values; }

private:
    SliderPackData values;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArrayStartValue)
};

} // namespace ovra
