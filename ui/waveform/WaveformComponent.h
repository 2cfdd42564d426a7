#pragma once

#include "ui/buttons/PathFactory.h"
#include "vq_core/notification/broadcasters/SafeChangeListener.h"
#include "vq_core/notification/updaters/SuspendableTimer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>

namespace ovra
{

class Processor;

/** A small display of one waveform table that a processor publishes: an oscillator's cycle, an
    LFO's shape. It draws a closed path from the left centre through one point per pixel column to
    the right centre, the table read at position x * n / width (interpolated or as steps, as the
    source says), each value passed through the source's scale function and scaled by its
    normalisation value.

    It holds its processor by weak reference. When the processor is a Broadcaster the display
    registers with it and is fed by it; it also listens to the processor's change messages to
    follow its bypass state (an empty path while bypassed). Message thread only. */
class WaveformComponent : public juce::Component,
                          public SafeChangeListener
{
public:
    class Broadcaster;

    /** The "Waveform" floating-tile panel (ui/floating_tiles/panels/DisplayPanels.h). */
    class Panel;

    /** The small waveform icons ("Waveform Icons"): sine, triangle, saw, square and noise. */
    class WaveformFactory;

    /** The flat design's colours; without it the framework's path look is used. */
    enum ColourIds
    {
        bgColour = 0x400,
        fillColour = 0x401,
        lineColour = 0x402
    };

    /** Registers with the processor (change listener, and waveform listener when it is a
        Broadcaster, which fills the table at once). p may be null: the display stays empty. */
    explicit WaveformComponent (Processor* p, int displayIndex = 0);

    /** Unregisters from both lists of a processor that still exists. */
    ~WaveformComponent() override;

    int getDisplayIndex() const noexcept { return index; }

    /** Stores what the broadcaster handed out for this display (no redraw; refresh does that). */
    void setTableValues (const float* values, int numValues, float normalisationValue) noexcept;

    /** Paints with the three colours above instead of the framework's path look. */
    void setUseFlatDesign (bool shouldUseFlatDesign);
    bool usesFlatDesign() const noexcept { return useFlatDesign; }

    /** Rebuilds the path from the stored table and repaints. */
    void refresh();

    /** The path of the last refresh, in component coordinates. */
    const juce::Path& getPath() const noexcept { return path; }

    /** The path for a table of a given size, as refresh builds it (also used by tests). An empty
        path for a count of 0 or less; the centre line for a null table. */
    static juce::Path createPath (const float* values, int numValues, float normalisationValue, float width,
                                  float height, bool interpolate, const std::function<float (float)>& scale);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void changeListenerCallback (SafeChangeBroadcaster* b) override;

private:
    Broadcaster* getBroadcaster() const;

    juce::WeakReference<Processor> processor;
    const int index;

    const float* table = nullptr;
    int tableSize = 0;
    float normaliseValue = 1.0f;
    bool bypassed = false;
    bool useFlatDesign = false;

    juce::Path path;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveformComponent)
};

/** The icons of the waveforms a processor can publish, by id in the order createPath checks them.
    Their outlines fill a unit square (0..1 both ways); scale them to the place they are drawn. */
class WaveformComponent::WaveformFactory : public PathFactory
{
public:
    juce::String getId() const override { return "Waveform Icons"; }

    /** The icon of an id; an empty path for one it does not know. Every call first enters the five
        ids into the id list (once), which is empty before the first call. */
    juce::Path createPath (const juce::String& id) override;
};

/** Base of every processor that publishes waveform tables for display. The processor only flags a
    change (triggerWaveformUpdate, any thread, the audio thread included); a 30 ms timer on the
    message thread turns any number of flags into one update that asks getWaveformValues for every
    display index and hands the result to the registered displays of that index.

    The timer runs from construction and can be suspended while no interface is visible; a flag
    raised meanwhile is served on the first tick after resuming. */
class WaveformComponent::Broadcaster : public SuspendableTimer::Manager
{
public:
    static constexpr int updateIntervalMilliseconds = 30;

    Broadcaster();
    ~Broadcaster() override;

    /** Stops (true) or restarts (false) the update timer; nothing when the state is unchanged. */
    void suspendStateChanged (bool shouldBeSuspended) override;

    /** The table to draw for a display index: a pointer that stays valid until the next call
        (process-wide tables or a buffer the processor owns), its number of values and the
        normalisation value of the drawn amplitude. The caller prepares null, 0 and 1.0, which an
        implementation may leave as they are. Message thread. */
    virtual void getWaveformValues (int displayIndex, const float** tableValues, int& numValues,
                                    float& normalisationValue) = 0;

    virtual int getNumWaveformDisplays() const { return 1; }

    /** Marks the tables as changed; served at the next tick. Any thread; one atomic exchange. */
    void triggerWaveformUpdate() noexcept { updater.pending.exchange (true); }

    /** Asks for the tables of every display index and hands them to the displays of that index.
        Message thread (called by the timer). */
    void updateData();

    /** Adds a display once and fills its table at once. */
    void addWaveformListener (WaveformComponent* display);

    /** Removes every entry of that display. */
    void removeWaveformListener (WaveformComponent* display);

    int getNumWaveformListeners() const noexcept { return listeners.size(); }
    bool isUpdatePending() const noexcept { return updater.pending.load(); }
    bool isUpdaterRunning() const noexcept { return updater.isTimerRunning(); }
    bool isUpdaterSuspended() const noexcept { return updater.isSuspended(); }

    /** Applied by a display to every table value before it is drawn (the identity here). */
    std::function<float (float)> scaleFunction = [] (float v) { return v; };

    /** True: displays interpolate between neighbouring entries; false: step curve. */
    bool interpolate = true;

private:
    struct Updater : public SuspendableTimer
    {
        explicit Updater (Broadcaster& b);
        void timerCallback() override;

        Broadcaster& owner;
        std::atomic<bool> pending { false };
    };

    Updater updater;
    juce::Array<juce::WeakReference<juce::Component>> listeners;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Broadcaster)
    JUCE_DECLARE_NON_COPYABLE (Broadcaster)
};

} // namespace ovra
