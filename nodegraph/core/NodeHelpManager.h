#pragma once

#include "nodegraph/core/NodeBase.h"
#include "vq_core/data/ControlledObject.h"
#include "vq_core/notification/valuetree/PropertyListener.h"

#include <memory>

namespace ovra
{
class MarkdownRenderer;
}

namespace vennet
{
/** A node's comment: the markdown of its "Comment", rendered in the node's colour at the width of
    "CommentWidth", with the size the editor lays out beside the node. It follows the three
    properties asynchronously (their current values arrive once after construction) and tells the
    editor components that show the comment when its size or look changed. Owned by its node.

    Message thread: the property deliveries, the listeners and the renderer; the audio thread never
    touches it. Built and destroyed with its node, on whichever thread that happens. */
class NodeBase::HelpManager : public ovra::ControlledObject
{
public:
    /** An editor component that shows a comment. */
    class Listener
    {
    public:
        virtual ~Listener();

        /** The comment's extent changed (its width plus 30 and its height). */
        virtual void onHelpResized (float width, float height) = 0;

        /** The comment must be drawn again (its colour changed). */
        virtual void onHelpRepaint() = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    static constexpr juce::uint32 defaultCommentColour = 0xff90ffb1;
    static constexpr float defaultCommentWidth = 300.0f;
    static constexpr float commentFontSize = 15.0f;
    /** Widest comment rendered: a wider "CommentWidth" (or one that is not a finite number) keeps
        the width it had. */
    static constexpr float maxCommentWidth = 10000.0f;
    /** The most characters of a comment the canvas shows (the stored comment keeps them all). */
    static constexpr int maxShownCommentLength = 20000;

    HelpManager (NodeBase& node, juce::ValueTree nodeTree);
    ~HelpManager() override;

    /** Stores the listener once and tells it the current extent (width + 30, height + 20). */
    void addHelpListener (Listener* l);
    void removeHelpListener (Listener* l);

    float getCommentWidth() const noexcept { return commentWidth; }
    float getCommentHeight() const noexcept { return commentHeight; }
    juce::Colour getCommentColour() const noexcept { return juce::Colour (commentColour); }
    juce::String getHelpText() const { return helpText; }

    /** The rendered comment, null without one; the editor draws it beside the node. */
    ovra::MarkdownRenderer* getRenderer() const noexcept { return renderer.get(); }

    /** A "NodeColour" value as ARGB: an integer's low 32 bits; text after "0x" as one hexadecimal
        number (other characters skipped), other text as a decimal integer; anything else 0. */
    static juce::uint32 colourFromVar (const juce::var& value);

    /** The first opaque-enough "NodeColour" (above 0x00ffffff) of the tree or its enclosing trees,
        stopping below the topmost tree (the network's, never examined); 0 when there is none. */
    static juce::uint32 readColour (const juce::ValueTree& nodeTree);

private:
    void propertyChanged (const juce::Identifier& id, const juce::var& value);
    void rebuild();

    template <typename Call>
    void callListeners (Call&& call);

    juce::String helpText;
    juce::uint32 commentColour = defaultCommentColour;
    float commentWidth = defaultCommentWidth;
    float commentHeight = 0.0f;
    juce::Array<juce::WeakReference<Listener>> helpListeners;
    std::unique_ptr<ovra::MarkdownRenderer> renderer;
    ovra::valuetree::PropertyListener propertyListener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HelpManager)
};
} // namespace vennet
