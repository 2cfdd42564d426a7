#pragma once

// A main controller for benchmarks that render a processor tree: it owns a root container of 256
// voices and stops the worker threads before the tree goes, as the plug-in does at its end.

#include "vq_core/main/MainController.h"
#include "vq_core/synth/ModulatorSynthChain.h"

#include <memory>

namespace ovra::bench
{
struct RootChainController : public MainController
{
    RootChainController() { root = std::make_unique<ModulatorSynthChain> (this, "Master Chain", 256); }

    ~RootChainController() override
    {
        stopWorkerThreads();
        setDeletionPending();
        root.reset();
    }

    ModulatorSynthChain* getMainSynthChain() override { return root.get(); }
    const ModulatorSynthChain* getMainSynthChain() const override { return root.get(); }

    std::unique_ptr<ModulatorSynthChain> root;
};
} // namespace ovra::bench
