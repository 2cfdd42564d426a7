#include "frontend/FrontendFactory.h"
#include "frontend/FrontendProcessor.h"

// The plug-in client asks for one processor per plug-in instance, on the message thread.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return ovra::createFrontendProcessorFromEmbeddedData();
}
