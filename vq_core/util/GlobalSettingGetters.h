#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace ovra
{

class MainController;

/** Reads one global setting by key (the settings data of the main controller answers it). */
using GlobalSettingReader = std::function<juce::var (const juce::Identifier& key)>;

/** The global settings the engine core reads, with their limits. */
namespace GlobalSettingGetters
{
namespace Keys
{
extern const juce::Identifier EnableAutosave;
extern const juce::Identifier AutosaveInterval;
extern const juce::Identifier EnableCallstack;
extern const juce::Identifier CompileTimeout;
extern const juce::Identifier CodeFontSize;
} // namespace Keys

bool isAutoSaving (const GlobalSettingReader& read);

/** The interval in minutes when it lies in 1 .. 30, otherwise 5. */
int getIntervalInMinutes (const GlobalSettingReader& read);

bool isCallstackEnabled (const GlobalSettingReader& read);

/** The timeout in seconds, at least 2.0. */
double getCompileTimeout (const GlobalSettingReader& read);

/** The code editor's font size, at least 14. */
int getCodeFontSize (const GlobalSettingReader& read);
} // namespace GlobalSettingGetters

/** The main controller's auto-saver: a timer that does nothing when it fires, and the two
    settings that describe it. Message thread. */
class AutoSaver : public juce::Timer
{
public:
    AutoSaver (MainController* mc, GlobalSettingReader settingReader);

    bool isAutoSaving() const { return GlobalSettingGetters::isAutoSaving (read); }
    int getIntervalInMinutes() const { return GlobalSettingGetters::getIntervalInMinutes (read); }

    void timerCallback() override {}

private:
    MainController* const mainController;
    GlobalSettingReader read;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AutoSaver)
};

} // namespace ovra
