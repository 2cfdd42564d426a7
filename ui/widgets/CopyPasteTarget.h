#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ovra
{
/** Mix-in of components that take part in copy and paste (the table editor, the script code
    editor). A target becomes the selected one when it takes the copy-paste focus: the
    process-wide handler function names the handler responsible for its component, the handler
    keeps it, and the target paints a thin outline until the handler moves on to another target.

    Message thread only. */
class CopyPasteTarget
{
public:
    /** Keeps the selected target of one window (the frontend editor, a floating tile) and routes
        copy and paste to it. Registering a new target deselects the previous one. */
    class Handler
    {
    public:
        virtual ~Handler();

        /** Deselects the current target (which repaints) and keeps the new one (may be null). */
        virtual void setCopyPasteTarget (CopyPasteTarget* newTarget);

        CopyPasteTarget* getCurrentCopyPasteTarget() const noexcept { return current.get(); }

    private:
        juce::WeakReference<CopyPasteTarget> current;
    };

    /** Answers the handler responsible for a component, or null. */
    using HandlerFunction = std::function<Handler* (juce::Component*)>;

    /** Sets the process-wide handler function (an empty function switches copy and paste
        focus off). Message thread. */
    static void setHandlerFunction (HandlerFunction f);

    CopyPasteTarget();
    virtual ~CopyPasteTarget();

    /** The name of the data ("Table Data"). */
    virtual juce::String getCopyTypeName() const = 0;
    virtual void copyToClipboard() = 0;
    virtual void pasteFromClipboard() = 0;

    /** When the handler function is set and this target is a component: asks for the handler of
        the component and, when there is one, registers with it, sets the selected flag and
        repaints the component. */
    void takeCopyPasteFocus();

    /** When selected and a component: the outline of the component's local bounds, thickness 1,
        in 0x4c90ffb1. Called from paintOverChildren. */
    void paintOutlineIfSelected (juce::Graphics& g);

    bool isSelectedCopyPasteTarget() const noexcept { return selected; }

    /** Clears the selected flag and repaints the component. */
    void deselectCopyPasteTarget();

    static constexpr juce::uint32 outlineColour = 0x4c90ffb1;

private:
    bool selected = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (CopyPasteTarget)
    JUCE_DECLARE_NON_COPYABLE (CopyPasteTarget)
};
} // namespace ovra
