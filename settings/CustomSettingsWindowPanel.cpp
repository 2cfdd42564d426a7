/*
 * Puts the settings form into a layout panel with a vertical viewport and converts the form's
 * switches and zoom factors to and from the layout's JSON. The form holds these values; the panel
 * keeps no second copy and reads them back when it stores them. Restoring sets the switches first,
 * because the form's height follows from them, and only then arranges the rows and fits the width
 * to the tile. A zoom list is checked as a whole before the form gets it.
 */
#include "settings/CustomSettingsWindowPanel.h"

#include "scripting/graphics/ScriptedLookAndFeelLaf.h"
#include "settings/GlobalSettingManager.h"
#include "ui/floating_tiles/FloatingTile.h"
#include "vq_core/fonts/EmbeddedFonts.h"
#include "vq_core/main/MainController.h"

#include <cmath>

namespace ovra
{
namespace
{
const juce::Array<juce::var> defaultScaleFactors { 0.5, 0.75, 1.0, 1.25, 1.5, 2.0 };

/** Why a layout's zoom list cannot be used, or an empty text. */
juce::String checkScaleFactors (const juce::Array<juce::var>& list)
{
    if (list.size() > CustomSettingsWindowPanel::maxScaleFactors)
        return "it holds " + juce::String (list.size()) + " factors, more than "
               + juce::String (CustomSettingsWindowPanel::maxScaleFactors);

    for (int i = 0; i < list.size(); ++i)
    {
        const auto& v = list.getReference (i);
        // Only true numbers count: text such as "1.5" or a boolean, which a plain cast would
        // convert, turns into NaN and is refused.
        const double f = v.isDouble() || v.isInt() || v.isInt64() ? (double) v : std::nan ("");

        // NaN compares false with both limits, so it needs the isfinite test.
        if (! std::isfinite (f) || f < GlobalSettingManager::minScaleFactor || f > GlobalSettingManager::maxScaleFactor)
            return "entry " + juce::String (i) + " is not a zoom factor from 0.25 to 2";
    }

    return {};
}
} // namespace

CustomSettingsWindowPanel::CustomSettingsWindowPanel (FloatingTile* parent)
    : FloatingTileContent (parent), viewport (std::make_unique<juce::Viewport>())
{
    setDefaultPanelColour (bgColour, juce::Colours::black);
    setDefaultPanelColour (textColour, juce::Colours::white);

    addAndMakeVisible (*viewport);

    auto* mc = getMainController();
    form = std::make_unique<CustomSettingsWindow> (mc, parent != nullptr && parent->isLayoutModeEnabled());
    // The false leaves ownership with form; the viewport only refers to it.
    viewport->setViewedComponent (form.get(), false);
    viewport->setScrollBarsShown (true, false);

    if (mc != nullptr && mc->getCurrentScriptLookAndFeel() != nullptr)
    {
        scriptedLookAndFeel = std::make_unique<ScriptingObjects::ScriptedLookAndFeel::Laf> (mc);
        viewport->setLookAndFeel (scriptedLookAndFeel.get());
    }

    form->setFont (EmbeddedFonts::getFont (EmbeddedFonts::Face::OxygenBold, 14.0f));
}

// The form leaves the viewport before it is deleted, and the viewport drops its look-and-feel
// while that still exists.
CustomSettingsWindowPanel::~CustomSettingsWindowPanel()
{
    viewport->setViewedComponent (nullptr, false);
    form.reset();
    viewport->setLookAndFeel (nullptr);
    viewport.reset();
}

juce::var CustomSettingsWindowPanel::getDefaultProperty (int index) const
{
    // Tested first, since isFormProperty is true for the list as well and would give it the
    // switches' default.
    if (index == lastFormProperty)
        return juce::var (defaultScaleFactors);

    if (isFormProperty (index))
        return true;

    return FloatingTileContent::getDefaultProperty (index);
}

juce::Identifier CustomSettingsWindowPanel::getDefaultablePropertyId (int index) const
{
    if (isFormProperty (index))
        return CustomSettingsWindow::getPropertyId ((CustomSettingsWindow::Property) (index - firstFormProperty));

    return FloatingTileContent::getDefaultablePropertyId (index);
}

juce::var CustomSettingsWindowPanel::toDynamicObject() const
{
    auto object = FloatingTileContent::toDynamicObject();

    for (int i = firstFormProperty; i < lastFormProperty; ++i)
        storePropertyInObject (object, i, form->isPropertyShown ((CustomSettingsWindow::Property) (i - firstFormProperty)),
                               getDefaultProperty (i));

    storePropertyInObject (object, lastFormProperty, juce::var (form->getScaleFactorList()), getDefaultProperty (lastFormProperty));
    return object;
}

void CustomSettingsWindowPanel::fromDynamicObject (const juce::var& object)
{
    FloatingTileContent::fromDynamicObject (object);

    for (int i = firstFormProperty; i < lastFormProperty; ++i)
        form->setPropertyShown ((CustomSettingsWindow::Property) (i - firstFormProperty), (bool) getPropertyWithDefault (object, i));

    // Rows are 40 apart from y = 10, so the last shown row ends at this height.
    form->setSize (320, form->getHeightForShownRows());
    form->setColour (CustomSettingsWindow::labelColourId, getPanelColour (textColour));
    form->setFont (getFont());

    const auto list = getPropertyWithDefault (object, lastFormProperty);

    if (auto* factors = list.getArray())
    {
        const auto problem = checkScaleFactors (*factors);

        if (problem.isEmpty())
        {
            form->setScaleFactorList (*factors);
            form->rebuildScaleFactorList();
        }
        else
            reportToConsole ("CustomSettings: the ScaleFactorList is not used: " + problem);
    }

    // setSize lays the form out only if its size changed. Trading one shown row for another keeps
    // the height, so the layout is run here in any case.
    form->resized();
    resized();
}

void CustomSettingsWindowPanel::resized()
{
    viewport->setBounds (5, 5, juce::jmax (0, getWidth() - 10), juce::jmax (0, getHeight() - 10));

    auto* tile = getParentShell();
    int width = 0;

    if (tile != nullptr && ! tile->getLayoutData().isFolded())
    {
        // Read after setBounds, which can show or hide the bar.
        const int bar = viewport->getVerticalScrollBar().isVisible() ? viewport->getScrollBarThickness() : 0;
        width = juce::jmax (0, tile->getWidth() - bar - 5);
    }

    // The height is kept, as fromDynamicObject sets it from the shown rows. Only the width follows
    // the tile, and it is 0 while the tile is folded or absent.
    form->setSize (width, form->getHeight());
}
} // namespace ovra
