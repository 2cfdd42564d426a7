#pragma once

#include "ui/markdown/MarkdownLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace ovra
{
class MarkdownRenderer;

/** A small "?" button that a dialog or panel attaches to one of its controls: a click shows the
    button's markdown help text in a call-out box beside it, a second click closes it.

    Once attached, the button is a child of the control's parent and belongs to the control: it
    follows the control's place and visibility and deletes itself when the control is deleted
    (so whoever attaches it must not delete it as well). Message thread only. */
class MarkdownHelpButton : public juce::ShapeButton,
                           public juce::Button::Listener,
                           public juce::ComponentListener
{
public:
    /** Where the button sits relative to its owner's bounds (x, y, w, h in the owner's parent;
        integer division toward zero). */
    enum AttachmentType
    {
        CentredOnOwner = 0, ///< (x + (w - 16) / 2, y + (h - 16) / 2)
        InsideLeft,         ///< x + 2, or x + (w - 16) / 2 when w < 20; centred vertically
        InsideRight,        ///< x + w - 18, or x + (w - 16) / 2 when w < 20; centred vertically
        AboveTopRight,      ///< (x + w - 16, y - 16)
        LeftOfOwner,        ///< (x - 20, y + 2)
        numAttachmentTypes
    };

    /** The help text rendered once into a picture, shown with a 20-pixel margin on the help
        background; a click into it closes the call-out box it is shown in. */
    class MarkdownHelp : public juce::Component
    {
    public:
        /** Lays the renderer out at the line width (held to 1 .. maxImageSide) and draws it into an
            image of that width by the laid-out height; a text taller than maxImageHeight is cut
            there (a picture of the whole of a huge text would cost gigabytes). The component is
            the image's size plus twice the margin. A null renderer gives an empty picture. */
        MarkdownHelp (MarkdownRenderer* renderer, int lineWidth);

        void paint (juce::Graphics& g) override;

        /** On the expand button of a collapsed listing the listing expands and the picture is
            drawn again at its new height; anywhere else the call-out box closes. */
        void mouseDown (const juce::MouseEvent& e) override;

        static constexpr int margin = 20;
        static constexpr int maxImageHeight = 16384;
        static constexpr int maxImageSide = 16384;
        static constexpr juce::uint32 backgroundColour = 0xff333333;

        /** The rendered text (ARGB); null when the text has no height. */
        juce::Image img;

        /** The laid-out height of the text, before the cut. */
        float textHeight = 0.0f;

    private:
        void render();

        juce::WeakReference<MarkdownRenderer> renderer;
        int width = 1;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MarkdownHelp)
    };

    /** The help icon in white (alpha 0xB3, white when over or down), 16 x 16, not focusable; it
        listens to its own clicks. No text yet: clicks do nothing until setHelpText. */
    MarkdownHelpButton();

    /** Stops listening to the owner. An open popup stays until it is closed: it owns its picture. */
    ~MarkdownHelpButton() override;

    /** Makes a button, attaches it AboveTopRight of the component, sets the help text and a popup
        width of 400. The button deletes itself with the component. */
    static MarkdownHelpButton* createAndAttachToComponent (juce::Component* component, const juce::String& markdownText);

    /** Stops following the previous owner and follows this one (null for none): the button becomes
        a visible child of the owner's parent in front of the others (when it has one), as visible
        as the owner, and is placed at once. An attachment outside AttachmentType leaves the
        button where it is. */
    void attachTo (juce::Component* componentToAttachTo, int attachmentType);

    /** Gives the button its markdown text: the renderer is made on the first call, takes the text,
        keeps one base image provider however often this is called, and is given the button's
        style. */
    void setHelpText (const juce::String& markdownText);

    /** The size of the help text (defaultFontSize at first); a size that is not finite is
        ignored. Shows from the next popup on. */
    void setFontSize (float newSize);
    float getFontSize() const noexcept { return fontSize; }

    /** The line width of the help text in pixels (400 by default). */
    void setPopupWidth (int newWidth) noexcept { popupWidth = newWidth; }
    int getPopupWidth() const noexcept { return popupWidth; }

    /** When false (the default) the call-out box takes the keyboard focus, so that Escape closes
        it. */
    void setIgnoreKeyStrokes (bool shouldIgnore) noexcept { ignoreKeyStrokes = shouldIgnore; }

    /** Without a text nothing happens; while this button's popup shows it is closed; otherwise a
        new MarkdownHelp of the current text is shown in a call-out box pointing at the button in
        its top-level component (inside a viewport of maxPopupHeight, scrolling vertically, when
        it is taller than that). */
    void buttonClicked (juce::Button* b) override;

    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
    void componentVisibilityChanged (juce::Component& component) override;

    /** Removes the button from its parent and deletes it. */
    void componentBeingDeleted (juce::Component& component) override;

    MarkdownRenderer* getRenderer() const noexcept { return renderer.get(); }
    juce::CallOutBox* getCurrentPopup() const noexcept { return currentPopup.getComponent(); }
    juce::Component* getOwner() const noexcept { return owner.getComponent(); }
    int getAttachment() const noexcept { return attachment; }
    /** The button's style at its defaults; the renderer gets a copy at the button's font size. */
    const MarkdownLayout::StyleData& getStyleData() const noexcept { return styleData; }

    /** Where the button's top-left corner goes for an owner's bounds; false for an attachment
        outside AttachmentType. */
    static bool getTopLeftFor (int attachmentType, juce::Rectangle<int> ownerBounds, juce::Point<int>& topLeft) noexcept;

    /** The "?" in a ring, in a 24 x 24 box. */
    static juce::Path createHelpIcon();

    static constexpr int buttonSize = 16;
    static constexpr int maxPopupHeight = 700;
    static constexpr int defaultPopupWidth = 400;
    static constexpr float defaultFontSize = 17.0f;

private:
    void createRenderer();
    void updatePosition();
    MarkdownLayout::StyleData getTextStyle() const;

    MarkdownLayout::StyleData styleData;
    bool ignoreKeyStrokes = false;
    float fontSize = defaultFontSize;
    std::unique_ptr<MarkdownRenderer> renderer;
    int popupWidth = defaultPopupWidth;
    juce::Component::SafePointer<juce::CallOutBox> currentPopup;
    juce::Component::SafePointer<juce::Component> owner;
    int attachment = CentredOnOwner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MarkdownHelpButton)
};
} // namespace ovra
