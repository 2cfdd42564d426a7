#pragma once

#include "ui/presets/PresetBrowserLabels.h"

namespace ovra
{
/** The browser's search field: a frame and a magnifier drawn by the look-and-feel, with the input
    label right of the magnifier's 24 pixels. The browser and the preset column listen to
    inputLabel. Message thread only. */
class PresetBrowserSearchBar : public juce::Component,
                               public PresetBrowserChildComponentBase
{
public:
    explicit PresetBrowserSearchBar (juce::Component* browser);

    void update() override {}
    void paint (juce::Graphics& g) override;
    void resized() override;

    std::unique_ptr<BetterLabel> inputLabel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBrowserSearchBar)
};
} // namespace ovra
