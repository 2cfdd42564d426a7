#pragma once

#include "dsp/display/FFTDisplayBase.h"
#include "ui/buttons/PathFactory.h"
#include "vq_core/notification/broadcasters/SafeChangeListener.h"
#include "vq_modules/effects/editors/FilterGraph.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ovra
{

class CurveEq;
class Processor;

/** The editor of a curve equaliser: a spectrum of its output, its response curve (a FilterGraph)
    and one round handle per band. Dragging a handle sets the band's frequency and gain, the wheel
    over it its Q, a right-click opens its menu of filter types; a click on empty space adds a
    band. The handles mirror the band list and are rebuilt whenever the counts differ.

    The equaliser is not owned (held by weak reference: everything stops once it is gone). Bands
    are added and removed only through the equaliser, which changes its list under the main
    controller's audio lock; attribute writes go through its attribute setter. Every change ends
    with the equaliser's change message, on which the overlay refreshes. Message thread only. */
class FilterDragOverlay : public juce::Component,
                          public juce::SettableTooltipClient,
                          public SafeChangeListener,
                          public juce::Timer
{
public:
    /** The "DraggableFilterPanel" floating-tile panel (ui/floating_tiles/panels/FilterPanels.h). */
    class Panel;

    enum ColourIds
    {
        bgColour = 0x1e8e8,    ///< fills the whole overlay
        dragColour = 0x1e8e9   ///< the handles
    };

    /** Menu item ids. */
    enum MenuIds
    {
        removeAllId = 1,
        cancelId = 3,
        firstTypeId = 8000,
        removeBandId = 9000,
        enableId = 10000
    };

    static constexpr int handleSize = 24;
    static constexpr int timerInterval = 50;
    static constexpr float maxDecibels = 24.0f;  ///< the top of the graph; the bottom is -24
    static constexpr double maxWheelQ = 8.0;
    static constexpr double minWheelQ = 0.1;

    /** The filter type names in menu order; the position is the type index. */
    static const juce::StringArray& getFilterTypeNames();

    /** Told when a band is removed through the overlay and when a handle is selected. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void bandRemoved (int index) = 0;
        virtual void bandSelected (int index) = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    /** The icons of the five filter types, by name ("LP", "HP", "LOW SHELF", "HIGH SHELF",
        "BELL"); "FilterIcons". */
    class Factory : public PathFactory
    {
    public:
        juce::String getId() const override { return "FilterIcons"; }
        juce::Path createPath (const juce::String& id) override;
    };

    /** One band's handle: 24 x 24, dragged within the shared constrainer. */
    class FilterDragComponent : public juce::Component
    {
    public:
        FilterDragComponent (FilterDragOverlay& overlay, int bandIndex);

        int getIndex() const noexcept { return index; }
        void setSelected (bool shouldBeSelected);
        bool isSelected() const noexcept { return selected; }
        bool isDragging() const noexcept { return dragging; }

        /** Ends a gesture whose release reached the overlay instead of this handle. */
        void endDrag() noexcept { dragging = false; }
        void setConstrainer (juce::ComponentBoundsConstrainer* c) noexcept { constrainer = c; }

        /** The drag of a gesture, whether it reached the handle or the overlay (e relative to this
            handle). */
        void handleDrag (const juce::MouseEvent& e);

        void mouseDown (const juce::MouseEvent& e) override;
        void mouseDrag (const juce::MouseEvent& e) override { handleDrag (e); }
        void mouseUp (const juce::MouseEvent& e) override;
        void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
        void paint (juce::Graphics& g) override;

    private:
        FilterDragOverlay& overlay;
        int index;
        bool selected = false;
        bool dragging = false;
        juce::ComponentBoundsConstrainer* constrainer = nullptr;
        juce::ComponentDragger dragger;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterDragComponent)
    };

    /** The spectrum of the equaliser's output, its bins placed by the graph's frequency axis. */
    class FFTDisplay : public juce::Component,
                       public FFTDisplayBase
    {
    public:
        explicit FFTDisplay (FilterDragOverlay& overlay);

        /** 12 transparent black, 13 this component's colour 13, 14 0x4cffffff, others 0xffff8c00. */
        juce::Colour getDisplayColour (int colourId) const override;

        /** The equaliser's rate (0 while it is gone or unprepared). */
        double getSampleRate() const override;

        /** Draws only while the equaliser's analyser is on and the equaliser is not bypassed. */
        void paint (juce::Graphics& g) override;

    private:
        FilterDragOverlay& overlay;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FFTDisplay)
    };

    explicit FilterDragOverlay (CurveEq* eq);
    ~FilterDragOverlay() override;

    /** The equaliser, or null once it has been deleted. */
    CurveEq* getEq() const;

    void addListener (Listener* l);
    void removeListener (Listener* l);

    /** Selects the handle of a band (or none for -1) and tells the listeners of a selection. */
    void selectDragger (int index);
    int getSelectedDragger() const noexcept { return selectedIndex; }

    /** Copies every band's coefficients into the graph. */
    void updateCoefficients();

    /** Places the handles on their bands; unless forced, nothing while a handle is selected. */
    void updatePositions (bool forceUpdate);

    /** Removes the band from the equaliser and tells the listeners. */
    void removeFilter (int index);

    /** A graph band shaped after a filter type (0 LP, 1 HP, 2 low shelf, 3 high shelf, 4 bell),
        then given band index's coefficients. */
    void addFilterToGraph (int index, int filterType);

    virtual void fillPopupMenu (juce::PopupMenu& menu, int bandIndex);
    virtual void popupMenuAction (int result, int bandIndex);

    /** Opens the menu of a band (-1: the empty area) through the menu seam. */
    void showPopupMenu (int bandIndex, juce::Component* target);

    // ---------------------------------------------------------------------------- coordinates

    /** The graph's (and the spectrum's) area: the overlay less the margin on each side. */
    juce::Rectangle<int> getGraphArea() const noexcept;

    /** The frequency of an overlay x and the gain (dB, +-24 over the graph's height) of an y. */
    double getFrequencyForX (float x) const noexcept;
    double getGainForY (float y) const noexcept;

    /** The centre of band index's handle, from its Freq and Gain attributes. */
    juce::Point<int> getBandPosition (int index) const;

    /** The wheel's new Q: up (positive vertical delta) x 1.3 up to 8, anything else / 1.3 down to
        0.1. */
    static double getWheelQ (double currentQ, float deltaY) noexcept;

    // ---------------------------------------------------------------------------- parts

    FilterGraph& getGraph() noexcept { return filterGraph; }
    FFTDisplay& getSpectrum() noexcept { return fftDisplay; }
    int getNumHandles() const noexcept { return handles.size(); }
    FilterDragComponent* getHandle (int index) const noexcept { return handles[index]; }
    juce::ComponentBoundsConstrainer& getConstrainer() noexcept { return *constrainer; }

    void setFont (const juce::Font& f) { font = f; }
    const juce::Font& getFont() const noexcept { return font; }

    /** Writes one band attribute through the equaliser's setter, then sends its change message. */
    void setBandAttribute (int index, int parameter, float value);

    // ---------------------------------------------------------------------------- component

    void changeListenerCallback (SafeChangeBroadcaster* b) override;
    void timerCallback() override;
    void resized() override;
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent& e) override;

private:
    void rebuildHandles();

    const int margin = 12;
    juce::Font font;
    const bool wheelChangesQ = true;
    std::unique_ptr<juce::LookAndFeel_V3> laf;
    juce::WeakReference<Processor> eqReference;
    int numBands = 0;
    FFTDisplay fftDisplay;
    FilterGraph filterGraph;
    juce::Array<juce::WeakReference<Listener>> listeners;
    int selectedIndex = -1;
    std::unique_ptr<juce::ComponentBoundsConstrainer> constrainer;
    juce::OwnedArray<FilterDragComponent> handles;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterDragOverlay)
};

} // namespace ovra
