#pragma once

#include "scripting/components/controls/MouseCallbackComponent.h"
#include "scripting/graphics/DrawActions.h"
#include "scripting/components/controls/SharedAnimation.h"
#include "vq_core/notification/broadcasters/SafeChangeListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ovra
{
/** The on-screen component of a script panel. It draws one of three things: the panel's Lottie
    animation while it holds one; else, when the panel paints (a paint routine or a fixed image),
    the list its Graphics object last published, with the layers that carry effects rendered into
    images of their own first; else a plain box with a vertical gradient and a rounded border.
    Mouse handling, the script's mouse callback and the MIDI-learn menu come from the
    MouseCallbackComponent base.

    The recorded list is only copied here, under the handler's hand-over lock: a script publishing
    on its own thread never waits for painting, and painting never waits for a script.

    Created and configured by the panel wrapper, which passes the handler of the panel's Graphics
    object (it must exist then). Message thread only. */
class BorderPanel : public MouseCallbackComponent,
                    public SafeChangeListener,
                    public juce::SettableTooltipClient,
                    public juce::Button::Listener,
                    public DrawActions::Handler::Listener
{
public:
    /** The side of the close button a popup panel shows in its top right corner. */
    static constexpr int closeButtonSize = 24;

    /** How far a popup panel's box keeps from its edges, leaving room for the close button. */
    static constexpr float popupMargin = 12.0f;

    explicit BorderPanel (DrawActions::Handler* handler);
    ~BorderPanel() override;

    // ------------------------------------------------------------------------ set by the wrapper

    juce::Colour colour1 { 0xffffffff };
    juce::Colour colour2 { 0xffffffff };
    juce::Colour borderColour { 0xff000000 };
    SharedAnimation::Ptr animation; ///< held, so a panel that replaces it never deletes it under a paint
    float borderRadius = 0.0f;
    float borderSize = 1.0f;
    bool isUsingCustomPaintRoutine = false;
    bool isPopupPanel = false;

    /** The box the default drawing fills and outlines at the current size; empty when it is not
        drawn (a size that leaves nothing of it). */
    juce::Rectangle<float> getDefaultBoxArea() const;

    juce::ImageButton& getCloseButton() noexcept { return closeButton; }

    /** The image the close button shows (48 x 48, made once). */
    static juce::Image getCloseButtonImage();

    // ------------------------------------------------------------------------ listeners

    /** Repaints the whole panel: the handler published a new list. */
    void newPaintActionsAvailable() override;

    void changeListenerCallback (SafeChangeBroadcaster*) override {}

    /** The close button: the script panel this component shows closes as popup. */
    void buttonClicked (juce::Button*) override;

    // ------------------------------------------------------------------------ juce::Component

    void resized() override;
    void paint (juce::Graphics& g) override;

private:
    void paintDefaultBox (juce::Graphics& g);
    void paintRecordedActions (juce::Graphics& g);

    /** The picture an action with a cached image works on: the parent's pixels under the panel
        for a layer that draws on its parent, else a cleared image of the panel's size. */
    juce::Image createImageFor (const DrawActions::ActionBase& action);

    bool isTakingSnapshot = false;
    juce::ImageButton closeButton;
    juce::WeakReference<DrawActions::Handler> drawHandler;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BorderPanel)
};
} // namespace ovra
