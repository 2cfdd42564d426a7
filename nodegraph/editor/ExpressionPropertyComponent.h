#pragma once

#include "jit/compiler/JitObject.h"
#include "jit/scopes/GlobalScope.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vennet
{
/** The row of an "Expression" property: a one-line field for an expression in `input`, written
    into the property only on Return, and beside it a square display that compiles the expression
    and draws it for inputs 0 to 1. A click on the display opens a larger one with the value range
    and a read-out under the mouse. Message thread only. */
class ExpressionPropertyComponent : public juce::PropertyComponent
{
public:
    class Comp : public juce::Component,
                 public juce::KeyListener
    {
    public:
        /** The curve of the expression, compiled again on every change of the value and every
            layout. The small one (inside the row) samples 32 inputs, the large one 128 and shows
            the range, the compiler's message and the value under the mouse. */
        class Display : public juce::Component,
                        public juce::Value::Listener
        {
        public:
            static constexpr int numSmallSamples = 32;
            static constexpr int numLargeSamples = 128;
            static constexpr int largeSize = 300;

            static inline const juce::Colour curveColour { 0x99ffffff };
            static inline const juce::Colour hoverColour { 0xffff0000 };

            Display (const juce::Value& value, bool isSmall);
            ~Display() override;

            /** The background: green while the expression compiled and gave finite values, red
                otherwise. */
            juce::Colour getBackgroundColour() const;

            /** A display of the same value, 300 x 300, as the call-out box shows it. */
            std::unique_ptr<Display> createLargeDisplay() const;

            void recompile();

            bool isOk() const noexcept { return ok; }
            bool isSmall() const noexcept { return small; }
            const juce::Path& getCurve() const noexcept { return curve; }
            const juce::Array<double>& getSamples() const noexcept { return samples; }
            double getMinValue() const noexcept { return minValue; }
            double getMaxValue() const noexcept { return maxValue; }
            juce::Label& getLabel() noexcept { return label; }

            /** Where the hover marker of a normalised mouse position sits (in pixels). */
            juce::Point<int> getHoverPoint (float normalisedX) const;

            void valueChanged (juce::Value&) override { recompile(); }
            void paint (juce::Graphics& g) override;
            void resized() override;
            void mouseMove (const juce::MouseEvent& e) override;
            void mouseExit (const juce::MouseEvent& e) override;
            void mouseDown (const juce::MouseEvent& e) override;

        private:
            /** The normalised height (0 bottom, 1 top) of a value; half height for a constant. */
            double normalise (double v) const;

            juce::Value value;
            juce::Label label;
            bool small = true;
            tumo::jit::JitObject obj;
            tumo::jit::GlobalScope scope;
            bool ok = false;
            juce::Path curve;
            float hoverX = 0.0f, hoverY = 0.0f;
            juce::Array<double> samples;
            int numSamples = 0;
            double minValue = 0.0, maxValue = 0.0;

            JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Display)
        };

        explicit Comp (const juce::Value& value);
        ~Comp() override;

        /** Return without Shift, Ctrl or Alt writes the text into the property. */
        bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
        void resized() override;

        juce::TextEditor& getEditor() noexcept { return editor; }
        Display& getDisplay() noexcept { return display; }

    private:
        juce::Value value;
        juce::TextEditor editor;
        Display display;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Comp)
    };

    static constexpr int preferredHeight = 32;

    ExpressionPropertyComponent (const juce::String& name, const juce::Value& value);
    ~ExpressionPropertyComponent() override;

    void refresh() override {}
    Comp& getComp() noexcept { return comp; }

private:
    Comp comp;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExpressionPropertyComponent)
};
} // namespace vennet
