/*
 * Draws the shapes of a tile's fold and close buttons and passes clicks and hovering on to the
 * nearest parent tile, which does the work. Each button listens to itself, so a click arrives in
 * its own buttonClicked. The tile is looked up on every event, and a button without a parent tile
 * ignores the click.
 */
#include "ui/floating_tiles/FloatingTileButtons.h"

namespace ovra
{
namespace
{
// Takes the base type on purpose: FoldButton::setShape hides the four-argument setShape, which
// stays reachable through a ShapeButton reference.
void applyShape (juce::ShapeButton& b, const juce::Path& shape)
{
    // The buttons keep the size the tile gives them; the shape fits inside, with the button's own
    // drop shadow (black at alpha 0x7F, radius 3, no offset).
    b.setShape (shape, false, true, true);
    b.repaint();
}
} // namespace


// ==================================================================================== fold

FloatingTile::FoldButton::FoldButton()
    : juce::ShapeButton ("Fold", juce::Colour (0x33FFFFFFu), juce::Colour (0xCCFFFFFFu), juce::Colour (0xCCFFFFFFu))
{
    setShape (createShape());
    addListener (this);
}

FloatingTile::FoldButton::~FoldButton()
{
    removeListener (this);
}

juce::Path FloatingTile::FoldButton::createShape()
{
    juce::Path triangle;
    triangle.addTriangle (2.0f, 1.0f, 11.0f, 6.0f, 2.0f, 11.0f);
    return triangle.createPathWithRoundedCorners (1.5f);
}

void FloatingTile::FoldButton::setShape (const juce::Path& shape)
{
    // Kept for getShapePath; a shape applied without passing through here would leave this copy
    // stale.
    shapePath = shape;
    applyShape (*this, shape);
}

void FloatingTile::FoldButton::buttonClicked (juce::Button*)
{
    if (auto* tile = findParentComponentOfClass<FloatingTile>())
        tile->toggleFold();
}

// ==================================================================================== close

FloatingTile::CloseButton::CloseButton()
    : juce::ShapeButton ("Close", juce::Colour (0x33FFFFFFu), juce::Colour (0xCCFFFFFFu), juce::Colour (0xFFFFFFFFu))
{
    applyShape (*this, createShape());
    addListener (this);
}

FloatingTile::CloseButton::~CloseButton()
{
    removeListener (this);
}

juce::Path FloatingTile::CloseButton::createShape()
{
    juce::Path cross;
    const juce::PathStrokeType stroke (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    juce::Path lines;
    lines.startNewSubPath (1.0f, 1.0f);
    lines.lineTo (11.0f, 11.0f);
    lines.startNewSubPath (11.0f, 1.0f);
    lines.lineTo (1.0f, 11.0f);
    // ShapeButton fills its path, and bare lines enclose no area, so the cross is the outline of
    // the stroke. Half the 2.0 width is added around the ends at 1 and 11, so the shape spans 0 to
    // 12.
    stroke.createStrokedPath (cross, lines);
    return cross;
}

void FloatingTile::CloseButton::mouseEnter (const juce::MouseEvent& e)
{
    if (auto* tile = findParentComponentOfClass<FloatingTile>())
        tile->setCloseHighlight (true);

    // The base still needs the event to switch the button to its hover colour.
    juce::ShapeButton::mouseEnter (e);
}

void FloatingTile::CloseButton::mouseExit (const juce::MouseEvent& e)
{
    if (auto* tile = findParentComponentOfClass<FloatingTile>())
        tile->setCloseHighlight (false);

    juce::ShapeButton::mouseExit (e);
}

void FloatingTile::CloseButton::buttonClicked (juce::Button*)
{
    // The tile may delete itself (and with it this button): nothing of the button after this.
    if (auto* tile = findParentComponentOfClass<FloatingTile>())
        tile->closePanel();
}
} // namespace ovra
