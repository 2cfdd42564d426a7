#pragma once

#include "nodegraph/editor/PropertyEditor.h"
#include "ui/buttons/OvraShapeButton.h"
#include "ui/buttons/PathFactory.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vennet
{
class NodeComponent;

/** The popup "Edit Node Properties" of one node view: a row of three icon buttons (wrap,
    surround, export) over the node's property editor. The buttons and the keys W, S and E open
    the matching section of the node's action menu, O opens the node's code in the playground,
    Tab moves the focus into the property rows. Shown as the canvas scroller's modal window.
    Holds the node view weakly. Message thread only. */
class NodePopupEditor : public juce::Component,
                        public juce::Button::Listener
{
public:
    static constexpr int buttonRowHeight = 50;
    static constexpr int buttonSize = 32;

    /** The popup's icons (id "edit"): "export", "wrap" and "surround", our own drawings. A
        requested name is first put into url form; unknown names give an empty path. */
    class Factory : public ovra::PathFactory
    {
    public:
        juce::String getId() const override { return "edit"; }
        juce::Path createPath (const juce::String& id) override;
    };

    explicit NodePopupEditor (NodeComponent* nodeComponent);
    ~NodePopupEditor() override;

    void buttonClicked (juce::Button* b) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

    /** The action menu kind a button opens (0 export, 1 wrap, 2 surround; -1 for none of the
        three). */
    int getMenuKind (juce::Button* b) const;

    NodeComponent* getNodeComponent() const;
    PropertyEditor& getPropertyEditor() noexcept { return propertyEditor; }
    ovra::OvraShapeButton& getExportButton() noexcept { return exportButton; }
    ovra::OvraShapeButton& getWrapButton() noexcept { return wrapButton; }
    ovra::OvraShapeButton& getSurroundButton() noexcept { return surroundButton; }

private:
    Factory factory;
    juce::Component::SafePointer<juce::Component> nodeComponent;
    PropertyEditor propertyEditor;
    ovra::OvraShapeButton exportButton;
    ovra::OvraShapeButton wrapButton;
    ovra::OvraShapeButton surroundButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NodePopupEditor)
};
} // namespace vennet
