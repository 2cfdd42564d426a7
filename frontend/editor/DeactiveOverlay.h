#pragma once

#include "ui/effects/ImageEffectRenderer.h"
#include "vq_core/data/ControlledObject.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace ovra
{
class SampleDataImporter;

/** Covers the plug-in's interface while something blocks normal use: a critical error, samples
    that cannot be found, or an error the user has to acknowledge. It shows a blurred, darkened
    picture of the interface below it, a text and the buttons that resolve the situation.

    Several states may be on at once: the label shows the text of the lowest one, and the buttons
    follow 11, then 10, then 8 (so 8 hides every button and 10 wins over 11). Shown as soon as the
    first state is on, hidden at the first 30 ms tick after the last one went off. Owned by the
    editor; message thread only.

    While the product's samples are missing (state 10, or state 11 while the sample folder lacks a
    sample the product's maps need) it also says how to install them and offers "INSTALL SAMPLES",
    which runs the sample installer (its questions through the modal seam); once the installation
    has brought the samples, both states go off. While they are missing it also looks at the
    sample folder every second: samples installed there from elsewhere make both states go off
    too, and the samplers load them. */
class DeactiveOverlay : public juce::Component,
                        public juce::Button::Listener,
                        public ControlledObject,
                        public juce::Timer,
                        public juce::AsyncUpdater
{
public:
    enum State
    {
        CriticalError = 8,
        SamplesNotFound = 10,
        CustomErrorMessage = 11
    };

    explicit DeactiveOverlay (MainController* mc);
    ~DeactiveOverlay() override;

    /** Switches one state. */
    void setState (int state, bool on);
    bool isStateOn (int state) const { return currentState[state]; }
    bool hasAnyState() const { return ! currentState.isZero(); }

    /** The text of states 8 and 11; the editor sets it before it switches the state on. */
    void setCustomMessage (const juce::String& message) { customMessage = message; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;
    void handleAsyncUpdate() override;
    void buttonClicked (juce::Button* b) override;

    juce::Label& getDescriptionLabel() noexcept { return descriptionLabel; }
    juce::TextButton& getLocateButton() noexcept { return locateSampleDirectoryButton; }
    juce::TextButton& getIgnoreButton() noexcept { return ignoreButton; }
    juce::TextButton& getInstallButton() noexcept { return installButton; }
    /** How to install the missing samples (empty while none are missing). */
    juce::Label& getInstallHintLabel() noexcept { return installHintLabel; }
    /** Whether an installation started from the overlay is still running. */
    bool isInstalling() const noexcept { return importer != nullptr; }

    /** The text of the install hint. */
    static juce::String getInstallHint();
    int getFadeCounter() const noexcept { return fadeCounter; }
    /** The processed picture that is painted (null while none was made). */
    const juce::Image& getBlurredImage() const noexcept { return blurred; }

    /** The darkening painted over the picture for a fade counter: black with this alpha byte. */
    static juce::uint8 getDarkeningAlpha (int fadeCounter) noexcept;

    static constexpr int fadeIntervalMs = 30;
    static constexpr int sampleFolderWatchMs = 1000;

private:
    void refreshLabel();
    void refreshBlur();
    /** State 10, or a custom message while the sample folder lacks a sample the product needs. */
    bool areProductSamplesMissing() const;
    void checkWhetherTheMessageMeansMissingSamples();
    void startInstallation();
    void installationFinished();
    /** Starts or stops looking at the sample folder as the missing samples come and go. */
    void watchTheSampleFolder();
    void checkWhetherSamplesWereInstalled();
    static juce::String describeSampleFolder();

    struct SampleFolderWatch : public juce::Timer
    {
        explicit SampleFolderWatch (DeactiveOverlay& o) : overlay (o) {}
        void timerCallback() override { overlay.checkWhetherSamplesWereInstalled(); }
        DeactiveOverlay& overlay;
    };

    int fadeCounter = 0;
    ImageEffectRenderer::ScratchPool scratchBuffers;
    juce::Image snapshot;
    juce::Image blurred;
    juce::LookAndFeel_V4 lookAndFeel;
    juce::String customMessage;
    juce::Label descriptionLabel;
    juce::TextButton locateSampleDirectoryButton { "LOCATE SAMPLE DIRECTORY" };
    juce::TextButton ignoreButton { "CANCEL" };
    juce::TextButton installButton { "INSTALL SAMPLES" };
    juce::Label installHintLabel;
    std::unique_ptr<SampleDataImporter> importer;
    bool customMessageMeansMissingSamples = false;
    juce::BigInteger currentState;
    SampleFolderWatch sampleFolderWatch { *this };
    juce::String watchedFolder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeactiveOverlay)
};
} // namespace ovra
