/*
 * Shows tooltip help and live engine figures in two floating-tile panels. The first passes its
 * tile's colours and font on to a tooltip bar that fills it. The second runs a timer: each tick
 * reads CPU load, sample memory and voice count through the main controller, formats them as one
 * text and puts it in a label. In both, the base class reads the layout object first, and the
 * resulting colours and font are then handed to the child component.
 */
#include "ui/floating_tiles/panels/StatusPanels.h"

#include "expansions/Expansion.h"
#include "expansions/ExpansionHandler.h"
#include "pools/PoolCollection.h"
#include "pools/PoolFileHandler.h"
#include "sampler/ModulatorSamplerSoundPool.h"
#include "vq_core/fonts/EmbeddedFonts.h"
#include "vq_core/main/MainController.h"
#include "vq_core/synth/ModulatorSynthChain.h"

#include <cmath>

namespace ovra
{
TooltipPanel::TooltipPanel (FloatingTile* parent) : FloatingTileContent (parent)
{
    setDefaultPanelColour (bgColour, juce::Colour (0xff383838));
    setDefaultPanelColour (textColour, juce::Colour (0xccffffff));
    setDefaultPanelColour (itemColour1, juce::Colour (0x33ffffff));

    // Made once here and kept, so the later methods dereference it without a null check.
    bar = std::make_unique<TooltipBar>();
    addAndMakeVisible (*bar);
}

void TooltipPanel::fromDynamicObject (const juce::var& object)
{
    // Has to come first: the colours and font read below are the ones it takes from the object.
    FloatingTileContent::fromDynamicObject (object);

    bar->setColour (TooltipBar::backgroundColour, getPanelColour (bgColour));
    bar->setColour (TooltipBar::iconColour, getPanelColour (itemColour1));
    bar->setColour (TooltipBar::textColour, getPanelColour (textColour));
    bar->setFont (getFont());
    bar->repaint();
}

void TooltipPanel::resized()
{
    bar->setBounds (getLocalBounds());
}

// ------------------------------------------------------------------------------------------------

PerformanceLabelPanel::PerformanceLabelPanel (FloatingTile* parent) : FloatingTileContent (parent)
{
    setDefaultPanelColour (bgColour, juce::Colour (0x00000000));
    setDefaultPanelColour (textColour, juce::Colour (0xffffffff));

    addAndMakeVisible (label);
    label.setEditable (false, false);
    label.setWantsKeyboardFocus (false);
    label.setColour (juce::Label::textColourId, juce::Colour (0xffffffff));
    label.setFont (EmbeddedFonts::getFont (EmbeddedFonts::Face::OxygenBold, 14.0f));

    // No text is set here, so the label stays empty until the first tick.
    startTimer (intervalMs);
}

PerformanceLabelPanel::~PerformanceLabelPanel()
{
    // Members are destroyed before the Timer base, so the timer stops while the label still
    // exists.
    stopTimer();
}

void PerformanceLabelPanel::fromDynamicObject (const juce::var& object)
{
    FloatingTileContent::fromDynamicObject (object);

    label.setColour (juce::Label::textColourId, getPanelColour (textColour));
    label.setFont (getFont());
}

void PerformanceLabelPanel::paint (juce::Graphics& g)
{
    g.fillAll (getPanelColour (bgColour));
}

void PerformanceLabelPanel::resized()
{
    label.setBounds (getLocalBounds());
}

juce::String PerformanceLabelPanel::createText (float cpuUsage, juce::uint64 sampleBytes, int numVoices)
{
    // A usage the meter cannot hold as an int (NaN, beyond the range) shows as 0 rather than as
    // whatever the conversion makes of it.
    const int cpu = std::isfinite (cpuUsage) && std::abs (cpuUsage) < 1.0e9f ? (int) cpuUsage : 0;
    // A megabyte is 1024 * 1024 bytes here: 1572864 bytes show as "1.5MB".
    const double megabytes = (double) sampleBytes / 1024.0 / 1024.0;

    return "CPU: " + juce::String (cpu) + "%, RAM: " + juce::String (megabytes, 1) + "MB , Voices: " + juce::String (numVoices);
}

namespace
{
// Gives 0 without a pool or with a pool of another type. A negative total is raised to 0 before
// the cast, since -1 would turn into a huge unsigned number.
juce::uint64 bytesOfPool (PoolFileHandler& handler)
{
    // Only an existing pool: the label must not make one.
    if (auto* collection = handler.getPoolCollection())
        if (auto* pool = dynamic_cast<ModulatorSamplerSoundPool*> (collection->getSamplePool()))
            return (juce::uint64) juce::jmax ((juce::int64) 0, pool->getTotalSampleMemory());

    return 0;
}
} // namespace

juce::uint64 PerformanceLabelPanel::getSampleMemory (MainController& mc)
{
    auto bytes = bytesOfPool (mc.getMainFileHandler());
    auto& expansions = mc.getExpansionHandler();

    for (int i = 0; i < expansions.getNumExpansions(); ++i)
        if (auto* e = expansions.getExpansion (i))
            bytes += bytesOfPool (*e);

    return bytes;
}

void PerformanceLabelPanel::timerCallback()
{
    auto* mc = getMainController();

    // Without a main controller the label keeps its last text.
    if (mc == nullptr)
        return;

    // The audio thread changes the voice lists while this runs: the count it published is read.
    const auto* chain = mc->getMainSynthChain();
    const int voices = chain != nullptr ? chain->getNumPlayingVoices() : 0;

    label.setText (createText (mc->getCpuUsage(), getSampleMemory (*mc), voices), juce::dontSendNotification);
}
} // namespace ovra
