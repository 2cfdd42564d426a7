/*
 * Builds the contents of two panels from the processor each is connected to: a response graph, and
 * a drag overlay for a curve equaliser. The graph panel follows an equaliser through its change
 * messages, while a filter effect is polled by the timer. createContentComponent starts this
 * following and records the processor in listenedTo; stopListening ends both kinds, and runs
 * before a rebuild, on disconnection and in the destructor. Both panels take their colours when
 * the content is built.
 */
#include "ui/floating_tiles/panels/FilterPanels.h"

#include "vq_modules/effects/CurveEq.h"
#include "vq_modules/effects/FilterEffect.h"
#include "vq_modules/effects/PolyFilterEffect.h"

#include <algorithm>

namespace ovra
{

namespace
{
using FilterPanelColours = FloatingTileContent::PanelColourId;

// An opaque component promises to cover its whole area, since JUCE then paints nothing behind it.
// Only full alpha can keep that promise: a background at 0xfe already counts as transparent.
bool hasOpaqueFilterBackground (const FloatingTileContent& panel)
{
    return panel.getPanelColour (FilterPanelColours::bgColour).getAlpha() == 0xff;
}
} // namespace

// ------------------------------------------------------------------------------------ display

FilterGraph::Panel::Panel (FloatingTile* parent) : PanelWithProcessorConnection (parent)
{
}

FilterGraph::Panel::~Panel()
{
    stopListening();
}

juce::Identifier FilterGraph::Panel::getProcessorTypeId() const
{
    // Names a single type; which processors get a drawing is decided by the casts in
    // createContentComponent.
    return PolyFilterEffect::getClassType();
}

void FilterGraph::Panel::stopListening()
{
    stopTimer();

    // The weak reference is null once the processor has been deleted, and then there is no
    // registration left to withdraw.
    if (auto* p = listenedTo.get())
        p->removeChangeListener (this);

    listenedTo = nullptr;
}

juce::Component* FilterGraph::Panel::createContentComponent (int)
{
    // Must come before listenedTo is overwritten. Otherwise a switch to another processor would
    // leave the panel registered with the old one, and a timer started for a filter would keep
    // running.
    stopListening();

    auto* p = getConnectedProcessor();

    if (p == nullptr)
        return nullptr;

    p->addChangeListener (this);
    listenedTo = p;

    auto* graph = new FilterGraph (1);
    graph->setShowGrid (false);
    graph->setUseColourIds (true);
    graph->setColour (FilterGraph::bgColour, getPanelColour (FilterPanelColours::bgColour));
    graph->setColour (FilterGraph::lineColour, getPanelColour (FilterPanelColours::itemColour1));
    graph->setColour (FilterGraph::fillColour, getPanelColour (FilterPanelColours::itemColour2));
    graph->setOpaque (hasOpaqueFilterBackground (*this));

    if (auto* eq = dynamic_cast<CurveEq*> (p))
    {
        // The band added in pass i must get index i, because setCoefficients addresses it by that
        // number; this holds only when the list starts empty.
        graph->clearBands();

        // A restore on the loading thread may change the list meanwhile: each band is held while
        // it is read, and the walk ends where the list does.
        for (int i = 0;; ++i)
        {
            const auto band = eq->getFilterBand (i);

            if (band == nullptr)
                break;

            graph->addEqBand (2);
            graph->setCoefficients (i, eq->getBandSampleRate(), band->getApproximateCoefficients());
        }

        // Without bands the loop ends before it adds or sets anything, so the emptied graph is
        // told to redraw here.
        if (eq->getNumFilterBands() == 0)
            graph->repaint();
    }
    else if (dynamic_cast<FilterEffect*> (p) != nullptr)
    {
        graph->addFilter (0);
        // The cache belongs to the panel and outlives the graph. If the same filter were connected
        // again with unchanged coefficients, old values here would make the first tick see no
        // difference and the new graph would never receive its curve.
        std::fill (std::begin (lastCoefficients), std::end (lastCoefficients), 0.0f);
        startTimer (30);
    }

    return graph;
}

void FilterGraph::Panel::contentChanged()
{
    // Disconnected: nothing left to follow.
    if (getContent() == nullptr)
        stopListening();
}

void FilterGraph::Panel::fillModuleList (juce::StringArray& moduleList)
{
    PanelWithProcessorConnection::fillModuleList<CurveEq> (getMainController(), moduleList);

    juce::StringArray filters;
    PanelWithProcessorConnection::fillModuleList<FilterEffect> (getMainController(), filters);

    // An id found in both lists is kept once, at its equaliser position: equalisers A, B and
    // filters B, C give A, B, C.
    for (const auto& id : filters)
        moduleList.addIfNotAlreadyThere (id);
}

void FilterGraph::Panel::timerCallback()
{
    auto* graph = getContent<FilterGraph>();
    auto* p = listenedTo.get();
    auto* filter = dynamic_cast<FilterEffect*> (p);

    // A tick can find the content already gone or the processor deleted; it then does nothing.
    if (graph == nullptr || filter == nullptr)
        return;

    if (p->isBypassed() != graph->isBypassed())
        graph->setBypassed (p->isBypassed());

    const auto c = filter->getCurrentCoefficients();

    // An exact comparison, so a change in one value is enough to update the graph. The cache has
    // five elements and both calls run over the whole coefficient array, which must therefore not
    // be longer.
    if (! std::equal (std::begin (c.coefficients), std::end (c.coefficients), std::begin (lastCoefficients)))
    {
        std::copy (std::begin (c.coefficients), std::end (c.coefficients), std::begin (lastCoefficients));
        // Unprepared, the effect has no rate yet: its coefficients were made for the default one.
        graph->setCoefficients (0, p->getSampleRate() > 0.0 ? p->getSampleRate() : FilterLimits::defaultSampleRate, c);
    }
}

// The panel also registers with a filter effect, but messages from one are dropped here, since
// timerCallback tracks it.
void FilterGraph::Panel::changeListenerCallback (SafeChangeBroadcaster* b)
{
    // The graph follows the bands itself, and rebuilds its own when the equaliser's count changed.
    if (auto* graph = getContent<FilterGraph>())
        if (dynamic_cast<CurveEq*> (b) != nullptr)
            graph->changeListenerCallback (b);
}

// ------------------------------------------------------------------------------------ overlay

FilterDragOverlay::Panel::Panel (FloatingTile* parent) : PanelWithProcessorConnection (parent)
{
}

juce::Identifier FilterDragOverlay::Panel::getProcessorTypeId() const
{
    return CurveEq::getClassType();
}

juce::Component* FilterDragOverlay::Panel::createContentComponent (int)
{
    auto* eq = dynamic_cast<CurveEq*> (getConnectedProcessor());

    // A connected processor of another type gives no content, just as no processor does.
    if (eq == nullptr)
        return nullptr;

    auto* overlay = new FilterDragOverlay (eq);
    overlay->setColour (FilterDragOverlay::bgColour, getPanelColour (FilterPanelColours::bgColour));
    overlay->setColour (FilterDragOverlay::dragColour, getPanelColour (FilterPanelColours::textColour));
    // Fill and outline use the opposite item colours from the graph panel: there itemColour1 is
    // the outline and itemColour2 the fill.
    overlay->getGraph().setColour (FilterGraph::fillColour, getPanelColour (FilterPanelColours::itemColour1));
    overlay->getGraph().setColour (FilterGraph::lineColour, getPanelColour (FilterPanelColours::itemColour2));
    overlay->getSpectrum().setColour (FFTDisplayBase::fillColourId, getPanelColour (FilterPanelColours::itemColour3));
    overlay->setOpaque (hasOpaqueFilterBackground (*this));
    overlay->setFont (getFont());
    return overlay;
}

void FilterDragOverlay::Panel::fillModuleList (juce::StringArray& moduleList)
{
    PanelWithProcessorConnection::fillModuleList<CurveEq> (getMainController(), moduleList);
}

} // namespace ovra
