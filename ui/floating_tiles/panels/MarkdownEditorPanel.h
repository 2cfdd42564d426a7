#pragma once

#include "docs/editor/MarkdownEditorTarget.h"
#include "ui/floating_tiles/FloatingTileContent.h"
#include "ui/floating_tiles/panels/FocusReportingCodeEditor.h"

namespace ovra
{
/** The editor of documentation pages ("MarkdownEditorPanel"): a code editor over its own
    document, with a toolbar whose buttons open the image, link and table popups in the root tile's
    popup. It edits for the documentation viewer it is linked to, or the controller's current one.
    Owned by its tile. Message thread only. */
class MarkdownEditorPanel : public juce::Component,
                            public FloatingTileContent,
                            public MarkdownEditorTarget,
                            public juce::Button::Listener
{
public:
    explicit MarkdownEditorPanel (FloatingTile* parent);
    ~MarkdownEditorPanel() override;

    static juce::Identifier getPanelId() { return "MarkdownEditorPanel"; }
    juce::Identifier getTypeId() const override { return getPanelId(); }

    juce::CodeEditorComponent& getCodeEditor() override { return editor; }

    /** Opens the button's popup in the root tile's popup, below the button's centre. */
    void buttonClicked (juce::Button* b) override;

    void resized() override;
    void paint (juce::Graphics& g) override;

    /** Where a popup points, in the button's coordinates. */
    static juce::Point<int> popupPointFor (const juce::Component& button)
    {
        return button.getLocalBounds().getCentre().translated (0, 15);
    }

    static constexpr int toolbarHeight = 28;

    // Fields in their order.
    juce::CodeDocument document;
    FocusReportingCodeEditor editor;
    juce::TextButton imageButton { "Image" };
    juce::TextButton linkButton { "Link" };
    juce::TextButton tableButton { "Table" };

protected:
    /** A loaded page titles the tile "Editor". */
    void contentLoaded() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MarkdownEditorPanel)
};
} // namespace ovra
