#pragma once

#include "scripting/components/wrappers/ScriptCreatedComponentWrapper.h"
#include "ui/floating_tiles/ObjectWithDefaultProperties.h"
#include "vq_core/data/ControlledObject.h"

namespace ovra
{
/** The small always-on-top box that shows a control's value while it is edited. It lives as a
    child of the nearest floating tile above the control, owned by its wrapper; it reads the text
    every 30 ms and resizes and repaints only when the text changed. Message thread only. */
class ScriptCreatedComponentWrapper::ValuePopup : public juce::Component,
                                                 public juce::Timer
{
public:
    /** The look of every value popup of one interface, from the object the script passed to
        "setValuePopupData"; made anew each time the content component takes a content. */
    class Properties : public ObjectWithDefaultProperties,
                       public ControlledObject,
                       public juce::ReferenceCountedObject
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<Properties>;

        enum Index
        {
            fontName = 0,
            fontSize,
            borderSize,
            borderRadius,
            margin,
            bgColour,
            itemColour,
            itemColour2,
            textColour,
            numProperties
        };

        /** A data value that holds no object gives every default. */
        Properties (MainController* mc, const juce::var& data);

        /** Stores the values (missing ones take their defaults), then makes the font again. */
        void fromDynamicObject (const juce::var& object) override;

        const juce::Font& getFont() const noexcept { return font; }
        float getFloat (Index i) const;
        juce::Colour getColour (Index i) const;
        juce::var getValue (Index i) const;

    private:
        juce::Font font;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Properties)
    };

    static constexpr int pollIntervalMs = 30;

    explicit ValuePopup (ScriptCreatedComponentWrapper& parentWrapper);
    ~ValuePopup() override;

    /** Takes the wrapper's current text; measures, resizes and repaints only when it changed. */
    void updateText();

    const juce::String& getShownText() const noexcept { return currentText; }

    /** How often updateText found a new text (the repaints it asked for). */
    int getNumTextChanges() const noexcept { return numTextChanges; }

    void paint (juce::Graphics& g) override;
    void timerCallback() override { updateText(); }

private:
    const Properties* getProperties() const;

    juce::String currentText;
    ScriptCreatedComponentWrapper& parent;
    juce::DropShadower shadower { juce::DropShadow (juce::Colours::black, 10, {}) };
    int numTextChanges = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ValuePopup)
};
} // namespace ovra
