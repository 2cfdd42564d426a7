#pragma once

#include "scripting/components/ScriptedViewport.h"
#include "scripting/components/wrappers/ScriptCreatedComponentWrapper.h"

#include <memory>

namespace ovra
{
namespace ScriptCreatedComponentWrappers
{
/** Shows a script viewport in one of two forms, chosen once from "useList" when the wrapper is
    made (toggling it later waits for the next rebuild of the interface): a list of the lines of
    "items" whose selected row is the component's value, or a viewport that scrolls what the
    script places in it (a placeholder canvas until then). The viewport form draws through a
    scripted look-and-feel of its own while a script look-and-feel object is current.
    Message thread only. */
class ViewportWrapper : public ScriptCreatedComponentWrapper
{
public:
    using ScriptedViewport = ScriptingApi::Content::ScriptedViewport;

    /** The size of the placeholder canvas of the viewport form. */
    static constexpr int canvasSize = 4000;

    /** Draws the rows of the list form: the selected one filled with "itemColour" and outlined
        with "itemColour2", the others filled with "bgColour", the text in "textColour". */
    class ColumnListBoxModel : public juce::ListBoxModel
    {
    public:
        explicit ColumnListBoxModel (ViewportWrapper* owner);

        int getNumRows() override { return items.size(); }
        void paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
        void listBoxItemClicked (int row, const juce::MouseEvent&) override;
        void returnKeyPressed (int lastRowSelected) override;

        juce::Justification justification { juce::Justification::centredLeft };
        juce::Colour bgColour, itemColour, itemColour2, textColour;
        juce::Font font;
        ViewportWrapper* wrapper;
        juce::StringArray items;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColumnListBoxModel)
    };

    ViewportWrapper (ScriptContentComponent* contentComponent, ScriptedViewport* viewport, int index);
    ~ViewportWrapper() override;

    void updateComponent (int propertyIndex, juce::var newValue) override;
    void updateComponent() override;

    /** List form: selects the row of the value. */
    void updateValue (juce::var newValue) override;

    bool isList() const noexcept { return useList; }
    ColumnListBoxModel* getModel() const noexcept { return model.get(); }
    juce::ListBox* getList() const;
    juce::Viewport* getViewport() const;
    juce::LookAndFeel* getOwnLookAndFeel() const noexcept { return ownLookAndFeel.get(); }

private:
    ScriptedViewport* getScriptViewport() const;
    juce::var property (int index) const;

    void updateColours();
    void updateItems();
    void updateFont();

    const bool useList;
    std::unique_ptr<ColumnListBoxModel> model;
    std::unique_ptr<juce::LookAndFeel> ownLookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ViewportWrapper)
};
} // namespace ScriptCreatedComponentWrappers
} // namespace ovra
