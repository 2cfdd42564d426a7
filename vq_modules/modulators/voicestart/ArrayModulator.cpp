/*
 * Joins the slider pack to the voice-start modulator's life cycle: the pack is built with the main
 * controller's UI updater, then saved in and loaded from the same state tree as the base class.
 */
#include "vq_modules/modulators/voicestart/ArrayModulator.h"

#include "vq_core/main/MainController.h"

namespace ovra
{

// Modulation is a virtual base, so the most derived class has to initialise it.
ArrayModulator::ArrayModulator (MainController* mc, const juce::String& id, int voices, Modulation::Mode m)
    : Modulation (m),
      VoiceStartModulator (mc, id, voices, m),
      values (nullptr, mc != nullptr ? mc->getGlobalUIUpdater() : nullptr) // edits of the array are not undoable yet
{
}

juce::ValueTree ArrayModulator::exportAsValueTree() const
{
    auto v = VoiceStartModulator::exportAsValueTree();
    values.exportProperties (v);
    return v;
}

void ArrayModulator::restoreFromValueTree (const juce::ValueTree& v)
{
    VoiceStartModulator::restoreFromValueTree (v);

    // After a refused restore the sliders keep their present values.
    if (restoreWasRefused())
        return;

    if (const auto r = values.restoreProperties (v); r.failed())
        getMainController()->writeToConsole ("\"" + getId() + "\" " + juce::String (ArrayStartValue::sliderPackKey) + ": " + r.getErrorMessage());
}

} // namespace ovra
