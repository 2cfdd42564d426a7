/*
 * Builds the view of the front script processor and fills the panel with it, or paints a message
 * when there is none. The constructor, the button and the end of a preset load all go through
 * buildInterface, which leaves existing content alone. Building and layout are separate steps, so
 * the later two callers run resized afterwards. The content pointer decides what paint and resized
 * do.
 */
#include "ui/floating_tiles/panels/InterfaceContentPanel.h"

#include "devtools/profiler/RealPaintProfiler.h"
#include "scripting/components/wrappers/ScriptContentComponent.h"
#include "scripting/processors/FrontInterface.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "ui/floating_tiles/FloatingTile.h"
#include "vq_core/fonts/EmbeddedFonts.h"
#include "vq_core/main/MainController.h"

namespace ovra
{
InterfaceContentPanel::InterfaceContentPanel (FloatingTile* parent) : FloatingTileContent (parent)
{
    // An opaque component has to cover its whole area, because JUCE draws nothing behind it. The
    // fillAll in paint keeps that promise.
    setOpaque (true);

    // Only a panel that found nothing at first offers to look again; one that had an interface
    // gets it back on the next preset load.
    if (! buildInterface())
    {
        refreshButton = std::make_unique<juce::TextButton> ("Refresh");
        addAndMakeVisible (*refreshButton);
        refreshButton->setLookAndFeel (&buttonLookAndFeel);
        refreshButton->setColour (juce::TextButton::textColourOnId, juce::Colours::white);
        refreshButton->setColour (juce::TextButton::textColourOffId, juce::Colours::white);
        refreshButton->addListener (this);
    }

    if (auto* mc = getMainController())
    {
        mc->addScriptListener (this);
        mc->getLockFreeDispatcher().addPresetLoadListener (this);
        mc->getExpansionHandler().addListener (this);
    }
}

InterfaceContentPanel::~InterfaceContentPanel()
{
    if (auto* mc = getMainController())
    {
        mc->removeScriptListener (this);
        mc->getLockFreeDispatcher().removePresetLoadListener (this);
        mc->getExpansionHandler().removeListener (this);
    }

    content.reset();

    if (refreshButton != nullptr)
        refreshButton->setLookAndFeel (nullptr);
}

juce::Identifier InterfaceContentPanel::getPanelId()
{
    static const juce::Identifier id ("InterfacePanel");
    return id;
}

JavascriptMidiProcessor* InterfaceContentPanel::getConnectedProcessor() const
{
    return dynamic_cast<JavascriptMidiProcessor*> (connectedProcessor.get());
}

bool InterfaceContentPanel::buildInterface()
{
    if (content != nullptr)
        return true;

    auto* mc = getMainController();
    auto* front = mc != nullptr ? findFrontInterfaceProcessor (*mc) : nullptr;

    if (front == nullptr)
        return false;

    // Timed under its name in a paint-profiling run, as the controls in it are.
    content = std::make_unique<juce::RealPaintProfiler::Profiled<ScriptContentComponent>> (front);
    content->setName ("ScriptContentComponent");
    addAndMakeVisible (*content);
    connectedProcessor = front;

    // Hidden but kept, since this can run inside the button's own click callback.
    if (refreshButton != nullptr)
        refreshButton->setVisible (false);

    repaint();
    return true;
}

void InterfaceContentPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff000000));

    if (content != nullptr)
        return;

    // The message takes the top 40 pixels, or the whole height of a lower panel: at 25 pixels high
    // the strip is 25.
    g.setColour (juce::Colour (0xffffffff));
    g.setFont (EmbeddedFonts::getFont (EmbeddedFonts::Face::OxygenBold, 14.0f));
    g.drawText (noInterfaceText, juce::Rectangle<int> (0, 0, getWidth(), juce::jmin (getHeight(), 40)),
                juce::Justification::centred, true);
}

void InterfaceContentPanel::resized()
{
    // In a panel of 600 by 400 the 200 by 30 button lands at x 200, y 185.
    if (content != nullptr)
        content->setBounds (getLocalBounds());
    else if (refreshButton != nullptr)
        refreshButton->setBounds (getLocalBounds().withSizeKeepingCentre (refreshButtonWidth, refreshButtonHeight));
}

void InterfaceContentPanel::buttonClicked (juce::Button*)
{
    buildInterface();
    resized();
}

void InterfaceContentPanel::presetLoadFinished()
{
    // The old content has to go first: buildInterface returns at once while there is any, and the
    // view made before the load would stay.
    content.reset();
    buildInterface();
    resized();
}
} // namespace ovra
