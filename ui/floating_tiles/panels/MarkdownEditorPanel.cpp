/*
 * Places a code editor under a strip of three buttons and opens a popup for the button that was
 * clicked. The panel listens to its buttons from constructor to destructor, and one handler tells
 * them apart by address. Each popup gets this panel as its target, and the tile's root popup shows
 * it. When a page has been loaded, the panel renames its tile and brings its tab to the front.
 */
#include "ui/floating_tiles/panels/MarkdownEditorPanel.h"
#include "docs/editor/MarkdownEditorPopupComponents.h"
#include "ui/floating_tiles/FloatingTabComponent.h"
#include "ui/floating_tiles/FloatingTile.h"

namespace ovra
{
MarkdownEditorPanel::MarkdownEditorPanel (FloatingTile* parent)
    : FloatingTileContent (parent),
      MarkdownEditorTarget (parent != nullptr ? parent->getMainController() : nullptr),
      editor (document, nullptr, parent != nullptr ? parent->getMainController() : nullptr)
{
    addAndMakeVisible (editor);

    for (auto* b : { &imageButton, &linkButton, &tableButton })
    {
        addAndMakeVisible (b);
        b->addListener (this);
    }
}

MarkdownEditorPanel::~MarkdownEditorPanel()
{
    for (auto* b : { &imageButton, &linkButton, &tableButton })
        b->removeListener (this);
}

void MarkdownEditorPanel::buttonClicked (juce::Button* b)
{
    using Popups = MarkdownEditorPopupComponents;
    std::unique_ptr<juce::Component> popup;

    if (b == &imageButton)
        popup = std::make_unique<Popups::ImageCreator> (this);
    else if (b == &linkButton)
        popup = std::make_unique<Popups::LinkCreator> (this);
    else if (b == &tableButton)
        popup = std::make_unique<Popups::TableCreator> (this);

    auto* shell = getParentShell();

    // On this return the unique_ptr still owns a popup that was already built and deletes it, so a
    // panel without a tile leaks nothing.
    if (popup == nullptr || shell == nullptr)
        return;

    // The root popup owns what it shows.
    shell->showComponentInRootPopup (popup.release(), b, popupPointFor (*b));
}

void MarkdownEditorPanel::contentLoaded()
{
    setCustomTitle ("Editor");

    if (auto* shell = getParentShell())
    {
        // A page sent from the viewer should be seen: the editor's tab comes to the front.
        if (auto* tabs = dynamic_cast<FloatingTabComponent*> (shell->getOwningContainer()))
            for (int i = 0; i < tabs->getNumComponents(); ++i)
                if (tabs->getComponent (i) == shell && i < tabs->getNumTabs())
                    tabs->setCurrentTabIndex (i);

        shell->repaint();
    }
}

void MarkdownEditorPanel::resized()
{
    auto area = getLocalBounds();
    // In a panel of 300 by 200 the strip is 300 by 28 and shrinks to 296 by 24; each button takes
    // 60 of it and is 58 wide, and the editor gets the remaining 300 by 172.
    auto bar = area.removeFromTop (toolbarHeight).reduced (2);

    for (auto* b : { &imageButton, &linkButton, &tableButton })
        b->setBounds (bar.removeFromLeft (60).reduced (1, 0));

    editor.setBounds (area);
}

void MarkdownEditorPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff222222));
}
} // namespace ovra
