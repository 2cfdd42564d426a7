/*
 * Keeps, for each source channel, one destination and one send destination, with -1 for none.
 * Edits change these entries and then pass through updateConnectedChannels, which hands the first
 * and last usable connection to the owning processor and sends a change message. Entries are
 * atomics, so the getters and the peak functions read them without a lock, while single edits and
 * count changes take the lock from getLock when there is one. Stored entries may point past the
 * current channel counts; the getters hide those.
 */
#include "vq_core/data/RoutableProcessor.h"

#include "vq_core/main/MainController.h"
#include "vq_core/processor/Processor.h"

namespace ovra
{

namespace
{
const juce::Identifier routingMatrixType ("RoutingMatrix");
const juce::Identifier numSourceChannelsId ("NumSourceChannels");

juce::Identifier channelId (int i) { return juce::Identifier ("Channel" + juce::String (i)); }
juce::Identifier sendId (int i) { return juce::Identifier ("Send" + juce::String (i)); }

/** Channel counts are clamped to at most 16 and stored as at least 1. */
int clampedCount (int count) { return juce::jmin (count, RoutableProcessor::MatrixData::maxChannels); }
// Zero, negative counts and 1 all become 1, while a request for 20 has already been clamped to 16.
int storedCount (int clamped) { return clamped < 2 ? 1 : clamped; }

// Holds the lock for its scope, or does nothing when given null, which getLock returns when it
// finds no lock.
struct OptionalScopedLock
{
    explicit OptionalScopedLock (const juce::CriticalSection* l) noexcept : lock (l)
    {
        if (lock != nullptr)
            lock->enter();
    }

    ~OptionalScopedLock()
    {
        if (lock != nullptr)
            lock->exit();
    }

    const juce::CriticalSection* lock;
};
} // namespace

// Writes the default stereo pair straight into the entries without an update, because the owner
// that passes itself in is still being constructed.
RoutableProcessor::MatrixData::MatrixData (RoutableProcessor* o) : SafeChangeBroadcaster (juce::String()), owner (o)
{
    clearConnections();
    destinations[0] = 0;
    destinations[1] = 1;
}

RoutableProcessor::MatrixData::~MatrixData() = default;

// An explicitly set rendering lock wins over the main controller's lock. With neither, edits run
// unlocked.
const juce::CriticalSection* RoutableProcessor::MatrixData::getLock() const noexcept
{
    if (renderingLock != nullptr)
        return renderingLock;

    if (owningProcessor != nullptr)
        if (auto* mc = owningProcessor->getMainController())
            return &mc->getLock();

    return nullptr;
}

void RoutableProcessor::MatrixData::setDestinationProcessor (Processor* p)
{
    destinationProcessor = p;
}

Processor* RoutableProcessor::MatrixData::getDestinationProcessor() const
{
    return destinationProcessor.get();
}

// Changes the entries only; callers that need the owner and listeners to know call
// updateConnectedChannels afterwards.
void RoutableProcessor::MatrixData::clearConnections() noexcept
{
    for (int i = 0; i < maxChannels; ++i)
    {
        destinations[(size_t) i] = -1;
        sendDestinations[(size_t) i] = -1;
    }
}

void RoutableProcessor::MatrixData::resetToDefault()
{
    clearConnections();
    destinations[0] = 0;
    destinations[1] = 1;

    for (int i = 0; i < maxChannels; ++i)
    {
        sourcePeaks[(size_t) i] = 0.0f;
        destinationPeaks[(size_t) i] = 0.0f;
    }

    updateConnectedChannels();
}

void RoutableProcessor::MatrixData::clearAllConnections()
{
    clearConnections();
    updateConnectedChannels();
}

bool RoutableProcessor::MatrixData::addConnection (int source, int destination)
{
    {
        OptionalScopedLock sl (getLock());

        // Checked under the lock, so that the channel counts cannot change between the check and
        // the write.
        if (! juce::isPositiveAndBelow (source, getNumSourceChannels())
            || ! juce::isPositiveAndBelow (destination, getNumDestinationChannels()))
            return false;

        destinations[(size_t) source] = destination;

        // With two connections allowed, a third replaces the one of the same parity. Starting from
        // 0 to 0 and 1 to 1, adding 2 to 0 clears source 0 and leaves 1 to 1 and 2 to 0.
        if (getNumAllowedConnections() == 2 && getNumConnections() > 2)
            for (int i = source % 2; i < maxChannels; i += 2)
                if (i != source)
                    destinations[(size_t) i] = -1;

        updateConnectedChannels();
    }

    return true;
}

bool RoutableProcessor::MatrixData::removeConnection (int source, int destination)
{
    {
        OptionalScopedLock sl (getLock());

        if (! juce::isPositiveAndBelow (source, getNumSourceChannels())
            || ! juce::isPositiveAndBelow (destination, getNumDestinationChannels()))
            return false;

        destinations[(size_t) source] = -1;

        const int pairChannel = source % 2;

        // Keeps a two-connection matrix from dropping below a pair by falling back to the default
        // for that parity. With 1 to 1 and 2 to 0, removing source 2 brings back 0 to 0. Removing
        // source 0 from the default pair therefore puts it straight back.
        if (getNumAllowedConnections() == 2 && getNumConnections() < 2
            && pairChannel < getNumSourceChannels() && pairChannel < getNumDestinationChannels())
            destinations[(size_t) pairChannel] = pairChannel;

        updateConnectedChannels();
    }

    return true;
}

int RoutableProcessor::MatrixData::getDestinationForSource (int source) const noexcept
{
    if (! juce::isPositiveAndBelow (source, getNumSourceChannels()))
        return -1;

    // The entry itself stays as it is: a stored destination 5 reads as -1 with 4 destination
    // channels and becomes visible again when the count grows past 5.
    const int d = destinations[(size_t) source].load (std::memory_order_relaxed);
    return juce::isPositiveAndBelow (d, getNumDestinationChannels()) ? d : -1;
}

int RoutableProcessor::MatrixData::getSendDestinationForSource (int source) const noexcept
{
    if (! juce::isPositiveAndBelow (source, getNumSourceChannels()))
        return -1;

    const int d = sendDestinations[(size_t) source].load (std::memory_order_relaxed);
    return juce::isPositiveAndBelow (d, getNumDestinationChannels()) ? d : -1;
}

void RoutableProcessor::MatrixData::setNumSourceChannels (int count)
{
    count = clampedCount (count);

    if (count == getNumSourceChannels())
        return;

    // Held until the function returns, so sourceChannelCountChanged runs under the lock. Entries
    // of sources beyond a smaller count are kept and merely ignored.
    OptionalScopedLock sl (getLock());
    numSourceChannels = storedCount (count);
    updateConnectedChannels();

    if (owner != nullptr)
        owner->sourceChannelCountChanged();
}

void RoutableProcessor::MatrixData::setNumDestinationChannels (int count)
{
    count = clampedCount (count);

    if (count != getNumDestinationChannels())
    {
        OptionalScopedLock sl (getLock());
        numDestinationChannels = storedCount (count);
        updateConnectedChannels();
    }

    // Called after the lock is released, and also when the count did not change, unlike the source
    // side.
    if (owner != nullptr)
        owner->destinationChannelCountChanged();
}

// The caller's array must hold at least as many values as the current source or destination count;
// peaks above that count keep their old values.
void RoutableProcessor::MatrixData::setPeakValues (const float* values, bool isSource) noexcept
{
    // Each peak is an atomic of its own and the count is at most maxChannels whenever it is read:
    // a lock would only make a rendering thread wait for an edit.
    auto& peaks = isSource ? sourcePeaks : destinationPeaks;
    const int n = isSource ? getNumSourceChannels() : getNumDestinationChannels();

    for (int i = 0; i < n; ++i)
        peaks[(size_t) i].store (values[i], std::memory_order_relaxed);
}

float RoutableProcessor::MatrixData::getPeakValue (bool isSource, int channel) const noexcept
{
    if (! juce::isPositiveAndBelow (channel, maxChannels))
        return 0.0f;

    return (isSource ? sourcePeaks : destinationPeaks)[(size_t) channel].load (std::memory_order_relaxed);
}

void RoutableProcessor::MatrixData::applyPreset (int presetId)
{
    // Clearing first means that an unknown preset leaves the matrix without connections, as does a
    // stereo pair whose channels do not exist, since addConnection refuses those.
    clearAllConnections();

    const int numSources = getNumSourceChannels();

    switch (presetId)
    {
        case AllChannels:
            // Every addConnection applies the connection limit. With 4 sources, 4 destinations and
            // two connections allowed, sources 2 and 3 displace 0 and 1, so the last pair remains.
            for (int i = 0; i < numSources; ++i)
                addConnection (i, i);
            break;
        case FirstStereoPair:
            addConnection (0, 0);
            addConnection (1, 1);
            break;
        case SecondStereoPair:
            addConnection (2, 2);
            addConnection (3, 3);
            break;
        case ThirdStereoPair:
            addConnection (4, 4);
            addConnection (5, 5);
            break;
        case AllChannelsToStereo:
            // Even sources go to destination 0 and odd ones to 1: four sources give 0, 1, 0, 1.
            for (int i = 0; i < numSources; ++i)
                addConnection (i, i % 2);
            break;
        default:
            break;
    }
}

// Counts any entry that is not negative, even one whose destination lies beyond the current
// destination count.
int RoutableProcessor::MatrixData::getNumConnections() const noexcept
{
    int n = 0;

    for (int i = 0; i < getNumSourceChannels(); ++i)
        if (destinations[(size_t) i].load (std::memory_order_relaxed) >= 0)
            ++n;

    return n;
}

// Does not check source, which indexes the array directly, so callers pass a value below the
// source count.
bool RoutableProcessor::MatrixData::isConnectedToExistingDestination (int source) const noexcept
{
    const int d = destinations[(size_t) source].load (std::memory_order_relaxed);
    return d >= 0 && d < getNumDestinationChannels();
}

void RoutableProcessor::MatrixData::updateConnectedChannels()
{
    if (owner != nullptr)
    {
        // Only sources that exist and reach an existing destination count: a restored value that
        // points nowhere is kept in the matrix but never handed to the owner.
        const int numSources = getNumSourceChannels();
        int first = -1, last = -1;

        for (int i = 0; i < numSources; ++i)
        {
            if (isConnectedToExistingDestination (i))
            {
                if (first < 0)
                    first = i;

                last = i;
            }
        }

        // First and last follow source order, not destination order: with 1 to 3 and 2 to 0, the
        // owner gets first 1 to 3 and last 2 to 0. When nothing is connected the owner keeps its
        // previous four values, and connectionsChanged is still called.
        if (first >= 0)
        {
            owner->firstSourceChannel = first;
            owner->firstDestinationChannel = destinations[(size_t) first].load();
            owner->lastSourceChannel = last;
            owner->lastDestinationChannel = destinations[(size_t) last].load();
        }

        owner->connectionsChanged();
    }

    sendChangeMessage();
}

// Writes the raw entries, including -1 and destinations beyond the current count, so that a
// restore brings back the same matrix. Sources above the count are not saved.
juce::ValueTree RoutableProcessor::MatrixData::exportAsValueTree() const
{
    juce::ValueTree v (routingMatrixType);
    const int numSources = getNumSourceChannels();
    v.setProperty (numSourceChannelsId, numSources, nullptr);

    for (int i = 0; i < numSources; ++i)
    {
        v.setProperty (channelId (i), destinations[(size_t) i].load(), nullptr);
        v.setProperty (sendId (i), sendDestinations[(size_t) i].load(), nullptr);
    }

    return v;
}

void RoutableProcessor::MatrixData::restoreFromValueTree (const juce::ValueTree& v)
{
    if (! v.hasType (routingMatrixType))
        return;

    clearAllConnections();
    // Must come before the loop, which reads only as many channels as this count allows. A tree
    // without the property gets 2.
    setNumSourceChannels ((int) v.getProperty (numSourceChannelsId, 2));

    const int numSources = getNumSourceChannels();

    for (int i = 0; i < numSources; ++i)
    {
        // Written directly and not through addConnection, so destinations that do not exist yet
        // survive and the connection limit does not rearrange the stored state. A missing property
        // leaves the -1 from the clearing above.
        if (v.hasProperty (channelId (i)))
            destinations[(size_t) i] = (int) v.getProperty (channelId (i));

        if (v.hasProperty (sendId (i)))
            sendDestinations[(size_t) i] = (int) v.getProperty (sendId (i));
    }

    // The direct writes notify nobody, so this one update brings the owner and listeners in line
    // with all restored entries.
    updateConnectedChannels();
}

//==================================================================================================

RoutableProcessor::RoutableProcessor() : matrix (this) {}

RoutableProcessor::~RoutableProcessor() = default;

} // namespace ovra
