// Message contents painted into images: the icon of the type at the origin, the text right of it
// (from x 0 without an icon), a derived look-and-feel's icon and style, and the teardown.
#include "tests/ui/look_and_feel/LookAndFeelTestHelpers.h"

#include "ui/look_and_feel/MessageWithIcon.h"

namespace MessageWithIconTest
{
using namespace ovra;
using ovra::test::paintComponent;

// The icon types are 0 to 3, so 4 and -1 probe the first value past each end and must give a null
// image and, for 4, an empty name.
TEST (MessageWithIcon, EachTypeHasItsIconAndOthersNone)
{
    MessageWithIcon::LookAndFeelMethods methods;
    for (int type = 0; type < 4; ++type)
    {
        const auto icon = methods.createIcon (type);
        EXPECT_EQ (icon.getWidth(), 74) << type;
        EXPECT_EQ (icon.getHeight(), 82) << type;
        // Compares the addresses of the pixel data, not the pixels. As icon still holds the first
        // result, a second decode would have to sit at another address and fail here.
        EXPECT_EQ (icon.getPixelData(), methods.createIcon (type).getPixelData()) << "decoded once";
    }
    EXPECT_TRUE (methods.createIcon (4).isNull());
    EXPECT_TRUE (methods.createIcon (-1).isNull());
    EXPECT_EQ (MessageWithIcon::getTypeName (2), "Question");
    EXPECT_EQ (MessageWithIcon::getTypeName (4), "");

    const auto style = methods.getAlertWindowMarkdownStyleData();
    EXPECT_EQ (style.fontSize, 14.0f);
    EXPECT_EQ (style.textColour, juce::Colour (0xccffffff));
    // A default-constructed style differs from the alert window's (font size 18 against 14), which
    // shows that the method above sets its own values.
    const MarkdownLayout::StyleData defaults;
    EXPECT_EQ (defaults.fontSize, 18.0f);
    EXPECT_EQ (defaults.font.getHeight(), 13.0f);
    EXPECT_EQ (defaults.headlineColour, juce::Colour (0xff90ffb1));
    EXPECT_EQ (defaults.linkColour, juce::Colour (0xffaaaaff));
    EXPECT_EQ (defaults.codeColour, juce::Colours::white);
}

TEST (MessageWithIcon, TheTextStartsRightOfTheIconOrAtZeroWithout)
{
    juce::LookAndFeel_V4 plain; // not a message look-and-feel: the default drawing
    for (int type : { 0, 3, 4, -1 })
    {
        SCOPED_TRACE (type);
        MessageWithIcon m (type, &plain, "Some words to show");
        m.setSize (300, 90);
        const auto image = paintComponent (m);

        const bool hasIcon = type >= 0 && type < 4;
        EXPECT_EQ (m.getIcon().isValid(), hasIcon);
        if (hasIcon)
        {
            // The reference holds the icon alone, so a distance of 0 over 74 x 82 also proves that
            // no text runs into the icon and that it is drawn unscaled.
            const auto iconOnly = test::paintInto (300, 90, [&] (juce::Graphics& g) { g.drawImageAt (m.getIcon(), 0, 0); });
            EXPECT_EQ (test::imageDistance (image, iconOnly, { 0, 0, 74, 82 }), 0);
        }
        // The area reaches past the image and is clipped to it. With no text painted the result is
        // -1, which fails the lower bound even without an icon.
        const int textStart = test::leftmostPainted (image, { hasIcon ? 74 : 0, 0, 300, 90 });
        EXPECT_GE (textStart, hasIcon ? 74 : 0);
        EXPECT_LE (textStart, hasIcon ? 77 : 3);
        EXPECT_NEAR (test::maxAlpha (image, { 80, 0, 220, 90 }), 0xcc, 1) << "the style's text colour";
    }
}

/** A look-and-feel with its own message drawing: a red square icon, large green text. */
struct OwnMessages : juce::LookAndFeel_V4, MessageWithIcon::LookAndFeelMethods
{
    // The member initialiser of icon has already run when this body fills it, although it is
    // declared further down.
    OwnMessages() { icon.clear (icon.getBounds(), juce::Colours::red); }

    // The returned juce::Image shares its pixel data with the member, so each copy held elsewhere
    // raises the reference count that the test below reads.
    juce::Image createIcon (int) override { return icon; }
    MarkdownLayout::StyleData getAlertWindowMarkdownStyleData() override
    {
        MarkdownLayout::StyleData s;
        s.textColour = juce::Colours::lime;
        return s;
    }

    juce::Image icon { juce::Image::ARGB, 10, 10, true };
};

TEST (MessageWithIcon, ADerivedLookAndFeelDrawsItsIconAndStyleAndTheMessageLetsGoOfThem)
{
    OwnMessages laf;
    const int before = laf.icon.getPixelData()->getReferenceCount();
    {
        // Type 7 has no built-in icon, so the red square can only come from the override.
        auto m = std::make_unique<MessageWithIcon> (7, &laf, "Words");
        m->setSize (200, 40);
        EXPECT_GT (laf.icon.getPixelData()->getReferenceCount(), before) << "the message holds the icon";

        const auto image = paintComponent (*m);
        EXPECT_EQ (image.getPixelAt (5, 5), juce::Colours::red);
        const int textStart = test::leftmostPainted (image, { 10, 0, 190, 40 });
        EXPECT_GE (textStart, 10);
        EXPECT_LE (textStart, 13);
        // The built-in message style's text, at alpha 0xcc, would fail this.
        EXPECT_GT (test::maxAlpha (image, { 10, 0, 190, 40 }), 0xf0) << "lime at full alpha";
        m.reset();
    }
    EXPECT_EQ (laf.icon.getPixelData()->getReferenceCount(), before) << "released with the message";
}
} // namespace MessageWithIconTest
