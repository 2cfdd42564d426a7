#pragma once

#include "nodegraph/core/DspNetwork.h"
#include "ui/widgets/NiceLabel.h"
#include "vq_core/notification/updaters/SimpleTimer.h"
#include "vq_core/notification/valuetree/ChildListener.h"
#include "vq_core/notification/valuetree/PropertyListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace vennet
{
/** The look of a parameter knob: a frame of the knob-body filmstrip for the value and a frame of
    the ring filmstrip for the value or, while something modulates the parameter, the modulated
    value; below it the value label. Only for ParameterSlider objects. Message thread only. */
class ParameterKnobLookAndFeel : public juce::LookAndFeel_V3
{
public:
    /** The text box of a parameter knob: the parameter's name, or its value text while the mouse
        is over the knob or drags it, and an editor that opens on the value text. */
    class SliderLabel : public ovra::NiceLabel
    {
    public:
        explicit SliderLabel (juce::Slider& slider);

        /** The value text while the mouse is over or drags the slider (or this label), else the
            slider's name; set without notification. */
        void updateText();

        void mouseEnter (const juce::MouseEvent& e) override;
        void mouseExit (const juce::MouseEvent& e) override;
        void resized() override;
        void editorShown (juce::TextEditor* editor) override;

    private:
        juce::Component::SafePointer<juce::Slider> parentSlider;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderLabel)
    };

    /** Frames of the knob square drawn at the top centre of the slider. */
    static constexpr int knobSize = 48;
    static constexpr int numFrames = 128;

    ParameterKnobLookAndFeel();

    juce::Font getLabelFont (juce::Label& label) override;
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float startAngle, float endAngle,
                           juce::Slider& slider) override;
    juce::Label* createSliderTextBox (juce::Slider& slider) override;

    /** The frame shown for a value of a range (start, end, skew): trunc(p^skew x 127) with p the
        value's place in the range clamped to 0..1; 0 for an empty range. */
    static int getFrameIndex (double value, double start, double end, double skew);

    const juce::Image& getKnobStrip() const noexcept { return knobStrip; }
    const juce::Image& getRingStrip() const noexcept { return ringStrip; }

private:
    juce::Image knobStrip;
    juce::Image ringStrip;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterKnobLookAndFeel)
};

namespace detail
{
/** Holds a knob's look-and-feel in a base made before the slider and gone after it: the slider
    never has to be handed another look-and-feel on its way out, which would make and lay out a
    new text box in a component about to go. */
struct KnobLookAndFeelHolder
{
    ParameterKnobLookAndFeel knobLookAndFeel;
};
} // namespace detail

/** The knob of one node parameter. Turning it sets the parameter at once (the tree's "Value"
    follows later); the tree's "Value" and range properties move it. A modulation source or a
    "SetValue" macro connection drives the parameter and disables the knob; any connection makes the
    ring show the modulated value. Modulation sources and macro parameters are connected by
    dropping them onto the knob. Holds parameter and node weakly: with either gone it shows
    "Empty" and does nothing. Message thread only. */
class ParameterSlider : private detail::KnobLookAndFeelHolder,
                        public juce::Slider,
                        public juce::Slider::Listener,
                        public juce::DragAndDropTarget,
                        public ovra::PooledUIUpdater::SimpleTimer
{
public:
    static inline const juce::Colour hoverColour { 0xff90ffb1 };

    /** Binds to the node's parameter at that index (none when out of range or no node). */
    ParameterSlider (NodeBase* node, int index);
    ~ParameterSlider() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    double getValueFromText (const juce::String& text) override;
    juce::String getTextFromValue (double value) override;

    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

    void timerCallback() override;

    NodeBase::Parameter* getParameter() const { return parameter.get(); }
    NodeBase* getNode() const { return node.get(); }
    juce::ValueTree getParameterTree() const { return parameterTree; }

    bool isControlledByConnection() const noexcept { return isControlled; }
    bool isModulationDisplayActive() const noexcept { return modulationDisplayActive; }
    double getModulatedValue() const noexcept { return modulatedValue; }
    int getDropHoverState() const noexcept { return dropHoverState; }
    int getNumOpTypeListeners() const noexcept { return (int) opTypeListeners.size(); }

    /** The value label (null before the look-and-feel made it). */
    ParameterKnobLookAndFeel::SliderLabel* getLabel() const;

    /** Reads whether a modulation or a macro connection drives the parameter and sets the
        knob's state from it (enabled, modulation display, timer). */
    void updateControlledState();

private:
    struct OpTypeWatch
    {
        juce::ValueTree connection;
        ovra::valuetree::PropertyListener listener;
    };

    void updateRange();
    /** Moves the knob to the tree's "Value", held to the range; a value that is not finite is
        refused (console) and the knob stays. */
    void showTreeValue();
    void onConnectionListChange (juce::ValueTree child, bool wasAdded);
    void watchOpType (const juce::ValueTree& connection);
    void updateLabel();

    ovra::valuetree::RecursiveTypedChildListener connectionListener;
    std::vector<std::unique_ptr<OpTypeWatch>> opTypeListeners;
    ovra::valuetree::PropertyListener valueListener;
    ovra::valuetree::PropertyListener rangeListener;
    int dropHoverState = -1;
    double modulatedValue = 0.0;
    bool modulationDisplayActive = false;
    bool isControlled = false;
    juce::WeakReference<NodeBase::Parameter> parameter;
    juce::ValueTree parameterTree;
    juce::WeakReference<NodeBase> node;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterSlider)
};

/** The knob of a container's macro parameter in the container's parameter strip. In the strip's
    edit mode the knob is disabled and becomes the handle of a connection drag, and Delete or
    Backspace removes the parameter (through the network's undo manager). Message thread only. */
class MacroParameterSlider : public juce::Component
{
public:
    MacroParameterSlider (NodeBase* containerNode, int index);
    ~MacroParameterSlider() override;

    /** Edit mode: the knob is disabled and its mouse events reach this component. */
    void setEditEnabled (bool on);
    bool isEditEnabled() const noexcept { return editEnabled; }

    ParameterSlider& getSlider() noexcept { return slider; }

    void mouseDrag (const juce::MouseEvent& e) override;
    void paintOverChildren (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

private:
    bool editEnabled = false;
    ParameterSlider slider;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacroParameterSlider)
};
} // namespace vennet
