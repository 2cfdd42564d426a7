#pragma once

#include "ui/code/JavascriptTokeniser.h"
#include "ui/floating_tiles/FloatingTileContent.h"
#include "ui/look_and_feel/VqPropertyPanelLookAndFeel.h"
#include "ui/lottie/RLottieManager.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace ovra
{
/** Plays one animation on black: renders it at twice its size and steps one frame per timer tick
    at the animation's frame rate. Animation data in either text form (JSON or its compressed
    form). Message thread only. */
class RLottieComponent : public juce::Component,
                         public juce::Timer
{
public:
    explicit RLottieComponent (juce::WeakReference<RLottieManager> manager);
    ~RLottieComponent() override;

    /** Replaces the animation by one made from the data's JSON text; data that does not decode
        gives an empty animation and the reason. */
    juce::Result loadAnimation (const juce::String& data);

    /** Replaces the animation by one made from JSON text already decoded. */
    void setAnimation (std::unique_ptr<RLottieAnimation> next);

    RLottieAnimation* getAnimation() const noexcept { return animation.get(); }
    RLottieManager* getManager() const { return manager.get(); }

    /** Starts the timer at the animation's frame rate; nothing without a frame rate. */
    void startPlaying();
    void stopPlaying() { stopTimer(); }

    int getCurrentFrame() const noexcept { return currentFrame; }
    void setFrame (int frame);

    /** The current frame over the number of frames (0 without frames). */
    double getNormalisedPosition() const;
    void setNormalisedPosition (double position);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

private:
    juce::Colour backgroundColour { 0xff000000 };
    int currentFrame = 0;
    std::unique_ptr<RLottieAnimation> animation;
    juce::WeakReference<RLottieManager> manager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RLottieComponent)
};

/** A workbench for animations: the preview above a JSON editor, "LOAD" (the clipboard's animation,
    in either text form), "RENDER" (the edited JSON packed into the compressed form), "PLAY" /
    "STOP" and the "TIMELINE" slider. Without a player only the player's error text shows. Text
    that does not decode (or decodes to no JSON) leaves the editor as it is and says why in a
    message window. Message thread only. */
class RLottieDevComponent : public juce::Component,
                            public juce::Timer
{
public:
    explicit RLottieDevComponent (juce::WeakReference<RLottieManager> manager);
    ~RLottieDevComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    /** The button actions, as their clicks run them. */
    void loadFromClipboard();
    void renderToCompressedText();

    RLottieComponent& getPreview() noexcept { return preview; }
    juce::CodeDocument& getDocument() noexcept { return document; }
    juce::CodeEditorComponent& getEditor() noexcept { return editor; }
    juce::TextButton& getLoadButton() noexcept { return loadButton; }
    juce::TextButton& getApplyButton() noexcept { return applyButton; }
    juce::TextButton& getPlayButton() noexcept { return playButton; }
    juce::TextButton& getRenderButton() noexcept { return renderButton; }
    juce::Slider& getTimeline() noexcept { return timeline; }

    /** The height of the row of buttons and slider. */
    static constexpr int controlRowHeight = 28;

private:
    void playStateChanged();
    void timelineMoved();
    juce::String getErrorText() const;

    juce::WeakReference<RLottieManager> manager;
    RLottieComponent preview;
    VqPropertyPanelLookAndFeel lookAndFeel;
    juce::CodeDocument document;
    JavascriptTokeniser tokeniser;
    juce::CodeEditorComponent editor { document, &tokeniser };
    juce::TextButton loadButton { "LOAD" };
    juce::TextButton applyButton { "APPLY" };
    juce::Slider timeline { "TIMELINE" };
    juce::TextButton playButton { "PLAY" };
    juce::TextButton renderButton { "RENDER" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RLottieDevComponent)
};

/** The panel "RLottieDevPanel": the development component over the whole panel, with the main
    controller's player. */
class RLottieFloatingTile : public juce::Component,
                            public FloatingTileContent
{
public:
    explicit RLottieFloatingTile (FloatingTile* parent);

    static juce::Identifier getPanelId() { return "RLottieDevPanel"; }
    juce::Identifier getTypeId() const override { return getPanelId(); }

    RLottieDevComponent& getDevComponent() noexcept { return devComponent; }

    void resized() override;

private:
    RLottieDevComponent devComponent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RLottieFloatingTile)
};
} // namespace ovra
