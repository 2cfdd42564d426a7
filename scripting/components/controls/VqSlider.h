#pragma once

#include "scripting/components/controls/MacroControlledObject.h"
#include "scripting/components/controls/TouchAndHoldComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <limits>
#include <memory>

namespace ovra
{
/** The knob and fader of the interface: a juce::Slider bound to one processor attribute. It knows
    eight value modes (frequency, decibel, time, tempo, linear, discrete, pan, percentage), each
    with its own default range, skew, step, suffix and text conversion, and remembers the last
    value seen in each. A drag writes the attribute at every move and leaves one undo step for the
    whole drag; shift-click opens a text entry, double-click and alt-click reset to the attribute's
    default, right-click or ctrl-click opens the MIDI-learn menu. A slider whose attribute a global
    modulator drives takes no drags.

    Created by the slider wrapper (and the MPE panel's rows). Message thread only. */
class VqSlider : public juce::Slider,
                 public MacroControlledObject,
                 public juce::Slider::Listener,
                 public TouchAndHoldComponent,
                 public juce::TextEditor::Listener
{
public:
    enum Mode
    {
        Frequency = 0,
        Decibel,
        Time,
        TempoSync,
        Linear,
        Discrete,
        Pan,
        NormalizedPercentage,
        numModes
    };

    /** Passed as middle position: no skew; as step size: a step of 0.01. */
    static constexpr double unset = std::numeric_limits<double>::max();

    /** Text entries open only on sliders wider than this. */
    static constexpr int minTextEntryWidth = 25;
    static constexpr int textEntryHeight = 20;

    explicit VqSlider (const juce::String& name);
    ~VqSlider() override;

    /** The default range of a mode (above 7, and below 0: 0 to 1 without a step). */
    static juce::NormalisableRange<double> getRangeForMode (int mode);

    /** The unit suffix of a mode; for pan "R" above 0, else "L". */
    static juce::String getSuffixForMode (int mode, double value);

    /** A share (1 is all) as the whole per cent the percentage mode shows, without the "%": cut
        towards zero (0.505 reads 50), except that a share a rounding error short of a whole per
        cent (0.29, which is 28.999... per cent in binary) reads as that per cent. Any thread. */
    static juce::String getPercentageText (double share);

    /** Switches to a mode with its default range; the same mode again changes nothing. */
    void setModeIndex (int newMode);

    /** Switches to a mode with the given range (unset middle: no skew; unset step: 0.01). The
        same mode again changes only the range. A range that is not finite or has no length (or a
        middle outside it) is refused with a console message, and the slider keeps its range. */
    void setMode (int newMode, double minimum, double maximum, double middlePosition = unset, double stepSize = unset);

    int getMode() const noexcept { return mode; }

    /** The last value seen in a mode (0 outside the eight modes). */
    double getModeValue (int m) const noexcept { return juce::isPositiveAndBelow (m, (int) numModes) ? modeValues[(size_t) m] : 0.0; }

    /** A look-and-feel the slider owns and draws with (a filmstrip); replaces the previous one. */
    void setLookAndFeelOwned (juce::LookAndFeel* newLookAndFeel);

    /** The open text entry, or null. */
    juce::TextEditor* getInputEditor() const noexcept { return inputEditor.get(); }

    juce::String getTextFromValue (double value) override;
    double getValueFromText (const juce::String& text) override;

    // MacroControlledObject
    void setup (Processor* p, int parameterIndex, const juce::String& parameterName) override;
    void updateValue (juce::NotificationType n) override;
    juce::NormalisableRange<double> getRange() const override { return range; }

    // TouchAndHoldComponent
    void touchAndHold (juce::Point<int> downPosition) override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void resized() override;

    void sliderValueChanged (juce::Slider* s) override;
    void sliderDragStarted (juce::Slider* s) override;
    void sliderDragEnded (juce::Slider* s) override;

    void textEditorReturnKeyPressed (juce::TextEditor&) override { acceptTextEntry(); }
    void textEditorFocusLost (juce::TextEditor&) override { acceptTextEntry(); }
    void textEditorEscapeKeyPressed (juce::TextEditor&) override { closeTextEntry(); }
    void textEditorTextChanged (juce::TextEditor&) override {}

private:
    void openTextEntry();
    void acceptTextEntry();
    void closeTextEntry();

    /** Gives the juce::Slider the range: start, end, step, and the skew (never symmetric). */
    void applyRange();

    /** Sets the suffix of the current mode and shows that mode's last value. */
    void showModeValue();

    void storeModeValue (double value) noexcept;

    std::unique_ptr<juce::TextEditor> inputEditor;
    int mode = numModes;
    std::array<double, numModes> modeValues {};
    double dragStartValue = 0.0;
    bool pressTaken = false; ///< whether the juce::Slider was given the current press
    juce::NormalisableRange<double> range;
    std::unique_ptr<juce::LookAndFeel> ownedLookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VqSlider)
};
} // namespace ovra
