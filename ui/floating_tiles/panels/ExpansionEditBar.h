#pragma once

#include "expansions/ExpansionHandler.h"
#include "ui/buttons/OvraShapeButton.h"
#include "ui/floating_tiles/FloatingTileContent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ovra
{
/** "ExpansionEditBar": a thin bar through which the user picks the current expansion, makes a new
    expansion folder ("New"), edits the current expansion ("Edit") and looks at the expansion
    handler's state ("Rebuild"); the two popups open in the root tile's popup. What the selector
    shows comes from the handler's news only: until it reports a current expansion the selector
    reads "Select Expansion".

    Owned by its tile; a listener of the main controller's expansion handler for its whole life.
    Message thread only. */
class ExpansionEditBar : public FloatingTileContent,
                         public juce::Component,
                         public juce::Button::Listener,
                         public ExpansionHandler::Listener,
                         public juce::ComboBox::Listener
{
public:
    /** The id of the selector's first item, which clears the current expansion. */
    static constexpr int noExpansionId = 4096;
    static constexpr int barHeight = 28;
    static inline const juce::Colour backgroundColour { 0xFF333333 };

    explicit ExpansionEditBar (FloatingTile* parent);
    ~ExpansionEditBar() override;

    static juce::Identifier getPanelId() { return "ExpansionEditBar"; }
    juce::Identifier getTypeId() const override { return getPanelId(); }

    /** A bar of buttons: the tile draws no title bar over it. */
    bool wantsTitleBar() const override { return false; }
    int getFixedPanelHeight() const override { return barHeight; }
    int getFixedPanelWidth() const override { return 0; }

    /** Refills the selector from the handler's names without a change message: "No expansion"
        first, then each non-empty name with the id of its position + 1 (a name longer than
        ExpansionPopupBase::maxShownTextLength shown shortened, with an ellipsis; the item's id
        names the expansion). */
    void rebuildExpansionList();

    void buttonClicked (juce::Button* b) override;
    void comboBoxChanged (juce::ComboBox* c) override;
    void expansionListChanged (Expansion* current) override;
    void currentExpansionChanged (Expansion* current) override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::ComboBox& getSelector() noexcept { return *selector; }
    /** The button of that name ("New", "Edit", "Rebuild"), or null. */
    OvraShapeButton* getButton (const juce::String& name) const;

    /** A name as the selector shows it: one line of at most ExpansionPopupBase::maxShownTextLength
        characters, then an ellipsis. */
    static juce::String shownName (const juce::String& name);

private:
    ExpansionHandler* getHandler() const;
    void createNewExpansion();

    /** Builds the popup, anchors it below the button and shows it in the root tile's popup. */
    void showPopup (std::unique_ptr<class ExpansionPopupBase> popup, const juce::Button& anchor);

    juce::OwnedArray<OvraShapeButton> buttons;
    std::unique_ptr<juce::ComboBox> selector;
    juce::StringArray itemNames; // the whole names, by item id - 1

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExpansionEditBar)
};
} // namespace ovra
