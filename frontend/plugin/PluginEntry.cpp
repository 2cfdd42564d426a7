#include "frontend/PlaceholderProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ovra::PlaceholderProcessor();
}
