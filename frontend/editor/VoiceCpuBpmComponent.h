#pragma once

#include "devtools/DebugLogger.h"
#include "ui/meters/VuMeter.h"
#include "vq_core/data/ControlledObject.h"
#include "vq_core/main/SampleManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace ovra
{

/** A small status strip (109 x 27 pixels) for one or more main controllers: the summed number of
    playing voices, the host tempo of the first, the summed CPU load as a meter with a percentage,
    a MIDI activity light and a panic button that silences every watched controller. While
    samples are preloading a preload message covers it, and it refreshes every 30 ms instead of
    every 300 ms. A red tint shows that the debug logger records.

    It sits here rather than in ui/ because it watches the debug logger and the sample manager.
    Threads: message thread only; the values it shows are read from the controllers without locks
    (a stale value shows for one tick). */
class VoiceCpuBpmComponent : public juce::Component,
                             public ControlledObject,
                             public juce::Timer,
                             public juce::Button::Listener,
                             public MainController::SampleManager::PreloadListener,
                             public DebugLogger::Listener
{
public:
    static constexpr int idleInterval = 300;
    static constexpr int preloadInterval = 30;

    explicit VoiceCpuBpmComponent (MainController* mc);
    ~VoiceCpuBpmComponent() override;

    /** Watches one more controller (its voices and CPU load count into the sums). */
    void addMainController (MainController* other);
    int getNumWatchedControllers() const noexcept { return watched.size(); }

    void preloadStateChanged (bool isPreloadingNow) override;
    void loggingStarted() override;
    void loggingStopped() override;

    /** The panic button: every voice of every watched controller is killed. */
    void buttonClicked (juce::Button* b) override;

    void timerCallback() override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;

    juce::Button& getPanicButton() noexcept { return *panicButton; }
    juce::Label& getVoiceLabel() noexcept { return *voiceLabel; }
    juce::Label& getTempoLabel() noexcept { return *tempoLabel; }
    VuMeter& getCpuMeter() noexcept { return *cpuMeter; }
    juce::Colour getMidiLightColour() const noexcept { return midiLightColour; }
    float getSummedCpuUsage() const noexcept { return summedCpu; }
    bool isShowingPreload() const noexcept { return isPreloading; }
    bool isShowingLogging() const noexcept { return isLogging; }

private:
    /** Drops the entries whose controller is gone. */
    void removeDeadControllers();

    juce::Array<juce::WeakReference<MainController>> watched;
    juce::WeakReference<MainController> ownController;
    bool isLogging = false;
    bool isPreloading = false;
    float summedCpu = 0.0f;
    juce::Colour midiLightColour { juce::Colours::white.withAlpha ((juce::uint8) 0x99) };

    std::unique_ptr<juce::ShapeButton> panicButton;
    std::unique_ptr<juce::ShapeButton> midiLight;
    std::unique_ptr<juce::Label> voiceLabel;
    std::unique_ptr<juce::Label> tempoLabel;
    std::unique_ptr<VuMeter> cpuMeter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VoiceCpuBpmComponent)
};

} // namespace ovra
