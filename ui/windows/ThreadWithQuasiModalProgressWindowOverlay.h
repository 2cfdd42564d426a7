#pragma once

#include "vq_core/threading/ThreadWithQuasiModalProgressWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace ovra
{
/** The transparent layer over the plug-in editor's content on which the main controller's job
    queue shows its current job: the job's window centred, the overall progress bar 20 pixels
    below it. Hidden while no job runs; while visible it takes every mouse click, so the interface
    below is blocked. The editor creates it over its whole unscaled content area and hands it to
    the holder (setOverlay), which drives its counts and the window shown. It does not own the
    window it shows (the job does). Message thread only. */
class ThreadWithQuasiModalProgressWindow::Overlay : public juce::Component,
                                                    public ThreadWithQuasiModalProgressWindow::Holder::OverlayControl,
                                                    private juce::ComponentListener
{
public:
    /** The gap between the window and the progress bar, and the bar's height. */
    static constexpr int progressBarGap = 20;
    static constexpr int progressBarHeight = 24;

    Overlay();
    ~Overlay() override;

    /** Brings the overlay to the front, visible exactly when a window is given; the window and
        then the progress bar become its only children, laid out at once. */
    void setDialog (juce::Component* newDialog) override;

    /** The window shown, or null. */
    juce::Component* getDialog() const noexcept { return dialog.getComponent(); }
    juce::ProgressBar& getProgressBar() noexcept { return *progressBar; }
    juce::LookAndFeel& getOverlayLookAndFeel() noexcept { return *lookAndFeel; }

    /** Transparent: draws nothing. */
    void paint (juce::Graphics&) override {}

    /** The window centred at its own size, the progress bar below it with the window's x and
        width. */
    void resized() override;

private:
    // The job's window sizes itself to its message: it stays centred.
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void watchDialog (juce::Component* newDialog);

    std::unique_ptr<juce::LookAndFeel> lookAndFeel;
    juce::Component::SafePointer<juce::Component> dialog;
    std::unique_ptr<juce::ProgressBar> progressBar;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Overlay)
};
} // namespace ovra
