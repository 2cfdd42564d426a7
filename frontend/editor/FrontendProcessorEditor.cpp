#include "frontend/editor/FrontendProcessorEditor.h"

#include "devtools/profiler/RealPaintProfiler.h"
#include "frontend/FrontendProcessor.h"
#include "frontend/standalone/FrontendStandaloneApplication.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "ui/floating_tiles/panels/InterfaceContentPanel.h"

namespace ovra
{
FrontendProcessorEditor::FrontendProcessorEditor (FrontendProcessor& p)
    : juce::AudioProcessorEditor (&p), frontendProcessor (p)
{
    p.addScaleFactorListener (this);

    // The first editor resumes the interface timers at once.
    p.incActiveEditors();

    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);

    // The editor's large parts paint under a name of their own, which a paint-profiling run
    // (OVRA_PAINT_PROFILE) times.
    container = std::make_unique<juce::RealPaintProfiler::Profiled<FrontendEditorHolder>>();
    container->setName ("FrontendEditorHolder");
    addAndMakeVisible (*container);
    gestureTracker = std::make_unique<HostGestureTracker> (*container, p);

    p.addOverlayListener (this);

    deactiveOverlay = std::make_unique<DeactiveOverlay> (&p);
    container->addAndMakeVisible (*deactiveOverlay);

    // The host may build the editor on a thread of its own under the message-manager lock
    // (JUCE's VST 3 client does): nothing here may take an engine lock, so the processor answers
    // from what it worked out on the message thread.
    const bool samplesMissing = p.holdsSampler() && ! p.getFrontendHandler().areSamplesFound();
    deactiveOverlay->setState (DeactiveOverlay::SamplesNotFound, samplesMissing);

    // The main controller's job queue shows its jobs here; hidden until one runs.
    progressOverlay = std::make_unique<ThreadWithQuasiModalProgressWindow::Overlay>();
    container->addChildComponent (*progressOverlay);
    progressOverlay->setDialog (nullptr);
    p.setOverlay (progressOverlay.get());

    if (const auto size = p.getInterfaceSize(); size.x > 0 && size.y > 0)
        setSize (size.x, size.y);

    unscaledWidth = getWidth();
    unscaledHeight = getHeight();

    const auto& displays = juce::Desktop::getInstance().getDisplays().displays;
    setGlobalScaleFactor (chooseStartScale (findMainDisplay (displays), getHeight(), p.getScaleFactor()));

    // Binding the controls walks the processor tree under its lock, which a host thread holding
    // the message-manager lock may not take: off the message thread they come on its next turn.
    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        createRootTile();
        createDebugLoggerPanel();
    }
    else
    {
        juce::Component::SafePointer<FrontendProcessorEditor> self (this);
        juce::MessageManager::callAsync ([self] {
            if (auto* editor = self.getComponent())
            {
                editor->createRootTile();
                editor->createDebugLoggerPanel();
            }
        });
    }
}

FrontendProcessorEditor::~FrontendProcessorEditor()
{
    // Whoever deletes the editor, the processor no longer hands it out.
    processor.editorBeingDeleted (this);

    // The last editor starts the half-second wait before the interface timers rest.
    frontendProcessor.decActiveEditors();

    frontendProcessor.removeScaleFactorListener (this);
    frontendProcessor.removeOverlayListener (this);

    // A popup shown inside the editor goes while the editor and its look-and-feel still exist.
    clearModalComponent();

    // A press that is still held ends with the editor: the host never keeps a touch open.
    gestureTracker.reset();

    // A job that still runs goes on; its window leaves with the overlay.
    progressOverlay.reset();
    debugLoggerPanel.reset();
    deactiveOverlay.reset();
    rootTile.reset();
    container.reset();

    // The desktop must not keep a look-and-feel that goes with this editor.
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &lookAndFeel)
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

void FrontendProcessorEditor::createRootTile()
{
    if (rootTile != nullptr)
        return;

    rootTile = std::make_unique<juce::RealPaintProfiler::Profiled<FloatingTile>> (&frontendProcessor, nullptr);

    if (rootTile->getName().isEmpty())
        rootTile->setName ("RootTile");

    // Below the overlay, at the unscaled interface size, so the panel builds at its final size.
    container->addAndMakeVisible (*rootTile, 0);
    rootTile->setBounds (container->getLocalBounds());
    rootTile->setNewContent (InterfaceContentPanel::getPanelId());
}

void FrontendProcessorEditor::createDebugLoggerPanel()
{
    juce::RealPaintProfiler::Manager::startIfRequested();

    if (debugLoggerPanel != nullptr)
        return;

    // A main controller made without the logger registered has none to show.
    auto* logger = dynamic_cast<DebugLogger*> (frontendProcessor.getFaultRecorder());

    if (logger == nullptr)
        return;

    debugLoggerPanel = std::make_unique<juce::RealPaintProfiler::Profiled<DebugLoggerComponent>> (*logger);
    debugLoggerPanel->setName ("DebugLoggerComponent");
    container->addChildComponent (*debugLoggerPanel);
    debugLoggerPanel->toBehind (progressOverlay.get());
    debugLoggerPanel->setVisible (logger->isLogging());
    layOutInterface();
}

ScriptContentComponent* FrontendProcessorEditor::getInterfaceComponent() noexcept
{
    if (rootTile != nullptr)
        if (auto* panel = dynamic_cast<InterfaceContentPanel*> (rootTile->getCurrentFloatingPanel()))
            return panel->getContent();

    return nullptr;
}

const juce::Displays::Display* FrontendProcessorEditor::findMainDisplay (const juce::Array<juce::Displays::Display>& displays)
{
    for (const auto& d : displays)
        if (d.isMain)
            return &d;

    return displays.isEmpty() ? nullptr : &displays.getReference (0);
}

float FrontendProcessorEditor::chooseStartScale (const juce::Displays::Display* mainDisplay, int editorHeight, float storedScale)
{
    if (mainDisplay != nullptr && mainDisplay->scale == 1.0)
    {
        const int available = mainDisplay->userArea.getHeight();

        if (available >= 1 && available - editorHeight <= 39)
            return 0.85f;
    }

    return storedScale;
}

int FrontendProcessorEditor::scaled (int unscaled, float scale) noexcept
{
    return (int) ((double) unscaled * (double) scale + 1.0e-3);
}

void FrontendProcessorEditor::setGlobalScaleFactor (float newScale)
{
    if (newScale <= minimumScale || newScale == scaleFactor)
        return;

    scaleFactor = newScale;

    const int w = scaled (unscaledWidth, newScale);
    const int h = scaled (unscaledHeight, newScale);

    if (auto* wrapper = findParentComponentOfClass<FrontendStandaloneApplication::AudioWrapper>())
        wrapper->setSize (w, h);

    setSize (w, h);

    // The size may have been this one already: the interface still takes the new scale.
    layOutInterface();
}

float FrontendProcessorEditor::fitScale (int width, int height, int interfaceWidth, int interfaceHeight) noexcept
{
    if (interfaceWidth <= 0 || interfaceHeight <= 0)
        return 1.0f;

    const double fit = juce::jmin ((double) width / interfaceWidth, (double) height / interfaceHeight);
    return (float) juce::jlimit ((double) minimumHostScale, (double) maximumHostScale, fit);
}

juce::Rectangle<int> FrontendProcessorEditor::getInterfaceArea() const noexcept
{
    if (unscaledWidth <= 0 || unscaledHeight <= 0)
        return getLocalBounds();

    const int w = scaled (unscaledWidth, scaleFactor);
    const int h = scaled (unscaledHeight, scaleFactor);
    return { (getWidth() - w) / 2, (getHeight() - h) / 2, w, h };
}

void FrontendProcessorEditor::resized()
{
    // The host may resize the window; the corner stays above the other children, at the
    // editor's own bottom right.
    setResizable (true, true);

    // The host gives the window any size within the limits: the interface keeps its aspect at
    // the largest scale that fits (between a quarter and twice its size), centred over the
    // front end's background, so that no part of it lies outside the window. A size the scale
    // itself made keeps that scale, whatever the limits.
    if (getParentComponent() != nullptr && unscaledWidth > 0 && unscaledHeight > 0)
    {
        setResizeLimits (scaled (unscaledWidth, minimumHostScale), scaled (unscaledHeight, minimumHostScale),
                         unscaledWidth * maximumHostSizeFactor, unscaledHeight * maximumHostSizeFactor);

        if (getWidth() != scaled (unscaledWidth, scaleFactor) || getHeight() != scaled (unscaledHeight, scaleFactor))
            scaleFactor = fitScale (getWidth(), getHeight(), unscaledWidth, unscaledHeight);
    }

    layOutInterface();
}

void FrontendProcessorEditor::layOutInterface()
{
    // Without a declared size the interface fills the editor in unscaled units.
    const bool sized = unscaledWidth > 0 && unscaledHeight > 0;
    const int w = sized ? unscaledWidth : (int) ((float) getWidth() / scaleFactor);
    const int h = sized ? unscaledHeight : (int) ((float) getHeight() / scaleFactor);
    const auto area = getInterfaceArea();

    container->setBounds (0, 0, w, h);
    container->setTransform (juce::AffineTransform::scale (scaleFactor).translated ((float) area.getX(), (float) area.getY()));

    if (rootTile != nullptr)
        rootTile->setBounds (0, 0, w, h);

    deactiveOverlay->setBounds (0, 0, w, h);
    progressOverlay->setBounds (0, 0, w, h);

    if (debugLoggerPanel != nullptr)
        debugLoggerPanel->setBounds (0, h - debugStripHeight, w, debugStripHeight);

    repaint();
}

void FrontendProcessorEditor::paint (juce::Graphics& g)
{
    // The front end's background fills the window; the interface lies over it, and where the
    // window has another shape than the interface the background and the product's name show.
    const auto area = getLocalBounds().toFloat();
    g.setGradientFill (juce::ColourGradient (backgroundTop, 0.0f, 0.0f, backgroundBottom, 0.0f, area.getBottom(), false));
    g.fillRect (area);

    const auto name = getNameArea();

    if (name.isEmpty())
        return;

    g.setColour (nameColour);
    g.setFont (juce::Font (nameFontHeight));
    g.drawText (FrontendProcessor::productName, name, juce::Justification::centred, false);
}

juce::Rectangle<int> FrontendProcessorEditor::getNameArea() const
{
    // The larger of the free strips beside and below the interface, when the name fits into it.
    const auto interfaceArea = getInterfaceArea();
    const auto right = getLocalBounds().withLeft (interfaceArea.getRight());
    const auto below = getLocalBounds().withTop (interfaceArea.getBottom());
    const auto strip = right.getWidth() * right.getHeight() >= below.getWidth() * below.getHeight() ? right : below;
    const auto text = strip.reduced (namePadding);

    const int needed = juce::Font (nameFontHeight).getStringWidth (FrontendProcessor::productName);

    if (text.getWidth() < needed || text.getHeight() < (int) nameFontHeight)
        return {};

    return text;
}

void FrontendProcessorEditor::overlayMessageSent (int state, const juce::String& message)
{
    if (deactiveOverlay == nullptr)
        return;

    deactiveOverlay->setCustomMessage (message);
    deactiveOverlay->setState (state, true);
}
} // namespace ovra
