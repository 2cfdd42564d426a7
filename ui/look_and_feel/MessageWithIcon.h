#pragma once

#include "ui/markdown/MarkdownLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace ovra
{
/** The content of the framework's message and yes/no windows: the icon of the message type at the
    top left and the text to its right. Message thread only. */
class MessageWithIcon : public juce::Component
{
public:
    /** The drawing of a message: a look-and-feel that also derives this draws the messages shown
        with it; any other look-and-feel gets the default below. */
    struct LookAndFeelMethods
    {
        virtual ~LookAndFeelMethods() = default;

        /** The icon of the message's type, drawn in full at (0, 0), then the text in 0xff999999
            from the icon's right edge on. */
        virtual void paintMessage (MessageWithIcon& message, juce::Graphics& g);

        /** The default markdown style with font size 14 and text white at alpha 0xcc. */
        virtual MarkdownLayout::StyleData getAlertWindowMarkdownStyleData();

        /** 0 "Info", 1 "Warning", 2 "Question", 3 "Error": a 74 x 82 icon, decoded once per process;
            the null image for any other type. */
        virtual juce::Image createIcon (int type);
    };

    /** The message types and the names scripts see for them. */
    enum Type
    {
        Info = 0,
        Warning,
        Question,
        Error
    };
    static juce::String getTypeName (int type);

    /** A message of the given type; the drawing comes from lookAndFeel when it derives
        LookAndFeelMethods (it must outlive the message), else from the default. */
    MessageWithIcon (int type, juce::LookAndFeel* lookAndFeel, const juce::String& text);
    ~MessageWithIcon() override;

    void paint (juce::Graphics& g) override;

    /** Hands a click on the text to its renderer; when the text changes, the message grows to the
        height it needs (never shrinks) and paints again. */
    void mouseDown (const juce::MouseEvent& e) override;

    int getMessageType() const noexcept { return type; }
    const juce::Image& getIcon() const noexcept { return icon; }
    const juce::String& getText() const noexcept;

    /** Draws the text into the area, in the style of the message's look-and-feel. */
    void drawText (juce::Graphics& g, juce::Rectangle<float> area);

    /** The height the text needs at a width, for sizing the window around the message. */
    float getTextHeight (float width);

    /** The look-and-feel methods the message draws with. */
    LookAndFeelMethods& getMethods() noexcept;

    /** What draws and measures the text of a message. The default draws it as wrapped plain text
        in the style's font, size and colour; the documentation (docs/, which lies above ui/)
        installs one that renders it as markdown. */
    struct TextRenderer
    {
        virtual ~TextRenderer() = default;
        virtual void draw (juce::Graphics& g, juce::Rectangle<float> area) = 0;
        virtual float getHeightFor (float width) = 0;

        /** A click at the position on the text last drawn into the area; true when the text
            changed how it looks (a listing expanded), so that it is measured and painted again.
            Plain text takes no clicks. */
        virtual bool clicked (juce::Point<float> position, juce::Rectangle<float> area)
        {
            juce::ignoreUnused (position, area);
            return false;
        }
    };

    /** Makes the renderer of a message's text in a style. */
    using TextRendererCreator = std::unique_ptr<TextRenderer> (*) (const juce::String& text, const MarkdownLayout::StyleData& style);

    /** Installs the creator messages made from now on use; null restores the plain text. Called at
        start-up (registerAllModules); any thread. */
    static void setTextRendererCreator (TextRendererCreator creator) noexcept;

    /** The plain renderer, for creators that fall back to it. */
    static std::unique_ptr<TextRenderer> createPlainTextRenderer (const juce::String& text, const MarkdownLayout::StyleData& style);

private:
    // Declared in the reverse of the order the destructor releases them: the icon first, then the
    // look-and-feel interface, then the renderer (the icon may come from the interface).
    std::unique_ptr<TextRenderer> renderer;
    juce::Rectangle<float> textArea; ///< where the text was last drawn
    juce::String text;
    int type;
    LookAndFeelMethods* lookAndFeelMethods = nullptr;
    std::unique_ptr<LookAndFeelMethods> defaultMethods;
    juce::Image icon;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MessageWithIcon)
};
} // namespace ovra
