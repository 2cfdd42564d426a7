#pragma once

#include "ui/analyser/AudioAnalyserComponent.h"
#include "ui/floating_tiles/panels/PanelWithProcessorConnection.h"
#include "ui/waveform/WaveformComponent.h"
#include "ui/widgets/AhdsrGraph.h"

namespace ovra
{

/** "AHDSRGraph": the envelope graph of an AHDSR envelope in its flat design, coloured by the
    panel: background "bgColour", fill "itemColour1", line and ball "itemColour2", outline
    "itemColour3"; opaque when its background is. */
class AhdsrGraph::Panel : public PanelWithProcessorConnection
{
public:
    explicit Panel (FloatingTile* parent);

    static juce::Identifier getPanelId() { return "AHDSRGraph"; }
    juce::Identifier getTypeId() const override { return getPanelId(); }
    juce::Identifier getProcessorTypeId() const override;

    juce::Component* createContentComponent (int index) override;
    void fillModuleList (juce::StringArray& moduleList) override;
};

/** "Waveform": the waveform display of a wavetable synthesiser in its flat design (waveform
    index max (index, 0)), coloured by the panel: background "bgColour", fill "itemColour1", line
    "itemColour2"; opaque when its background is. */
class WaveformComponent::Panel : public PanelWithProcessorConnection
{
public:
    explicit Panel (FloatingTile* parent);

    static juce::Identifier getPanelId() { return "Waveform"; }
    juce::Identifier getTypeId() const override { return getPanelId(); }
    juce::Identifier getProcessorTypeId() const override;

    juce::Component* createContentComponent (int index) override;
    void fillModuleList (juce::StringArray& moduleList) override;
};

/** "AudioAnalyser": one display of an analyser effect by index: 0 the goniometer, 1 the
    oscilloscope, 2 the spectrum, none for any other index (and none while no index is chosen).
    The displays find the panel among their parents and take their colours from it (background
    "bgColour", drawing "itemColour1", lines "itemColour2"); a display is opaque when the panel's
    background is. */
class AudioAnalyserComponent::Panel : public PanelWithProcessorConnection,
                                      public AudioAnalyserComponent::StyleSource
{
public:
    explicit Panel (FloatingTile* parent);

    static juce::Identifier getPanelId() { return "AudioAnalyser"; }
    juce::Identifier getTypeId() const override { return getPanelId(); }
    juce::Identifier getProcessorTypeId() const override;

    juce::Component* createContentComponent (int index) override;
    void fillModuleList (juce::StringArray& moduleList) override;
    void fillIndexList (juce::StringArray& indexList) override;
    bool hasSubIndex() const override { return true; }

    juce::Colour getStyleColour (int styleColour) const override { return getPanelColour (styleColour); }
};

} // namespace ovra
