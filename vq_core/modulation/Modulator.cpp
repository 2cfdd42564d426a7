/*
 * Keeps a modulator's colour and hands a fainter one down through the modulators nested below it.
 */
#include "vq_core/modulation/Modulator.h"

namespace ovra
{

Modulator::Modulator (MainController* mc, const juce::String& id, int numVoices)
    : Processor (mc, id, numVoices)
{
    juce::ignoreUnused (reservedA, reservedB, reservedC, reservedD);
}

Modulator::~Modulator()
{
    masterReference.clear();
}

void Modulator::setColour (juce::Colour c)
{
    colour = c;

    // Each level fades further: alpha 255 gives the children 204, and their own children 163.
    const auto alpha = (juce::uint8) juce::jmin (255, juce::roundToInt ((float) c.getAlpha() * 0.8f));
    const auto childColour = c.withAlpha (alpha);

    for (int i = 0; i < getNumChildProcessors(); ++i)
        if (auto* m = dynamic_cast<Modulator*> (getChildProcessor (i)))
            m->setColour (childColour);
}

} // namespace ovra
