#pragma once

#include "ui/floating_tiles/panels/PanelWithProcessorConnection.h"

namespace ovra
{

/** "TableEditor": the table editor of one table of a lookup-table processor; the index picks the
    table ("Table 1", "Table 2", ... in the index list), and without an index there is no content.
    Edits go through the main controller's undo manager. */
class TableEditorPanel : public PanelWithProcessorConnection
{
public:
    explicit TableEditorPanel (FloatingTile* parent);

    static juce::Identifier getPanelId() { return "TableEditor"; }
    juce::Identifier getTypeId() const override { return getPanelId(); }

    juce::Component* createContentComponent (int index) override;
    void fillModuleList (juce::StringArray& moduleList) override;
    void fillIndexList (juce::StringArray& indexList) override;
    bool hasSubIndex() const override { return true; }
};

/** "SliderPackEditor": the slider pack of a slider-pack processor's first data (whatever the
    index), opaque on 0xff333333, narrowed and centred so every slider is a whole number of pixels
    wide. */
class SliderPackPanel : public PanelWithProcessorConnection
{
public:
    explicit SliderPackPanel (FloatingTile* parent);

    static juce::Identifier getPanelId() { return "SliderPackEditor"; }
    juce::Identifier getTypeId() const override { return getPanelId(); }

    juce::Component* createContentComponent (int index) override;
    void fillModuleList (juce::StringArray& moduleList) override;

    void resized() override;
};

/** "Plotter": a modulation plotter that the selected modulation draws its values into. */
class PlotterPanel : public PanelWithProcessorConnection
{
public:
    explicit PlotterPanel (FloatingTile* parent);

    static juce::Identifier getPanelId() { return "Plotter"; }
    juce::Identifier getTypeId() const override { return getPanelId(); }
    juce::Identifier getProcessorTypeId() const override { return "LFO"; }

    juce::Component* createContentComponent (int index) override;
    void fillModuleList (juce::StringArray& moduleList) override;
};

} // namespace ovra
