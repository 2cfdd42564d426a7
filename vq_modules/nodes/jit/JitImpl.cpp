/*
 * Compiles the text of the "Code" property and runs the result as a node's audio, event, reset and
 * parameter callbacks. A changed text reaches compileInto, which builds one program; installInto
 * then gives each voice that program, class data of its own and, when the last specs allow it, a
 * prepare call. Installing and parameter reading hold the guard's exclusive side, while audio,
 * event and reset calls enter as readers and do nothing when refused. An installation that cannot
 * get in triggers the async update, which compiles the stored text again. prepare later extends an
 * installed program to voices that became reachable with the voice index.
 */
#include "vq_modules/nodes/jit/JitImpl.h"

#include "jit/types/LibraryTypes.h"
#include "nodegraph/core/DspNetwork.h"
#include "nodegraph/core/NodeBase.h"
#include "vq_core/main/MainController.h"
#include "vq_core/processor/Processor.h"
#include "vq_modules/nodes/jit/OvraBufferHandler.h"

#include <cmath>
#include <utility>
#include <vector>

namespace vennet::core
{
namespace
{
/** The compiled handleEvent is called with a pointer to the event: any other signature would
    read that pointer as something else, so it counts as absent. */
bool takesTheEvent (const tumo::jit::FunctionSignature& f)
{
    // The count is tested here because the next step takes a reference to argument 0, which an
    // empty list does not have.
    if (f.functionPointer == nullptr || f.returnType.type != tumo::Types::Void || f.args.size() != 1)
        return false;

    const auto& arg = f.args.getReference (0).typeInfo;

    if (! arg.isComplexType())
        return false;

    // Built on the first call and kept, so checking 256 voices compares a stored hash instead of
    // creating the type each time.
    static const auto eventHash = tumo::jit::LibraryTypes::createOvraEventType()->getNameHash();
    return arg.complexType->getNameHash() == eventHash;
}
} // namespace

// ---------------------------------------------------------------------------------- JitObjectBase

JitObjectBase::JitObjectBase() : scope (std::make_unique<tumo::jit::GlobalScope>()) {}

JitObjectBase::~JitObjectBase()
{
    cancelPendingUpdate();
}

// The passes and the buffer handler go into the scope before the property is bound, because
// binding can compile the stored text at once against that scope. The change callback is set first
// for the same reason: without it that first text would reach no compile.
void JitObjectBase::initialise (NodeBase* n)
{
    node = n;

    for (auto* pass : { "ConstantFolding", "DeadCodeElimination", "Inlining", "BinaryOpOptimisation" })
        scope->addOptimizationPass (juce::Identifier (pass));

    auto* network = n != nullptr ? n->getRootNetwork() : nullptr;
    scope->setBufferHandler (std::make_unique<OvraBufferHandler> (network != nullptr ? network->getParentHolder() : nullptr));

    codeProperty.changeCallback = [this] (juce::Identifier id, juce::var v) { updateCode (id, v); };
    codeProperty.initialise (n, this);
}

// A text equal to the stored one does nothing, even if it failed to compile. The property's
// callback and the node's tree listener can therefore both report one change at the cost of one
// compile.
void JitObjectBase::updateCode (const juce::Identifier&, const juce::var& newValue)
{
    const auto text = newValue.toString();

    if (text == codeText)
        return;

    // Stored before compiling, because handleAsyncUpdate reads codeText; a later retry then works
    // on the newest text.
    codeText = text;
    // Marks the call below as direct, which keeps onRetriedCompile from running; the flag goes
    // back to its former value at the end of the scope.
    const juce::ScopedValueSetter<bool> direct (compilingDirectly, true);
    handleAsyncUpdate();
}

void JitObjectBase::handleAsyncUpdate()
{
    if (! compileInto (codeText, 0, getNumReachableVoices()))
        return;

    // The leading voices that now hold the code: 1 while a polyphonic object has no voice-index
    // source, 256 afterwards. prepare starts at this number when it fills the rest.
    voicesWithCode = getNumReachableVoices();

    if (! compilingDirectly && onRetriedCompile)
        onRetriedCompile();
}

void JitObjectBase::addParameters (ParameterDataArray& data)
{
    readParameters (data);
}

bool JitObjectBase::isRunnable (const PrepareSpecs& s) noexcept
{
    // A NaN or infinite rate fails the first test. The initial specs, with their rate of -1.0,
    // fail the second, so code installed before the first prepare is not prepared until real specs
    // arrive.
    return std::isfinite (s.sampleRate) && s.sampleRate > 0.0 && s.blockSize > 0 && s.numChannels > 0;
}

void JitObjectBase::prepareVoice (tumo::CallbackCollection& c) const
{
    // The collection's own test lets NaN rates and negative sizes through to the compiled prepare.
    if (isRunnable (lastSpecs))
        c.prepare (lastSpecs.sampleRate, lastSpecs.blockSize, lastSpecs.numChannels);
}

bool JitObjectBase::compileInto (const juce::String& text, int first, int num)
{
    // Compiling takes long: it runs while the old code plays on, and only the installation
    // stops the audio thread's calls. One compile serves every voice: its functions take the
    // voice's copy of the class data (a single voice keeps code that addresses its own block).
    tumo::jit::Compiler compiler (*scope);
    tumo::jit::registerLibraryTypes (compiler);
    compiler.setAssemblyListing (false);
    compiler.setFunctionBodiesKept (false);
    compiler.setClassDataPassedToFunctions (isPolyphonic());
    auto obj = compiler.compileJitObject (text);
    // Counts refused texts too, and counts again when a blocked installation leads to a retry.
    ++numCompilerRuns;
    const auto error = compiler.getLastError();

    // Leaves before any voice is touched, so the running program, installedText and
    // installedObject stay as they were.
    if (error.isNotEmpty())
    {
        lastError = error;
        ++numFailed;
        logError (error);
        return false;
    }

    if (! installInto (obj, first, num))
        return false;

    // Recorded only after the installation, so that prepare hands further voices the same program
    // the first ones run.
    lastError = {};
    installedText = text;
    installedObject = obj;
    ++numInstalled;
    return true;
}

bool JitObjectBase::installInto (const tumo::jit::JitObject& obj, int first, int num)
{
    // Each voice's data is made before the installation, which then allocates nothing.
    std::vector<tumo::CallbackCollection::DataCopy> copies;
    // A negative num would become a huge size_t; clamped to 0 it reserves nothing, and both loops
    // are skipped.
    copies.reserve ((size_t) juce::jmax (0, num));

    for (int i = 0; i < num; ++i)
        copies.push_back (tumo::CallbackCollection::makeDataCopy (obj));

    // Held until the function returns, so no reader meets a mix of old and new voices, or a voice
    // whose callbacks are half set up.
    const CompileGuard::Exclusive exclusive (guard, compileAttempts);

    // The retry is a full compile of codeText into every voice reachable at that time, not a
    // second try at the range asked for here.
    if (! exclusive)
    {
        // Calls stayed in progress: the message thread tries again.
        triggerAsyncUpdate();
        return false;
    }

    for (int i = 0; i < num; ++i)
    {
        // With first 1 and num 255, as prepare asks when the voice index arrives after a one-voice
        // compile, copies 0 to 254 go to voices 1 to 255.
        auto& c = getVoice (first + i);
        c.obj = obj;
        c.useDataCopy (std::move (copies[(size_t) i]));
        c.setupCallbacks();

        // An emptied entry is what the null test in handleEvent looks for, so a compiled
        // handleEvent that takes, say, an int is never called.
        if (! takesTheEvent (c.eventFunction))
            c.eventFunction = {};

        // The fresh class data has not seen the current rate and block size, so it is prepared
        // before audio calls are let in again.
        prepareVoice (c);
    }

    return true;
}

void JitObjectBase::logError (const juce::String& message) const
{
    // Without a node there is no console to reach; the message can still be read from lastError,
    // which compileInto set before.
    if (node == nullptr)
        return;

    if (auto* p = node->getProcessor())
        if (auto* mc = p->getMainController())
            mc->writeToConsole (node->readId() + ": " + message);
}

// ---------------------------------------------------------------------------------- jit_impl

template <int NV>
jit_impl<NV>::jit_impl() = default;

template <int NV>
jit_impl<NV>::~jit_impl()
{
    // The base destructor would be too late for this: handleAsyncUpdate calls virtual functions
    // implemented here and works on voices, and both are gone by then.
    cancelPendingUpdate();
}

template <int NV>
void jit_impl<NV>::prepare (PrepareSpecs specs)
{
    // Stored first, because the installation below and prepareVoice both read lastSpecs.
    lastSpecs = specs;
    voices.prepare (specs.voiceIndex);

    // Code compiled before the voices were known (at creation) reached the first voice only:
    // the same compiled program now reaches the others, each with data of its own.
    if (NV > 1 && specs.voiceIndex != nullptr && voicesWithCode > 0 && voicesWithCode < NV && installedObject.isValid())
    {
        // Must come before the reader below is taken: this thread's own registration would keep
        // the count at 1, and the exclusive entry needs 0. If other calls block it, voicesWithCode
        // stays as it is and the async retry covers all voices.
        if (installInto (installedObject, voicesWithCode, NV - voicesWithCode))
            voicesWithCode = NV;
    }

    const CompileGuard::Reader reader (guard);

    if (! reader)
        return;

    voices.forEachSlot ([this] (tumo::CallbackCollection& c) { prepareVoice (c); });
}

template <int NV>
void jit_impl<NV>::handleEvent (ovra::OvraEvent& e)
{
    const CompileGuard::Reader reader (guard);

    if (! reader || ! voices.isMonophonicOrInsideVoiceRendering())
        return;

    auto& c = voices.get();

    if (c.eventFunction.functionPointer != nullptr)
    {
        // Compiled code gets a pointer it may write through; the copy keeps such changes away from
        // the caller's event.
        auto copy = e;
        c.template call<void> (c.eventFunction, static_cast<void*> (&copy));
    }
}

template <int NV>
void jit_impl<NV>::process (ProcessBlockData& d) noexcept
{
    const CompileGuard::Reader reader (guard);

    if (! reader || d.data == nullptr || d.numSamples <= 0 || d.numChannels <= 0)
        return;

    auto& c = voices.get();

    // Index 1 holds the choice for blocks, index 0 the one for frames. A value that matches no
    // case leaves the signal as it came.
    switch (c.bestCallback[1])
    {
        case tumo::CallbackCollection::Channel:
        {
            const auto& f = c.callbacks[tumo::CallbackCollection::Channel];

            for (int ch = 0; ch < d.numChannels; ++ch)
            {
                // The compiled function expects the address of a TypedValue that wraps the block,
                // not the sample pointer itself.
                tumo::TypedValue record (tumo::block (d.data[ch], d.numSamples));
                c.template call<void> (f, static_cast<void*> (&record), ch);
            }

            break;
        }
        case tumo::CallbackCollection::Frame:
        {
            const auto& f = c.callbacks[tumo::CallbackCollection::Frame];
            auto cursor = d.toFrameCursor();
            // Holds one sample of each channel: read fills it, the compiled function changes it in
            // place and write puts it back, once per sample position.
            float frame[maxFrameChannels] {};

            for (int i = 0; i < d.numSamples; ++i)
            {
                cursor.read (frame);
                tumo::TypedValue record (tumo::block (frame, cursor.numChannels));
                c.template call<void> (f, static_cast<void*> (&record));
                cursor.write (frame);
            }

            break;
        }
        case tumo::CallbackCollection::Sample:
        {
            const auto& f = c.callbacks[tumo::CallbackCollection::Sample];

            // Channels run one after the other: with 2 channels of 64 samples the first 64 calls
            // belong to channel 0. State kept in the code sees that order, whereas processFrame
            // goes through the channels at each sample.
            for (int ch = 0; ch < d.numChannels; ++ch)
                for (int i = 0; i < d.numSamples; ++i)
                    d.data[ch][i] = c.template call<float> (f, d.data[ch][i]);

            break;
        }
        default:
            break;
    }
}

template <int NV>
void jit_impl<NV>::processFrame (float* frame, int numChannels) noexcept
{
    const CompileGuard::Reader reader (guard);

    if (! reader || frame == nullptr || numChannels <= 0)
        return;

    // A frame of 20 channels gives n = 16, and channels 16 to 19 are not touched.
    const int n = juce::jmin (numChannels, maxFrameChannels);
    auto& c = voices.get();

    switch (c.bestCallback[0])
    {
        case tumo::CallbackCollection::Frame:
        {
            tumo::TypedValue record (tumo::block (frame, n));
            c.template call<void> (c.callbacks[tumo::CallbackCollection::Frame], static_cast<void*> (&record));
            break;
        }
        case tumo::CallbackCollection::Sample:
        {
            const auto& f = c.callbacks[tumo::CallbackCollection::Sample];

            for (int ch = 0; ch < n; ++ch)
                frame[ch] = c.template call<float> (f, frame[ch]);

            break;
        }
        case tumo::CallbackCollection::Channel:
        {
            const auto& f = c.callbacks[tumo::CallbackCollection::Channel];

            for (int ch = 0; ch < n; ++ch)
            {
                // A frame has one sample per channel, so each channel becomes a block of length 1;
                // channel 2 is the single float at frame + 2.
                tumo::TypedValue record (tumo::block (frame + ch, 1));
                c.template call<void> (f, static_cast<void*> (&record), ch);
            }

            break;
        }
        default:
            break;
    }
}

template <int NV>
void jit_impl<NV>::reset() noexcept
{
    const CompileGuard::Reader reader (guard);

    if (! reader)
        return;

    forCurrentOrAllVoices ([] (tumo::CallbackCollection& c)
                           {
                               if (c.resetFunction.functionPointer != nullptr)
                                   c.template call<void> (c.resetFunction);
                           });
}

template <int NV>
template <int P>
bool jit_impl<NV>::addParameter (ParameterDataArray& data)
{
    const auto& list = voices[0].parameters;
    const auto name = juce::isPositiveAndBelow (P, list.size()) ? list[P].first.toString() : juce::String();

    if (name.isEmpty())
        return false;

    ParameterData p (name, juce::NormalisableRange<double> (0.0, 1.0));
    p.setDefaultValue (0.0);
    // Holds the slot number, not the compiled function: after another compile it calls whatever
    // entry P is then. It also captures this, so it must not be called once the object is gone.
    p.setCallback ([this] (double v) { setParameter<P> (v); });
    p.convertsNormalisedInput = true;
    data.add (std::move (p));
    return true;
}

namespace
{
// Turns slot numbers into template arguments: the sequence 0 to 12 gives pointers to
// addParameter<0> up to addParameter<12>, which readParameters calls in that order.
template <int NV, size_t... P>
constexpr auto registrationSteps (std::index_sequence<P...>)
{
    using Step = bool (jit_impl<NV>::*) (ParameterDataArray&);
    return std::array<Step, sizeof...(P)> { &jit_impl<NV>::template addParameter<(int) P>... };
}
} // namespace

template <int NV>
bool jit_impl<NV>::readParameters (ParameterDataArray& data)
{
    // The "Code" property is bound at set-up; an object set up without its tree binds it now.
    if (node != nullptr && ! codeProperty.getPropertyTree().isValid())
        codeProperty.initialise (node, this);

    // Taken after the property is bound, because binding can compile, and that installation needs
    // the exclusive side itself; a nested entry would be refused.
    const CompileGuard::Exclusive exclusive (guard, parameterReadAttempts);

    if (! exclusive)
        return false;

    static constexpr auto steps = registrationSteps<NV> (std::make_index_sequence<(size_t) maxParameters>());

    for (auto step : steps)
        if (! (this->*step) (data))
            break;

    return true;
}

template <int NV>
int jit_impl<NV>::getCallbackMode (bool forBlocks) const
{
    return voices[0].bestCallback[forBlocks ? 1 : 0];
}

// The member definitions above are in this source file and the header declares both instantiations
// extern, so another voice count would need its own line here.
template class jit_impl<1>;
template class jit_impl<256>;
} // namespace vennet::core
