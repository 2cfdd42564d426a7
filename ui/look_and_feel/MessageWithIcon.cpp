/*
 * Shows an icon and a text through two replaceable parts: a set of look-and-feel methods and a
 * text renderer that draws, measures and takes clicks. The constructor chooses both once, so
 * installing another creator later leaves existing messages as they are. Painting runs from paint
 * to paintMessage, which calls back into drawText. That call also records the area that mouseDown
 * needs, so clicks before the first drawing do nothing, and a paintMessage override that bypasses
 * drawText leaves the text unclickable.
 */
#include "ui/look_and_feel/MessageWithIcon.h"

#include "ui/look_and_feel/BuiltInImageData.h"
#include "ui/look_and_feel/BuiltInImages.h"

#include <atomic>
#include <cmath>

namespace ovra
{
void MessageWithIcon::LookAndFeelMethods::paintMessage (MessageWithIcon& message, juce::Graphics& g)
{
    // Through the virtual call, so that a derived look-and-feel's icon is the one drawn.
    const auto image = createIcon (message.getMessageType());
    if (image.isValid() && ! g.isClipEmpty())
        g.drawImageAt (image, 0, 0);

    g.setColour (juce::Colour (0xff999999));
    // The icon is not scaled, so the text starts at its width, capped at the message's width. With
    // a 74 pixel icon, a message 300 wide leaves 226 for the text, and one 50 wide leaves 0 rather
    // than a negative width.
    const int x = juce::jmin (message.getWidth(), image.isValid() ? image.getWidth() : 0);
    message.drawText (g, juce::Rectangle<int> (x, 0, message.getWidth() - x, message.getHeight()).toFloat());
}

MarkdownLayout::StyleData MessageWithIcon::LookAndFeelMethods::getAlertWindowMarkdownStyleData()
{
    MarkdownLayout::StyleData s;
    s.fontSize = 14.0f;
    s.textColour = juce::Colour (0xccffffff);
    return s;
}

juce::Image MessageWithIcon::LookAndFeelMethods::createIcon (int type)
{
    namespace b = builtin_images;
    switch (type)
    {
        case Info: return loadCachedImage (b::messageInfo, b::messageInfoSize);
        case Warning: return loadCachedImage (b::messageWarning, b::messageWarningSize);
        case Question: return loadCachedImage (b::messageQuestion, b::messageQuestionSize);
        case Error: return loadCachedImage (b::messageError, b::messageErrorSize);
        default: return {};
    }
}

juce::String MessageWithIcon::getTypeName (int t)
{
    // Indexed by Type, so the order has to follow the enum. A type outside 0 to 3 gives an empty
    // string.
    static const char* const names[] = { "Info", "Warning", "Question", "Error" };
    return juce::isPositiveAndBelow (t, 4) ? juce::String (names[t]) : juce::String();
}

namespace
{
/** The text as wrapped plain text in the style's font, size and colour. */
struct PlainTextRenderer : MessageWithIcon::TextRenderer
{
    PlainTextRenderer (const juce::String& t, const MarkdownLayout::StyleData& s) : text (t), style (s) {}

    juce::AttributedString layoutFor() const
    {
        juce::AttributedString s;
        s.setWordWrap (juce::AttributedString::byWord);
        s.append (text, style.font.withHeight (MarkdownLayout::StyleData::clampFontSize (style.fontSize)), style.textColour);
        return s;
    }

    void draw (juce::Graphics& g, juce::Rectangle<float> area) override
    {
        if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f || text.isEmpty())
            return;

        juce::TextLayout layout;
        layout.createLayout (layoutFor(), area.getWidth());
        layout.draw (g, area);
    }

    float getHeightFor (float width) override
    {
        // The negated comparison also catches a NaN width, since comparing NaN with anything is
        // false.
        if (! (width > 0.0f) || text.isEmpty())
            return 0.0f;

        juce::TextLayout layout;
        layout.createLayout (layoutFor(), width);
        return layout.getHeight();
    }

    juce::String text;
    MarkdownLayout::StyleData style;
};

// A function-local static is ready at the first call, whatever the order of static initialisation.
// It is atomic because the creator may be set on one thread while a message is built on another.
std::atomic<MessageWithIcon::TextRendererCreator>& textRendererCreator()
{
    static std::atomic<MessageWithIcon::TextRendererCreator> creator { nullptr };
    return creator;
}
} // namespace

void MessageWithIcon::setTextRendererCreator (TextRendererCreator creator) noexcept { textRendererCreator() = creator; }

std::unique_ptr<MessageWithIcon::TextRenderer> MessageWithIcon::createPlainTextRenderer (const juce::String& t,
                                                                                        const MarkdownLayout::StyleData& style)
{
    return std::make_unique<PlainTextRenderer> (t, style);
}

MessageWithIcon::MessageWithIcon (int messageType, juce::LookAndFeel* lookAndFeel, const juce::String& messageText)
    : text (messageText), type (messageType)
{
    // A cast across two unrelated bases: it succeeds only when the object derives from both. A
    // null lookAndFeel gives null here and takes the default as well. The message owns only
    // defaultMethods; the pointer itself never owns.
    lookAndFeelMethods = dynamic_cast<LookAndFeelMethods*> (lookAndFeel);
    if (lookAndFeelMethods == nullptr)
    {
        defaultMethods = std::make_unique<LookAndFeelMethods>();
        lookAndFeelMethods = defaultMethods.get();
    }

    const auto style = lookAndFeelMethods->getAlertWindowMarkdownStyleData();

    // Loaded once into a local, so that the pointer tested is the pointer called. A creator may
    // return null, in which case the plain renderer steps in and renderer is never null
    // afterwards.
    if (auto creator = textRendererCreator().load())
        renderer = creator (text, style);

    if (renderer == nullptr)
        renderer = createPlainTextRenderer (text, style);

    icon = lookAndFeelMethods->createIcon (type);
    setOpaque (false);
}

MessageWithIcon::~MessageWithIcon()
{
    icon = {};
    defaultMethods.reset();
    lookAndFeelMethods = nullptr;
    renderer.reset();
}

const juce::String& MessageWithIcon::getText() const noexcept { return text; }

MessageWithIcon::LookAndFeelMethods& MessageWithIcon::getMethods() noexcept { return *lookAndFeelMethods; }

void MessageWithIcon::paint (juce::Graphics& g) { lookAndFeelMethods->paintMessage (*this, g); }

void MessageWithIcon::drawText (juce::Graphics& g, juce::Rectangle<float> area)
{
    textArea = area;
    renderer->draw (g, area);
}

void MessageWithIcon::mouseDown (const juce::MouseEvent& e)
{
    if (textArea.isEmpty() || ! renderer->clicked (e.position, textArea))
        return;

    // The bottom edge of the text in the message's own coordinates. With the area's top at 0 and a
    // measured height of 120.4, a message 100 high grows to 121.
    const auto needed = textArea.getY() + getTextHeight (textArea.getWidth());

    // The finite test has to come before the conversion, as casting NaN or infinity to int is
    // undefined.
    if (std::isfinite (needed) && needed > (float) getHeight())
        setSize (getWidth(), (int) std::ceil (juce::jmin (needed, 16384.0f)));

    // Needed even when the size stays the same, because the renderer has reported a changed look.
    repaint();
}

float MessageWithIcon::getTextHeight (float width) { return renderer->getHeightFor (width); }
} // namespace ovra
