/*
 * Connects three kinds of display to the floating tile system, each through a panel that names the
 * processor type it works with, lists the matching modules and builds the display. The
 * constructors set default panel colours, and createContentComponent later reads the colours in
 * force and builds a display for the connected processor. The envelope and waveform displays get
 * their colours copied in at that moment, while the analyser displays are handed none here. In all
 * three panels a fully solid background decides whether the display is marked opaque.
 */
#include "ui/floating_tiles/panels/DisplayPanels.h"

#include "ui/widgets/Goniometer.h"
#include "vq_modules/effects/AnalyserEffect.h"
#include "vq_modules/effects/editors/FFTDisplay.h"
#include "vq_modules/effects/editors/Oscilloscope.h"
#include "vq_modules/modulators/envelopes/AhdsrEnvelope.h"
#include "vq_modules/synthesisers/WavetableSynth.h"

namespace ovra
{

namespace
{
using Colours = FloatingTileContent::PanelColourId;

// An opaque component promises JUCE to fill its whole area, and what lies behind it is then not
// painted. Only alpha 0xff can keep that promise: 0xff333333 passes, 0x7fffffff does not.
bool isOpaqueColour (juce::Colour c)
{
    return c.getAlpha() == 0xff;
}
} // namespace

// ------------------------------------------------------------------------------------ envelope

AhdsrGraph::Panel::Panel (FloatingTile* parent) : PanelWithProcessorConnection (parent)
{
    // The background is fully transparent, so with the defaults the graph is not marked opaque and
    // the tile shows through. The other three are white at about 10, 50 and 5 percent alpha (0x19,
    // 0x7f and 0x0c of 255).
    setDefaultPanelColour (Colours::bgColour, juce::Colour (0x00000000));
    setDefaultPanelColour (Colours::itemColour1, juce::Colour (0x19ffffff));
    setDefaultPanelColour (Colours::itemColour2, juce::Colour (0x7fffffff));
    setDefaultPanelColour (Colours::itemColour3, juce::Colour (0x0cffffff));
}

juce::Identifier AhdsrGraph::Panel::getProcessorTypeId() const
{
    return AhdsrEnvelope::getClassType();
}

// The index is ignored, as an envelope has just one graph. The colours are copied into the new
// graph, and the opacity test below reads the background back from it, so it has to come after the
// setColour calls.
juce::Component* AhdsrGraph::Panel::createContentComponent (int)
{
    auto* graph = new AhdsrGraph (getConnectedProcessor());
    graph->enableFlatDesign (true);
    graph->setColour (AhdsrGraph::bgColour, getPanelColour (Colours::bgColour));
    graph->setColour (AhdsrGraph::fillColour, getPanelColour (Colours::itemColour1));
    graph->setColour (AhdsrGraph::lineColour, getPanelColour (Colours::itemColour2));
    graph->setColour (AhdsrGraph::outlineColour, getPanelColour (Colours::itemColour3));

    if (isOpaqueColour (graph->findColour (AhdsrGraph::bgColour)))
        graph->setOpaque (true);

    return graph;
}

void AhdsrGraph::Panel::fillModuleList (juce::StringArray& moduleList)
{
    // The override hides the base class's template of the same name, so the call has to be
    // qualified.
    PanelWithProcessorConnection::fillModuleList<AhdsrEnvelope> (getMainController(), moduleList);
}

// ------------------------------------------------------------------------------------ waveform

WaveformComponent::Panel::Panel (FloatingTile* parent) : PanelWithProcessorConnection (parent)
{
    setDefaultPanelColour (Colours::bgColour, juce::Colour (0x00000000));
    setDefaultPanelColour (Colours::itemColour1, juce::Colour (0xffffffff));
    setDefaultPanelColour (Colours::itemColour2, juce::Colour (0x7fffffff));
}

juce::Identifier WaveformComponent::Panel::getProcessorTypeId() const
{
    return WavetableSynth::getClassType();
}

juce::Component* WaveformComponent::Panel::createContentComponent (int index)
{
    // A negative index, such as -1 for none chosen, falls back to waveform 0, while 2 stays 2.
    auto* display = new WaveformComponent (getConnectedProcessor(), juce::jmax (index, 0));
    display->setUseFlatDesign (true);
    display->setColour (WaveformComponent::bgColour, getPanelColour (Colours::bgColour));
    display->setColour (WaveformComponent::fillColour, getPanelColour (Colours::itemColour1));
    display->setColour (WaveformComponent::lineColour, getPanelColour (Colours::itemColour2));

    if (isOpaqueColour (display->findColour (WaveformComponent::bgColour)))
        display->setOpaque (true);

    return display;
}

void WaveformComponent::Panel::fillModuleList (juce::StringArray& moduleList)
{
    PanelWithProcessorConnection::fillModuleList<WavetableSynth> (getMainController(), moduleList);
}

// ------------------------------------------------------------------------------------ analyser

AudioAnalyserComponent::Panel::Panel (FloatingTile* parent) : PanelWithProcessorConnection (parent)
{
    setDefaultPanelColour (Colours::bgColour, juce::Colour (0xff333333));
    setDefaultPanelColour (Colours::itemColour1, juce::Colour (0xff888888));
    setDefaultPanelColour (Colours::itemColour2, juce::Colour (0xff444444));
}

juce::Identifier AudioAnalyserComponent::Panel::getProcessorTypeId() const
{
    return AnalyserEffect::getClassType();
}

juce::Component* AudioAnalyserComponent::Panel::createContentComponent (int index)
{
    auto* p = getConnectedProcessor();
    // The cast also gives false for a null processor, so the oscilloscope and the spectrum are
    // built only for a connected analyser effect. The goniometer takes whatever is connected.
    const bool isAnalyser = dynamic_cast<AnalyserEffect*> (p) != nullptr;
    juce::Component* display = nullptr;

    switch (index)
    {
        case 0: display = new Goniometer (p); break;
        case 1: display = isAnalyser ? new Oscilloscope (p) : nullptr; break;
        case 2: display = isAnalyser ? new FFTDisplay (p) : nullptr; break;
        default: break;
    }

    // The background is read from the panel itself, as no colours were copied into the display.
    // The null test matters because an unknown index, or index 1 or 2 without an analyser, leaves
    // no display.
    if (display != nullptr && isOpaqueColour (getPanelColour (Colours::bgColour)))
        display->setOpaque (true);

    return display;
}

void AudioAnalyserComponent::Panel::fillModuleList (juce::StringArray& moduleList)
{
    PanelWithProcessorConnection::fillModuleList<AnalyserEffect> (getMainController(), moduleList);
}

void AudioAnalyserComponent::Panel::fillIndexList (juce::StringArray& indexList)
{
    // The order has to match the case numbers in createContentComponent: the oscilloscope stands
    // at position 1 and is built by case 1.
    indexList.addArray ({ "Goniometer", "Oscilloscope", "Spectral Analyser" });
}

} // namespace ovra
