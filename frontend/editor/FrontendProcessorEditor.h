#pragma once

#include "devtools/DebugLoggerComponent.h"
#include "settings/GlobalSettingManager.h"
#include "frontend/editor/DeactiveOverlay.h"
#include "frontend/editor/HostGestureTracker.h"
#include "scripting/components/wrappers/ScriptContentComponent.h"
#include "ui/floating_tiles/FloatingTile.h"
#include "ui/windows/ModalBaseWindow.h"
#include "ui/windows/ThreadWithQuasiModalProgressWindowOverlay.h"
#include "vq_core/notification/broadcasters/OverlayMessageBroadcaster.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace ovra
{
class FrontendProcessor;

/** The plain component that carries the editor's scale transform; everything the editor shows
    lives inside it, in unscaled units. */
class FrontendEditorHolder : public juce::Component
{
};

/** The window content the host shows for the plug-in. It takes the size the interface declares,
    scales everything by the global scale factor (from the settings, or the host resizing the
    window, which keeps the aspect ratio), and counts itself among the processor's open editors:
    while none is open the interface timers rest. On top of the interface lies the overlay that
    blocks it while samples are missing or an error must be seen, the debug logger's strip along
    the bottom while the logger records, and above that the progress overlay on which the main
    controller's background jobs show while they run. Dialogs, the preset browser and
    the settings windows show inside it as its quasi-modal popup (ModalBaseWindow).

    Created by the processor's createEditor; message thread only. */
class FrontendProcessorEditor : public juce::AudioProcessorEditor,
                                public ModalBaseWindow,
                                public OverlayMessageBroadcaster::Listener,
                                public GlobalSettingManager::ScaleFactorListener
{
public:
    explicit FrontendProcessorEditor (FrontendProcessor& processor);
    ~FrontendProcessorEditor() override;

    /** Scales the editor (and the standalone shell around it) by newScale times the unscaled
        size. Values not above 0.2, and the current one, are ignored. */
    void setGlobalScaleFactor (float newScale);

    /** The settings' scale factor changed: the editor follows. */
    void scaleFactorChanged (float newScale) override { setGlobalScaleFactor (newScale); }

    void resized() override;
    void paint (juce::Graphics& g) override;

    /** Shows the message on the overlay in that state. */
    void overlayMessageSent (int state, const juce::String& message) override;

    float getScaleFactor() const noexcept { return scaleFactor; }
    int getUnscaledWidth() const noexcept { return unscaledWidth; }
    int getUnscaledHeight() const noexcept { return unscaledHeight; }
    FrontendEditorHolder* getContainer() noexcept { return container.get(); }
    DeactiveOverlay* getDeactiveOverlay() noexcept { return deactiveOverlay.get(); }
    HostGestureTracker* getGestureTracker() noexcept { return gestureTracker.get(); }

    /** The debug logger's strip along the bottom, shown while the logger records; null until the
        editor is built on the message thread, or when the main controller has no debug logger. */
    DebugLoggerComponent* getDebugLoggerPanel() noexcept { return debugLoggerPanel.get(); }

    /** The layer on which the main controller's background jobs show (hidden without jobs). */
    ThreadWithQuasiModalProgressWindow::Overlay* getProgressOverlay() noexcept { return progressOverlay.get(); }

    /** The controls of the front interface script, shown by the root tile's interface panel;
        null without one. */
    ScriptContentComponent* getInterfaceComponent() noexcept;

    /** The tile that fills the editor (in unscaled units) with the interface panel; null until
        the editor is built on the message thread. */
    FloatingTile* getRootFloatingTile() noexcept { return rootTile.get(); }

    /** The main display: the first display marked main, else the first; null without displays. */
    static const juce::Displays::Display* findMainDisplay (const juce::Array<juce::Displays::Display>& displays);

    /** The scale an editor of that unscaled height starts at: 0.85 on a main display of scale 1
        whose user area is at most 39 pixels higher than the editor (and at least 1 pixel high),
        otherwise the stored global scale factor. */
    static float chooseStartScale (const juce::Displays::Display* mainDisplay, int editorHeight, float storedScale);

    /** Scales below this (and this one) are ignored. */
    static constexpr float minimumScale = 0.2f;
    /** The scales a host's window size gives the interface, whatever its shape. The lowest is
        small enough that a strip of a window (a quarter of the interface's height, or of its
        width) still shows the whole interface, so that every control stays in reach; it stays
        above the scales that are ignored. */
    static constexpr float minimumHostScale = 0.25f, maximumHostScale = 2.0f;
    /** The host may make the window up to this many times the interface's size each way, and
        down to the interface's size at the lowest host scale. */
    static constexpr int maximumHostSizeFactor = 4;

    /** The scale at which an interface of that size fits a window of that size, keeping its
        aspect: the smaller of the two ratios, held between the host scales. */
    static float fitScale (int width, int height, int interfaceWidth, int interfaceHeight) noexcept;

    /** Where the interface lies in the editor: its scaled size, centred. */
    juce::Rectangle<int> getInterfaceArea() const noexcept;

    /** Where the product's name is drawn: inside the larger free strip beside or below the
        interface; empty when no strip holds it (the window has the interface's shape). */
    juce::Rectangle<int> getNameArea() const;
    /** The interface's background, top to bottom. */
    static inline const juce::Colour backgroundTop { 0xff2b2f33 }, backgroundBottom { 0xff121416 };
    /** The product's name on the background. */
    static inline const juce::Colour nameColour { juce::Colours::white.withAlpha (0.35f) };
    static constexpr float nameFontHeight = 14.0f;
    static constexpr int namePadding = 10;
    /** The height of the debug logger's strip at the bottom, in unscaled units. */
    static constexpr int debugStripHeight = 90;

private:
    FrontendProcessor& frontendProcessor;

    juce::LookAndFeel_V3 lookAndFeel;
    std::unique_ptr<FrontendEditorHolder> container;
    // The root tile with the interface panel, below the overlay.
    std::unique_ptr<FloatingTile> rootTile;
    std::unique_ptr<DeactiveOverlay> deactiveOverlay;
    // Above the overlay, so that logging can be stopped while the interface is blocked.
    std::unique_ptr<DebugLoggerComponent> debugLoggerPanel;
    // Above everything of the interface while a background job runs.
    std::unique_ptr<ThreadWithQuasiModalProgressWindow::Overlay> progressOverlay;

    // Presses on the interface's controls as gestures of their host parameters.
    std::unique_ptr<HostGestureTracker> gestureTracker;

    float scaleFactor = 1.0f;
    int unscaledWidth = 0;
    int unscaledHeight = 0;

    /** Places the interface (the container, at its unscaled size) at the current scale, centred. */
    void layOutInterface();

    /** Makes the root tile and gives it the interface panel (once; message thread). */
    void createRootTile();

    /** Makes the debug logger's strip for the main controller's logger (once; message thread),
        and starts a paint-profiling run when the developer switch asks for one. */
    void createDebugLoggerPanel();

    /** A size of the unscaled one times scale, truncated (a hair above, so that a scale worked
        out from a height gives that height back). */
    static int scaled (int unscaled, float scale) noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FrontendProcessorEditor)
};
} // namespace ovra
