#pragma once

#include "ui/widgets/BiPolarSliderLookAndFeel.h"
#include "ui/widgets/WeakListenerList.h"
#include "vq_core/data/SliderPackData.h"
#include "vq_core/notification/broadcasters/SafeChangeListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ovra
{
/** Shows and edits one SliderPackData as a row of vertical bars. A press or drag sets the bar
    under the mouse to the mouse height; a right-button or ctrl drag draws a line that, on release,
    sets every bar it crosses; a double-click resets a bar (with shift: all bars) to the default
    value. Edits go into the data with undo; the pack follows changes made elsewhere through the
    data's change messages (values on the next pooled tick, sizes asynchronously), flashes the bar
    the data marks as displayed, and can show the dragged value in an overlay.

    Owned by whoever shows it (the script slider-pack wrapper, editor panels). Message thread
    only. */
class SliderPack : public juce::Component,
                   public juce::Slider::Listener,
                   public SafeChangeListener,
                   public juce::Timer
{
public:
    /** Told which bar the user changed. Message thread. */
    class Listener
    {
    public:
        virtual ~Listener();
        virtual void packSliderChanged (SliderPack* pack, int index) = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    /** A bar's drawing: from the middle for a range that spans 0, otherwise from the bottom, in a
        gradient of the bar's thumb colour, outlined in its track colour when 5 pixels or wider. */
    class SliderLookAndFeel : public BiPolarSliderLookAndFeel
    {
    public:
        void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                               float minSliderPos, float maxSliderPos, const juce::Slider::SliderStyle,
                               juce::Slider&) override;
    };

    /** data may be null: the pack then edits its stand-by data of 128 values. */
    explicit SliderPack (SliderPackData* data = nullptr);
    ~SliderPack() override;

    /** Resizes the data (keeping its values) and recreates the bars. */
    void setNumSliders (int count);
    int getNumSliders() const noexcept { return bars.size(); }
    juce::Slider* getSlider (int index) const noexcept { return bars[index]; }

    /** Range, colours and values from the data into every bar; lays them out when the pack has a
        width. */
    void updateSliders();

    /** The colour on the pack and on every bar. */
    void setSliderColour (int colourId, juce::Colour colour);

    void addListener (Listener* l);
    void removeListener (Listener* l);

    /** Normalised left edges of the bars plus the right edge of the last; n + 1 entries lay the
        bars out, any count is used to find the bar under the mouse. */
    void setBarBoundaries (const juce::Array<juce::var>& boundaries);

    void setValueSuffix (const juce::String& suffix) { valueSuffix = suffix; }
    /** The value a double-click writes. */
    void setDefaultValue (double v) noexcept { defaultValue = v; }

    SliderPackData* getData() const noexcept { return data.get(); }
    float getFlashLevel (int index) const noexcept { return flashLevels[index]; }
    bool isDragging() const noexcept { return dragging; }
    int getCurrentIndex() const noexcept { return currentIndex; }
    double getCurrentValue() const noexcept { return currentValue; }

    /** The bar under the event's x (see the layout of setBarBoundaries). */
    int findSliderIndex (const juce::MouseEvent& e) const;
    /** Starts the 30 ms fade of the bar's flash, unless it was the last one flashed. */
    void flashSlider (int index);
    /** Every bar the line touches takes the line's height at the bar's centre; clears the line. */
    void applyLineToSliders();
    void notifyPackListeners (int index);

    /** The overlay's value text: decimals from the step size (never negative), JUCE's default
        form for a step of 0 or less. */
    static juce::String getValueText (double value, double stepSize);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

    void sliderValueChanged (juce::Slider*) override;
    void changeListenerCallback (SafeChangeBroadcaster*) override;
    void timerCallback() override;

    static constexpr juce::uint32 flashColour = 0xffff8c00;

private:
    double valueFromHeight (juce::Slider& bar, float y) const;
    void setBarValueFromHeight (int index, float y);

    int lastFlashedIndex = -1;
    SliderPackData standByData { nullptr, nullptr };
    WeakListenerList<Listener> listeners;
    juce::String valueSuffix;
    double defaultValue = 0.0;
    juce::Array<float> flashLevels;
    juce::Array<juce::var> barBoundaries;
    juce::Line<float> line;
    bool lineActive = false; // a line that starts at (0, 0) is a line too
    bool dragging = false;
    int currentIndex = -1;
    double currentValue = 0.0;
    SliderLookAndFeel barLookAndFeel;
    juce::WeakReference<SliderPackData> data;
    juce::OwnedArray<juce::Slider> bars;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderPack)
};
} // namespace ovra
