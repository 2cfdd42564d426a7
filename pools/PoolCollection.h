#pragma once

#include "pools/SharedPool.h"
#include "vq_core/data/ControlledObject.h"

#include <array>
#include <memory>

namespace ovra
{
class PoolFileHandler;

/** The pools of one file handler (the plug-in's, an expansion's), in twelve slots by kind of file:
    0 audio files, 1 images, 2 sample maps, 3 MIDI files, 10 texts (only in collections made while
    the expansion handler has expansions enabled: an expansion's, never the project's, which is
    made before the handler). Slot 5 is for the sampler's sound pool, which fills it once it exists.

    Made and destroyed with its file handler on the message thread. The image pool uses the
    process-wide cache of images; the audio pool only on the mobile plug-in device types. */
class PoolCollection : public ControlledObject
{
public:
    PoolCollection (MainController* mc, PoolFileHandler* parentHandler);
    ~PoolCollection() override;

    /** The pool of a kind, or null for an empty slot or a kind out of range. */
    PoolBase* getPool (int kind) const noexcept;

    AudioSampleBufferPool& getAudioSampleBufferPool() const noexcept { return *audioPool; }
    ImagePool& getImagePool() const noexcept { return *imagePool; }
    SampleMapPool& getSampleMapPool() const noexcept { return *sampleMapPool; }
    MidiFilePool& getMidiFilePool() const noexcept { return *midiFilePool; }
    /** Null while expansions are disabled. */
    TextFilePool* getAdditionalFilePool() const noexcept { return textPool; }

    /** Fills the slot of the sampler's sound pool (5); the collection owns and deletes it. */
    void setSamplePool (std::unique_ptr<PoolBase> samplePool);
    PoolBase* getSamplePool() const noexcept { return getPool (5); }

    /** The data provider of the pool of a kind, or null. */
    PoolBase::DataProvider* getDataProvider (int kind) const noexcept;

    /** The collection that serves a reference text: that of the loaded expansion its "{EXP::...}"
        wildcard names, else the main file handler's (null without a main controller). Message
        thread or a loading thread. */
    static PoolCollection* findCollectionFor (MainController* mc, const juce::String& referenceText);

private:
    std::array<std::unique_ptr<PoolBase>, 12> pools;
    AudioSampleBufferPool* audioPool = nullptr;
    ImagePool* imagePool = nullptr;
    SampleMapPool* sampleMapPool = nullptr;
    MidiFilePool* midiFilePool = nullptr;
    TextFilePool* textPool = nullptr;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PoolCollection)
    JUCE_DECLARE_NON_COPYABLE (PoolCollection)
};
} // namespace ovra
