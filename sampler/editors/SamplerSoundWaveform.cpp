/*
 * Shows one sampler sound as a waveform and keeps four range areas and a playback bar in step with
 * it. setSoundToDisplay holds the sound, opens a reader on its first microphone sample and hands
 * that to the preview; updateRanges then turns the sound's properties into area ranges. Resizing
 * places the areas again, and a timer polls the sampler for the voice's position. The code shares
 * currentSound: while it is null, the sample rate, gain and badge fall back to their empty
 * answers.
 */
#include "sampler/editors/SamplerSoundWaveform.h"

#include "sampler/ModulatorSampler.h"
#include "sampler/SamplePropertyIds.h"
#include "sampler/StreamingSamplerSound.h"
#include "pools/AudioFileCheck.h"

#include <limits>

namespace ovra
{
namespace SP = SamplePropertyIds;

namespace
{
int property (const ModulatorSamplerSound& s, const juce::Identifier& id) { return (int) s.getSoundProperty (id); }

// Each microphone sample has to be present, although only the first is drawn. Passing this check
// also lets setSoundToDisplay dereference sample 0 without testing it again.
bool isShowable (const ModulatorSamplerSound* s)
{
    if (s == nullptr || s->isPurged() || s->getNumMultiMicSamples() == 0)
        return false;

    for (int i = 0; i < s->getNumMultiMicSamples(); ++i)
        if (auto* sample = s->getReferenceToSound (i); sample == nullptr || sample->isMissing())
            return false;

    return true;
}
} // namespace

SamplerSoundWaveform::SamplerSoundWaveform (ModulatorSampler* s) : sampler (s)
{
    for (int i = 0; i < numAreas; ++i)
        areas.add (new SampleArea (i, *this));

    addAndMakeVisible (areas[PlayArea]);

    // The other areas are children of the play area, so their bounds are relative to it; paint
    // adds the play area's x for this reason.
    for (int i = SampleStartArea; i < numAreas; ++i)
        areas[PlayArea]->addAndMakeVisible (areas[i]);

    areas[PlayArea]->setAreaEnabled (true);

    // The modulation starts where the sample starts, and the crossfade ends where the loop
    // starts: those edges follow other areas and are not dragged.
    areas[SampleStartArea]->getLeftEdge().setVisible (false);
    areas[LoopCrossfadeArea]->getRightEdge().setVisible (false);

    setColour (0, juce::Colour (0xff383838));
    setOpaque (true);
    startTimer (timerIntervalMs);
}

SamplerSoundWaveform::~SamplerSoundWaveform()
{
    currentSound = nullptr;
    stopTimer();
}

// The caller takes ownership of the raw pointer and must expect null.
juce::AudioFormatReader* SamplerSoundWaveform::createReaderFor (StreamingSamplerSound& sample)
{
    if (sample.isMonolithic())
        return sample.createAudioReader().release();

    const auto path = sample.getFileName (true);

    // A sample stored by reference is opened the way the sampler opens it.
    if (! juce::File::isAbsolutePath (path))
        return sample.createAudioReader().release();

    // Its header is checked as the sampler checks it: the display sizes its work by it.
    juce::String problem;
    return AudioFileCheck::openFile (formatManager, juce::File (path), problem).release();
}

void SamplerSoundWaveform::setSoundToDisplay (ModulatorSamplerSound* sound)
{
    if (! isShowable (sound))
    {
        clearDisplay();
        return;
    }

    currentSound = sound;
    auto* first = currentSound->getReferenceToSound (0);
    std::unique_ptr<juce::AudioFormatReader> reader (createReaderFor (*first));

    if (reader == nullptr)
    {
        // An old waveform must not stay up for a sample that cannot be read.
        clearDisplay();
        return;
    }

    // The reader's length is 64-bit but the display counts in int, so a longer file is cut at
    // 2,147,483,647 samples instead of wrapping to a negative count.
    numSamplesToShow = onInterface ? first->getSampleLength() : (int) juce::jmin ((juce::int64) std::numeric_limits<int>::max(), reader->lengthInSamples);
    // release() gives the reader away, so its length has to be read before this call.
    preview.setReader (reader.release(), numSamplesToShow);
    updateRanges (nullptr);
}

void SamplerSoundWaveform::clearDisplay()
{
    currentSound = nullptr;
    numSamplesToShow = 0;

    for (auto* a : areas)
        a->setBounds (0, 0, 0, 0);

    preview.clear();
    repaint();
}

void SamplerSoundWaveform::updateRanges (SampleArea* areaToSkip)
{
    if (currentSound == nullptr)
    {
        refreshSampleAreaBounds (areaToSkip);
        return;
    }

    updateRange (PlayArea, false);
    updateRange (SampleStartArea, false);
    updateRange (LoopArea, false);
    // Only the last call repositions, so the areas are laid out once, after all four ranges are
    // current.
    updateRange (LoopCrossfadeArea, true);
}

void SamplerSoundWaveform::updateRange (int index, bool reposition)
{
    auto* area = areas[index];

    if (currentSound == nullptr || area == nullptr)
        return;

    const auto& s = *currentSound;
    const int start = property (s, SP::SampleStart);

    switch (index)
    {
        case PlayArea:
            area->setSampleRange ({ start, juce::jmax (start, property (s, SP::SampleEnd)) });
            area->setAllowedPixelRanges (s.getPropertyRange (SP::SampleStart), s.getPropertyRange (SP::SampleEnd));
            break;
        case SampleStartArea:
        {
            // With a start of 1000 and a modulation of 500 the area covers 1000 to 1500; an
            // allowed modulation of 0 to 2000 lets the right edge move between 1000 and 3000.
            area->setSampleRange ({ start, juce::jmax (start, start + property (s, SP::SampleStartMod)) });
            // The modulation's allowed values are lengths from the sample start; its right edge
            // stands at the start plus that length.
            area->setAllowedPixelRanges (s.getPropertyRange (SP::SampleStart), s.getPropertyRange (SP::SampleStartMod) + start);
            break;
        }
        case LoopArea:
        {
            const int loopStart = property (s, SP::LoopStart);
            area->setSampleRange ({ loopStart, juce::jmax (loopStart, property (s, SP::LoopEnd)) });
            area->setAllowedPixelRanges (s.getPropertyRange (SP::LoopStart), s.getPropertyRange (SP::LoopEnd));
            area->setVisible ((bool) s.getSoundProperty (SP::LoopEnabled) && ! onInterface);
            break;
        }
        case LoopCrossfadeArea:
        {
            const int loopStart = property (s, SP::LoopStart);
            // The fade is the stretch just before the loop: a loop start of 8000 and a crossfade
            // of 500 give 7500 to 8000.
            const int fadeStart = loopStart - property (s, SP::LoopXFade);
            area->setSampleRange ({ fadeStart, juce::jmax (fadeStart, loopStart) });
            break;
        }
        default: break;
    }

    if (reposition)
        refreshSampleAreaBounds (nullptr);
}

double SamplerSoundWaveform::getSampleRate() const
{
    if (currentSound != nullptr)
        if (auto* first = currentSound->getReferenceToSound (0))
            return first->getSampleRate();

    return -1.0;
}

float SamplerSoundWaveform::getDisplayGain() const
{
    return currentSound != nullptr ? currentSound->getNormalizationGain() : 1.0f;
}

void SamplerSoundWaveform::resized()
{
    preview.setBounds (getLocalBounds());
    refreshSampleAreaBounds (nullptr);

    if (onInterface)
        for (auto* a : areas)
            a->setVisible (false);
}

void SamplerSoundWaveform::paint (juce::Graphics& g)
{
    g.fillAll (findColour (0));
    AudioDisplayComponent::paint (g);

    auto* play = areas[PlayArea];
    auto* mod = areas[SampleStartArea];

    if (getTotalSamples() != 0 && ! mod->getSampleRange().isEmpty() && startModPosition != -1.0)
    {
        // Both areas begin at the sample start, so the marker is measured from the play area's
        // left edge: x 40, a modulation width of 200 and a value of 0.25 put it at 90.
        const int x = play->getX() + (int) ((double) mod->getWidth() * startModPosition);

        g.setColour (juce::Colour (0x7f00008b));
        g.drawLine ((float) x, 0.0f, (float) x, (float) (getY() + getHeight() - 2), 1.0f);
        g.setColour (juce::Colour (0x190000ff));
        // The band is 10 pixels wide and stops at the left border: a marker at 100 gives 95 to
        // 105, one at 3 gives 0 to 10.
        g.fillRect (x < 6 ? 0 : x - 5, 0, 10, getHeight());
    }

    if (! onInterface && currentSound != nullptr)
    {
        if (auto* first = currentSound->getReferenceToSound (0); first != nullptr && first->isMonolithic())
        {
            const juce::Rectangle<int> badge (0, 0, 80, 20);
            g.setColour (juce::Colour (0x22000000));
            g.fillRect (badge);
            g.setColour (findColour (3));
            g.setFont (juce::Font (14.0f));
            g.drawText ("Monolith", badge, juce::Justification::centred);
        }
    }
}

void SamplerSoundWaveform::timerCallback()
{
    auto* s = dynamic_cast<ModulatorSampler*> (sampler.get());
    // The weak reference is null once the sampler is gone, and the bar then returns to 0 through
    // the branch below.
    const double position = s != nullptr ? s->getCurrentSamplePosition() : -1.0;

    if (s != nullptr && currentSound != nullptr && position >= 0.0 && s->isLastStartedSound (currentSound.get()))
    {
        const double mod = s->getCurrentSampleStartModValue();

        if (mod != startModPosition)
        {
            startModPosition = mod;
            repaint();
        }

        setPlaybackPosition (position);
    }
    else if (getPlaybackPosition() != 0.0)
    {
        // Testing for a non-zero position first means an idle display is not repainted on every
        // timer tick.
        setPlaybackPosition (0.0);
        repaint();
    }
}
} // namespace ovra
