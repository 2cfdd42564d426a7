/*
 * Makes the contents of three panels that show data of a processor. The table and slider-pack
 * panels cast the connected processor to the type they need and return null when it does not fit,
 * while the plotter panel returns a plotter in any case. New components are handed to the caller
 * as raw pointers. The module lists are filled through the base's template by processor type.
 */
#include "ui/floating_tiles/panels/ProcessorPanels.h"

#include "ui/plotter/Plotter.h"
#include "ui/widgets/SliderPack.h"
#include "ui/widgets/TableEditor.h"
#include "vq_core/modulation/Modulation.h"
#include "vq_core/processor/LookupTableProcessor.h"

namespace ovra
{

// ------------------------------------------------------------------------------------ table editor

TableEditorPanel::TableEditorPanel (FloatingTile* parent) : PanelWithProcessorConnection (parent) {}

juce::Component* TableEditorPanel::createContentComponent (int index)
{
    auto* owner = dynamic_cast<LookupTableProcessor*> (getConnectedProcessor());

    // The index counts from 0 while the index list names tables from 1, so index 0 opens "Table
    // 1". A negative index fails this test too.
    if (owner == nullptr || ! juce::isPositiveAndBelow (index, owner->getNumTables()))
        return nullptr;

    auto* mc = getMainController();
    return new TableEditor (mc != nullptr ? mc->getControlUndoManager() : nullptr, owner->getTable (index));
}

void TableEditorPanel::fillModuleList (juce::StringArray& moduleList)
{
    PanelWithProcessorConnection::fillModuleList<LookupTableProcessor> (getMainController(), moduleList);
}

void TableEditorPanel::fillIndexList (juce::StringArray& indexList)
{
    if (auto* owner = dynamic_cast<LookupTableProcessor*> (getSelectedProcessor()))
        for (int n = 1; n <= owner->getNumTables(); ++n)
            indexList.add ("Table " + juce::String (n));
}

// ------------------------------------------------------------------------------------- slider pack

SliderPackPanel::SliderPackPanel (FloatingTile* parent) : PanelWithProcessorConnection (parent) {}

juce::Component* SliderPackPanel::createContentComponent (int)
{
    auto* owner = dynamic_cast<SliderPackProcessor*> (getConnectedProcessor());

    if (owner == nullptr)
        return nullptr;

    auto* pack = new SliderPack (owner->getSliderPackData (0));
    // An opaque component promises to cover its whole area, so the background set here has full
    // alpha.
    pack->setOpaque (true);
    pack->setColour (juce::Slider::backgroundColourId, juce::Colour (0xff333333));
    return pack;
}

void SliderPackPanel::fillModuleList (juce::StringArray& moduleList)
{
    PanelWithProcessorConnection::fillModuleList<SliderPackProcessor> (getMainController(), moduleList);
}

void SliderPackPanel::resized()
{
    // The base lays out first; the code below then replaces the pack's x and width and keeps its y
    // and height.
    PanelWithProcessorConnection::resized();

    // Every slider gets the same whole number of pixels: the pack loses the remainder, split
    // evenly on both sides.
    if (auto* pack = getContent<SliderPack>())
    {
        if (const int n = pack->getNumSliders(); n > 0)
        {
            // At a width of 500 with 16 sliders the rest is 4: the pack starts at x 2 and is 496
            // wide, 31 pixels a slider. An odd rest leaves its extra pixel on the right.
            const int rest = getWidth() % n;
            pack->setBounds (rest / 2, pack->getY(), getWidth() - rest, pack->getHeight());
        }
    }
}

// ----------------------------------------------------------------------------------------- plotter

PlotterPanel::PlotterPanel (FloatingTile* parent) : PanelWithProcessorConnection (parent) {}

juce::Component* PlotterPanel::createContentComponent (int)
{
    auto* plotter = new Plotter();

    // Without a modulation the plotter is still returned, with nothing connected to it.
    if (auto* modulation = dynamic_cast<Modulation*> (getSelectedProcessor()))
        modulation->setPlotter (plotter);

    return plotter;
}

void PlotterPanel::fillModuleList (juce::StringArray& moduleList)
{
    PanelWithProcessorConnection::fillModuleList<TimeModulation> (getMainController(), moduleList);
}

} // namespace ovra
