#pragma once

#include "nodegraph/core/NodeGraphIds.h"
#include "ui/look_and_feel/VqPropertyPanelLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_gui_extra/juce_gui_extra.h>

namespace vennet
{
/** A file-chooser row on a property: the chosen file's full path is written into the value, and
    a changed value shows its file. Message thread only. */
class FilePropertyComponent : public juce::PropertyComponent,
                              private juce::FilenameComponentListener,
                              private juce::Value::Listener
{
public:
    FilePropertyComponent (const juce::String& name, const juce::File& initialFolder, const juce::Value& value);
    ~FilePropertyComponent() override;

    void refresh() override;
    juce::FilenameComponent& getFilenameComponent() noexcept { return chooser; }

private:
    void filenameComponentChanged (juce::FilenameComponent*) override;
    void valueChanged (juce::Value&) override { refresh(); }

    juce::Value value;
    juce::FilenameComponent chooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilePropertyComponent)
};

/** Opens a popup of a property row in a call-out box over the row's area: inside the canvas
    scroller when one holds the row (the box then fits whole), else inside the row's property
    panel, else on the desktop. Message thread. */
void launchRowCallOut (juce::Component& from, juce::Rectangle<int> localArea, std::unique_ptr<juce::Component> content);

/** The row of a node colour: the colour as "#AARRGGBB" text that can be typed over, and a swatch
    over a checkerboard that opens a colour picker. The property holds the colour as an integer.
    Message thread only. */
class ColourSelectorPropertyComponent : public juce::PropertyComponent,
                                        private juce::Value::Listener
{
public:
    class ColourComp : public juce::Component,
                       public juce::Label::Listener,
                       public juce::ChangeListener
    {
    public:
        static constexpr int labelWidth = 80;
        static constexpr int cellSize = 10;

        /** The picker shown in a call-out box: a colour selector with alpha, 300 x 300. Its
            changes reach the colour field while the field exists (the box may outlive the row). */
        class Popup : public juce::Component,
                      private juce::ChangeListener
        {
        public:
            explicit Popup (ColourComp& parent);
            ~Popup() override;

            juce::ColourSelector& getSelector() noexcept { return selector; }
            void resized() override;

        private:
            void changeListenerCallback (juce::ChangeBroadcaster* source) override;

            juce::ColourSelector selector;
            juce::Component::SafePointer<ColourComp> field;

            JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Popup)
        };

        explicit ColourComp (ColourSelectorPropertyComponent& owner);
        ~ColourComp() override;

        /** Stores and shows the colour (label text "#AARRGGBB"). */
        void setDisplayedColour (juce::uint32 argb);
        juce::uint32 getDisplayedColour() const noexcept { return colour; }
        juce::Label& getLabel() noexcept { return label; }

        /** The picker for the current colour, reporting to this field. */
        std::unique_ptr<Popup> createPopup();

        void paint (juce::Graphics& g) override;
        void resized() override;
        void mouseDown (const juce::MouseEvent& e) override;

        void labelTextChanged (juce::Label* l) override;
        void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    private:
        ColourSelectorPropertyComponent& owner;
        juce::Label label;
        juce::uint32 colour = 0;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColourComp)
    };

    ColourSelectorPropertyComponent (const juce::String& name, const juce::Value& value);
    ~ColourSelectorPropertyComponent() override;

    /** A string as a decimal 64-bit integer, an int or int64 as itself, anything else 0; the low
        32 bits are the colour. */
    static juce::uint32 readColour (const juce::var& v);

    void refresh() override;

    /** Writes the colour into the property as an integer. */
    void writeColour (juce::uint32 argb);

    ColourComp& getColourComp() noexcept { return colourComp; }
    juce::Value& getValue() noexcept { return value; }

private:
    void valueChanged (juce::Value&) override { refresh(); }

    juce::Value value;
    ColourComp colourComp;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColourSelectorPropertyComponent)
};

/** The row of an on/off property: a button reading "Enabled" or "Disabled" that follows the
    value and writes its state as a bool. Message thread only. */
class ToggleButtonPropertyComponent : public juce::PropertyComponent,
                                      public juce::Value::Listener,
                                      public juce::Button::Listener
{
public:
    ToggleButtonPropertyComponent (const juce::String& name, const juce::Value& value);
    ~ToggleButtonPropertyComponent() override;

    void refresh() override {}
    void valueChanged (juce::Value& v) override;
    void buttonClicked (juce::Button* b) override;

    juce::TextButton& getButton() noexcept { return button; }

private:
    ovra::VqPropertyPanelLookAndFeel laf;
    juce::TextButton button;
    juce::Value value;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToggleButtonPropertyComponent)
};

/** The row of a range limit ("MinValue", "MaxValue"): a bar slider on the property whose range
    is the tree's "LowerLimit" to "UpperLimit" widened to the value, and which widens further and
    refines its step to the decimals of a typed number. Message thread only. */
class SliderWithLimit : public juce::PropertyComponent,
                        private juce::Value::Listener
{
public:
    class SliderWithLimitSetter : public juce::Slider
    {
    public:
        /** The bar: a dark field, the filled part from the left (or from the centre for a range
            that runs through 0). */
        class Laf : public juce::LookAndFeel_V3
        {
        public:
            static inline const juce::Colour fieldColour { 0xff393939 };
            static inline const juce::Colour outlineColour { 0xff333333 };
            static inline const juce::Colour barColour { 0xff646464 };

            void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                                   float maxSliderPos, const juce::Slider::SliderStyle style, juce::Slider& s) override;
            juce::Label* createSliderTextBox (juce::Slider& s) override;

            /** The bar's horizontal extent (x, width) within a slider of that width. */
            static juce::Range<float> getBarRange (const juce::Slider& s, int width);
        };

        SliderWithLimitSetter();
        ~SliderWithLimitSetter() override;

        juce::String getTextFromValue (double v) override;
        double getValueFromText (const juce::String& text) override;

    private:
        Laf laf;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderWithLimitSetter)
    };

    SliderWithLimit (juce::ValueTree& data, const juce::Identifier& id, juce::UndoManager* um);
    ~SliderWithLimit() override;

    void refresh() override {}
    SliderWithLimitSetter& getSlider() noexcept { return slider; }

private:
    /** A value set from elsewhere widens the range, so the slider never clamps it and writes the
        clamped number back. */
    void valueChanged (juce::Value&) override;

    SliderWithLimitSetter slider;
    juce::Value value;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderWithLimit)
};
} // namespace vennet
