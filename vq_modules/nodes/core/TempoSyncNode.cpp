#include "vq_modules/nodes/core/TempoSyncNode.h"

#include "nodegraph/core/DspNetwork.h"
#include "nodegraph/nodes/ModulationSourceNode.h"
#include "vq_core/main/MainController.h"
#include "vq_core/main/TempoSyncer.h"
#include "vq_core/processor/Processor.h"
#include "vq_modules/nodes/core/TempoDisplay.h"

#include <cmath>

namespace vennet::core
{
tempo_sync::~tempo_sync()
{
    // The main controller must not call into a half-destroyed listener, nor the display read it.
    if (mainController != nullptr)
        mainController->removeTempoListener (this);

    mainController = nullptr;
    masterReference.clear();
}

void tempo_sync::addParameters (ParameterDataArray& data)
{
    {
        ParameterData p ("Tempo", { 0.0, (double) (ovra::TempoSyncer::numTempos - 1), 1.0 });
        p.setValueNames (ovra::TempoSyncer::getTempoNames());
        p.setDefaultValue (0.0);
        p.setCallback ([this] (double v) { setTempoIndex (v); });
        data.add (std::move (p));
    }

    {
        ParameterData p ("Multiplier", { 1.0, 16.0, 1.0 });
        p.setDefaultValue (1.0);
        p.setCallback ([this] (double v) { setMultiplier (v); });
        data.add (std::move (p));
    }

    // Inside a compiled network the property binds only once the network has registered this
    // object, which it does while it collects the parameters: the retry.
    useFreqDomain.initialise (nullptr, nullptr);
}

void tempo_sync::initialise (NodeBase* n)
{
    // The time goes to a delay time or a rate as it is, not through the target's range.
    if (auto* source = dynamic_cast<ModulationSourceNode*> (n))
        source->setScaleModulationValue (false);

    useFreqDomain.initialise (n, this);

    if (mainController != nullptr || n == nullptr)
        return;

    if (auto* network = n->getRootNetwork())
        if (auto* p = network->getThisAsProcessor())
            mainController = p->getMainController();

    // Tells the current tempo at once.
    if (mainController != nullptr)
        mainController->addTempoListener (this);
}

void tempo_sync::tempoChanged (double newTempo)
{
    if (! std::isfinite (newTempo))
        return;

    bpm.store (newTempo, std::memory_order_relaxed);
    recompute();
}

void tempo_sync::setTempoIndex (double index)
{
    if (! std::isfinite (index))
        return;

    // Far outside the int range the truncation is undefined; such an index is outside the table
    // anyway and reads "1/4".
    const int i = std::abs (index) < 1.0e9 ? (int) index : -1;
    tempoIndex.store (i, std::memory_order_relaxed);
    recompute();
}

void tempo_sync::setMultiplier (double value)
{
    if (! std::isfinite (value))
        return;

    multiplier.store (juce::jlimit (1.0, 32.0, value), std::memory_order_relaxed);
    recompute();
}

double tempo_sync::computeMilliseconds() const noexcept
{
    double b = bpm.load (std::memory_order_relaxed);

    if (! (b > 0.0))
        b = 120.0;

    const float factor = ovra::TempoSyncer::getTempoFactor (tempoIndex.load (std::memory_order_relaxed));
    const float ms = 60.0f / (float) b * factor * 1000.0f;
    return (double) ms * multiplier.load (std::memory_order_relaxed);
}

void tempo_sync::recompute() noexcept
{
    currentTempoMilliseconds.store (computeMilliseconds(), std::memory_order_relaxed);
}

bool tempo_sync::handleModulation (double& v) noexcept
{
    // Computed here again: a tempo and a parameter arriving at once on two threads could leave
    // the stored time of the older pair.
    const double t = computeMilliseconds();
    currentTempoMilliseconds.store (t, std::memory_order_relaxed);

    if (t == lastTempoMilliseconds)
        return false;

    lastTempoMilliseconds = t;
    v = (useFreqDomain.getValue() && t > 0.0) ? 1.0 / (t * 0.001) : t;
    return true;
}

juce::Component* tempo_sync::createDisplay (ovra::PooledUIUpdater* updater)
{
    return new TempoDisplay (updater, this);
}
} // namespace vennet::core
