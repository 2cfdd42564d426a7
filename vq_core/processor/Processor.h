#pragma once

#include "vq_core/notification/broadcasters/SafeChangeBroadcaster.h"
#include "vq_core/data/ControlledObject.h"
#include "vq_core/data/RestorableObject.h"
#include "vq_core/processor/AttributeRange.h"
#include "vq_core/threading/SuspendableProcessor.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>

namespace juce
{
class Colour;
class Path;
} // namespace juce

namespace ovra
{

class BaseConstrainer;
class ProcessorDocumentation;

/** Every module of the processor tree: sound generators, modulators, MIDI processors, effects and
    the chains that hold them. Gives each module its id and type, attributes by index, a bypass
    switch with listeners, a weak link to its parent, uniform access to its children (so that the
    whole tree can be walked without knowing the concrete classes), editor-state flags that travel
    with the saved state, and the sample rate and block size it was prepared for.

    A processor belongs to one main controller for its whole life. It is created, changed and
    deleted on the message thread or a loading thread (with the audio thread kept away by the
    kill-state handler and the locks); it is deleted on the message thread only once it has been
    part of a running tree. The audio thread reads the bypass and on-air flags and writes the
    level values, all of them atomics. Children are owned by the chains, never by this base. */
class Processor : public SafeChangeBroadcaster,
                  public RestorableObject,
                  public ControlledObject,
                  public SuspendableProcessor
{
public:
    /** A snapshot walk over every processor of class T below a root (vq_core/tree/ProcessorIterator.h). */
    template <class T>
    class Iterator;

    class BypassListener;
    class DeleteListener;

    /** The editor states every processor registers; subclasses append their own after these. */
    enum EditorStates
    {
        Folded = 0,
        BodyShown,
        Visible,
        Solo,
        numEditorStates
    };

    /** Level values, in this order. */
    enum LevelChannel
    {
        LeftInput = 0,
        LeftOutput,
        RightInput,
        RightOutput,
        numLevelChannels
    };

    Processor (MainController* mc, const juce::String& id, int numVoices);
    ~Processor() override;

    // ------------------------------------------------------------------------------- identity

    /** The type identifier of the class: the "Type" of the saved state and the key of the
        factory types. */
    virtual juce::Identifier getType() const = 0;

    /** A documentation record owned by the caller, or nullptr. */
    virtual ProcessorDocumentation* createDocumentation() const { return nullptr; }

    /** One sentence on what the class does. */
    virtual juce::String getDescription() const = 0;

    /** The colour of the module header (opaque grey here). Include juce_graphics to call it. */
    virtual juce::Colour getColour() const;

    /** The display name of the class; the type identifier as text here. */
    virtual juce::String getName() const { return getType().toString(); }

    /** The icon of the module header; an empty path here. Include juce_graphics to call it. */
    virtual juce::Path getSymbol() const;

    /** Replaces the id, recomputes the id as identifier and sends an asynchronous change message. */
    void setId (const juce::String& newId);
    const juce::String& getId() const noexcept { return id; }

    /** The id as an identifier, or the null identifier when the id is empty or holds a character
        outside letters, digits and "_-:#@$%". */
    const juce::Identifier& getIDAsIdentifier() const noexcept { return idAsIdentifier; }

    // ----------------------------------------------------------------------------- attributes

    virtual float getAttribute (int attributeIndex) const = 0;

    /** The default of an attribute; 1.0 here for every index. */
    virtual float getDefaultValue (int attributeIndex) const;

    /** The identifier of an attribute, or the null identifier outside the registered ones. */
    virtual juce::Identifier getIdentifierForParameterIndex (int attributeIndex) const;

    /** The range of an attribute (any finite value here). Subclasses answer the range their
        attribute table states, or a safe bound where none is stated (sizes, counts, factors). */
    virtual AttributeRange getAttributeRange (int attributeIndex) const;

    /** The one range rule of every attribute set, whether from a restored state, a preset, a script
        handle, the host or the processor's own code: a value that is not finite is refused (the
        old value stays, and off the audio thread the console says why); any other value is
        clipped to getAttributeRange and handed to applyInternalAttribute. Stores without
        notification; answers false when the value was refused. Any thread the subclass's
        attribute allows (the audio thread for script callbacks: no allocation then). */
    bool setInternalAttribute (int attributeIndex, float newValue);

    /** setInternalAttribute, then an asynchronous change message unless told not to notify. */
    void setAttribute (int attributeIndex, float newValue, juce::NotificationType notifyEditor);

    int getNumParameters() const noexcept { return parameterNames.size(); }

    // -------------------------------------------------------------------------------- children

    virtual const Processor* getChildProcessor (int processorIndex) const = 0;
    virtual Processor* getChildProcessor (int processorIndex) = 0;

    /** Internal chains first, then the children held by a chain handler. */
    virtual int getNumChildProcessors() const = 0;

    /** The number of leading children that are fixed internal chains; 0 here. */
    virtual int getNumInternalChains() const { return 0; }

    /** The direct parent, or with ownerSynth the first ancestor that is a sound generator. */
    Processor* getParentProcessor (bool getOwnerSynth);
    const Processor* getParentProcessor (bool getOwnerSynth) const;

    /** Links this processor to its parent and makes it the parent of its whole subtree. */
    void setParentProcessor (Processor* newParent);

    /** Gives the factory type of every internal modulator chain, and recursively of the internal
        chains of their children, this constrainer (without ownership). Defined with the factory
        types (vq_core/factory/ConstrainerPropagation.cpp). */
    void setConstrainerForAllInternalChains (BaseConstrainer* constrainer);

    /** True for sound generators (set by the sound-generator base). */
    bool isSoundGenerator() const noexcept { return soundGenerator; }

    // ---------------------------------------------------------------------------------- bypass

    bool isBypassed() const noexcept { return bypassed.load (std::memory_order_relaxed); }

    /** Stores the flag, clears the level values, calls the bypass listeners on this thread and,
        unless told not to notify, posts a bypass change to the processor-change handler. */
    virtual void setBypassed (bool shouldBeBypassed, juce::NotificationType notifyChangeHandler = juce::sendNotification);

    void addBypassListener (BypassListener* l);
    void removeBypassListener (BypassListener* l);

    // ---------------------------------------------------------------------------- editor states

    /** Stores a bool under the editor-state identifier at that index; nothing outside them. */
    void setEditorState (int stateIndex, bool isOn);

    /** Stores any value under any identifier. */
    void setEditorState (const juce::Identifier& state, const juce::var& value);

    /** The flag at that index (false when unset or outside the registered identifiers). */
    bool getEditorState (int stateIndex) const;
    juce::var getEditorState (const juce::Identifier& state) const;

    juce::Identifier getEditorStateForIndex (int stateIndex) const;
    const juce::NamedValueSet& getEditorStateValues() const noexcept { return editorStateValues; }

    // --------------------------------------------------------------------- tree notifications

    /** Queues one "children changed" notification for the topmost changed processor; several
        changes inside one subtree fold into one. Any thread. */
    bool sendRebuildMessage();
    bool isPendingInAncestors() const noexcept;
    void clearPendingInAncestors() noexcept;
    bool isRebuildPending() const noexcept { return rebuildPending.load(); }

    /** Tells the delete listeners, last registered first, that this processor goes. */
    void sendDeleteMessage();

    /** Marks this processor and every processor below it, however deep, as handed over for
        deletion (never cleared): deferred tree work queued for any of them (SafeFunctionCall)
        is skipped from now on. */
    void setIsPendingDelete() noexcept;
    bool isPendingDeletion() const noexcept override { return pendingDeletion.load(); }

    void addDeleteListener (DeleteListener* l);
    void removeDeleteListener (DeleteListener* l);

    // ---------------------------------------------------------------------------------- on air

    /** Sets the flag on this processor and its whole subtree. Callers hold the locks when the
        tree is rendered. */
    void setIsOnAir (bool isBeingProcessed) noexcept;
    bool isOnAir() const noexcept override { return onAir.load(); }

    // ---------------------------------------------------------------------------------- playback

    /** Stores the sample rate and block size; subclasses call it first. */
    virtual void prepareToPlay (double sampleRate, int samplesPerBlock);

    double getSampleRate() const noexcept override { return sampleRate.load (std::memory_order_relaxed); }
    int getLargestBlockSize() const noexcept override { return largestBlockSize; }
    int getVoiceAmount() const noexcept { return numVoices; }

    MainController* getMainController() const noexcept override
    {
        return const_cast<MainController*> (ControlledObject::getMainController());
    }

    /** Audio thread writes, any thread reads. */
    float getLevelValue (LevelChannel c) const noexcept { return levels[c].load (std::memory_order_relaxed); }
    void setLevelValue (LevelChannel c, float v) noexcept { levels[c].store (v, std::memory_order_relaxed); }

    /** Guards data that subclasses share with the audio thread; the base never takes it. */
    juce::CriticalSection& getProcessorLock() const noexcept { return processorLock; }

    // ------------------------------------------------------------------------------------ state

    /** The "Processor" node: "Type", "ID", "Bypassed", then "EditorStates" and "ChildProcessors".
        Subclasses call the base first and append their own properties and children. */
    juce::ValueTree exportAsValueTree() const override;

    /** Applies a node written by exportAsValueTree (vq_core/processor/ProcessorState.h has the
        rules). The outermost call checks the whole tree first and changes nothing when it cannot
        be restored; overrides call the base first and return at once when restoreWasRefused(). */
    void restoreFromValueTree (const juce::ValueTree& v) override;

    /** Whether the last restore of this processor was refused, and why. */
    bool restoreWasRefused() const noexcept { return lastRestoreResult.failed(); }
    const juce::Result& getLastRestoreResult() const noexcept { return lastRestoreResult; }

protected:
    /** Stores an attribute value that the range rule accepted (finite, within
        getAttributeRange). Only setInternalAttribute calls it, or a subclass handing a value on
        to its base class's store. */
    virtual void applyInternalAttribute (int attributeIndex, float newValue) = 0;

    /** Tells the bypass listeners the current bypass state again, for subclasses whose place in
        their chain depends on a flag of their own (an envelope switched to monophonic). */
    void sendBypassListenerNotifications();

    /** Sound-generator base only. */
    void setIsSoundGenerator() noexcept { soundGenerator = true; }

    /** Filled by the subclass constructor; position = attribute index. */
    juce::Array<juce::Identifier> parameterNames;

    /** Position = editor-state index; subclasses append to it. */
    juce::Array<juce::Identifier> editorStateIdentifiers;

private:
    friend class ProcessorStateRestorer;

    void applyIdentifierRule();
    void deliverRebuildMessage();

    std::atomic<float> levels[numLevelChannels];
    std::atomic<bool> rebuildPending { false };

    juce::Array<juce::WeakReference<DeleteListener>> deleteListeners;
    juce::Array<juce::WeakReference<BypassListener>> bypassListeners;

    mutable juce::CriticalSection processorLock;

    std::atomic<bool> onAir { false };
    std::atomic<bool> pendingDeletion { false };
    bool soundGenerator = false;

    juce::WeakReference<Processor> parentProcessor;

    juce::NamedValueSet editorStateValues;

    const int numVoices;
    std::atomic<bool> bypassed { false };
    // A script processor prepares itself again after a compile, on the scripting thread, while
    // the message thread may read the rate to convert a time it is given.
    std::atomic<double> sampleRate { -1.0 };
    int largestBlockSize = -1;

    juce::String id;
    juce::Identifier idAsIdentifier;

    juce::Result lastRestoreResult = juce::Result::ok();

    JUCE_DECLARE_WEAK_REFERENCEABLE (Processor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Processor)
};

/** Told when a processor's bypass state changes, on the thread that changes it. */
class Processor::BypassListener
{
public:
    virtual ~BypassListener() = default;
    virtual void bypassStateChanged (Processor* p, bool bypassState) = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (BypassListener)
};

/** Told when a processor is about to be deleted and when its list of children changed. Message
    thread (the deferred deletion and the rebuild notification deliver there). */
class Processor::DeleteListener
{
public:
    virtual ~DeleteListener() = default;
    virtual void processorDeleted (Processor* deletedProcessor) = 0;
    virtual void childProcessorsChanged (bool childrenChanged) = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (DeleteListener)
};

/** The attribute count that scripts and interface bindings see. */
int getNumAttributes (const Processor* p);

} // namespace ovra
