#pragma once

#include "ui/floating_tiles/FloatingTile.h"

namespace ovra
{
/** The popup of a floating-tile tree: any component (a settings panel, an editor, a tile built
    from JSON) in a dark rounded box with an optional title line and a close button, with a small
    arrow pointing at a point of the component it belongs to (the attached component). It lives
    as a child of the root tile and is placed in the root's coordinates; the root owns at most
    one (FloatingTile::showComponentInRootPopup shows, replaces and closes it, with the fades).

    A popup always has an attached component: when it has none, or when that component goes
    away, it asks the root tile to close it. Owns its content. Message thread only. */
class FloatingTilePopup : public juce::Component,
                          public FloatingTile::PanelColourBackground,
                          private juce::Button::Listener,
                          private juce::ComponentListener
{
public:
    /** The colour id of the box outline (the value of juce::Slider::textBoxOutlineColourId). */
    static constexpr int outlineColourId = 0x1001700;

    /** The colour id of the box fill. */
    static constexpr int fillColourId = 0;

    /** Takes the content; the attach point is in the attached component's coordinates. A tile as
        content gives the popup its panel's "bgColour" and "itemColour3". */
    FloatingTilePopup (juce::Component* content, juce::Component* attachedComponent, juce::Point<int> attachPoint);
    ~FloatingTilePopup() override;

    /** Places the popup inside the root tile (the nearest parent tile) by the attach point: below
        it with the arrow on top, or above it with the arrow at the bottom when there is no room
        below. Without a parent tile nothing happens; without an attached component the root is
        asked to close the popup, which deletes it. */
    void updatePosition();

    /** Stops following the attached component, which closes the popup (what its close button
        does). */
    void detachFromComponent();

    /** Posts a call to the message thread that closes the popup around the component, if it
        still exists then and lies in one (the expansion dialogs close their popup this way when
        the expansion handler tells them to; never inside the notification itself). */
    static void closePopupAroundLater (juce::Component* insidePopup);

    /** The x of the arrow tip in the popup, -1 (or 0 and below) for none. */
    int getArrowPosition() const noexcept { return arrowX; }
    bool isArrowAtBottom() const noexcept { return arrowAtBottom; }

    juce::Component* getContent() const noexcept { return content.get(); }
    juce::Component* getAttachedComponent() const noexcept { return attachedComponent.getComponent(); }
    juce::Button& getCloseButton() noexcept { return closeButton; }

    /** Whether the content's name holds a character other than blanks and control characters. */
    bool hasTitle() const;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void buttonClicked (juce::Button*) override;
    void componentMovedOrResized (juce::Component& c, bool wasMoved, bool wasResized) override;
    void componentBeingDeleted (juce::Component& c) override;

    /** Forgets the attached component and stops listening to it. */
    void dropAttachedComponent();

    bool arrowAtBottom = false;
    int arrowX = -1;
    juce::Component::SafePointer<juce::Component> attachedComponent;
    juce::Point<int> attachPoint;
    std::unique_ptr<juce::Component> content;
    juce::ImageButton closeButton { "Close" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FloatingTilePopup)
};
} // namespace ovra
