#include "devtools/DebugLogger.h"

#include "vq_core/events/OvraEventBuffer.h"
#include "vq_core/main/MainController.h"

#include "vq_core/threading/SuspendableProcessor.h"

namespace ovra
{
namespace
{
/** Takes every waiting record out of a queue; each one leaves the pending count. */
template <class Record>
juce::Array<Record> drain (moodycamel::ConcurrentQueue<Record>& queue, std::atomic<int>& numPending)
{
    juce::Array<Record> result;
    Record r;

    while (queue.try_dequeue (r))
    {
        numPending.fetch_sub (1);
        result.add (std::move (r));
    }

    return result;
}
} // namespace

void DebugLogger::registerDebugLogger() noexcept
{
    FaultRecorder::setCreator ([] (MainController& mc) -> std::unique_ptr<FaultRecorder> {
        return std::make_unique<DebugLogger> (mc);
    });
}

DebugLogger& getDebugLogger (MainController& mc) noexcept
{
    jassert (dynamic_cast<DebugLogger*> (mc.getFaultRecorder()) != nullptr);
    return static_cast<DebugLogger&> (*mc.getFaultRecorder());
}

const DebugLogger& getDebugLogger (const MainController& mc) noexcept
{
    return getDebugLogger (const_cast<MainController&> (mc));
}

DebugLogger::DebugLogger (MainController& owner) : mc (owner), warningQueue (256)
{
    juce::ignoreUnused (mc);
}

DebugLogger::~DebugLogger() = default;

void DebugLogger::addListener (Listener* l)
{
    const juce::ScopedLock sl (listenerLock);

    if (l != nullptr && ! listeners.contains (l))
        listeners.add (l);
}

void DebugLogger::removeListener (Listener* l)
{
    const juce::ScopedLock sl (listenerLock);
    listeners.removeAllInstancesOf (l);
}

void DebugLogger::startLogging()
{
    // Also when it is on already: starting again starts the count over.
    errorCount.store (0);
    setLogging (true);
}

void DebugLogger::stopLogging()
{
    setLogging (false);
}

void DebugLogger::setLogging (bool shouldLog)
{
    if (enabled.exchange (shouldLog) == shouldLog)
        return;

    juce::Array<juce::WeakReference<Listener>> toTell;

    {
        const juce::ScopedLock sl (listenerLock);
        listeners.removeIf ([] (const juce::WeakReference<Listener>& r) { return r.get() == nullptr; });
        toTell = listeners;
    }

    // Outside the lock: a listener may remove itself.
    for (auto& l : toTell)
        if (auto* listener = l.get())
            listener->logStatusChanged (shouldLog);
}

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
    return enabled.load() && numPending.load() < errorCap && errorCount.load() < errorCap;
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
    auto taken = drain (warningQueue, numPending);
    errorCount.fetch_add (taken.size());
    return taken;
}

juce::StringArray DebugLogger::popMessages()
{
    const juce::ScopedLock sl (stringLock);
    auto result = stringQueue;
    stringQueue.clear();
    return result;
}
juce::Array<DebugLogger::Failure> DebugLogger::popFailures()
{
    auto taken = drain (failureQueue, numPending);
    errorCount.fetch_add (taken.size());
    return taken;
}

void DebugLogger::pushFailure (Failure&& f) noexcept
{
    if (failureQueue.try_enqueue (std::move (f)))
        numPending.fetch_add (1);
}

bool DebugLogger::checkSampleData (SuspendableProcessor* p, int location, bool isRightChannel, const float* data,
                                   int numSamples) noexcept
{
    if (! isLogging() || data == nullptr)
        return true;

    int numOutOfRange = 0;
    float extreme = 0.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto v = data[i];

        // A NaN compares false both ways; it counts as out of range too.
        if (! (v <= 32.0f && v >= -32.0f))
        {
            ++numOutOfRange;

            if (! (std::abs (v) <= std::abs (extreme)))
                extreme = v;
        }
    }

    if (numOutOfRange == 0)
        return true;

    Failure f;
    f.kind = Failure::SampleDataOutOfRange;
    f.location = location;
    f.isRightChannel = isRightChannel;
    f.extremeValue = extreme;
    f.processor = p;
    pushFailure (std::move (f));
    return false;
}

void DebugLogger::logAudioSettingChange (int kind, double oldValue, double newValue)
{
    if (! isLogging())
        return;

    Failure f;
    f.kind = Failure::AudioSettingChange;
    f.settingKind = kind;
    f.oldValue = oldValue;
    f.newValue = newValue;
    pushFailure (std::move (f));
}

void DebugLogger::checkPriorityInversion (const juce::CriticalSection& lockToCheck) noexcept
{
    if (! isLogging())
        return;

    // A lock the calling thread can enter at once is either free or its own.
    if (lockToCheck.tryEnter())
    {
        lockToCheck.exit();
        return;
    }

    Failure f;
    f.kind = Failure::PriorityInversion;
    pushFailure (std::move (f));
}

void DebugLogger::checkPriorityInversion (juce::SpinLock& lockToCheck, SuspendableProcessor* p,
                                          const juce::Identifier& id) noexcept
{
    if (! isLogging())
        return;

    if (lockToCheck.tryEnter())
    {
        lockToCheck.exit();
        return;
    }

    Failure f;
    f.kind = Failure::PriorityInversion;
    f.location = DspInstanceRendering;
    f.id = id;
    f.processor = p;
    pushFailure (std::move (f));
}

void DebugLogger::checkAssertion (SuspendableProcessor* p, int location, bool condition, double value) noexcept
{
    if (condition || ! isLogging())
        return;

    Failure f;
    f.kind = Failure::Assertion;
    f.location = location;
    f.newValue = value;
    f.processor = p;
    pushFailure (std::move (f));
}

void DebugLogger::logEvents (const OvraEventBuffer& events) noexcept
{
    if (! isLogging() || events.isEmpty())
        return;

    Failure f;
    f.kind = Failure::EventLog;
    f.numEvents = events.getNumUsed();
    pushFailure (std::move (f));
}
} // namespace ovra
