// Dialogs shown inside the plug-in editor: a quasi-modal popup shown from a component within the
// editor becomes the editor's centred child with its shadow, a second replaces it, destroy closes
// it, and the editor's deletion deletes the one it shows.
#include <gtest/gtest.h>

#include "frontend/FrontendFactory.h"
#include "frontend/FrontendProcessor.h"
#include "frontend/editor/FrontendProcessorEditor.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/TestPaths.h"
#include "ui/windows/QuasiModalComponent.h"

#include <memory>

namespace EditorQuasiModalGuiTest
{
using ovra::FrontendProcessorEditor;
using ovra::test::ScopedHome;
using ovra::test::ScopedWindow;

struct Dialog : public juce::Component,
                public ovra::QuasiModalComponent
{
    Dialog (juce::String t, int w, int h) : text (std::move (t)) { setSize (w, h); }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xff1e1e1e));
        g.setColour (juce::Colour (0x4cffffff));
        g.drawRect (getLocalBounds());
        g.setColour (juce::Colours::white);
        g.setFont (16.0f);
        g.drawText (text, getLocalBounds(), juce::Justification::centred);
    }

    juce::String text;
};

/** A light ground: the interface panel's black is what no shadow can darken. */
struct LightGround : public juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xffc0c0c0)); }
};

TEST (EditorQuasiModal, ADialogShownFromInsideTheEditorIsItsCentredShadowedChild)
{
    ovra::test::ScopedHomeWithProductSamples home; // the product starts without the missing-samples overlay
    std::unique_ptr<ovra::FrontendProcessor> p (ovra::createFrontendProcessorFromEmbeddedData());
    p->setInterfaceSize (600, 400);
    p->setGlobalScaleFactor (1.0, juce::dontSendNotification);

    auto editor = std::make_unique<FrontendProcessorEditor> (*p);
    editor->setGlobalScaleFactor (1.0f);
    ScopedWindow shown (*editor, editor->getWidth(), editor->getHeight());
    const auto centre = editor->getLocalBounds().getCentre();

    // Over the interface, below the overlay.
    LightGround ground;
    editor->getContainer()->addAndMakeVisible (ground, 1);
    ground.setBounds (editor->getContainer()->getLocalBounds());

    auto* first = new Dialog ("first", 300, 160);
    juce::Component::SafePointer<juce::Component> firstWatch (first);
    first->showInModalBaseWindow (editor->getDeactiveOverlay());

    EXPECT_EQ (editor->getModalComponent(), first);
    EXPECT_EQ (first->getParentComponent(), editor.get());
    EXPECT_EQ (first->getBounds().getCentre(), centre);
    EXPECT_EQ (first->getWidth(), 300);
    ASSERT_NE (editor->getShadower(), nullptr);
    EXPECT_TRUE (first->getWantsKeyboardFocus());
    ScopedWindow::pump (50);

    const int childrenWithFirst = editor->getNumChildComponents();
    auto* second = new Dialog ("A quasi-modal dialog", 320, 180);
    second->showInModalBaseWindow (editor->getContainer());
    EXPECT_EQ (firstWatch, nullptr) << "the first dialog is deleted";
    EXPECT_EQ (editor->getModalComponent(), second);
    EXPECT_EQ (second->getBounds().getCentre(), centre);
    ScopedWindow::pump (50);
    EXPECT_EQ (editor->getNumChildComponents(), childrenWithFirst) << "the first one's shadow went with it";

    // The shadow darkens the editor just beside the dialog.
    const auto image = editor->createComponentSnapshot (editor->getLocalBounds());
    const auto beside = image.getPixelAt (second->getX() - 4, centre.y);
    const auto far = image.getPixelAt (4, centre.y);
    EXPECT_LT (beside.getBrightness(), far.getBrightness()) << beside.toString() << " " << far.toString();

    const auto png = ovra::test::screenshotFile ("editor_quasi_modal_dialog");
    EXPECT_TRUE (shown.saveScreenshot (png)) << png.getFullPathName();

    juce::Component::SafePointer<juce::Component> secondWatch (second);
    second->destroy();
    EXPECT_EQ (secondWatch, nullptr);
    EXPECT_EQ (editor->getModalComponent(), nullptr);

    // The editor deletes the dialog it shows when it goes.
    auto* third = new Dialog ("third", 100, 100);
    juce::Component::SafePointer<juce::Component> thirdWatch (third);
    third->showInModalBaseWindow (editor.get());
    ASSERT_EQ (editor->getModalComponent(), third);
    editor.reset();
    EXPECT_EQ (thirdWatch, nullptr);
}
} // namespace EditorQuasiModalGuiTest
