// The help button under a display: its place for each attachment, following its control (hidden,
// moved, deleted, replaced by another), the popup (no text, second click, click into the help, a
// box closed from outside, the 700-pixel viewport, the picture cut at 16384 pixels), the help's
// margin by pixels (screenshots/markdown-help.png), and the button's own look: name, size, focus
// and fill per state (screenshots/markdown-help-button.png).
#include "docs/code/MarkdownCodeComponentBase.h"
#include "docs/help/MarkdownHelpButton.h"
#include "docs/markdown/MarkdownElements.h"
#include "docs/renderer/MarkdownRenderer.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/MessageLoop.h"
#include "tools/testhost/XInput.h"

#include <gtest/gtest.h>

namespace MarkdownHelpButtonGuiTest
{
using namespace ovra;
using Button = MarkdownHelpButton;

TEST (MarkdownHelpButton, IsASixteenPixelQuestionMarkInWhiteThatTakesNoFocus)
{
    Button b;
    EXPECT_EQ (b.getName(), "?");
    EXPECT_EQ (b.getBounds(), juce::Rectangle<int> (0, 0, 16, 16));
    EXPECT_FALSE (b.getWantsKeyboardFocus());

    // Drawn over black, the brightest pixel is the fill colour of each state.
    const struct
    {
        bool over, down;
        juce::uint8 level;
    } cases[] = { { false, false, 0xb3 }, { true, false, 0xff }, { true, true, 0xff } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.over ? "over" : "normal") + (c.down ? ", down" : ""));
        juce::Image image (juce::Image::ARGB, 16, 16, true);
        {
            juce::Graphics g (image);
            g.fillAll (juce::Colours::black);
            b.paintButton (g, c.over, c.down);
        }

        juce::uint8 brightest = 0;
        for (int y = 0; y < 16; ++y)
        {
            for (int x = 0; x < 16; ++x)
            {
                const auto p = image.getPixelAt (x, y);
                EXPECT_EQ (p.getRed(), p.getBlue()) << "white only";
                brightest = juce::jmax (brightest, p.getRed());
            }
        }

        EXPECT_NEAR ((int) brightest, (int) c.level, 2);

        if (! c.over)
        {
            juce::PNGImageFormat png;
            auto f = test::screenshotFile ("markdown-help-button");
            f.getParentDirectory().createDirectory();
            f.deleteFile();
            juce::FileOutputStream out (f);
            EXPECT_TRUE (out.openedOk() && png.writeImageToStream (image.rescaled (64, 64), out));
        }
    }
}

TEST (MarkdownHelpButton, ItsPlaceForEachAttachmentAsATable)
{
    const struct
    {
        int attachment;
        juce::Rectangle<int> owner;
        juce::Point<int> topLeft;
    } cases[] = {
        { Button::CentredOnOwner, { 100, 50, 40, 30 }, { 112, 57 } },
        { Button::CentredOnOwner, { 100, 50, 11, 9 }, { 98, 47 } },     // (11 - 16) / 2 and (9 - 16) / 2 round toward zero
        { Button::InsideLeft, { 100, 50, 40, 30 }, { 102, 57 } },
        { Button::InsideLeft, { 100, 50, 20, 30 }, { 102, 57 } },
        { Button::InsideLeft, { 100, 50, 12, 30 }, { 98, 57 } },       // narrower than 20: centred
        { Button::InsideRight, { 100, 50, 40, 30 }, { 122, 57 } },
        { Button::InsideRight, { 100, 50, 12, 30 }, { 98, 57 } },
        { Button::AboveTopRight, { 100, 50, 40, 30 }, { 124, 34 } },
        { Button::LeftOfOwner, { 100, 50, 40, 30 }, { 80, 52 } },
        // Anything else leaves the button where it was.
        { Button::numAttachmentTypes, { 100, 50, 40, 30 }, { 1, 2 } },
        { -1, { 100, 50, 40, 30 }, { 1, 2 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.attachment) + " on " + c.owner.toString());
        juce::Component parent, owner;
        parent.setBounds (0, 0, 400, 300);
        parent.addAndMakeVisible (owner);
        owner.setBounds (c.owner);

        Button button;
        button.setTopLeftPosition (1, 2);
        button.attachTo (&owner, c.attachment);

        EXPECT_EQ (button.getParentComponent(), &parent);
        EXPECT_EQ (parent.getIndexOfChildComponent (&button), 1); // in front of the owner
        EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (c.topLeft.x, c.topLeft.y, 16, 16));
        button.attachTo (nullptr, 0);
    }

    // The owner's bounds are taken after its transform.
    juce::Component parent, owner;
    parent.addAndMakeVisible (owner);
    owner.setBounds (100, 50, 40, 30);
    owner.setTransform (juce::AffineTransform::translation (10.0f, 5.0f));
    Button button;
    button.attachTo (&owner, Button::AboveTopRight);
    EXPECT_EQ (button.getPosition(), juce::Point<int> (134, 39));
    button.attachTo (nullptr, 0);
}

TEST (MarkdownHelpButton, HidingMovingAndDeletingTheOwnerHideMoveAndDeleteTheButton)
{
    juce::Component parent;
    parent.setBounds (0, 0, 400, 300);
    auto owner = std::make_unique<juce::Component>();
    parent.addAndMakeVisible (*owner);
    owner->setBounds (100, 50, 40, 30);

    juce::Component::SafePointer<Button> button (Button::createAndAttachToComponent (owner.get(), "Some *help*."));
    ASSERT_NE (button, nullptr);
    EXPECT_EQ (button->getAttachment(), (int) Button::AboveTopRight);
    EXPECT_EQ (button->getPopupWidth(), 400);
    EXPECT_EQ (button->getOwner(), owner.get());
    ASSERT_NE (button->getRenderer(), nullptr);
    EXPECT_EQ (button->getRenderer()->getCurrentText(), "Some *help*.");
    EXPECT_TRUE (button->isVisible());
    EXPECT_FALSE (button->getWantsKeyboardFocus());
    EXPECT_EQ (button->getName(), "?");

    owner->setVisible (false);
    EXPECT_FALSE (button->isVisible());
    owner->setVisible (true);
    EXPECT_TRUE (button->isVisible());

    owner->setBounds (200, 100, 60, 30);
    EXPECT_EQ (button->getPosition(), juce::Point<int> (244, 84));
    owner->setTopLeftPosition (10, 30);
    EXPECT_EQ (button->getPosition(), juce::Point<int> (54, 14));

    // An owner that starts hidden gives a hidden button; a button moved to another owner stops
    // following the first.
    juce::Component second;
    second.setVisible (false);
    parent.addChildComponent (second);
    second.setBounds (300, 200, 20, 20);
    button->attachTo (&second, Button::LeftOfOwner);
    EXPECT_FALSE (button->isVisible());
    EXPECT_EQ (button->getPosition(), juce::Point<int> (280, 202));
    owner->setTopLeftPosition (0, 0);
    owner->setVisible (false);
    owner->setVisible (true);
    EXPECT_EQ (button->getPosition(), juce::Point<int> (280, 202));
    EXPECT_FALSE (button->isVisible());

    // Deleting the owner deletes the button and takes it out of the parent.
    button->attachTo (owner.get(), Button::InsideRight);
    owner.reset();
    EXPECT_EQ (button, nullptr);
    EXPECT_EQ (parent.getNumChildComponents(), 1);
    EXPECT_EQ (parent.getChildComponent (0), &second);
}

/** Tile pictures of an exact height, so that a help text is laid out to the pixel. */
struct TilePictures : MarkdownParser::ImageProvider
{
    TilePictures (MarkdownParser* p, int h) : ImageProvider (p), height (h) {}
    int getPriority() const override { return 100; }
    juce::Identifier getId() const override { return "TilePictures"; }

    juce::Image getImage (const MarkdownLink&, float width) override
    {
        juce::Image image (juce::Image::ARGB, juce::jmax (1, (int) width), height, false);
        image.clear (image.getBounds(), juce::Colours::darkorange);
        return image;
    }

    int height;
};

/** A window with a control and its help button. */
struct Dialog : juce::Component
{
    Dialog()
    {
        addAndMakeVisible (control);
        control.setBounds (200, 300, 120, 24);
        button = Button::createAndAttachToComponent (&control, {});
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

    juce::Component control;
    juce::Component::SafePointer<Button> button;
};

/** The box's content: the help itself, or the viewport around it. */
juce::Component* contentOf (juce::CallOutBox* box) { return box != nullptr ? box->getChildComponent (0) : nullptr; }

Button::MarkdownHelp* helpIn (juce::Component* content)
{
    if (auto* v = dynamic_cast<juce::Viewport*> (content))
        return dynamic_cast<Button::MarkdownHelp*> (v->getViewedComponent());

    return dynamic_cast<Button::MarkdownHelp*> (content);
}

TEST (MarkdownHelpButton, ClicksOpenAndCloseThePopupAndATextlessButtonIgnoresThem)
{
    Dialog dialog;
    test::ScopedWindow window (dialog, 800, 700);
    dialog.toFront (true);
    test::runMessageLoopFor (50);

    // No text: the button made by hand has no renderer, and a click does nothing.
    Button bare;
    bare.attachTo (&dialog.control, Button::InsideLeft);
    bare.triggerClick();
    test::runMessageLoopFor (50);
    EXPECT_EQ (bare.getCurrentPopup(), nullptr);
    EXPECT_EQ (dialog.getNumChildComponents(), 3);

    dialog.button->setHelpText ("Some **help** for the control.");
    dialog.button->triggerClick();
    ASSERT_TRUE (test::pumpUntil ([&] { return dialog.button->getCurrentPopup() != nullptr; }));
    auto* box = dialog.button->getCurrentPopup();
    EXPECT_EQ (box->getParentComponent(), &dialog);
    auto* help = dynamic_cast<Button::MarkdownHelp*> (contentOf (box));
    ASSERT_NE (help, nullptr);
    EXPECT_EQ (help->getWidth(), 400 + 40);

    // JUCE closes a call-out box of a process that is not in front by itself: only in front does
    // the box stay until it is closed.
    if (juce::Process::isForegroundProcess())
    {
        test::runMessageLoopFor (400);
        EXPECT_EQ (dialog.button->getCurrentPopup(), box);
    }

    // A second click closes it instead of opening another.
    dialog.button->triggerClick();
    ASSERT_TRUE (test::pumpUntil ([&] { return dialog.button->getCurrentPopup() == nullptr; }));
    test::runMessageLoopFor (50);
    EXPECT_EQ (dialog.button->getCurrentPopup(), nullptr);
    EXPECT_EQ (dialog.getNumChildComponents(), 3);

    // Opened again; a click into the help closes it.
    dialog.button->triggerClick();
    ASSERT_TRUE (test::pumpUntil ([&] { return dialog.button->getCurrentPopup() != nullptr; }));
    help = dynamic_cast<Button::MarkdownHelp*> (contentOf (dialog.button->getCurrentPopup()));
    ASSERT_NE (help, nullptr);
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent click (juce::Desktop::getInstance().getMainMouseSource(), { 30.0f, 30.0f }, juce::ModifierKeys::leftButtonModifier,
                                  juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, help, help, now, { 30.0f, 30.0f }, now, 1, false);
    help->mouseDown (click);
    ASSERT_TRUE (test::pumpUntil ([&] { return dialog.button->getCurrentPopup() == nullptr; }));
    bare.attachTo (nullptr, 0);
}

TEST (MarkdownHelpButton, ThePopupTakesTheKeyboardSoThatEscapeClosesItUnlessKeysAreIgnored)
{
    for (const bool ignoreKeys : { false, true })
    {
        SCOPED_TRACE (ignoreKeys ? "keys ignored" : "keys taken");
        Dialog dialog;
        dialog.setWantsKeyboardFocus (true);
        test::ScopedWindow window (dialog, 800, 700);
        dialog.toFront (true);
        dialog.grabKeyboardFocus();
        dialog.button->setHelpText ("Press Escape.");
        dialog.button->setIgnoreKeyStrokes (ignoreKeys);

        dialog.button->triggerClick();
        ASSERT_TRUE (test::pumpUntil ([&] { return dialog.button->getCurrentPopup() != nullptr; }));
        juce::Component::SafePointer<juce::CallOutBox> box (dialog.button->getCurrentPopup());
        test::runMessageLoopFor (20);
        EXPECT_EQ (box->hasKeyboardFocus (true), ! ignoreKeys);
        EXPECT_EQ (dialog.hasKeyboardFocus (false), ignoreKeys);

        if (! ignoreKeys)
        {
            // Escape as the window's peer hands it to the focused component.
            ASSERT_NE (dialog.getPeer(), nullptr);
            dialog.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
        }
        else
        {
            box->dismiss();
        }

        ASSERT_TRUE (test::pumpUntil ([&] { return box == nullptr; }));
    }
}

TEST (MarkdownHelpButton, ABoxClosedFromOutsideLeavesNoDanglingPointerAndTheNextClickOpensANewOne)
{
    Dialog dialog;
    test::ScopedWindow window (dialog, 800, 700);
    dialog.toFront (true);
    dialog.button->setHelpText ("Some help.");

    dialog.button->triggerClick();
    ASSERT_TRUE (test::pumpUntil ([&] { return dialog.button->getCurrentPopup() != nullptr; }));
    juce::Component::SafePointer<juce::CallOutBox> first (dialog.button->getCurrentPopup());
    juce::Component::SafePointer<juce::Component> firstHelp (contentOf (first));
    ASSERT_NE (firstHelp, nullptr);

    // Closed by someone else (a host ending every modal box): the box and its help are deleted and
    // the button's pointer follows, so the next click opens rather than dismisses a deleted box.
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    ASSERT_TRUE (test::pumpUntil ([&] { return first == nullptr; }));
    EXPECT_EQ (firstHelp, nullptr);
    EXPECT_EQ (dialog.button->getCurrentPopup(), nullptr);

    dialog.button->triggerClick();
    ASSERT_TRUE (test::pumpUntil ([&] { return dialog.button->getCurrentPopup() != nullptr; }));
    EXPECT_NE (helpIn (contentOf (dialog.button->getCurrentPopup())), nullptr);
    dialog.button->triggerClick();
    ASSERT_TRUE (test::pumpUntil ([&] { return dialog.button->getCurrentPopup() == nullptr; }));
}

TEST (MarkdownHelpButton, TheOwnerPointerFollowsReattachingAndOnlyTheCurrentOwnersDeletionDeletesTheButton)
{
    juce::Component parent;
    parent.setBounds (0, 0, 400, 300);
    auto first = std::make_unique<juce::Component>();
    auto second = std::make_unique<juce::Component>();
    parent.addAndMakeVisible (*first);
    parent.addAndMakeVisible (*second);
    first->setBounds (100, 50, 40, 30);
    second->setBounds (300, 200, 20, 20);

    juce::Component::SafePointer<Button> button (new Button());
    button->attachTo (first.get(), Button::AboveTopRight);
    EXPECT_EQ (button->getOwner(), first.get());
    EXPECT_EQ (button->getAttachment(), (int) Button::AboveTopRight);

    button->attachTo (second.get(), Button::LeftOfOwner);
    EXPECT_EQ (button->getOwner(), second.get());
    EXPECT_EQ (button->getAttachment(), (int) Button::LeftOfOwner);
    EXPECT_EQ (button->getPosition(), juce::Point<int> (280, 202));

    // The former owner no longer holds the button: deleting it leaves the button where it is.
    first.reset();
    ASSERT_NE (button, nullptr);
    EXPECT_EQ (button->getOwner(), second.get());
    EXPECT_EQ (button->getParentComponent(), &parent);
    EXPECT_EQ (button->getPosition(), juce::Point<int> (280, 202));

    // Detached, it belongs to nobody and outlives the last owner too.
    button->attachTo (nullptr, Button::CentredOnOwner);
    EXPECT_EQ (button->getOwner(), nullptr);
    second.reset();
    ASSERT_NE (button, nullptr);
    delete button.getComponent();

    // A button deleted before its owner stops listening: the owner moves and goes without it.
    auto owner = std::make_unique<juce::Component>();
    parent.addAndMakeVisible (*owner);
    {
        Button shortLived;
        shortLived.attachTo (owner.get(), Button::InsideRight);
    }
    owner->setBounds (10, 10, 50, 20);
    owner->setVisible (false);
    owner.reset();
    EXPECT_EQ (parent.getNumChildComponents(), 0);
}

TEST (MarkdownHelpButton, AHelpUpTo700PixelsShowsWholeATallerOneScrollsInA700PixelViewport)
{
    // A tile picture of h pixels lays the text out at 20 + h + 20; the help adds its margins.
    for (const auto helpHeight : { 700, 701 })
    {
        SCOPED_TRACE (helpHeight);
        Dialog dialog;
        test::ScopedWindow window (dialog, 800, 900);
        dialog.toFront (true);
        dialog.button->setHelpText ("```floating-tile\n{\"Type\": \"Keyboard\"}\n```");
        auto* renderer = dialog.button->getRenderer();
        renderer->setImageProvider (new TilePictures (renderer, helpHeight - 40 - 40));
        renderer->parse();

        dialog.button->triggerClick();
        ASSERT_TRUE (test::pumpUntil ([&] { return dialog.button->getCurrentPopup() != nullptr; }));
        auto* content = contentOf (dialog.button->getCurrentPopup());
        auto* help = helpIn (content);
        ASSERT_NE (help, nullptr);
        EXPECT_EQ (help->getHeight(), helpHeight);
        EXPECT_EQ (help->textHeight, (float) helpHeight - 40.0f);

        auto* viewport = dynamic_cast<juce::Viewport*> (content);
        EXPECT_EQ (viewport != nullptr, helpHeight > 700);

        if (viewport != nullptr)
        {
            EXPECT_EQ (viewport->getHeight(), 700);
            EXPECT_EQ (viewport->getWidth(), help->getWidth() + viewport->getScrollBarThickness());
            EXPECT_TRUE (viewport->isVerticalScrollBarShown());
            EXPECT_FALSE (viewport->isHorizontalScrollBarShown());
        }

        dialog.button->triggerClick();
        ASSERT_TRUE (test::pumpUntil ([&] { return dialog.button->getCurrentPopup() == nullptr; }));
    }
}

TEST (MarkdownHelpButton, AHugeTextGivesAPictureCutAt16384Pixels)
{
    // Each line its number (every glyph costs drawing time, inside the picture or not); built in a
    // stream, since appending to a string copies it every time.
    juce::MemoryOutputStream lines;

    for (int i = 0; i < 100000; ++i)
        lines << i << "\n";

    const auto text = lines.toString();

    Button button;
    button.setHelpText (text);
    Button::MarkdownHelp help (button.getRenderer(), 400);

    EXPECT_GT (help.textHeight, 16384.0f * 10.0f);
    EXPECT_EQ (help.img.getWidth(), 400);
    EXPECT_EQ (help.img.getHeight(), 16384);
    EXPECT_EQ (help.getHeight(), 16384 + 40);

    // Hostile widths are held where the picture is made.
    for (const auto width : { 0, -400, 1 << 30 })
    {
        SCOPED_TRACE (width);
        Button::MarkdownHelp narrow (button.getRenderer(), width);
        EXPECT_GE (narrow.img.getWidth(), 1);
        EXPECT_LE (narrow.img.getWidth(), 16384);
        EXPECT_LE (narrow.img.getHeight(), 16384);
    }

    // Without a renderer or a text, only the margins.
    Button::MarkdownHelp none (nullptr, 400);
    EXPECT_FALSE (none.img.isValid());
    EXPECT_EQ (none.getBounds(), juce::Rectangle<int> (0, 0, 40, 40));
}

TEST (MarkdownHelpButton, TheHelpKeepsATwentyPixelMarginOnItsBackground)
{
    Button button;
    button.setHelpText ("# Help\n\nA text with **bold** words and `code`.\n\n- one\n- two\n\n```cpp\nint x = 1;\n```\n");
    Button::MarkdownHelp help (button.getRenderer(), 300);
    ASSERT_TRUE (help.img.isValid());
    ASSERT_EQ (help.getWidth(), 340);
    ASSERT_EQ (help.getHeight(), help.img.getHeight() + 40);

    juce::Image shot (juce::Image::ARGB, help.getWidth(), help.getHeight(), true);
    {
        juce::Graphics g (shot);
        help.paintEntireComponent (g, false);
    }

    const auto png = test::screenshotFile ("markdown-help");
    png.getParentDirectory().createDirectory();
    png.deleteFile();
    {
        juce::FileOutputStream out (png);
        ASSERT_TRUE (out.openedOk());
        EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (shot, out));
    }

    const juce::Colour background (0xff333333);
    int marginMisses = 0, textPixels = 0, misplaced = 0;

    for (int y = 0; y < shot.getHeight(); ++y)
    {
        for (int x = 0; x < shot.getWidth(); ++x)
        {
            const auto pixel = shot.getPixelAt (x, y);
            const bool inMargin = x < 20 || y < 20 || x >= shot.getWidth() - 20 || y >= shot.getHeight() - 20;

            if (inMargin)
            {
                marginMisses += pixel != background ? 1 : 0;
                continue;
            }

            // Inside, each pixel is the text's picture over the background, 20 pixels in.
            const auto expected = background.overlaidWith (help.img.getPixelAt (x - 20, y - 20));
            misplaced += std::abs (pixel.getBrightness() - expected.getBrightness()) > 0.02f ? 1 : 0;
            textPixels += pixel.getBrightness() > 0.5f ? 1 : 0;
        }
    }

    EXPECT_EQ (marginMisses, 0);
    EXPECT_EQ (misplaced, 0);
    EXPECT_GT (textPixels, 200);

    // The listing, which on a page is a component of its own, is painted into the picture: its
    // editor's background below the list.
    int listingPixels = 0;

    for (int y = help.img.getHeight() / 2; y < help.img.getHeight(); ++y)
        listingPixels += help.img.getPixelAt (100, y) == juce::Colour (0xff262626) ? 1 : 0;

    EXPECT_GT (listingPixels, 30);
}
TEST (MarkdownHelpButton, ARealClickOnTheExpandButtonOfALongListingShowsItsLastLine)
{
    ASSERT_TRUE (testhost::XInput::isAvailable());
    Dialog dialog;
    test::ScopedWindow window (dialog, 900, 1100);
    dialog.toFront (true);
    test::runMessageLoopFor (50);

    juce::String listing = "```\n";
    for (int i = 1; i <= 30; ++i)
        listing << "line " << i << " of the listing\n";
    dialog.button->setHelpText (listing + "```\n");

    dialog.button->triggerClick();
    ASSERT_TRUE (test::pumpUntil ([&] { return dialog.button->getCurrentPopup() != nullptr; }));
    auto* help = helpIn (contentOf (dialog.button->getCurrentPopup()));
    ASSERT_NE (help, nullptr);
    const auto collapsedHeight = help->textHeight;

    auto* block = dynamic_cast<MarkdownParser::CodeBlock*> (dialog.button->getRenderer()->getElement (0));
    ASSERT_NE (block, nullptr);
    EXPECT_EQ (block->codeComponent, nullptr) << "the picture is drawn without a component of the block's own";

    // Where the button is: a listing component of the block's code, laid out at the width the
    // block was drawn at, as a page would place it.
    MarkdownCodeComponentBase reference (block->kind, block->code, dialog.button->getRenderer()->getStyleData().fontSize, nullptr);
    reference.initialiseEditor();
    reference.addEditorParts();
    reference.setSize ((int) block->lastWidth, reference.getPreferredHeight());
    reference.resized();
    ASSERT_TRUE (reference.isCollapsed());

    juce::Component* expand = nullptr;
    for (auto* child : reference.getChildren())
        if (auto* b = dynamic_cast<juce::TextButton*> (child); b != nullptr && b->getButtonText() == "Expand this code")
            expand = b;
    ASSERT_NE (expand, nullptr);

    // The listing is drawn at its top margin (20) inside the help's margin.
    const auto onButton = expand->getBounds().getCentre() + juce::Point<int> (Button::MarkdownHelp::margin, Button::MarkdownHelp::margin + block->getTopMargin());
    test::clickOnScreen (*help, onButton);

    ASSERT_EQ (dialog.button->getCurrentPopup() != nullptr, true) << "the click expanded instead of closing";
    EXPECT_TRUE (block->isExpanded());
    EXPECT_GT (help->textHeight, collapsedHeight);

    // The last line's band of the picture holds text (the listing's light grey on its dark ground).
    const auto lineHeight = reference.getEditor()->getLineHeight();
    const auto lastLineTop = block->getTopMargin() + 29 * lineHeight;
    int textPixels = 0;
    for (int y = lastLineTop; y < juce::jmin (help->img.getHeight(), lastLineTop + lineHeight); ++y)
        for (int x = 0; x < help->img.getWidth(); ++x)
            textPixels += help->img.getPixelAt (x, y).getBrightness() > 0.6f ? 1 : 0;
    EXPECT_GT (textPixels, 20) << "line 30 is drawn";
    EXPECT_LE (help->getScreenBounds().getBottom() - Button::MarkdownHelp::margin, dialog.getScreenBounds().getBottom());
    EXPECT_TRUE (window.saveScreenshot (test::screenshotFile ("markdown-help-listing-expanded")));

    dialog.button->triggerClick();
    ASSERT_TRUE (test::pumpUntil ([&] { return dialog.button->getCurrentPopup() == nullptr; }));
}
} // namespace MarkdownHelpButtonGuiTest
