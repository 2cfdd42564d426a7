/*
 * Builds the control behind a script viewport and feeds it the component's properties and value.
 * The constructor picks the list or the viewport form from "useList", creates the matching JUCE
 * component, then pushes the properties and, for a list, the value. Later changes come in through
 * updateComponent and updateValue; in the list form they are copied into the row model, which the
 * list box reads whenever it paints. Clicks and the Return key travel the other way, from the
 * model to the wrapper's changed. List, model and wrapper point at each other, so their order of
 * creation and destruction matters.
 */
#include "scripting/components/wrappers/ViewportWrapper.h"

#include "scripting/components/wrappers/DummyComponent.h"
#include "scripting/components/wrappers/WrapperFonts.h"
#include "scripting/graphics/ScriptedLookAndFeelLaf.h"
#include "ui/floating_tiles/ColourFromVar.h"
#include "vq_core/fonts/EmbeddedFonts.h"
#include "vq_core/main/MainController.h"
#include "vq_core/util/DeviceType.h"

namespace ovra::ScriptCreatedComponentWrappers
{
using SV = ScriptingApi::Content::ScriptedViewport;

namespace
{
/** A scroll bar draws with its own colours, not its parent's: the viewport's thumb colour is
    handed to both bars too. */
void setThumbColour (juce::Viewport& viewport, juce::Colour c)
{
    viewport.setColour (juce::ScrollBar::thumbColourId, c);
    viewport.getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, c);
    viewport.getHorizontalScrollBar().setColour (juce::ScrollBar::thumbColourId, c);
}
} // namespace

// ------------------------------------------------------------------------------------ list model

ViewportWrapper::ColumnListBoxModel::ColumnListBoxModel (ViewportWrapper* owner)
    : font (EmbeddedFonts::getFont (EmbeddedFonts::Face::OxygenBold, 14.0f)), wrapper (owner)
{
}

// Draws from the model's own copies of colours, font and items and never asks the script
// component, so a property change shows only after one of the update methods has refreshed the
// model.
void ViewportWrapper::ColumnListBoxModel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    // A ListBox may ask for rows past the last item to fill its visible area; those stay
    // unpainted.
    if (! juce::isPositiveAndBelow (row, items.size()))
        return;

    // One pixel stays free above and below: a row 30 high is filled 28 high from y = 1, which
    // leaves a gap of two pixels between neighbouring rows.
    const juce::Rectangle<int> area (0, 1, width, height - 2);

    g.setColour (selected ? itemColour : bgColour);
    g.fillRect (area);

    if (selected)
    {
        g.setColour (itemColour2);
        g.drawRect (area, 1);
    }

    g.setColour (textColour);
    g.setFont (font);
    // The text keeps 10 pixels clear on both sides, so a row 200 wide has 180 for it; longer lines
    // end in an ellipsis.
    g.drawText (items[row], 10, 0, width - 20, height, justification, true);
}

// The row is reported from the click and not from a change of selection, so a selectRow made by
// updateValue is not sent back as if the user had chosen it.
void ViewportWrapper::ColumnListBoxModel::listBoxItemClicked (int row, const juce::MouseEvent&) { wrapper->changed (row); }

// Moving the selection with the arrow keys only moves the highlight; Return is what reports the
// row.
void ViewportWrapper::ColumnListBoxModel::returnKeyPressed (int row) { wrapper->changed (row); }

// ------------------------------------------------------------------------------------ wrapper

ViewportWrapper::ViewportWrapper (ScriptContentComponent* cc, ScriptedViewport* sv, int i)
    : ScriptCreatedComponentWrapper (cc, i),
      useList ((bool) sv->getScriptObjectProperty (SV::useList))
{
    if (useList)
    {
        // The model must exist before the list, which keeps a plain pointer to it.
        model = std::make_unique<ColumnListBoxModel> (this);
        auto* list = new juce::ListBox (juce::String(), model.get());
        list->setMultipleSelectionEnabled (false);
        list->setColour (juce::ListBox::backgroundColourId, juce::Colour (0x26ffffff));
        list->setRowHeight (30);
        list->setWantsKeyboardFocus (true);

        // A touch that scrolls the list must not select the row it started on.
        if (getCurrentDeviceType() != 0)
            list->setRowSelectedOnMouseDown (false);

        // Dragging anywhere on the rows scrolls the list, with the mouse as well as by touch.
        list->getViewport()->setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::all);
        setComponent (list);
    }
    else
    {
        auto* viewport = new juce::Viewport (juce::String());
        viewport->setName (sv->getName().toString());

        auto* canvas = new DummyComponent();
        canvas->setSize (canvasSize, canvasSize);
        // The viewport owns the canvas (second argument) and deletes it when another component
        // takes its place.
        viewport->setViewedComponent (canvas, true);

        auto* mc = sv->getMainControllerOfContent();

        // Decided once, here: a script look-and-feel that becomes current later does not reach
        // this viewport until the wrapper is made again.
        if (mc != nullptr && mc->getCurrentScriptLookAndFeel() != nullptr)
        {
            ownLookAndFeel = std::make_unique<ScriptingObjects::ScriptedLookAndFeel::Laf> (mc);
            viewport->setLookAndFeel (ownLookAndFeel.get());
        }

        setComponent (viewport);
    }

    initAllProperties();

    // A row can be selected only once the list knows its rows, so the value follows the
    // properties.
    if (useList)
        updateValue (sv->getValue());
}

ViewportWrapper::~ViewportWrapper()
{
    // The control goes first: the list draws through the model, the viewport through the own
    // look-and-feel.
    if (auto* c = getComponent())
        c->setLookAndFeel (nullptr);

    setComponent (nullptr);
    model.reset();
    ownLookAndFeel.reset();
}

juce::ListBox* ViewportWrapper::getList() const { return useList ? dynamic_cast<juce::ListBox*> (getComponent()) : nullptr; }

// Null in the list form, although a ListBox has a viewport inside; that one is reached through
// getList.
juce::Viewport* ViewportWrapper::getViewport() const
{
    return useList ? nullptr : dynamic_cast<juce::Viewport*> (getComponent());
}

SV* ViewportWrapper::getScriptViewport() const { return dynamic_cast<SV*> (getScriptComponent()); }

// Gives a void value when the script component is gone, so callers need no check of their own.
juce::var ViewportWrapper::property (int i) const
{
    auto* sc = getScriptComponent();
    return sc != nullptr ? sc->getScriptObjectProperty (i) : juce::var();
}

// The viewport form applies newValue directly. The list form uses it only in the base class and
// reads the whole group of related properties back from the component, so a changed "fontSize"
// also picks up the current name, style and alignment.
void ViewportWrapper::updateComponent (int propertyIndex, juce::var newValue)
{
    if (propertyIndex < SV::numBaseProperties)
        ScriptCreatedComponentWrapper::updateComponent (propertyIndex, newValue);

    if (getScriptViewport() == nullptr)
        return;

    if (auto* viewport = getViewport())
    {
        if (propertyIndex == SV::itemColour)
            setThumbColour (*viewport, getColourFromVar (newValue));
        else if (propertyIndex == SV::scrollBarThickness)
        {
            viewport->setScrollBarThickness ((int) newValue);
        }

        return;
    }

    switch (propertyIndex)
    {
        case SV::bgColour:
        case SV::itemColour:
        case SV::itemColour2:
        case SV::textColour: updateColours(); break;
        case SV::items: updateItems(); break;
        case SV::fontName:
        case SV::fontSize:
        case SV::fontStyle:
        case SV::alignment: updateFont(); break;
        default: break;
    }
}

// Both forms end in the same code as a single property change, so a full refresh and a later edit
// give the same look.
void ViewportWrapper::updateComponent()
{
    if (getScriptViewport() == nullptr)
        return;

    if (useList)
    {
        updateFont();
        updateColours();
        updateItems();
        return;
    }

    updateComponent (SV::scrollBarThickness, property (SV::scrollBarThickness));
    updateComponent (SV::itemColour, property (SV::itemColour));
}

// The value is cut to a whole row number, 2.7 selecting row 2. The viewport form has no value to
// show and ignores it.
void ViewportWrapper::updateValue (juce::var newValue)
{
    if (auto* list = getList())
        list->selectRow ((int) newValue);
}

void ViewportWrapper::updateColours()
{
    auto* list = getList();

    // A null list means the viewport form, where model is null as well; this check guards the
    // lines below.
    if (list == nullptr)
        return;

    model->bgColour = getColourFromVar (property (SV::bgColour));
    model->itemColour = getColourFromVar (property (SV::itemColour));
    model->itemColour2 = getColourFromVar (property (SV::itemColour2));
    model->textColour = getColourFromVar (property (SV::textColour));

    setThumbColour (*list->getViewport(), model->itemColour);
    list->setColour (juce::ListBox::backgroundColourId, model->bgColour);
    list->setColour (juce::ListBox::outlineColourId, model->itemColour2);
    // The list cannot notice that the model's colours changed, so it has to be told to redraw.
    list->repaint();
}

void ViewportWrapper::updateItems()
{
    auto* list = getList();
    auto* sv = getScriptViewport();

    if (list == nullptr || sv == nullptr)
        return;

    // The same lines again keep the selection: a script that sets its items on every change
    // must not lose the row the user chose.
    if (sv->getItems() != model->items)
    {
        model->items = sv->getItems();
        // Row numbers would now stand for other lines, so the old selection is dropped; the
        // component's value is not touched here.
        list->deselectAllRows();
        list->repaint();
    }

    // Makes the list box ask the model for its number of rows again.
    list->updateContent();
}

void ViewportWrapper::updateFont()
{
    auto* list = getList();
    auto* sv = getScriptViewport();

    if (list == nullptr || sv == nullptr)
        return;

    // Custom fonts are the ones the project registered with the main controller.
    model->font = getFontForScript (sv->getMainControllerOfContent(), property (SV::fontName).toString(), property (SV::fontStyle).toString(),
                                    (float) (double) property (SV::fontSize));
    model->justification = sv->getJustification();

    // The row follows the font, with 15 pixels of room: a height of 13.6 is cut to 13 and gives
    // 28, and the smallest font still gives 15.
    list->setRowHeight (juce::jmax (1, (int) model->font.getHeight() + 15));
    list->updateContent();
    list->repaint();
}
} // namespace ovra::ScriptCreatedComponentWrappers
