#pragma once

#include "ui/floating_tiles/FloatingTile.h"

namespace ovra
{
/** The button in a tile's title strip that folds the tile to 16 pixels and back ("Fold"). It finds
    its tile as its nearest parent tile. Owned by the tile. Message thread only. */
class FloatingTile::FoldButton : public juce::ShapeButton,
                                 private juce::Button::Listener
{
public:
    FoldButton();
    ~FoldButton() override;

    /** The triangle pointing right, on a 12 by 12 grid. */
    static juce::Path createShape();

    /** Sets the shape (keeping proportions) and repaints. */
    void setShape (const juce::Path& shape);

    /** The shape last set (turned as the fold state says). */
    const juce::Path& getShapePath() const noexcept { return shapePath; }

private:
    void buttonClicked (juce::Button*) override;

    juce::Path shapePath;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FoldButton)
};

/** The button at a tile's top right that closes its panel ("Close"); while the mouse is over it the
    tile is tinted red. Owned by the tile. Message thread only. */
class FloatingTile::CloseButton : public juce::ShapeButton,
                                  private juce::Button::Listener
{
public:
    CloseButton();
    ~CloseButton() override;

    /** The diagonal cross with rounded ends, on a 12 by 12 grid. */
    static juce::Path createShape();

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;

private:
    void buttonClicked (juce::Button*) override;


    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CloseButton)
};
} // namespace ovra
