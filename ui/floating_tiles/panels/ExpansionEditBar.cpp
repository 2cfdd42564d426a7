#include "ui/floating_tiles/panels/ExpansionEditBar.h"

#include "ui/floating_tiles/FloatingTile.h"
#include "ui/floating_tiles/panels/ExpansionPathFactory.h"
#include "ui/floating_tiles/panels/ExpansionPopups.h"
#include "vq_core/main/MainController.h"
#include "vq_core/util/ModalDialogs.h"

namespace ovra
{
namespace ExpansionBarButtons
{
const char* const noExpansionText = "No expansion";

struct BarButton
{
    const char* name;
    const char* tooltip;
    const char* iconWhenNoneOfItsName; // the factory has no icon of the button's own name
};

const BarButton barButtons[] = {
    { "New", "Create a new expansion pack folder", nullptr },
    { "Edit", "Edit the current expansion", "open" },
    { "Rebuild", "Refresh the expansion pack data", nullptr },
};
} // namespace ExpansionBarButtons

ExpansionEditBar::ExpansionEditBar (FloatingTile* parent) : FloatingTileContent (parent)
{
    // The buttons keep their paths, not the factory.
    ExpansionPathFactory factory;

    for (const auto& b : ExpansionBarButtons::barButtons)
    {
        auto* button = buttons.add (new OvraShapeButton (b.name, this, factory, b.iconWhenNoneOfItsName != nullptr ? b.iconWhenNoneOfItsName : ""));
        button->setTooltip (b.tooltip);
    }

    selector = std::make_unique<juce::ComboBox> ("Expansion Selector");
    addAndMakeVisible (*selector);
    selector->addListener (this);
    selector->setTextWhenNothingSelected ("Select Expansion");
    selector->setTextWhenNoChoicesAvailable ("No Expansions available");

    if (auto* mc = getMainController())
        mc->setGlobalLookAndFeel (*selector);

    rebuildExpansionList();

    if (auto* h = getHandler())
        h->addListener (this);

    for (auto* b : buttons)
        addAndMakeVisible (b);
}

ExpansionEditBar::~ExpansionEditBar()
{
    if (auto* h = getHandler())
        h->removeListener (this);

    selector->removeListener (this);
    selector.reset();
    buttons.clear();
}

ExpansionHandler* ExpansionEditBar::getHandler() const
{
    auto* mc = getMainController();
    return mc != nullptr && mc->hasExpansionHandler() ? &mc->getExpansionHandler() : nullptr;
}

OvraShapeButton* ExpansionEditBar::getButton (const juce::String& name) const
{
    for (auto* b : buttons)
        if (b->getName() == name)
            return b;

    return nullptr;
}

void ExpansionEditBar::rebuildExpansionList()
{
    auto* h = getHandler();
    const auto names = h != nullptr ? h->getExpansionNames() : juce::var();

    selector->clear (juce::dontSendNotification);
    selector->addItem (ExpansionBarButtons::noExpansionText, noExpansionId);
    itemNames.clear();

    if (auto* list = names.getArray())
    {
        // An empty name has no item, but the ones after it keep the ids of their positions.
        for (int i = 0; i < list->size(); ++i)
        {
            const auto name = list->getReference (i).toString();
            itemNames.add (name);

            if (name.isNotEmpty())
                selector->addItem (shownName (name), i + 1);
        }
    }
}

juce::String ExpansionEditBar::shownName (const juce::String& name)
{
    // One line, and no wider than a menu that fits the screen.
    const auto line = name.replaceCharacters ("\r\n\t", "   ");
    const int limit = ExpansionPopupBase::maxShownTextLength;
    return line.length() > limit ? line.substring (0, limit) + juce::String::charToString ((juce::juce_wchar) 0x2026) : line;
}

void ExpansionEditBar::comboBoxChanged (juce::ComboBox*)
{
    auto* h = getHandler();

    if (h == nullptr)
        return;

    // The handler tells the selector what became current (currentExpansionChanged). The item's
    // id names the expansion: its text may be shortened.
    const auto id = selector->getSelectedId();
    h->setCurrentExpansion (id != noExpansionId && juce::isPositiveAndBelow (id - 1, itemNames.size()) ? itemNames[id - 1] : juce::String());
}

void ExpansionEditBar::expansionListChanged (Expansion*)
{
    rebuildExpansionList();
}

void ExpansionEditBar::currentExpansionChanged (Expansion* current)
{
    const auto index = current != nullptr ? itemNames.indexOf (current->getName()) : -1;

    if (index >= 0)
        selector->setSelectedId (index + 1, juce::dontSendNotification);
    else
        selector->setText (current != nullptr ? shownName (current->getName()) : juce::String (ExpansionBarButtons::noExpansionText),
                           juce::dontSendNotification);
}

void ExpansionEditBar::buttonClicked (juce::Button* b)
{
    const auto name = b->getName();

    if (name == "New")
        createNewExpansion();
    else if (name == "Edit")
        showPopup (std::make_unique<ExpansionEditPopup> (getMainController()), *b);
    else if (name == "Rebuild")
        showPopup (std::make_unique<ExpansionHandlerPopup> (getMainController()), *b);
}

void ExpansionEditBar::createNewExpansion()
{
    auto* h = getHandler();

    if (h == nullptr)
        return;

    const auto folder = chooseFolderWindow ("Create new Expansion", h->getExpansionFolder(), "*");

    if (folder == juce::File())
        return;

    // The handler refuses folders outside the library (with a message) and ignores existing
    // expansions; the list is rebuilt whatever it did.
    h->createExpansionInFolder (folder);
    rebuildExpansionList();
}

void ExpansionEditBar::showPopup (std::unique_ptr<ExpansionPopupBase> popup, const juce::Button& anchor)
{
    popup->update();

    const auto bounds = anchor.getBounds();
    const juce::Point<int> point (bounds.getX() + bounds.getWidth() / 2, bounds.getY() + bounds.getHeight() / 2 + 20);

    auto* tile = findParentComponentOfClass<FloatingTile>();

    if (tile == nullptr)
        tile = getParentShell();

    // The root tile's popup owns it from here on (and deletes it at once without a root).
    if (tile != nullptr)
        tile->showComponentInRootPopup (popup.release(), this, point);
}

void ExpansionEditBar::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
}

void ExpansionEditBar::resized()
{
    const int h = getHeight();
    auto area = juce::Rectangle<int> (3, 3, juce::jmax (0, getWidth() - 6), juce::jmax (0, h - 6));

    // Each width is held to what is left, so a narrow bar gives no negative sizes.
    const auto newArea = area.removeFromLeft (h);
    area.removeFromLeft (15);
    const auto editArea = area.removeFromRight (h);
    const auto rebuildArea = area.removeFromRight (h);
    area.removeFromRight (15);

    if (auto* b = getButton ("New"))
        b->setBounds (newArea);

    if (auto* b = getButton ("Edit"))
        b->setBounds (editArea);

    if (auto* b = getButton ("Rebuild"))
        b->setBounds (rebuildArea);

    selector->setBounds (area.getX() - 1, area.getY() - 1, area.getWidth() + 2, area.getHeight() + 2);
}
} // namespace ovra
