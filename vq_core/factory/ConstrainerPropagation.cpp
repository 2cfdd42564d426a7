#include "vq_core/chains/Chain.h"
#include "vq_core/factory/ModulatorFactoryTypes.h"
#include "vq_core/processor/Processor.h"

namespace ovra
{

void Processor::setConstrainerForAllInternalChains (BaseConstrainer* constrainer)
{
    for (int i = 0; i < getNumInternalChains(); ++i)
    {
        auto* chain = dynamic_cast<Chain*> (getChildProcessor (i));

        if (chain == nullptr)
            continue;

        // Modulator chains are the chains whose factory type is a modulator-chain factory type.
        auto* factory = dynamic_cast<ModulatorChainFactoryType*> (chain->getFactoryType());

        if (factory == nullptr)
            continue;

        factory->setConstrainer (constrainer, false);

        if (auto* handler = chain->getHandler())
            for (int c = 0; c < handler->getNumProcessors(); ++c)
                if (auto* child = handler->getProcessor (c))
                    child->setConstrainerForAllInternalChains (constrainer);
    }
}

} // namespace ovra
