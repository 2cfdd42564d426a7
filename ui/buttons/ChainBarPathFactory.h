#pragma once

#include "ui/buttons/PathFactory.h"

#include <array>

namespace ovra
{
/** The icon set "Processor Icons": the symbols of the processor kinds (MIDI processors, gain,
    pitch, effects, modulators ...) that chain bars, panel tabs and the modulator bases show.
    Every icon is our own path in a 100 x 100 box, made once per process on first use. Message
    thread only. */
class ChainBarPathFactory : public PathFactory
{
public:
    static constexpr int numIcons = 13;

    /** The ids in table order. */
    static const std::array<const char*, numIcons>& getIconIds();

    juce::String getId() const override { return "Processor Icons"; }

    /** The id is matched after the markdown url rule (lower case, blanks become "-", punctuation
        removed), so "Voice Start Modulator" finds "voice-start-modulator". Every id of the table
        is registered on the way, so after the first call the id list holds all of them in table
        order. Unknown ids give an empty path. */
    juce::Path createPath (const juce::String& id) override;

    JUCE_LEAK_DETECTOR (ChainBarPathFactory)
};
} // namespace ovra
