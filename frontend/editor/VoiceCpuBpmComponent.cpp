/*
 * Draws a small status strip with a panic button, a MIDI light and readouts for voices, tempo and
 * CPU load. A timer polls the watched main controllers, adds up their load and voice counts, and
 * takes tempo and MIDI activity from the first of them. Preload and logging callbacks only set
 * flags and ask for a repaint; the paint methods and the timer then act on those flags. While
 * samples preload, a progress message covers the whole strip and polling does nothing. Controllers
 * are held by references that become null, so dead ones are dropped before the list is used.
 */
#include "frontend/editor/VoiceCpuBpmComponent.h"

#include "vq_core/fonts/EmbeddedFonts.h"
#include "vq_core/synth/ModulatorSynth.h"
#include "vq_core/synth/ModulatorSynthChain.h"
#include "vq_core/threading/KillStateHandler.h"
#include "vq_core/tree/ProcessorIterator.h"

namespace ovra
{

namespace
{
const juce::Colour midiSeenColour { 0xff90ffb1 };
const juce::Colour midiIdleColour { juce::Colours::white.withAlpha ((juce::uint8) 0x99) };

// Even-odd filling makes the layers alternate: the inner ellipse cuts a hole that leaves a ring
// 1.5 units wide, and the rectangle inside that hole is a third layer, so it is filled again. The
// rotation is about the centre (6, 6), which leaves the ring unchanged and tilts only the
// rectangle by 45 degrees.
juce::Path makePanicShape()
{
    // A ring with a cross: "stop everything".
    juce::Path p;
    p.addEllipse (0.0f, 0.0f, 12.0f, 12.0f);
    p.setUsingNonZeroWinding (false);
    p.addEllipse (1.5f, 1.5f, 9.0f, 9.0f);
    p.addRectangle (5.25f, 2.5f, 1.5f, 7.0f);
    p.applyTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::pi * 0.25f, 6.0f, 6.0f));
    return p;
}

juce::Path makeLightShape()
{
    juce::Path p;
    p.addEllipse (0.0f, 0.0f, 12.0f, 12.0f);
    return p;
}
} // namespace

VoiceCpuBpmComponent::VoiceCpuBpmComponent (MainController* mc)
    : ControlledObject (mc),
      PreloadListener (mc->getSampleManager()),
      ownController (mc)
{
    panicButton = std::make_unique<juce::ShapeButton> ("Panic", juce::Colours::white.withAlpha (0.6f),
                                                      juce::Colours::white, juce::Colours::white);
    panicButton->setShape (makePanicShape(), false, true, false);
    panicButton->setTooltip ("All notes off");
    panicButton->addListener (this);

    midiLight = std::make_unique<juce::ShapeButton> ("MIDI", midiIdleColour, midiIdleColour, midiIdleColour);
    midiLight->setShape (makeLightShape(), false, true, false);
    // The light only indicates, so clicks on it must not be taken as button presses.
    midiLight->setInterceptsMouseClicks (false, false);

    voiceLabel = std::make_unique<juce::Label> ("Voices", "0");
    tempoLabel = std::make_unique<juce::Label> ("BPM", "120");
    cpuMeter = std::make_unique<VuMeter> (0.0f, 0.0f);

    for (auto* l : { voiceLabel.get(), tempoLabel.get() })
    {
        l->setFont (EmbeddedFonts::getFont (EmbeddedFonts::Face::OxygenRegular, 12.0f));
        l->setColour (juce::Label::textColourId, juce::Colours::white);
        l->setJustificationType (juce::Justification::centred);
        // Without a border the whole 30 by 14 pixels are left for the text.
        l->setBorderSize ({});
    }

    addAndMakeVisible (*panicButton);
    addAndMakeVisible (*midiLight);
    addAndMakeVisible (*voiceLabel);
    addAndMakeVisible (*tempoLabel);
    addAndMakeVisible (*cpuMeter);

    panicButton->setBounds (0, 0, 12, 12);
    midiLight->setBounds (0, 14, 12, 12);
    voiceLabel->setBounds (17, 13, 30, 14);
    tempoLabel->setBounds (48, 13, 30, 14);
    cpuMeter->setBounds (79, 13, 30, 14);

    // The meter's right and bottom edges set this size: 79 + 30 = 109 and 13 + 14 = 27.
    setSize (109, 27);

    watched.add (mc);
    mc->getSampleManager().addPreloadListener (this);
    getDebugLogger (*mc).addListener (this);
    // The callbacks report changes only, so the states already in force have to be read once here.
    isLogging = getDebugLogger (*mc).isLogging();
    isPreloading = mc->getSampleManager().isPreloading();

    startTimer (isPreloading ? preloadInterval : idleInterval);
}

VoiceCpuBpmComponent::~VoiceCpuBpmComponent()
{
    // A tick uses the child components, so the timer stops before they are deleted.
    stopTimer();

    // The logger is reached through the controller, which may be gone before this component.
    if (auto* mc = ownController.get())
        getDebugLogger (*mc).removeListener (this);

    panicButton->removeListener (this);
    panicButton = nullptr;
    midiLight = nullptr;
    voiceLabel = nullptr;
    tempoLabel = nullptr;
    cpuMeter = nullptr;
    watched.clear();
}

void VoiceCpuBpmComponent::addMainController (MainController* other)
{
    // A controller listed twice would have its load and voices counted twice.
    if (other != nullptr && ! watched.contains (other))
        watched.add (other);
}

void VoiceCpuBpmComponent::removeDeadControllers()
{
    watched.removeIf ([] (const juce::WeakReference<MainController>& r) { return r.get() == nullptr; });
}

// Starting a running timer again just changes its interval.
void VoiceCpuBpmComponent::preloadStateChanged (bool isPreloadingNow)
{
    isPreloading = isPreloadingNow;
    startTimer (isPreloading ? preloadInterval : idleInterval);
    repaint();
}

void VoiceCpuBpmComponent::loggingStarted()
{
    isLogging = true;
    repaint();
}

void VoiceCpuBpmComponent::loggingStopped()
{
    isLogging = false;
    repaint();
}

void VoiceCpuBpmComponent::buttonClicked (juce::Button* b)
{
    if (b != panicButton.get())
        return;

    removeDeadControllers();

    for (auto& ref : watched)
    {
        auto* mc = ref.get();

        if (mc == nullptr || mc->getMainSynthChain() == nullptr)
            continue;

        // The function captures nothing, so it does not depend on this component still existing
        // when it runs. It resets the voices of every synth the iterator finds from the main
        // chain.
        mc->getKillStateHandler().killVoicesAndCall (
            mc->getMainSynthChain(),
            [] (SuspendableProcessor* p)
            {
                Processor::Iterator<ModulatorSynth> it (dynamic_cast<Processor*> (p));

                while (auto* synth = it.getNextProcessor())
                    synth->resetAllVoices();

                return SafeFunctionCall::Done;
            },
            MainController::KillStateHandler::SampleLoadingThread);
    }
}

void VoiceCpuBpmComponent::timerCallback()
{
    // The readouts keep their last values until preloading ends.
    if (isPreloading)
        return;

    const auto background = findColour (juce::Slider::backgroundColourId);
    cpuMeter->ledColour = background;
    voiceLabel->setColour (juce::Label::backgroundColourId, background);

    removeDeadControllers();

    float cpu = 0.0f;
    int voices = 0;

    for (auto& ref : watched)
    {
        if (auto* mc = ref.get())
        {
            cpu += mc->getCpuUsage();
            voices += mc->getNumActiveVoices();
        }
    }

    summedCpu = cpu;
    // The load is summed in percent and the meter takes a fraction: controllers at 30 and 25 give
    // 0.55. The sum is not limited, so two at 70 pass 1.4.
    cpuMeter->setPeak (cpu / 100.0f, 0.0f);
    voiceLabel->setText (juce::String (voices), juce::dontSendNotification);

    // If the first controller has died, the next one in the list has moved up and supplies tempo
    // and MIDI state.
    if (auto* first = watched.isEmpty() ? nullptr : watched.getReference (0).get())
    {
        const double hostTempo = first->getHostBpm();
        // A host tempo of zero or below shows as 120; 127.6 shows as 128.
        const double tempo = hostTempo > 0.0 ? hostTempo : 120.0;
        tempoLabel->setText (juce::String (juce::roundToInt (tempo)), juce::dontSendNotification);

        midiLightColour = first->checkAndResetMidiInputFlag() ? midiSeenColour : midiIdleColour;
        midiLight->setColours (midiLightColour, midiLightColour, midiLightColour);
        midiLight->repaint();
    }

    repaint();
}

void VoiceCpuBpmComponent::paint (juce::Graphics& g)
{
    // The preload message drawn over the children fills the whole area, so anything painted here
    // would be hidden.
    if (isPreloading)
        return;

    if (isOpaque())
        g.fillAll (getLookAndFeel().findColour (juce::Slider::backgroundColourId));

    if (isLogging)
    {
        g.setColour (juce::Colour (0xffff0000).withAlpha ((juce::uint8) 0x4c));
        g.fillRoundedRectangle (getLocalBounds().toFloat(), 2.0f);
    }

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x66));
    g.setFont (EmbeddedFonts::getFont (EmbeddedFonts::Face::OxygenBold, 10.0f));
    g.drawText ("Voices", 18, 1, 50, 11, juce::Justification::centredLeft, false);
    g.drawText ("BPM", 42, 1, 30, 11, juce::Justification::centredRight, false);
    g.drawText ("CPU", 74, 1, 30, 11, juce::Justification::centredRight, false);
}

// Runs after the children have painted, which lets the preload message hide them and the CPU
// figure lie on top of the meter.
void VoiceCpuBpmComponent::paintOverChildren (juce::Graphics& g)
{
    if (isPreloading)
    {
        g.fillAll (juce::Colour (0xff515151));
        g.setColour (juce::Colour (0xff444444));
        g.drawRect (getLocalBounds(), 1);

        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xb3));
        g.setFont (EmbeddedFonts::getFont (EmbeddedFonts::Face::OxygenRegular, 13.0f));

        auto* mc = ownController.get();
        auto text = mc != nullptr ? mc->getSampleManager().getCurrentPreloadMessage() : juce::String();

        // Used when the sample manager gives no message of its own; a progress of 0.426 reads
        // "Preloading: 43%".
        if (text.isEmpty() && mc != nullptr)
            text = "Preloading: " + juce::String (juce::roundToInt (mc->getSampleManager().getPreloadProgress() * 100.0)) + "%";

        g.drawText (text, getLocalBounds(), juce::Justification::centred, true);
        return;
    }

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xb3));
    g.setFont (EmbeddedFonts::getFont (EmbeddedFonts::Face::OxygenRegular, 10.0f));
    g.drawText (juce::String (summedCpu, 1) + "%", cpuMeter->getBounds(), juce::Justification::centred, false);
}

} // namespace ovra
