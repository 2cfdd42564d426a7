#pragma once

#include "devtools/DebugLogger.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace ovra
{
/** The strip the plug-in editor lays along its bottom edge while the debug logger records: it says
    that logging is on, shows how many errors were written and the last one's kind, flashes red for
    one timer period after a flush that wrote failures or performance warnings, and offers the
    warning level, the log folder, and a way to stop logging and see the file.

    The editor owns it and shows it only while its logger records; it follows the logger's start
    and stop itself. The logger must outlive it. Message thread only: the logger calls its
    listeners from its start, stop and flush, which all run there. */
class DebugLoggerComponent : public juce::Component,
                             public DebugLogger::Listener,
                             public juce::Button::Listener,
                             public juce::ComboBox::Listener,
                             public juce::Timer
{
public:
    /** How long one red flash lasts after the last flush that found errors. */
    static constexpr int flashInterval = 100;
    /** The first tick after construction only repaints (the controls have their look then). */
    static constexpr int firstPaintInterval = 30;

    static inline const juce::Colour flashColour { juce::Colours::red.withAlpha ((juce::uint8) 0xcc) };
    static inline const juce::Colour calmColour { juce::Colours::black.withAlpha ((juce::uint8) 0xcc) };

    explicit DebugLoggerComponent (DebugLogger& logger);
    ~DebugLoggerComponent() override;

    void loggingStarted() override;
    void loggingStopped() override;
    void errorsDetected() override;
    void audioDumpChanged (bool isRecording) override;
    void writeProblemChanged() override;

    /** The large line: "DEBUG LOG ENABLED", or "DEBUG LOG NOT WRITTEN" while the file cannot be
        written (the problem is drawn under the status line). */
    juce::String getHeadline() const;

    /** Ends a flash (or the first paint) and stops the timer. */
    void timerCallback() override;

    /** "Open log folder" reveals the log folder; "Stop & show file" stops logging and reveals the
        file it wrote (both through DebugLogger::reveal). */
    void buttonClicked (juce::Button* b) override;

    /** The chosen level (0 "Low", 1 "Mid", 2 "High") becomes the logger's warning level. */
    void comboBoxChanged (juce::ComboBox* box) override;

    void resized() override;
    void paint (juce::Graphics& g) override;

    bool isFlashing() const noexcept { return flashing; }
    juce::TextButton& getOpenLogFolderButton() noexcept { return *openLogFolderButton; }
    juce::TextButton& getStopAndShowButton() noexcept { return *stopAndShowButton; }
    juce::ComboBox& getWarningLevelSelector() noexcept { return *warningLevelSelector; }

    /** Where the large title and the status line are drawn. */
    juce::Rectangle<int> getTextArea() const noexcept;

private:
    DebugLogger& logger;
    bool flashing = false;

    std::unique_ptr<juce::LookAndFeel> lookAndFeel;
    std::unique_ptr<juce::TextButton> openLogFolderButton;
    std::unique_ptr<juce::TextButton> stopAndShowButton;
    std::unique_ptr<juce::ComboBox> warningLevelSelector;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DebugLoggerComponent)
};
} // namespace ovra
