#include "devtools/DebugLogger.h"

#include "vq_core/threading/SuspendableProcessor.h"

namespace ovra
{
DebugLogger::DebugLogger (MainController& owner) : mc (owner), warningQueue (256)
{
    juce::ignoreUnused (mc);
}

DebugLogger::~DebugLogger() = default;

juce::String DebugLogger::getLocationName (int location)
{
    static const char* const names[] = {
        "Empty", "MainRenderCallback", "SynthChainRendering", "SynthPreVoiceRendering",
        "SynthPostVoiceRenderingGainMod", "SynthPostVoiceRendering", "SynthRendering", "TimerCallback",
        "SynthVoiceRendering", "MultiMicSampleRendering", "SampleRendering", "SampleLoaderPreFillVoiceBufferRead",
        "SampleLoaderPreFillVoiceBufferWrite", "SampleLoaderPostFillVoiceBuffer",
        "SampleLoaderPostFillVoiceBufferWrapped", "SampleVoiceBufferFill", "SampleVoiceBufferFillPost",
        "SampleLoaderReadOperation", "MasterEffectRendering", "ConvolutionRendering", "VoiceEffectRendering",
        "ScriptFXRendering", "ScriptFXRenderingPost", "ModulatorChainVoiceRendering",
        "ModulatorChainTimeVariantRendering", "DspInstanceRendering", "DspInstanceRenderingPost", "NoteOnCallback",
        "NoteOffCallback", "ScriptMidiEventCallback", "SampleStart", "DeleteOneSample", "DeleteAllSamples",
        "AddOneSample", "AddMultipleSamples", "SampleMapLoading", "SampleMapLoadingFromFile", "SamplePreloadThread",
        "numLocations"
    };

    static_assert (sizeof (names) / sizeof (names[0]) == numLocations + 1, "one name per location");

    return juce::isPositiveAndNotGreaterThan (location, (int) numLocations) ? juce::String (names[location])
                                                                          : juce::String ("Unknown Location");
}

bool DebugLogger::isLogging() const noexcept
{
    return enabled.load() && numPending.load() < errorCap;
}

void DebugLogger::setWarningLevel (int level)
{
    logMessage ("New Warning level selected: " + juce::String (level));
    warningLevel.store (level);
}

void DebugLogger::logPerformanceWarning (int location, float percentage, float average, float limit,
                                         SuspendableProcessor* p) noexcept
{
    if (! isLogging())
        return;

    PerformanceWarning w;
    w.location = location;
    w.percentage = percentage;
    w.averagePercentage = average;
    w.limit = limit;
    w.processor = p;

    if (warningQueue.try_enqueue (std::move (w)))
        numPending.fetch_add (1);
}

void DebugLogger::logMessage (const juce::String& text)
{
    const juce::ScopedLock sl (stringLock);
    stringQueue.add (text);
}

juce::Array<DebugLogger::PerformanceWarning> DebugLogger::popPerformanceWarnings()
{
    juce::Array<PerformanceWarning> result;
    PerformanceWarning w;

    while (warningQueue.try_dequeue (w))
    {
        numPending.fetch_sub (1);
        result.add (w);
    }

    return result;
}

juce::StringArray DebugLogger::popMessages()
{
    const juce::ScopedLock sl (stringLock);
    auto result = stringQueue;
    stringQueue.clear();
    return result;
}
} // namespace ovra
