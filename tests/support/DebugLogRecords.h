#pragma once

// What the debug logger holds, taken out for a test as the next flush would take it.
#include "devtools/DebugLogger.h"

namespace ovra::test
{
/** The queued records of one kind, in order; every other record is dropped. */
template <class Record>
juce::Array<Record> takeLogged (DebugLogger& logger)
{
    juce::Array<Record> found;

    for (const auto& r : logger.takeQueuedRecords())
        if (auto* f = dynamic_cast<const Record*> (r.get()))
            found.add (*f);

    return found;
}

/** The texts queued (the engine's console lines), in order; every other record is dropped. */
inline juce::StringArray takeLoggedTexts (DebugLogger& logger)
{
    juce::StringArray texts;

    for (const auto& s : takeLogged<DebugLogger::StringMessage> (logger))
        texts.add (s.text);

    return texts;
}

inline juce::Array<DebugLogger::Failure> takeLoggedFailures (DebugLogger& logger)
{
    return takeLogged<DebugLogger::Failure> (logger);
}

inline juce::Array<DebugLogger::PerformanceWarning> takeLoggedWarnings (DebugLogger& logger)
{
    return takeLogged<DebugLogger::PerformanceWarning> (logger);
}
} // namespace ovra::test
