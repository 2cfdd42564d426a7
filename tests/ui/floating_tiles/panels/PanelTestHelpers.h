#pragma once

#include "ui/floating_tiles/FloatingTile.h"

#include <gtest/gtest.h>

namespace ovra::test
{
/** Sets the tile's content from JSON and answers its panel as PanelClass (a failed expectation
    when the layout is refused or the panel is of another class). */
template <class PanelClass>
PanelClass& buildPanel (FloatingTile& tile, const juce::String& json)
{
    EXPECT_TRUE (tile.setContent (juce::JSON::parse (json)).wasOk()) << json;
    auto* p = dynamic_cast<PanelClass*> (tile.getCurrentFloatingPanel());
    EXPECT_NE (p, nullptr) << json;
    return *p;
}
} // namespace ovra::test
