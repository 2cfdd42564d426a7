/*
 * Previews Lottie animations and converts them between compressed text and JSON. Loading decodes
 * the clipboard, puts the formatted JSON into the editor and hands the decoded text to the
 * preview; rendering packs the editor's JSON and puts the result back into the editor. Two timers
 * run while playing: the preview's own advances the frames, the outer component's moves the slider
 * after it. The play button's toggle state decides whether they run, so both clicks and slider
 * moves go through it.
 */
#include "ui/floating_tiles/panels/RLottieDevComponent.h"

#include "codec/zstd/Base64ZstdString.h"
#include "vq_core/main/MainController.h"
#include "vq_core/notification/text/BoundedJson.h"
#include "vq_core/util/ModalDialogs.h"

#include <cmath>

namespace ovra
{
//==============================================================================
RLottieComponent::RLottieComponent (juce::WeakReference<RLottieManager> m) : manager (std::move (m))
{
    // JUCE does not paint what lies behind an opaque component, so paint() starts by filling the
    // whole area.
    setOpaque (true);
}

RLottieComponent::~RLottieComponent() { stopTimer(); }

juce::Result RLottieComponent::loadAnimation (const juce::String& data)
{
    juce::String json;
    const auto r = decodeBase64ZstdString (data, json);
    // The animation is replaced even when decoding failed, then with whatever text the decoder
    // left in json; the caller learns of the failure from the result.
    setAnimation (std::make_unique<RLottieAnimation> (manager.get(), json));
    return r;
}

void RLottieComponent::setAnimation (std::unique_ptr<RLottieAnimation> next)
{
    animation = std::move (next);

    if (animation != nullptr)
        animation->setScaleFactor (2.0f);

    currentFrame = 0;
    // Hands the new animation the present size, which it would otherwise get at the next resize.
    resized();
    repaint();
}

void RLottieComponent::startPlaying()
{
    // A frame rate of 0 starts no timer and is kept out of the division. The interval is cut to
    // whole milliseconds, 16 for 60 frames a second, and held at 1 or more for very high rates.
    if (animation != nullptr && animation->getFrameRate() > 0.0)
        startTimer (juce::jmax (1, (int) (1000.0 / animation->getFrameRate())));
}

void RLottieComponent::setFrame (int frame)
{
    // Just stores the number; the animation itself is moved to the frame in paint().
    currentFrame = frame;
    repaint();
}

double RLottieComponent::getNormalisedPosition() const
{
    if (animation == nullptr || animation->getNumFrames() <= 0)
        return 0.0;

    // Frame 30 of 120 gives 0.25.
    return (double) currentFrame / (double) animation->getNumFrames();
}

void RLottieComponent::setNormalisedPosition (double position)
{
    // NaN would pass through jlimit() and has no whole number to round to. Infinity is ignored as
    // well, while a finite 1.7 is clamped to 1.
    if (animation == nullptr || ! std::isfinite (position))
        return;

    setFrame (juce::roundToInt ((double) animation->getNumFrames() * juce::jlimit (0.0, 1.0, position)));
}

void RLottieComponent::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);

    if (animation != nullptr)
    {
        // Several frame changes between two repaints cost one rendering, of the latest frame.
        animation->setFrame (currentFrame);
        animation->render (g);
    }
}

void RLottieComponent::resized()
{
    if (animation != nullptr)
        animation->setSize (getWidth(), getHeight());
}

void RLottieComponent::timerCallback()
{
    // The frame count is a divisor below, so 0 must not get through. With 120 frames, 119 is
    // followed by 0.
    if (animation != nullptr && animation->getNumFrames() > 0)
    {
        currentFrame = (currentFrame + 1) % animation->getNumFrames();
        repaint();
    }
}

//==============================================================================
RLottieDevComponent::RLottieDevComponent (juce::WeakReference<RLottieManager> m)
    : manager (m), preview (m)
{
    setLookAndFeel (&lookAndFeel);
    // The click flips the state before onClick runs, so playStateChanged() reads the new state.
    playButton.setClickingTogglesState (true);

    for (juce::Component* c : std::initializer_list<juce::Component*> { &preview, &editor, &loadButton, &applyButton,
                                                                        &playButton, &timeline, &renderButton })
        addAndMakeVisible (c);

    // Without a player there is nothing to work on: only its error text shows.
    if (getErrorText().isNotEmpty())
        for (auto* c : getChildren())
            c->setVisible (false);

    timeline.setColour (juce::Slider::thumbColourId, juce::Colour (0xff00cd70));
    editor.setColour (juce::CodeEditorComponent::backgroundColourId, juce::Colour (0xff222222));

    loadButton.onClick = [this] { loadFromClipboard(); };
    renderButton.onClick = [this] { renderToCompressedText(); };
    playButton.onClick = [this] { playStateChanged(); };

    timeline.setSliderStyle (juce::Slider::LinearBar);
    timeline.onValueChange = [this] { timelineMoved(); };
    // The same 0 to 1 scale as the preview's normalised position, so values pass between the two
    // unconverted.
    timeline.setRange (0.0, 1.0, 0.001);
    timeline.setTextBoxStyle (juce::Slider::TextBoxBelow, true, 0, 0);

    // Calls resized(), which lays out the children added above.
    setSize (800, 600);
}

RLottieDevComponent::~RLottieDevComponent()
{
    // The look-and-feel is a member and must no longer be in use when it is destroyed.
    setLookAndFeel (nullptr);
    stopTimer();
}

juce::String RLottieDevComponent::getErrorText() const
{
    auto* m = manager.get();
    // A manager that is gone counts as no error.
    return m != nullptr ? m->getErrorText() : juce::String();
}

void RLottieDevComponent::loadFromClipboard()
{
    juce::String json;

    if (const auto r = decodeBase64ZstdString (juce::SystemClipboard::getTextFromClipboard(), json); r.failed())
    {
        // Text that claims too much or does not decompress: an empty preview, the editor kept.
        preview.setAnimation (std::make_unique<RLottieAnimation> (manager.get(), juce::String()));
        showMessageWindow ("Can't load the animation", r.getErrorMessage(), 3);
        return;
    }

    juce::var parsed;

    // A parse that succeeds but yields a void value has no error text, so it gets a message of its
    // own. In both cases the editor keeps its content.
    if (const auto r = BoundedJson::parse (json, parsed); r.failed() || parsed.isVoid())
        showMessageWindow ("Can't load the animation",
                           r.failed() ? r.getErrorMessage() : juce::String ("The clipboard holds no animation"), 3);
    else
        document.replaceAllContent (BoundedJson::toString (parsed, false, 15));

    // Reached after a parse failure too: the preview gets the decoded text itself, not the
    // formatted copy in the editor.
    preview.setAnimation (std::make_unique<RLottieAnimation> (manager.get(), json));
    preview.setFrame (0);
}

void RLottieDevComponent::renderToCompressedText()
{
    juce::var parsed;

    // Parsing first keeps text that is not JSON from being packed.
    if (const auto r = BoundedJson::parse (document.getAllContent(), parsed); r.failed() || parsed.isVoid())
    {
        showMessageWindow ("Can't compress the animation",
                           r.failed() ? r.getErrorMessage() : juce::String ("The editor holds no animation"), 3);
        return;
    }

    const auto packed = encodeBase64ZstdString (BoundedJson::toString (parsed, true, 15));

    // An empty result leaves the JSON in the editor; otherwise the packed text takes its place.
    if (packed.isNotEmpty())
        document.replaceAllContent (packed);
}

void RLottieDevComponent::playStateChanged()
{
    const bool on = playButton.getToggleState();
    timeline.setEnabled (! on);

    if (on)
    {
        // Moves the slider 20 times a second, whatever the animation's frame rate.
        startTimer (50);
        preview.startPlaying();
        playButton.setButtonText ("STOP");
    }
    else
    {
        stopTimer();
        preview.stopPlaying();
        playButton.setButtonText ("PLAY");
    }
}

void RLottieDevComponent::timelineMoved()
{
    // Moving the slider takes over from playing; the toggle's own action stops the timers.
    playButton.setToggleState (false, juce::sendNotificationSync);

    // The toggle's action has already run by now, so no playing timer moves on from the frame set
    // here. Slider value 0.5 with 120 frames shows frame 60.
    if (auto* a = preview.getAnimation())
        preview.setFrame (juce::roundToInt (timeline.getValue() * (double) a->getNumFrames()));
}

void RLottieDevComponent::timerCallback()
{
    // Without dontSendNotification this would call timelineMoved(), which switches playing off at
    // the first tick.
    if (playButton.getToggleState())
        timeline.setValue (preview.getNormalisedPosition(), juce::dontSendNotification);
}

void RLottieDevComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff333333));

    if (const auto error = getErrorText(); error.isNotEmpty())
    {
        g.setColour (juce::Colours::white);
        g.setFont (juce::Font (15.0f));
        g.drawText (error, getLocalBounds().reduced (10), juce::Justification::centred);
    }
}

void RLottieDevComponent::resized()
{
    auto area = getLocalBounds();
    // At 800 by 600 the editor takes the lower 200 pixels; the control row and the preview share
    // the 400 above.
    editor.setBounds (area.removeFromBottom (area.getHeight() / 3));

    auto row = area.removeFromBottom (juce::jmin (controlRowHeight, area.getHeight()));
    preview.setBounds (area);

    // Four buttons of at most a sixth each leave the slider a third of the row or more: at a width
    // of 300 the buttons get 50 each and the slider 100.
    const int buttonWidth = juce::jmin (80, row.getWidth() / 6);
    loadButton.setBounds (row.removeFromLeft (buttonWidth));
    applyButton.setBounds (row.removeFromLeft (buttonWidth));
    playButton.setBounds (row.removeFromLeft (buttonWidth));
    renderButton.setBounds (row.removeFromRight (buttonWidth));
    timeline.setBounds (row);
}

//==============================================================================
namespace
{
juce::WeakReference<RLottieManager> managerOf (MainController* mc)
{
    // Without a controller the reference is empty, which getErrorText() reads as no error.
    return mc != nullptr ? getRLottieManager (*mc) : juce::WeakReference<RLottieManager>();
}
} // namespace

// The base is constructed before devComponent, so getMainController() can be asked in the
// initialiser list.
RLottieFloatingTile::RLottieFloatingTile (FloatingTile* parent)
    : FloatingTileContent (parent), devComponent (managerOf (getMainController()))
{
    addAndMakeVisible (devComponent);
}

void RLottieFloatingTile::resized() { devComponent.setBounds (0, 0, getWidth(), getHeight()); }
} // namespace ovra
