/*
 * Lets a macro control drive a modulation output. connectToMacro registers this object's
 * MacroValue with one macro slot; values set on it arrive in applyInternalAttribute, which turns
 * them into a target, and computeBlock glides the output there. The broadcaster that holds the
 * slots is looked up on demand and referenced weakly, because it may not exist yet at construction
 * and may be gone at destruction. macroIndex is the chosen slot, or -1 for none, and is written
 * both by connecting and by connection reports.
 */
#include "vq_modules/modulators/controllers/MacroModulator.h"

#include "vq_core/main/MainController.h"
#include "vq_modules/modulators/controllers/SmoothedTarget.h"
#include "vq_modules/modulators/controllers/StoredAttributes.h"

namespace ovra
{

namespace
{
// In AttributeIndex order. MacroValue gets a parameter name but is left out of the stored order
// below, since it is an input whose getter answers a fixed 1.0.
const juce::Identifier macroAttributeIds[MacroModulator::numAttributes] = { "MacroIndex", "SmoothTime", "UseTable", "MacroValue" };
const juce::Identifier macroTableDataId ("MacroTableData");

// Stored in this order, and restored in it: the table switch before the connection.
const int macroStoredOrder[] = { MacroModulator::UseTable, MacroModulator::MacroIndex, MacroModulator::SmoothTime };
} // namespace

MacroModulator::MacroModulator (MainController* mc, const juce::String& id, Modulation::Mode m)
    : Modulation (m), TimeVariantModulator (mc, id, m)
{
    for (const auto& a : macroAttributeIds)
        parameterNames.add (a);

    // Sets up the table report here, so that the first report from the audio thread does not
    // allocate.
    reportTableRead (false, &table, 0.0f);

    // Called for its side effect, the listener registration; the result may be null at this point.
    findBroadcaster();
}

MacroControlBroadcaster* MacroModulator::findBroadcaster()
{
    // With a live broadcaster the registration below is skipped, so repeated calls do not add this
    // listener again.
    if (auto* b = broadcaster.get())
        return b;

    // A modulator made before the root container exists finds it when it first connects.
    auto* mc = getMainController();

    if (auto* root = mc != nullptr ? mc->getMainSynthChain() : nullptr)
    {
        broadcaster = root;
        root->addMacroConnectionListener (this);
    }

    return broadcaster.get();
}

MacroModulator::~MacroModulator()
{
    // Uses the weak reference directly: findBroadcaster could look up a root and register this
    // object while it is being destroyed.
    if (auto* b = broadcaster.get())
        b->removeMacroConnectionListener (this);
}

float MacroModulator::getAttribute (int index) const
{
    switch (index)
    {
        case MacroIndex: return (float) macroIndex.load();
        case SmoothTime: return smoothTime.load();
        case UseTable: return useTable.load() ? 1.0f : 0.0f;
        case MacroValue: return 1.0f;
        default: return -1.0f;
    }
}

void MacroModulator::applyInternalAttribute (int index, float newValue)
{
    switch (index)
    {
        case MacroIndex: connectToMacro ((int) newValue); break;
        case SmoothTime:
            smoothTime.store (newValue);
            smoother.setSmoothingTime (newValue);
            break;
        case UseTable: useTable.store (newValue != 0.0f); break;
        case MacroValue:
        {
            const float m = juce::jlimit (0.0f, 1.0f, newValue);
            macroValue.store (m);

            if (useTable.load())
            {
                // The index is cut, not rounded: 0.5 gives 63.5 and reads entry 63, while 1.0
                // reads the last entry, 127.
                targetValue.store (table.getReadPointer()[juce::jlimit (0, MidiTable::tableSize - 1, (int) (m * 127.0f))]);
                reportTableRead (false, &table, m);
            }
            else
            {
                targetValue.store (newValue);
            }

            break;
        }
        default: break;
    }
}

void MacroModulator::connectToMacro (int index)
{
    // Stored before the lookup, so the choice is kept and exported even when there is no
    // broadcaster to connect to yet.
    macroIndex.store (index);

    auto* b = findBroadcaster();

    if (b == nullptr)
        return;

    // All slots are cleared before the new one is added, so a change of macro does not leave the
    // old one driving this modulator as well.
    for (int i = 0; i < MacroControlBroadcaster::numMacros; ++i)
        b->getMacroControlData (i)->removeAllParametersWithProcessor (this);

    if (auto* root = b->getRootChain())
        root->sendPooledChangeMessage();

    // With -1 the call ends as a plain disconnect. Otherwise the connection names this processor
    // by its id and MacroValue by its index, over the range 0 to 1.
    if (index != -1)
        b->addControlledParameter (index, getId(), MacroValue, "Macro Modulator", { 0.0, 1.0 });
}

// Removals are ignored, so clearing the slots in connectToMacro cannot overwrite the index it has
// just stored.
void MacroModulator::macroConnectionChanged (int index, Processor* p, int parameterIndex, bool wasAdded)
{
    // Only recorded: connecting again from here would recurse into the broadcaster.
    if (p == this && parameterIndex == MacroValue && wasAdded)
        macroIndex.store (index);
}

void MacroModulator::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    TimeVariantModulator::prepareToPlay (sampleRate, samplesPerBlock);

    smoother.setSampleRate ((float) getControlRate());
    smoother.setSmoothingTime (smoothTime.load());
    // Smoothing starts from the value the modulator outputs now, not from 0.
    smoother.setValueDirect (currentValue);

    if (sampleRate != -1.0)
        setInternalAttribute (SmoothTime, smoothTime.load());
}

void MacroModulator::computeBlock (int startIndex, int numValues)
{
    // currentValue carries the output from block to block, so a glide can span several of them.
    SmoothedTarget::render (smoother, targetValue, currentValue, getBlockWritePointer() + startIndex, numValues);
}

juce::ValueTree MacroModulator::exportAsValueTree() const
{
    auto v = TimeVariantModulator::exportAsValueTree();

    StoredAttributes::write (v, macroStoredOrder, macroAttributeIds, [this] (int i) { return getAttribute (i); },
                             useTable.load() ? &table : nullptr, macroTableDataId);

    return v;
}

void MacroModulator::restoreFromValueTree (const juce::ValueTree& v)
{
    TimeVariantModulator::restoreFromValueTree (v);

    if (restoreWasRefused())
        return;

    // UseTable comes first in the stored order and is asked for through a function, so the answer
    // can reflect the restored switch and not the earlier one.
    StoredAttributes::read (
        v, macroStoredOrder, macroAttributeIds, [this] (int i, float value) { setInternalAttribute (i, value); },
        [this] { return useTable.load(); }, table, macroTableDataId);
}

} // namespace ovra
