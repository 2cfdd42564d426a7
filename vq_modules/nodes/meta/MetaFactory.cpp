#include "vq_modules/nodes/meta/MetaFactory.h"

#include "vq_modules/nodes/NodeRegistration.h"
#include "vq_modules/nodes/meta/FilterDelay.h"
#include "vq_modules/nodes/meta/TransientDesigner.h"
#include "vq_modules/nodes/meta/Tremolo.h"
#include "vq_modules/nodes/meta/WidthBandpass.h"

namespace vennet::meta
{
namespace
{
/** The compiled networks in the order the factory lists them. */
constexpr NodeClassFunctions rows[] = {
    nodeClassOf<width_bandpass_impl::instance>(),
    nodeClassOf<filter_delay_impl::instance>(),
    nodeClassOf<tremolo_impl::instance>(),
    nodeClassOf<transient_designer_impl::instance>(),
};
} // namespace

Factory::Factory (DspNetwork* network) : NodeFactory (network)
{
    for (const auto& r : rows)
        if (r.exists())
            addRegistration (monoNodes, { r.create, r.id });
}

NodeFactory* Factory::create (DspNetwork* network)
{
    return new Factory (network);
}

Factory* Factory::getInstance()
{
    // A network made before the library registered the creator would find none.
    NodeFactoryRegistry::setSharedFactory (&Factory::create);
    return static_cast<Factory*> (NodeFactoryRegistry::getSharedFactory (nullptr));
}

juce::Identifier Factory::getId() const
{
    static const juce::Identifier id ("meta");
    return id;
}
} // namespace vennet::meta
