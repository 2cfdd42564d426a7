// A toggle button with popup data inside a plug-in editor's floating tile: a press opens the tile
// in the root popup, the next one closes it; a button inside the popup, outside an editor or
// outside a tile opens none.
#include "tests/scripting/components/controls/BoundControlTestHelpers.h"

#include "ui/floating_tiles/FloatingTile.h"
#include "ui/floating_tiles/FloatingTilePopup.h"

namespace ToggleButtonPopupGuiTest
{
using namespace ovra;
using namespace ovra::test;

/** An editor whose root tile holds the button. */
struct EditorRig
{
    EditorRig()
    {
        editor.setSize (400, 300);
        editor.addAndMakeVisible (root);
        root.setBounds (editor.getLocalBounds());

        prepare (button, root);
        window = std::make_unique<ScopedWindow> (editor, 400, 300);
    }

    ~EditorRig()
    {
        root.showComponentInRootPopup (nullptr, nullptr, {});
        window.reset();
    }

    void prepare (VqToggleButton& b, juce::Component& parent)
    {
        parent.addAndMakeVisible (b);
        b.setBounds (10, 30, 80, 24);
        b.setup (controller.synth, 0, "Popup");
        b.setPopupData (popupData ("Mixer"), { 40, 24, 200, 100 });
    }

    void press (VqToggleButton& b)
    {
        mouse.click (b, { 40, 12 });
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    PluginController controller;
    Editor editor { controller };
    FloatingTile root { &controller, nullptr };
    VqToggleButton button { "Popup" };
    std::unique_ptr<ScopedWindow> window;
    MouseDriver mouse { editor };
};

TEST (VqToggleButtonPopup, APressOpensTheTileInTheRootPopupAndTheNextClosesIt)
{
    EditorRig rig;
    rig.press (rig.button);

    auto* popup = rig.root.getCurrentPopup();
    ASSERT_NE (popup, nullptr);
    EXPECT_EQ (rig.button.getCurrentPopup(), popup);
    EXPECT_EQ (popup->getAttachedComponent(), &rig.button);

    auto* tile = dynamic_cast<FloatingTile*> (popup->getContent());
    ASSERT_NE (tile, nullptr);
    EXPECT_EQ (tile->getName(), "Mixer");
    EXPECT_EQ (tile->getMainController(), &rig.controller);
    EXPECT_EQ (tile->getWidth(), 200);
    EXPECT_EQ (tile->getHeight(), 100);
    EXPECT_FALSE (tile->isOpaque());
    EXPECT_NE (tile->getCurrentFloatingPanel(), nullptr);
    ScopedWindow::pump (FloatingTile::popupFadeMilliseconds * 2); // the fade-in
    rig.window->saveScreenshot (screenshotFile ("toggle-button-popup"));

    // A button inside the popup opens nothing.
    VqToggleButton inner ("Popup");
    rig.prepare (inner, *tile);
    rig.press (inner);
    EXPECT_EQ (rig.root.getCurrentPopup(), popup);
    EXPECT_EQ (inner.getCurrentPopup(), nullptr);
    tile->removeChildComponent (&inner);

    rig.press (rig.button);
    EXPECT_TRUE (pumpUntil ([&] { return rig.root.getCurrentPopup() == nullptr; }));
    EXPECT_EQ (rig.button.getCurrentPopup(), nullptr);

    // Without a title of its own the tile is named after its panel type.
    rig.button.setPopupData (popupData ({}), { 40, 24, 120, 60 });
    rig.press (rig.button);
    ASSERT_NE (rig.root.getCurrentPopup(), nullptr);
    EXPECT_EQ (rig.root.getCurrentPopup()->getContent()->getName(), "Spacer");
}

TEST (VqToggleButtonPopup, NoPopupOutsideAnEditorOrATile)
{
    EditorRig rig;

    // In the editor, but in no tile.
    VqToggleButton loose ("Popup");
    rig.root.setVisible (false);
    rig.prepare (loose, rig.editor);
    rig.press (loose);
    EXPECT_EQ (loose.getCurrentPopup(), nullptr);
    EXPECT_TRUE (loose.getToggleState()) << "the press still clicks";
    rig.editor.removeChildComponent (&loose);

    // In a tile, but in no editor.
    FloatingTile outside (&rig.controller, nullptr);
    outside.setSize (300, 200);
    VqToggleButton orphan ("Popup");
    rig.prepare (orphan, outside);
    ScopedWindow window (outside, 300, 200);
    MouseDriver mouse (outside);
    mouse.click (orphan, { 40, 12 });
    EXPECT_EQ (orphan.getCurrentPopup(), nullptr);
    EXPECT_EQ (outside.getCurrentPopup(), nullptr);
}
} // namespace ToggleButtonPopupGuiTest
