#pragma once

#include <juce_core/juce_core.h>

namespace ovra
{

/** Told when the host tempo changes. Registers with the main controller, which holds it by weak
    reference and calls it from the audio callback's tempo update. */
class TempoListener
{
public:
    virtual ~TempoListener() { masterReference.clear(); }

    virtual void tempoChanged (double newTempo) = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (TempoListener)
};

} // namespace ovra
