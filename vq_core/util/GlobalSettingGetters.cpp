#include "vq_core/util/GlobalSettingGetters.h"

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
    return read ? read (key) : juce::var();
}
} // namespace

bool isAutoSaving (const GlobalSettingReader& read)
{
    return static_cast<bool> (readSetting (read, Keys::EnableAutosave));
}

int getIntervalInMinutes (const GlobalSettingReader& read)
{
    const int minutes = static_cast<int> (readSetting (read, Keys::AutosaveInterval));
    return juce::isPositiveAndNotGreaterThan (minutes, 30) && minutes >= 1 ? minutes : 5;
}

bool isCallstackEnabled (const GlobalSettingReader& read)
{
    return static_cast<bool> (readSetting (read, Keys::EnableCallstack));
}

double getCompileTimeout (const GlobalSettingReader& read)
{
    return juce::jmax (2.0, static_cast<double> (readSetting (read, Keys::CompileTimeout)));
}
int getCodeFontSize (const GlobalSettingReader& read)
{
    return juce::jmax (14, static_cast<int> (readSetting (read, Keys::CodeFontSize)));
}
} // namespace GlobalSettingGetters

AutoSaver::AutoSaver (MainController* mc, GlobalSettingReader settingReader)
    : mainController (mc), read (std::move (settingReader))
{
    juce::ignoreUnused (mainController);
}

} // namespace ovra
