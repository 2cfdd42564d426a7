// Script floating tiles on screen under Xvfb: the tile shows the panel of "ContentType" with the
// component's colours, font and "Data", rebuilds it when those change, keeps its first panel on a
// value change while "updateAfterInit" is off, ignores "itemColour3", and draws no close
// highlight over the interface.
#include "scripting/components/ScriptFloatingTile.h"
#include "scripting/components/wrappers/FloatingTileWrapper.h"
#include "tests/scripting/components/wrappers/WrapperTestHelpers.h"
#include "ui/floating_tiles/FloatingTile.h"

namespace floatingTileWrapperGuiTest
{
using namespace ovra;
using namespace ovra::test;
using Wrapper = ScriptCreatedComponentWrappers::FloatingTileWrapper;
using Tile = ScriptingApi::Content::ScriptFloatingTile;

const juce::String keyboardTile = "const var T = Content.addFloatingTile(\"T\", 0, 0);\n"
                                  "T.set(\"width\", 300);\n"
                                  "T.set(\"height\", 100);\n"
                                  "T.set(\"ContentType\", \"Keyboard\");\n"
                                  "T.set(\"bgColour\", 0xFF223344);\n"
                                  "T.set(\"Font\", \"Oxygen\");\n"
                                  "T.set(\"FontSize\", 20);\n"
                                  "T.set(\"Data\", \"{\\\"LowKey\\\": 48}\");\n";

struct ShownTile : public ShownInterface
{
    explicit ShownTile (const juce::String& extra = {}) : ShownInterface (keyboardTile + extra) {}

    Wrapper* tileWrapper() const { return wrapper<Wrapper> (0); }
    FloatingTile* tile() const { return tileWrapper() != nullptr ? tileWrapper()->getTile() : nullptr; }
    FloatingTileContent* panel() const { return tile() != nullptr ? tile()->getCurrentFloatingPanel() : nullptr; }
    Tile* script() const { return component<Tile> (0); }

    juce::var panelKey (const juce::Identifier& id) const
    {
        return panel() != nullptr ? panel()->toDynamicObject().getProperty (id, juce::var()) : juce::var();
    }
};

/** The largest excess of red over green and blue along the tile's left border and inside it. */
int redTint (const juce::Image& image)
{
    int most = 0;

    for (auto p : { juce::Point<int> (0, 50), juce::Point<int> (150, 0), juce::Point<int> (150, 99) })
    {
        const auto c = image.getPixelAt (p.x, p.y);
        most = juce::jmax (most, (int) c.getRed() - juce::jmax ((int) c.getGreen(), (int) c.getBlue()));
    }

    return most;
}

TEST (FloatingTileWrapper, TheTileShowsThePanelOfTheContentTypeWithTheComponentsLook)
{
    ShownTile s;
    auto* tile = s.tile();
    ASSERT_NE (tile, nullptr);
    ASSERT_NE (s.panel(), nullptr);

    EXPECT_EQ (tile->getName(), "T");
    EXPECT_FALSE (tile->isOpaque());
    EXPECT_EQ (tile->getOwningContainer(), nullptr);
    EXPECT_EQ (tile->getBounds(), juce::Rectangle<int> (0, 0, 300, 100));
    EXPECT_EQ (s.panel()->getTypeId().toString(), "Keyboard");
    EXPECT_EQ (s.panel()->getPanelColour (FloatingTileContent::bgColour), juce::Colour (0xFF223344));
    EXPECT_EQ (s.panel()->getFontName(), "Oxygen");
    EXPECT_EQ (s.panel()->getFontSize(), 20.0f);
    EXPECT_EQ ((int) s.panelKey ("LowKey"), 48);

    // The tile's first flag is its close highlight: left off, so no red lies over the panel.
    EXPECT_FALSE (tile->isCloseHighlighted());
    ScopedWindow::pump (50);
    const auto clean = s.cc->createComponentSnapshot (tile->getBounds());
    EXPECT_LT (redTint (clean), 12);
    writePng (clean, "script-floating-tile");

    tile->setCloseHighlight (true);
    EXPECT_GT (redTint (s.cc->createComponentSnapshot (tile->getBounds())), 30) << "the check sees a highlight";
    tile->setCloseHighlight (false);
}

TEST (FloatingTileWrapper, ChangedLookTypeOrDataRebuildTheItemColour3ChangesNothing)
{
    ShownTile s;
    ASSERT_NE (s.panel(), nullptr);

    struct Case
    {
        const char* property;
        juce::var value;
        bool rebuilds;
    };

    const Case cases[] = {
        { "itemColour3", (juce::int64) 0xFFFF0000, false },
        { "bgColour", (juce::int64) 0xFF556677, true },
        { "FontSize", 24, true },
        { "Data", "{\"LowKey\": 36}", true },
        { "ContentType", "Empty", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.property);
        const auto* before = s.panel();
        const auto colour3 = before->getPanelColour (FloatingTileContent::itemColour3);
        s.script()->setScriptObjectProperty (c.property, c.value);
        s.tick();

        EXPECT_EQ (s.panel() != before, c.rebuilds);

        if (! c.rebuilds)
        {
            EXPECT_EQ (s.panel()->getPanelColour (FloatingTileContent::itemColour3), colour3);
        }
    }

    EXPECT_EQ (s.panel()->getTypeId().toString(), "Empty");
}

TEST (FloatingTileWrapper, AValueChangeRebuildsOnlyWhileUpdateAfterInitIsOn)
{
    for (bool update : { true, false })
    {
        SCOPED_TRACE (update ? "updateAfterInit on" : "updateAfterInit off");
        ShownTile s (update ? juce::String() : juce::String ("T.set(\"updateAfterInit\", false);\n"));
        const auto* first = s.panel();
        ASSERT_NE (first, nullptr);

        // The panel's own state moves on, as a user's edits would move it.
        s.script()->setValue (1);
        s.script()->sendSynchronousChangeMessage();

        EXPECT_EQ (s.panel() != first, update);
        EXPECT_EQ ((int) s.panelKey ("LowKey"), 48) << "rebuilt from the same description";
    }
}
} // namespace floatingTileWrapperGuiTest
