/*
 * Owns the pools of one file handler in a 12-slot array indexed by file kind, and keeps typed raw
 * pointers to the ones it makes itself. A slot is null until a pool is made or handed in, so
 * callers that ask by kind must check the result. References are routed to an expansion's own
 * collection where there is one, otherwise to the main handler's.
 */
#include "pools/PoolCollection.h"

#include "pools/ExpansionFolders.h"
#include "pools/PoolFileHandler.h"
#include "vq_core/main/MainController.h"
#include "vq_core/util/DeviceType.h"

namespace ovra
{
namespace
{
// The slot takes ownership; the returned pointer is valid only while the slot keeps that pool.
template <class PoolType>
PoolType* makePoolInSlot (std::array<std::unique_ptr<PoolBase>, 12>& slots, int kind, MainController* mc, PoolFileHandler* handler)
{
    auto pool = std::make_unique<PoolType> (mc, handler);
    auto* raw = pool.get();
    slots[(size_t) kind] = std::move (pool);
    return raw;
}

/** The audio pool shares its entries between instances only on the mobile plug-in device types
    (2 "iPadAUv3", 4 "iPhoneAUv3"). */
bool audioPoolUsesSharedCache()
{
    const auto device = getCurrentDeviceType();
    return device == 2 || device == 4;
}
} // namespace

PoolCollection::PoolCollection (MainController* mc, PoolFileHandler* parentHandler) : ControlledObject (mc)
{
    audioPool = makePoolInSlot<AudioSampleBufferPool> (pools, PoolFileHandler::AudioFiles, mc, parentHandler);
    imagePool = makePoolInSlot<ImagePool> (pools, PoolFileHandler::Images, mc, parentHandler);
    sampleMapPool = makePoolInSlot<SampleMapPool> (pools, PoolFileHandler::SampleMaps, mc, parentHandler);
    midiFilePool = makePoolInSlot<MidiFilePool> (pools, PoolFileHandler::MidiFiles, mc, parentHandler);

    // Decided once, here: without an expansion handler, or with expansions disabled at this
    // moment, the text slot stays null.
    if (auto* expansions = ExpansionFolders::of (mc); expansions != nullptr && expansions->areExpansionsEnabled())
        textPool = makePoolInSlot<TextFilePool> (pools, PoolFileHandler::AdditionalSourceCode, mc, parentHandler);

    imagePool->setUseSharedCache (true);
    audioPool->setUseSharedCache (audioPoolUsesSharedCache());
}

PoolCollection::~PoolCollection()
{
    // Weak references to this collection still resolve while the pools are destroyed, and turn
    // null only when masterReference is cleared afterwards.
    for (auto& p : pools)
        p.reset();

    masterReference.clear();
}

PoolBase* PoolCollection::getPool (int kind) const noexcept
{
    // Kinds -1 and 12 give null, the same answer as an empty slot.
    return kind >= 0 && kind < (int) pools.size() ? pools[(size_t) kind].get() : nullptr;
}

void PoolCollection::setSamplePool (std::unique_ptr<PoolBase> samplePool)
{
    // A pool already in the slot is destroyed here, which ends the life of pointers to it from
    // getPool.
    pools[PoolFileHandler::Samples] = std::move (samplePool);
}

PoolBase::DataProvider* PoolCollection::getDataProvider (int kind) const noexcept
{
    auto* p = getPool (kind);
    return p != nullptr ? p->getDataProvider() : nullptr;
}

PoolCollection* PoolCollection::findCollectionFor (MainController* mc, const juce::String& referenceText)
{
    if (mc == nullptr)
        return nullptr;

    // Disabled expansions, an unknown name or an expansion without a collection all fall through
    // to the main collection.
    if (auto* expansions = ExpansionFolders::of (mc); expansions != nullptr && referenceText.startsWith (PoolReference::expansionWildcardStart))
        if (auto* e = expansions->getExpansionFilesForReference (referenceText))
            if (auto* own = e->getPoolCollection())
                return own;

    return mc->getMainFileHandler().getPoolCollection();
}
} // namespace ovra
