// The node popup editor as the canvas scroller's window over a real network under Xvfb: its
// size and button row, its icons, the keys that open the action menu sections (read back as the
// menu windows the desktop shows), O with and without a code entry, Tab into the property rows,
// the header's right click, and a screenshot (screenshots/node-popup-editor.png).
#include <gtest/gtest.h>

#include "tests/nodegraph/editor/GraphTestRig.h"

#include "nodegraph/editor/NodeActions.h"
#include "nodegraph/editor/NodeComponent.h"
#include "nodegraph/editor/NodePopupEditor.h"
#include "nodegraph/editor/PropertyComponents.h"
#include "nodegraph/editor/PropertyEditor.h"

namespace NodePopupEditorGuiTest
{
using namespace vennet;
using namespace vennet::test;

const juce::ModifierKeys ctrl (juce::ModifierKeys::ctrlModifier);

/** The canvas rig with the popup of node B open. */
struct PopupRig : public GraphRig
{
    PopupRig()
    {
        view().handleContextMenuResult (NodeActions::editProperties);
        settle();
    }

    NodeComponent& view() { return *graph().findNodeComponent (&node ("B")); }

    NodePopupEditor* popup()
    {
        auto* w = scroller->getCurrentModalWindow();
        return w != nullptr ? dynamic_cast<NodePopupEditor*> (w->getContent()) : nullptr;
    }

    /** The height of the menu window a key of the popup opens (0: none opened), the key
        pressed through the X server; the menu is dismissed again. */
    int menuHeightAfter (int code, juce::ModifierKeys mods = {}, bool* consumed = nullptr)
    {
        const bool c = keyOn (*popup(), code, mods);

        if (consumed != nullptr)
            *consumed = c;

        return menuHeightOnceShown();
    }

    int menuHeightOnceShown()
    {
        juce::Array<juce::Component*> before;

        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            before.add (juce::Desktop::getInstance().getComponent (i));

        drain();
        int height = 0;

        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* c = juce::Desktop::getInstance().getComponent (i); ! before.contains (c) || c->getName() == "menu")
                height = juce::jmax (height, c->getHeight());

        juce::PopupMenu::dismissAllActiveMenus();
        drain();
        return height;
    }
};

NodeBase* openedNode = nullptr;
juce::Component* openedScroller = nullptr;
int numOpened = 0;

struct ScopedOpener
{
    ScopedOpener()
    {
        openedNode = nullptr;
        numOpened = 0;
        NodeActions::setCodeEditorOpener ([] (NodeBase& n, juce::Component& scroller)
                                          {
                                              openedNode = &n;
                                              openedScroller = &scroller;
                                              ++numOpened;
                                          });
    }

    ~ScopedOpener() { NodeActions::setCodeEditorOpener (nullptr); }
};

TEST (NodePopupEditorGui, IsAsWideAsItsPropertyEditorAndFiftyPixelsHigherWithTheButtonsInThirds)
{
    PopupRig t;
    auto* p = t.popup();
    ASSERT_NE (p, nullptr);

    EXPECT_EQ (p->getName(), "Edit Node Properties");
    EXPECT_TRUE (p->getWantsKeyboardFocus());
    EXPECT_EQ (p->getWidth(), 400);
    EXPECT_EQ (p->getPropertyEditor().getWidth(), 400);
    EXPECT_EQ (p->getHeight(), p->getPropertyEditor().getHeight() + 50);
    EXPECT_EQ (p->getPropertyEditor().getBounds(), juce::Rectangle<int> (0, 50, 400, p->getHeight() - 50));

    // Thirds of 133 pixels: wrap, surround, export, each 32 x 32 in the middle of its third.
    EXPECT_EQ (p->getWrapButton().getBounds(), juce::Rectangle<int> (50, 9, 32, 32));
    EXPECT_EQ (p->getSurroundButton().getBounds(), juce::Rectangle<int> (183, 9, 32, 32));
    EXPECT_EQ (p->getExportButton().getBounds(), juce::Rectangle<int> (316, 9, 32, 32));

    // A row lower than 50 pixels: the buttons move up with it, the property editor follows.
    p->setSize (400, 40);
    EXPECT_EQ (p->getWrapButton().getY(), 4);
    EXPECT_EQ (p->getPropertyEditor().getBounds(), juce::Rectangle<int> (0, 40, 400, 0));

    // The window follows the popup's size; the property editor shows the node's tree.
    EXPECT_EQ (p->getNodeComponent(), &t.view());
    EXPECT_GT (p->getPropertyEditor().getPanel().getNumRows(), 0);
}

TEST (NodePopupEditorGui, FactoryMakesTheThreeIconsByUrlNameAndListsThemOnce)
{
    NodePopupEditor::Factory f;
    EXPECT_EQ (f.getId(), "edit");

    for (auto name : { "export", "wrap", "surround", "Wrap", "Surround?" })
    {
        SCOPED_TRACE (name);
        EXPECT_FALSE (f.createPath (name).isEmpty());
    }

    EXPECT_TRUE (f.createPath ("delete").isEmpty());
    EXPECT_TRUE (f.createPath ("").isEmpty());
    EXPECT_EQ (f.getIdList().joinIntoString (","), "export,wrap,surround");

    // Three different drawings.
    EXPECT_NE (f.createPath ("export").toString(), f.createPath ("wrap").toString());
    EXPECT_NE (f.createPath ("wrap").toString(), f.createPath ("surround").toString());
}

TEST (NodePopupEditorGui, LetterKeysAndButtonsOpenTheirMenuSectionsAlsoWithCtrl)
{
    PopupRig t;
    ASSERT_NE (t.popup(), nullptr);

    bool consumed = false;
    const int wrap = t.menuHeightAfter ('w', {}, &consumed);
    EXPECT_TRUE (consumed);
    const int surround = t.menuHeightAfter ('s');
    const int exports = t.menuHeightAfter ('e', juce::ModifierKeys::shiftModifier);

    // Six, three and five rows: each key opened its own section.
    EXPECT_GT (wrap, 0);
    EXPECT_GT (surround, 0);
    EXPECT_GT (wrap, exports);
    EXPECT_GT (exports, surround);

    EXPECT_EQ (t.menuHeightAfter ('w', ctrl, &consumed), wrap);
    EXPECT_TRUE (consumed);
    EXPECT_EQ (t.menuHeightAfter ('s', ctrl), surround);
    EXPECT_EQ (t.menuHeightAfter ('e', ctrl.withFlags (juce::ModifierKeys::shiftModifier)), exports);

    // The buttons post the same menus.
    t.popup()->getWrapButton().triggerClick();
    EXPECT_EQ (t.menuHeightOnceShown(), wrap);
    t.popup()->getSurroundButton().triggerClick();
    EXPECT_EQ (t.menuHeightOnceShown(), surround);
    t.popup()->getExportButton().triggerClick();
    EXPECT_EQ (t.menuHeightOnceShown(), exports);

    // Other keys are not the popup's, and open nothing.
    EXPECT_EQ (t.menuHeightAfter ('x', {}, &consumed), 0);
    EXPECT_FALSE (consumed);
    EXPECT_NE (t.popup(), nullptr);
}

TEST (NodePopupEditorGui, OOpensTheCodeOnlyWithACodeEntryAndOnlyInsideAScroller)
{
    ScopedOpener opener;
    PopupRig t;
    ASSERT_NE (t.popup(), nullptr);
    const auto before = t.network().getValueTree().createCopy();

    // No "Code" entry: the key is the popup's, but nothing opens and nothing changes.
    EXPECT_TRUE (t.keyOn (*t.popup(), 'o', juce::ModifierKeys::shiftModifier));
    GraphRig::drain();
    EXPECT_EQ (numOpened, 0);
    EXPECT_TRUE (t.network().getValueTree().isEquivalentTo (before));

    juce::ValueTree code (PropertyIds::Property);
    code.setProperty (PropertyIds::ID, "Code", nullptr);
    code.setProperty (PropertyIds::Value, "void process(){}", nullptr);
    t.node ("B").getValueTree().getOrCreateChildWithName (PropertyIds::Properties, nullptr).appendChild (code, nullptr);

    EXPECT_TRUE (t.popup()->keyPressed (juce::KeyPress ('o')));
    EXPECT_EQ (numOpened, 0); // posted, not yet run
    GraphRig::drain();
    EXPECT_EQ (numOpened, 1);
    EXPECT_EQ (openedNode, &t.node ("B"));
    EXPECT_EQ (openedScroller, t.scroller.get());

    // Unregistered: nothing.
    NodeActions::setCodeEditorOpener (nullptr);
    EXPECT_TRUE (t.keyOn (*t.popup(), 'o'));
    GraphRig::drain();
    EXPECT_EQ (numOpened, 1);

    // Outside a scroller the key is not taken.
    NodePopupEditor loose (&t.view());
    EXPECT_FALSE (loose.keyPressed (juce::KeyPress ('O')));
}

TEST (NodePopupEditorGui, ThePlaygroundSizeLeavesTwoHundredPixelsAndStaysWithinItsLimits)
{
    struct Case
    {
        int w, h, expectedW, expectedH;
    };

    for (const auto& c : { Case { 1200, 1000, 1000, 800 }, Case { 2000, 2000, 1280, 800 }, Case { 200, 150, 0, 0 },
                           Case { 0, 0, 0, 0 }, Case { 500, 300, 300, 100 } })
    {
        juce::Component scroller;
        scroller.setSize (c.w, c.h);
        EXPECT_EQ (NodeActions::getCodeEditorSize (scroller), juce::Rectangle<int> (c.expectedW, c.expectedH)) << c.w << " x " << c.h;
    }
}

TEST (NodePopupEditorGui, TabFocusesThePropertyPanel)
{
    PopupRig t;
    auto* p = t.popup();
    ASSERT_NE (p, nullptr);
    p->grabKeyboardFocus();
    GraphRig::drain();

    EXPECT_FALSE (t.keyOn (*p, juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier));
    EXPECT_TRUE (t.keyOn (*p, juce::KeyPress::tabKey));
    GraphRig::drain();
    EXPECT_TRUE (p->getPropertyEditor().getChildComponent (0)->hasKeyboardFocus (true));
}

TEST (NodePopupEditorGui, RightClickOnAHeaderOpensThePopupOverTheNodeAndAPictureIsWritten)
{
    GraphRig t;
    auto& view = *t.graph().findNodeComponent (&t.node ("S2"));
    auto& header = view.getHeader();
    header.mouseDown (mouseEvent (header, { 30.0f, 10.0f }, { 30.0f, 10.0f }, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)));

    auto* window = t.scroller->getCurrentModalWindow();
    ASSERT_NE (window, nullptr);
    auto* popup = dynamic_cast<NodePopupEditor*> (window->getContent());
    ASSERT_NE (popup, nullptr);
    EXPECT_EQ (popup->getNodeComponent(), &view);
    EXPECT_EQ (window->getTargetArea(), t.scroller->getLocalArea (&view, view.getLocalBounds()));
    t.settle();

    EXPECT_TRUE (t.window->saveScreenshot (ovra::test::screenshotFile ("node-popup-editor")));

    // A left click is no request for the popup.
    t.scroller->setCurrentModalWindow (nullptr, {});
    header.mouseDown (mouseEvent (header, { 30.0f, 10.0f }, { 30.0f, 10.0f }));
    header.mouseUp (mouseEvent (header, { 30.0f, 10.0f }, { 30.0f, 10.0f }));
    EXPECT_EQ (t.scroller->getCurrentModalWindow(), nullptr);
}
TEST (NodePopupEditorGui, TheColourPickerOpensInsideTheScrollerWhole)
{
    PopupRig t;
    ASSERT_NE (t.popup(), nullptr);

    juce::Array<ColourSelectorPropertyComponent::ColourComp*> fields;
    DspNetworkGraph::collectShowingChildren (fields, *t.popup());
    ASSERT_FALSE (fields.isEmpty());
    auto& field = *fields[0];

    // The picker is larger than the popup's property panel: inside the panel it was cut off.
    auto* panel = field.findParentComponentOfClass<MultiColumnPropertyPanel>();
    ASSERT_NE (panel, nullptr);
    EXPECT_LT (panel->getHeight(), field.createPopup()->getHeight() + 40);

    const auto before = t.scroller->createComponentSnapshot (t.scroller->getLocalBounds());
    field.mouseDown (mouseEvent (field, { (float) field.getWidth() - 5.0f, 5.0f }, { (float) field.getWidth() - 5.0f, 5.0f }));
    auto* box = t.waitForCallOut();
    ASSERT_NE (box, nullptr);
    auto* picker = box->getChildComponent (0);
    ASSERT_TRUE (dynamic_cast<ColourSelectorPropertyComponent::ColourComp::Popup*> (picker) != nullptr);
    t.expectWholeCallOut (before, *picker);
    box->dismiss();
    ovra::test::ScopedWindow::pump (50);
}
} // namespace NodePopupEditorGuiTest
