/*
 * Lets the user edit an equaliser's bands by dragging handles over its filter curves and spectrum.
 * The equaliser owns all band data: gestures and menu choices write to it, and its change message
 * comes back to rebuild or move the handles, while a timer refreshes the curves and the spectrum.
 * The equaliser is held weakly, so each use looks it up again and does nothing once it is gone.
 * selectedIndex is shared by the handles and the overlay; while it is not -1, ordinary position
 * updates are held back so that they don't work against a drag.
 */
#include "vq_modules/effects/editors/FilterDragOverlay.h"

#include "ui/menus/PopupMenus.h"
#include "vq_modules/effects/CurveEq.h"

#include <cmath>

namespace ovra
{

namespace
{
// The equaliser numbers its attributes band after band, BandOffset apart, so parameter 2 of band 3
// is 3 * BandOffset + 2.
int bandAttribute (int band, int parameter) noexcept
{
    return band * CurveEq::BandOffset + parameter;
}

/** An icon curve in a unit box; the two corner points keep every icon's box the same, so the
    menu scales them alike. */
juce::Path makeIconBox()
{
    juce::Path p;
    p.startNewSubPath (0.0f, 0.0f);
    p.startNewSubPath (1.0f, 1.0f);
    return p;
}
} // namespace

// The position of a name is the value of a band's Type attribute. The menu, the icons and
// addFilterToGraph rely on this order, so a change here has to be made in each of them.
const juce::StringArray& FilterDragOverlay::getFilterTypeNames()
{
    static const juce::StringArray names { "LP", "HP", "LOW SHELF", "HIGH SHELF", "BELL" };
    return names;
}

// ------------------------------------------------------------------------------------ icons

juce::Path FilterDragOverlay::Factory::createPath (const juce::String& id)
{
    const auto& names = getFilterTypeNames();

    for (const auto& name : names)
        registerId (name);

    auto p = makeIconBox();

    // The case numbers are positions in getFilterTypeNames. An unknown id gives -1 and ends in the
    // default branch with an empty path. Path coordinates grow downwards, so a y of 0.25 lies
    // above one of 0.7.
    switch (names.indexOf (id))
    {
        case 0: // flat, then falling after a small resonance
            p.startNewSubPath (0.0f, 0.45f);
            p.lineTo (0.45f, 0.45f);
            p.quadraticTo (0.62f, 0.45f, 0.66f, 0.35f);
            p.quadraticTo (0.72f, 0.3f, 1.0f, 1.0f);
            break;
        case 1: // the mirror of the low-pass
            p.startNewSubPath (1.0f, 0.45f);
            p.lineTo (0.55f, 0.45f);
            p.quadraticTo (0.38f, 0.45f, 0.34f, 0.35f);
            p.quadraticTo (0.28f, 0.3f, 0.0f, 1.0f);
            break;
        case 2: // raised below the corner
            p.startNewSubPath (0.0f, 0.25f);
            p.lineTo (0.3f, 0.25f);
            p.cubicTo (0.5f, 0.25f, 0.5f, 0.7f, 0.7f, 0.7f);
            p.lineTo (1.0f, 0.7f);
            break;
        case 3: // raised above the corner
            p.startNewSubPath (0.0f, 0.7f);
            p.lineTo (0.3f, 0.7f);
            p.cubicTo (0.5f, 0.7f, 0.5f, 0.25f, 0.7f, 0.25f);
            p.lineTo (1.0f, 0.25f);
            break;
        case 4: // a peak in the middle
            p.startNewSubPath (0.0f, 0.7f);
            p.lineTo (0.25f, 0.7f);
            p.cubicTo (0.45f, 0.7f, 0.42f, 0.15f, 0.5f, 0.15f);
            p.cubicTo (0.58f, 0.15f, 0.55f, 0.7f, 0.75f, 0.7f);
            p.lineTo (1.0f, 0.7f);
            break;
        default:
            return {};
    }

    return p;
}

// ------------------------------------------------------------------------------------ handle

FilterDragOverlay::FilterDragComponent::FilterDragComponent (FilterDragOverlay& o, int bandIndex)
    : overlay (o), index (bandIndex)
{
    setSize (handleSize, handleSize);
}

void FilterDragOverlay::FilterDragComponent::setSelected (bool shouldBeSelected)
{
    selected = shouldBeSelected;
    repaint();
}

void FilterDragOverlay::FilterDragComponent::mouseDown (const juce::MouseEvent& e)
{
    // A menu click neither selects the handle nor starts a drag, so the matching mouse-up has
    // nothing to finish.
    if (e.mods.isPopupMenu() || e.mods.isCtrlDown())
    {
        overlay.showPopupMenu (index, this);
        return;
    }

    overlay.selectDragger (index);
    dragger.startDraggingComponent (this, e);
}

// Moves the handle first and then derives the band's values from where it ended up, so the
// constrainer also limits what reaches the equaliser. The overlay calls this too, for a drag that
// began on the background.
void FilterDragOverlay::FilterDragComponent::handleDrag (const juce::MouseEvent& e)
{
    if (! dragging)
    {
        // The grab point of this gesture: where the press was, relative to this handle.
        dragger.startDraggingComponent (this, e);
        dragging = true;
    }

    dragger.dragComponent (this, e, constrainer);

    const auto centre = getBounds().getCentre().toFloat();
    // The handle's centre can lie outside the frequency range the graph shows, so the result is
    // clamped to it.
    const auto frequency = juce::jlimit ((double) FilterGraph::lowFrequency, (double) FilterGraph::highFrequency,
                                         overlay.getFrequencyForX (centre.x));
    const auto gain = overlay.getGainForY (centre.y);

    // Both values are computed before the first write because each write sends a change message.
    // The handle stays in place in between, since updatePositions (false) returns while a band is
    // selected; otherwise it would jump to the new frequency with the old gain.
    overlay.setBandAttribute (index, CurveEq::Freq, (float) frequency);
    overlay.setBandAttribute (index, CurveEq::Gain, (float) gain);
}

void FilterDragOverlay::FilterDragComponent::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
    // Ending the selection lets later change messages position the handles again.
    overlay.selectDragger (-1);
}

void FilterDragOverlay::FilterDragComponent::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    auto* eq = overlay.getEq();

    // The band is checked as well as the equaliser, because the index may no longer name an
    // existing band.
    if (! overlay.wheelChangesQ || eq == nullptr || eq->getFilterBand (index) == nullptr)
        return;

    const double q = (double) eq->getAttribute (bandAttribute (index, CurveEq::Q));
    overlay.setBandAttribute (index, CurveEq::Q, (float) getWheelQ (q, wheel.deltaY));
}

void FilterDragOverlay::FilterDragComponent::paint (juce::Graphics& g)
{
    const auto c = overlay.findColour (dragColour);
    // The disc is inset by 6 pixels on each side, which leaves room for the outline and makes the
    // area that can be grabbed larger than the visible dot.
    const auto area = juce::Rectangle<float> (6.0f, 6.0f, (float) getWidth() - 12.0f, (float) getHeight() - 12.0f);

    g.setColour (c.withAlpha ((juce::uint8) 0x99));
    g.fillEllipse (area);
    g.setColour (c.brighter (0.4f).withRotatedHue (0.5f));
    g.drawEllipse (area, 2.0f);
}

// ------------------------------------------------------------------------------------ spectrum

FilterDragOverlay::FFTDisplay::FFTDisplay (FilterDragOverlay& o) : FFTDisplayBase (nullptr), overlay (o)
{
    // Uses the filter graph's own frequency mapping, so a peak in the spectrum sits under the same
    // frequency on the curves. This holds because resized gives both components the same bounds.
    frequencyToX = [this] (float hz) { return FilterGraph::getXForFrequency (hz, (float) getWidth()); };
}

juce::Colour FilterDragOverlay::FFTDisplay::getDisplayColour (int colourId) const
{
    switch (colourId)
    {
        case backgroundColourId: return juce::Colours::transparentBlack;
        case fillColourId: return findColour (fillColourId);
        case lineColourId: return juce::Colour (0x4cffffff);
        default: return juce::Colour (0xffff8c00);
    }
}

double FilterDragOverlay::FFTDisplay::getSampleRate() const
{
    if (auto* eq = overlay.getEq())
        return juce::jmax (0.0, eq->getSampleRate()); // negative until prepared

    return 0.0;
}

void FilterDragOverlay::FFTDisplay::paint (juce::Graphics& g)
{
    auto* eq = overlay.getEq();

    // A bypassed equaliser or an empty ring draws nothing, which leaves the overlay's background
    // visible.
    if (eq == nullptr || eq->isBypassed() || eq->getAnalyserBuffer().getCurrentSize() <= 0)
        return;

    // The ring is the equaliser's: looked up for this frame only.
    ringBuffer = &eq->getAnalyserBuffer();
    drawSpectrum (g, getLocalBounds().toFloat());
    // Cleared so that no pointer into the equaliser outlasts this paint call.
    ringBuffer = nullptr;
}

// ------------------------------------------------------------------------------------ overlay

FilterDragOverlay::FilterDragOverlay (CurveEq* eq)
    : font (juce::Font (9.0f)),
      eqReference (eq),
      numBands (eq != nullptr ? eq->getNumFilterBands() : 0),
      fftDisplay (*this),
      filterGraph (numBands)
{
    laf = std::make_unique<juce::LookAndFeel_V3>();
    setLookAndFeel (laf.get());

    // Must exist before rebuildHandles, which gives each handle a plain pointer to it.
    constrainer = std::make_unique<juce::ComponentBoundsConstrainer>();
    // Requiring the full handle size on every side keeps a dragged handle wholly inside the
    // overlay.
    constrainer->setMinimumOnscreenAmounts (handleSize, handleSize, handleSize, handleSize);

    addAndMakeVisible (fftDisplay);
    addAndMakeVisible (filterGraph);

    filterGraph.setOpaque (false);
    filterGraph.setColour (FilterGraph::bgColour, juce::Colours::transparentBlack);
    filterGraph.setUseColourIds (true);
    filterGraph.setShowGrid (true);
    fftDisplay.setColour (FFTDisplayBase::fillColourId, juce::Colour (0x26000000));

    // Every mouse event goes to the overlay or a handle.
    filterGraph.setInterceptsMouseClicks (false, false);
    fftDisplay.setInterceptsMouseClicks (false, false);

    // No handles exist yet, so a non-zero band count makes this call build them all, along with
    // the graph's bands.
    rebuildHandles();
    updateCoefficients();
    updatePositions (true);
    startTimer (timerInterval);

    if (eq != nullptr)
        eq->addChangeListener (this);
}

FilterDragOverlay::~FilterDragOverlay()
{
    // Unregisters before anything is torn down, so no change message reaches a half-destroyed
    // overlay.
    if (auto* eq = getEq())
        eq->removeChangeListener (this);

    // The handles hold plain pointers to the constrainer, so they go first.
    handles.clear();
    constrainer.reset();
    listeners.clear();
    stopTimer();
    // Detaches the look and feel while it still exists, since the component does not own it.
    setLookAndFeel (nullptr);
}

CurveEq* FilterDragOverlay::getEq() const
{
    // Gives null when the equaliser has been deleted or the reference was empty from the start, so
    // callers test the result every time.
    return dynamic_cast<CurveEq*> (eqReference.get());
}

void FilterDragOverlay::addListener (Listener* l)
{
    // A listener added twice is still told only once.
    listeners.addIfNotAlreadyThere (l);
}

void FilterDragOverlay::removeListener (Listener* l)
{
    listeners.removeAllInstancesOf (l);
}

// Marks one handle as selected and tells the listeners; -1 clears the selection without telling
// them.
void FilterDragOverlay::selectDragger (int index)
{
    selectedIndex = index;

    for (auto* h : handles)
        h->setSelected (h->getIndex() == index);

    if (index == -1)
        return;

    // Listeners are held weakly, and deleted ones are dropped on the way. Going backwards keeps
    // the indexes still to be visited valid after a removal.
    for (int i = listeners.size(); --i >= 0;)
    {
        if (auto* l = listeners[i].get())
            l->bandSelected (index);
        else
            listeners.remove (i);
    }
}

void FilterDragOverlay::updateCoefficients()
{
    auto* eq = getEq();

    if (eq == nullptr)
        return;

    // The curves need the rate the bands' coefficients are computed for, which is asked for
    // separately from getSampleRate.
    const double rate = eq->getBandSampleRate();

    for (int i = 0; i < eq->getNumFilterBands(); ++i)
        if (auto band = eq->getFilterBand (i))
            filterGraph.setCoefficients (i, rate, band->getApproximateCoefficients());
}

juce::Rectangle<int> FilterDragOverlay::getGraphArea() const noexcept
{
    // Clamped at zero so that a component smaller than its two margins does not get a negative
    // size.
    return { margin, margin, juce::jmax (0, getWidth() - 2 * margin), juce::jmax (0, getHeight() - 2 * margin) };
}

double FilterDragOverlay::getFrequencyForX (float x) const noexcept
{
    const auto gw = (float) getGraphArea().getWidth();
    // Mouse and handle positions are in overlay coordinates while the graph starts at the margin,
    // so the margin is taken off here and added back in getBandPosition.
    return (double) FilterGraph::getFrequencyForX (x - (float) margin, gw);
}

double FilterDragOverlay::getGainForY (float y) const noexcept
{
    const auto gh = (float) getGraphArea().getHeight();
    return (double) FilterGraph::getGainForY (y - (float) margin, maxDecibels, gh);
}

juce::Point<int> FilterDragOverlay::getBandPosition (int index) const
{
    auto* eq = getEq();

    // A missing band or equaliser yields the origin, not an error.
    if (eq == nullptr || eq->getFilterBand (index) == nullptr)
        return {};

    const auto area = getGraphArea();
    const auto frequency = eq->getAttribute (bandAttribute (index, CurveEq::Freq));
    const auto gain = eq->getAttribute (bandAttribute (index, CurveEq::Gain));

    const int x = margin + (int) FilterGraph::getXForFrequency (frequency, (float) area.getWidth());
    const int y = margin + (int) FilterGraph::getYForGain (gain, maxDecibels, (float) area.getHeight());
    return { x, y };
}

// Scales by a fixed ratio, so one step up and one down cancel out within the limits: 1.0 becomes
// 1.3 and then 1.0 again.
double FilterDragOverlay::getWheelQ (double currentQ, float deltaY) noexcept
{
    if (deltaY > 0.0f)
        return juce::jmin (currentQ * 1.3, maxWheelQ);

    return juce::jmax (currentQ / 1.3, minWheelQ);
}

void FilterDragOverlay::updatePositions (bool forceUpdate)
{
    // While a band is selected its handle follows the mouse, and placing it from the equaliser's
    // values would disturb the drag. Callers pass true where the handles must be placed
    // regardless, as after a resize.
    if (! forceUpdate && selectedIndex != -1)
        return;

    for (int i = 0; i < handles.size(); ++i)
    {
        const auto centre = getBandPosition (i);
        // The position is the handle's centre, so half its size is subtracted to get the top-left
        // corner.
        handles[i]->setBounds (centre.x - handleSize / 2, centre.y - handleSize / 2, handleSize, handleSize);
    }
}

void FilterDragOverlay::removeFilter (int index)
{
    if (auto* eq = getEq())
        eq->removeFilterBand (index);

    for (int i = listeners.size(); --i >= 0;)
    {
        if (auto* l = listeners[i].get())
            l->bandRemoved (index);
        else
            listeners.remove (i);
    }
}

// Appends a curve of the given type to the graph and fills in the band's coefficients. The index
// has to be that of the new curve; an unknown type adds none.
void FilterDragOverlay::addFilterToGraph (int index, int filterType)
{
    switch (filterType)
    {
        case 0: filterGraph.addFilter (0); break;
        case 1: filterGraph.addFilter (1); break;
        case 2: filterGraph.addEqBand (0); break;
        case 3: filterGraph.addEqBand (1); break;
        case 4: filterGraph.addEqBand (2); break;
        default: break;
    }

    if (auto* eq = getEq())
        if (auto band = eq->getFilterBand (index))
            filterGraph.setCoefficients (index, eq->getBandSampleRate(), band->getApproximateCoefficients());
}

void FilterDragOverlay::setBandAttribute (int index, int parameter, float value)
{
    if (auto* eq = getEq())
    {
        // The attribute is set silently and followed by a single explicit message, which also
        // reaches this overlay through changeListenerCallback.
        eq->setAttribute (bandAttribute (index, parameter), value, juce::dontSendNotification);
        eq->sendSynchronousChangeMessage();
    }
}

// ------------------------------------------------------------------------------------ menus

void FilterDragOverlay::fillPopupMenu (juce::PopupMenu& menu, int bandIndex)
{
    auto* eq = getEq();

    // An index of -1 stands for the background, where only the removal of all bands is offered.
    if (bandIndex == -1)
    {
        menu.addItem (removeAllId, "REMOVE ALL");
        menu.addItem (cancelId, "CANCEL");
        return;
    }

    if (eq == nullptr || eq->getFilterBand (bandIndex) == nullptr)
        return;

    const int type = (int) eq->getAttribute (bandAttribute (bandIndex, CurveEq::Type));
    const bool enabled = eq->getAttribute (bandAttribute (bandIndex, CurveEq::Enabled)) >= 0.5f;
    const auto& names = getFilterTypeNames();
    Factory icons;

    menu.addSectionHeader ("PARAMETRIC EQ");
    menu.addSeparator();
    menu.addSectionHeader ("FILTER TYPE");

    for (int t = 0; t < names.size(); ++t)
    {
        auto icon = std::make_unique<juce::DrawablePath>();
        icon->setPath (icons.createPath (names[t]));
        // The icons are open curves, so they are drawn by their stroke alone. Its width of 0.08 is
        // relative to the unit box.
        icon->setFill (juce::Colours::transparentBlack);
        icon->setStrokeFill (juce::Colour (0xff777777));
        icon->setStrokeType (juce::PathStrokeType (0.08f));
        // The item id carries the type: popupMenuAction subtracts firstTypeId to get the Type
        // value back. The band's current type is ticked.
        menu.addItem (firstTypeId + t, names[t], true, type == t, std::move (icon));
    }

    menu.addSeparator();
    menu.addItem (cancelId, "CANCEL");
    menu.addSeparator();
    menu.addItem (removeBandId, "REMOVE BAND");
    menu.addItem (enableId, "ENABLE", true, enabled);
}

void FilterDragOverlay::popupMenuAction (int result, int bandIndex)
{
    auto* eq = getEq();

    // The menu may have been open for a while, so the equaliser and the band are checked again
    // before the result is applied.
    if (eq == nullptr)
        return;

    if (bandIndex == -1)
    {
        if (result == removeAllId)
            while (eq->getNumFilterBands() > 0)
                eq->removeFilterBand (0); // one lock and one change message per band

        return;
    }

    if (eq->getFilterBand (bandIndex) == nullptr)
        return;

    if (result >= firstTypeId && result < firstTypeId + getFilterTypeNames().size())
    {
        // The item at firstTypeId + 4, for instance, stores 4, which is BELL.
        setBandAttribute (bandIndex, CurveEq::Type, (float) (result - firstTypeId));
    }
    else if (result == enableId)
    {
        const bool enabled = eq->getAttribute (bandAttribute (bandIndex, CurveEq::Enabled)) >= 0.5f;
        setBandAttribute (bandIndex, CurveEq::Enabled, enabled ? 0.0f : 1.0f);
    }
    else if (result == removeBandId)
    {
        // After the menu has closed: the band and the handle that opened it go only then. An
        // overlay deleted meanwhile removes nothing.
        juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<FilterDragOverlay> (this), bandIndex]
        {
            if (safeThis != nullptr)
                safeThis->removeFilter (bandIndex);
        });
    }
}

void FilterDragOverlay::showPopupMenu (int bandIndex, juce::Component* target)
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (laf.get());
    fillPopupMenu (menu, bandIndex);

    // The menu's answer can arrive after the overlay has been deleted, so the callback holds it
    // weakly. A result of 0 means the menu was dismissed without a choice.
    juce::Component::SafePointer<FilterDragOverlay> safeThis (this);
    PopupMenus::show (menu, target, [safeThis, bandIndex] (int result)
    {
        if (safeThis != nullptr && result != 0)
            safeThis->popupMenuAction (result, bandIndex);
    });
}

// ------------------------------------------------------------------------------------ refresh

void FilterDragOverlay::rebuildHandles()
{
    auto* eq = getEq();

    if (eq == nullptr)
        return;

    numBands = eq->getNumFilterBands();

    // Handles are replaced only when the number of bands changes. Moving a band therefore keeps
    // the handle being dragged alive, although each of its writes ends up here.
    if (numBands != handles.size())
    {
        // The graph's bands are cleared together with the handles, as both are addressed by the
        // same band index.
        filterGraph.clearBands();
        handles.clear();

        const double rate = eq->getBandSampleRate();

        for (int i = 0; i < numBands; ++i)
        {
            // Each curve is added as a bell whatever the band's type; the coefficients set next
            // come from the band itself.
            filterGraph.addEqBand (2);

            if (auto band = eq->getFilterBand (i))
                filterGraph.setCoefficients (i, rate, band->getApproximateCoefficients());

            auto* handle = new FilterDragComponent (*this, i);
            addAndMakeVisible (handle);
            handle->setConstrainer (constrainer.get());
            handles.add (handle);
            selectDragger (i);
            // Has to be forced, because the selection made just above would stop an ordinary
            // update.
            updatePositions (true);
        }

        // With no bands left the loop has not run, so the emptied graph is asked to redraw here.
        if (numBands == 0)
            filterGraph.repaint();
    }

    // After a rebuild too: new graph bands start enabled.
    for (int i = 0; i < numBands; ++i)
        if (auto band = eq->getFilterBand (i))
            filterGraph.setBandEnabled (i, band->enabled.load());
}

void FilterDragOverlay::changeListenerCallback (SafeChangeBroadcaster*)
{
    // The handles must match the bands before they are placed, since updatePositions goes through
    // the handles by band index.
    rebuildHandles();
    updatePositions (false);
}

void FilterDragOverlay::timerCallback()
{
    // Polling lets the curves follow the bands even when no change message is sent.
    updateCoefficients();
    fftDisplay.repaint();
}

void FilterDragOverlay::resized()
{
    constrainer->setMinimumOnscreenAmounts (handleSize, handleSize, handleSize, handleSize);

    const auto area = getGraphArea();
    fftDisplay.setBounds (area);
    filterGraph.setBounds (area);
    // Forced even during a drag, because every pixel position depends on the new size.
    updatePositions (true);
}

void FilterDragOverlay::paint (juce::Graphics& g)
{
    g.fillAll (findColour (bgColour));
}

void FilterDragOverlay::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu() || e.mods.isCtrlDown())
    {
        showPopupMenu (-1, this);
        return;
    }

    if (auto* eq = getEq())
    {
        // The change message this sends builds the new band's handle and selects it, so a drag
        // that goes on from this press moves it.
        eq->addFilterBand (getFrequencyForX (e.position.x), getGainForY (e.position.y));
    }
}

void FilterDragOverlay::mouseDrag (const juce::MouseEvent& e)
{
    // Without a selected band, for instance after a click that opened the menu, there is nothing
    // to move.
    if (selectedIndex == -1)
        return;

    // The selection can outlast its handle when bands are removed; OwnedArray returns null for an
    // index out of range, and the drag is then ignored. The event is converted because the handle
    // expects its own coordinates.
    if (auto* h = handles[selectedIndex])
        h->handleDrag (e.getEventRelativeTo (h));
}

void FilterDragOverlay::mouseUp (const juce::MouseEvent&)
{
    // A press on the background sends its mouse-up here and not to the handle it moved, so the
    // drag flags are reset from here. The next gesture then takes a fresh grab point.
    for (auto* h : handles)
        h->endDrag();

    selectDragger (-1);
}

void FilterDragOverlay::mouseMove (const juce::MouseEvent& e)
{
    const auto frequency = getFrequencyForX (e.position.x);
    const auto gain = getGainForY (e.position.y);
    // Gain is shown with one decimal and the frequency is cut to whole hertz, so 999.7 reads as
    // 999.
    setTooltip (juce::String (gain, 1) + " dB / " + juce::String ((int) frequency) + " Hz");
}

} // namespace ovra
