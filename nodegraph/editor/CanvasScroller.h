#pragma once

#include "nodegraph/editor/DspNetworkGraph.h"

#include <juce_opengl/juce_opengl.h>

#include <memory>

namespace vennet
{
/** What the editor of a DSP network shows: the network's canvas in a scrolling viewport, zoomed
    with Ctrl and the mouse wheel, centred while it is smaller than the visible area, rendered
    through an OpenGL context. The editor's popups are shown here as one modal window at a time:
    the popup in a draggable frame (Holder) with a title bar over a blurred copy of what lies
    behind it, above a dark veil (Dark) that marks the place the popup belongs to and closes it
    when clicked. Owns the canvas (through the viewport), the veil and the open window. Message
    thread only. */
class DspNetworkGraph::ScrollableParent : public juce::Component
{
public:
    static constexpr float minZoom = 0.15f;
    static constexpr float maxZoom = 1.0f;
    static constexpr float zoomStep = 0.02f;

    static inline const juce::Colour backgroundColour { 0xff262626 };

    /** The veil under an open window: it darkens everything, marks the area the window belongs
        to and draws the window's shadow; a click on it closes the window. */
    class Dark : public juce::Component
    {
    public:
        static inline const juce::Colour veilColour { 0x7f262626 };
        static inline const juce::Colour markColour { 0x4c90ffb1 };
        static inline const juce::Colour shadowColour { 0x4c000000 };

        void paint (juce::Graphics& g) override;
        void mouseDown (const juce::MouseEvent& e) override;

        /** The marked area and the window's bounds (for its shadow), in the scroller's
            coordinates. */
        juce::Rectangle<float> markedArea;
        juce::Rectangle<int> holderArea;
    };

    /** The frame of the open window: a 32-pixel title bar with the popup's name, a 10-pixel
        margin around the popup, and the blurred background it was opened over. Dragged by its
        title bar and margins; follows the popup's size. Owns the popup. */
    class Holder : public juce::Component,
                   public juce::ComponentListener
    {
    public:
        static constexpr int titleHeight = 32;
        static constexpr int extraWidth = 20;
        static constexpr int extraHeight = 52;

        static inline const juce::Colour fillColour { 0xb8383838 };
        static inline const juce::Colour titleColour { 0x99ffffff };

        Holder (juce::Component* content, juce::Rectangle<int> targetArea);
        ~Holder() override;

        void paint (juce::Graphics& g) override;
        void resized() override;
        void mouseDown (const juce::MouseEvent& e) override;
        void mouseDrag (const juce::MouseEvent& e) override;
        void componentMovedOrResized (juce::Component& c, bool wasMoved, bool wasResized) override;

        /** Centres the frame in the scroller, then passes its place on to the veil. */
        void updatePosition();

        /** The frame's bounds and the target area go to the scroller's veil, which repaints. */
        void updateArea();

        /** Keeps the snapshot of what lies under the frame, blurred. */
        void setBackground (juce::Image image);

        juce::Component* getContent() const noexcept { return content.get(); }
        const juce::Image& getBackground() const noexcept { return background; }
        juce::Rectangle<int> getTargetArea() const noexcept { return targetArea; }
        bool isPlaced() const noexcept { return placed; }

    private:
        juce::Image background;
        juce::Rectangle<int> targetArea;
        std::unique_ptr<juce::Component> content;
        bool placed = false;
        juce::ComponentDragger dragger;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Holder)
    };

    explicit ScrollableParent (DspNetwork* network);
    ~ScrollableParent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    /** Moves the viewport so that a canvas smaller than the scroller sits in its middle; called
        by the canvas after every layout. */
    void centerCanvas();

    /** Closes the open window (deleting its popup) and, with a new popup, opens it over the
        target area (scroller coordinates); null only closes. The scroller owns the popup. */
    void setCurrentModalWindow (juce::Component* newComponent, juce::Rectangle<int> targetArea);

    /** Takes the blurred copy of what lies behind the open window again (after its size
        changed). */
    void updateModalBackground();

    /** Closes the open window only while it shows that popup: a step posted by a popup never
        closes a window opened after it. */
    void closeModalWindowIfShowing (const juce::Component* content);

    DspNetworkGraph* getGraph() const;
    juce::Viewport& getViewport() noexcept { return viewport; }
    Dark& getDark() noexcept { return dark; }
    Holder* getCurrentModalWindow() const noexcept { return currentModalWindow.get(); }
    float getZoomFactor() const noexcept { return zoomFactor; }
    juce::OpenGLContext& getOpenGLContext() noexcept { return openGLContext; }

private:
    Dark dark;
    float zoomFactor = 1.0f;
    juce::Viewport viewport;
    juce::OpenGLContext openGLContext;
    std::unique_ptr<Holder> currentModalWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScrollableParent)
};

/** The editor of a network: a new canvas scroller for it, owned by the caller (the panel that
    shows it). Message thread. */
std::unique_ptr<DspNetworkGraph::ScrollableParent> createNetworkEditor (DspNetwork* network);
} // namespace vennet
