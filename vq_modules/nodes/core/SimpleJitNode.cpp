#include "vq_modules/nodes/core/SimpleJitNode.h"

#include "nodegraph/core/NodeBase.h"
#include "vq_modules/nodes/core/SimpleJitComponent.h"

#include <cmath>
#include <thread>

namespace vennet::core
{
namespace
{
/** RAII registration of a block as reader of the published expression. */
struct ScopedReader
{
    explicit ScopedReader (std::atomic<int>& r) noexcept : readers (r) { readers.fetch_add (1, std::memory_order_seq_cst); }
    ~ScopedReader() { readers.fetch_sub (1, std::memory_order_seq_cst); }
    std::atomic<int>& readers;
};

inline float evaluate (const tumo::JitExpression& e, float x) noexcept
{
    const double y = e.getValue ((double) x);
    return std::isfinite (y) ? (float) y : 0.0f;
}
} // namespace

simple_jit::simple_jit() = default;

simple_jit::~simple_jit()
{
    // Nothing renders any more: the node is gone from the network.
    published.store (nullptr);
}

void simple_jit::initialise (NodeBase* n)
{
    code.changeCallback = [this] (juce::Identifier, juce::var value) { setCode (value.toString()); };
    code.initialise (n, this);

    if (n != nullptr)
    {
        const auto t = n->getValueTree().getChildWithName (PropertyIds::Properties).getChildWithProperty (PropertyIds::ID, code.getId());
        codeValue.referTo (t.isValid() ? juce::ValueTree (t).getPropertyAsValue (PropertyIds::Value, n->getUndoManager()) : juce::Value());
        hasCodeTree = t.isValid();
    }
}

void simple_jit::addParameters (ParameterDataArray&)
{
    // Inside a compiled network the binding waits until the network has registered the object.
    code.initialise (nullptr, nullptr);
}

void simple_jit::setCode (const juce::String& text)
{
    // Compiled before anything is swapped, so a slow compilation delays nobody.
    tumo::JitExpression::Ptr next (new tumo::JitExpression (text, nullptr));
    tumo::JitExpression::Ptr old;

    {
        const juce::ScopedLock sl (changeLock);
        old = installed;
        installed = next;
        lastText = text;
        published.store (next.get(), std::memory_order_seq_cst);

        // A block that read the old expression registered before it read it; once no block is
        // registered, none can still use the old one (later blocks read the new one).
        for (int spins = 0; readers.load (std::memory_order_seq_cst) != 0; ++spins)
        {
            if (spins < 64)
                std::this_thread::yield();
            else
                juce::Thread::sleep (1);
        }
    }

    // old goes here, on the changing thread.
}

tumo::JitExpression::Ptr simple_jit::getExpression() const
{
    const juce::ScopedLock sl (changeLock);
    return installed;
}

juce::String simple_jit::getErrorMessage() const
{
    const juce::ScopedLock sl (changeLock);
    return installed != nullptr ? installed->getErrorMessage() : juce::String();
}

juce::var simple_jit::getExpressionProperty() const
{
    if (hasCodeTree)
        return codeValue.getValue();

    const juce::ScopedLock sl (changeLock);
    return lastText;
}

void simple_jit::setExpressionProperty (const juce::var& newExpression)
{
    const auto text = newExpression.toString();

    // The stored text compiles through its change callback; writing the same text again
    // compiles nothing, so it is compiled here.
    if (hasCodeTree && codeValue.toString() != text)
        codeValue.setValue (text);
    else
        setCode (text);
}

juce::var simple_jit::getCompileResult() const
{
    const juce::ScopedLock sl (changeLock);

    if (installed == nullptr)
        return {};

    auto* result = new juce::DynamicObject();
    result->setProperty ("success", installed->isValid());
    result->setProperty ("message", installed->getErrorMessage());
    return juce::var (result);
}

juce::Component* simple_jit::createDisplay (ovra::PooledUIUpdater*)
{
    return new SimpleJitComponent (this);
}

void simple_jit::process (ProcessBlockData& d) noexcept
{
    const ScopedReader reader (readers);
    const auto* e = published.load (std::memory_order_seq_cst);

    if (e == nullptr || ! e->isValid())
        return;

    for (int c = 0; c < d.numChannels; ++c)
    {
        auto* x = d.data[c];

        for (int i = 0; i < d.numSamples; ++i)
            x[i] = evaluate (*e, x[i]);
    }
}

void simple_jit::processFrame (float* frame, int numChannels) noexcept
{
    const ScopedReader reader (readers);
    const auto* e = published.load (std::memory_order_seq_cst);

    if (e == nullptr || ! e->isValid())
        return;

    for (int c = 0; c < numChannels; ++c)
        frame[c] = evaluate (*e, frame[c]);
}
} // namespace vennet::core
