/*
 * Turns raw settings into usable values: readSetting() fetches a var through the caller's
 * callback, readInt() narrows it to an int, and the getters apply their limits. AutoSaver keeps
 * its own reader and asks it at every call, so changed settings show at once.
 */
#include "vq_core/util/GlobalSettingGetters.h"

#include <cmath>
#include <limits>

namespace ovra
{

namespace GlobalSettingGetters
{
namespace Keys
{
const juce::Identifier EnableAutosave ("EnableAutosave");
const juce::Identifier AutosaveInterval ("AutosaveInterval");
const juce::Identifier EnableCallstack ("EnableCallstack");
const juce::Identifier CompileTimeout ("CompileTimeout");
const juce::Identifier CodeFontSize ("CodeFontSize");
} // namespace Keys

namespace
{
juce::var readSetting (const GlobalSettingReader& read, const juce::Identifier& key)
{
    // Calling an empty std::function would throw; the void var given instead converts to false or
    // 0.
    return read ? read (key) : juce::var();
}

/** The setting as an int; a value outside the range of int (1e30, NaN, infinities) gives the
    fallback instead of an undefined conversion. */
int readInt (const GlobalSettingReader& read, const juce::Identifier& key, int fallback)
{
    const auto v = readSetting (read, key);

    if (v.isInt())
        return (int) v;

    // Doubles and numeric strings come this way and lose their fraction: 12.7 gives 12.
    const auto d = static_cast<double> (v);
    return std::isfinite (d) && d >= (double) std::numeric_limits<int>::min() && d <= (double) std::numeric_limits<int>::max()
               ? (int) d : fallback;
}
} // namespace

bool isAutoSaving (const GlobalSettingReader& read)
{
    return static_cast<bool> (readSetting (read, Keys::EnableAutosave));
}

int getIntervalInMinutes (const GlobalSettingReader& read)
{
    const int minutes = readInt (read, Keys::AutosaveInterval, 0);
    // isPositiveAndNotGreaterThan() accepts 0, hence the second test: 30 stays, 0 and 31 give 5.
    return juce::isPositiveAndNotGreaterThan (minutes, 30) && minutes >= 1 ? minutes : 5;
}

bool isCallstackEnabled (const GlobalSettingReader& read)
{
    return static_cast<bool> (readSetting (read, Keys::EnableCallstack));
}

double getCompileTimeout (const GlobalSettingReader& read)
{
    // A missing setting reads as 0.0 and so gives 2.0.
    return juce::jmax (2.0, static_cast<double> (readSetting (read, Keys::CompileTimeout)));
}
int getCodeFontSize (const GlobalSettingReader& read)
{
    return juce::jmax (14, readInt (read, Keys::CodeFontSize, 0));
}
} // namespace GlobalSettingGetters

// Constructing it does not start the timer.
AutoSaver::AutoSaver (MainController* mc, GlobalSettingReader settingReader)
    : mainController (mc), read (std::move (settingReader))
{
    juce::ignoreUnused (mainController);
}

} // namespace ovra
