// One frame of the network editor: the canvas scroller (1600 x 1000) painted into an image, as its
// renderer paints it, for networks of 20, 60 and 180 nodes. Each network is a chain of groups of
// ten: a chain showing its macro strip with eight gains and a peak, the macro driving the first
// gain, the peak modulating the second. With a display the scroller is a desktop window (as a
// user sees it); without one it is painted off screen. The figure is the median frame after three
// that fill the caches. The goal: below 16 ms a frame at 180 nodes, and the time per node at 180
// no more than twice that at 20 (growth that stays linear).
#include "bench/support/PeerComparison.h"
#include "bench/support/PeerConfiguration.h"
#include "nodegraph/containers/NodeContainer.h"
#include "nodegraph/core/NodeBase.h"
#include "nodegraph/editor/CanvasScroller.h"
#include "nodegraph/parameters/NodeParameter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <dlfcn.h>
#include <map>
#include <memory>
#include <vector>

namespace CanvasPaintBench
{
using namespace vennet;

struct Holder : public ovra::ScriptObjectOwner, public DspNetwork::Holder
{
};

/** A server without a window manager lacks the window-manager atoms that JUCE asks for only if
    they exist; a window made without them fails. They are made once through a connection that
    stays open (libX11 through the loader: the benchmark does not link it). */
bool prepareDisplay()
{
    auto* d = std::getenv ("DISPLAY");

    if (d == nullptr || *d == 0)
        return false;

    static void* display = nullptr;

    if (display != nullptr)
        return true;

    auto* lib = dlopen ("libX11.so.6", RTLD_NOW);

    if (lib == nullptr)
        return false;

    using Open = void* (*) (const char*);
    using Intern = unsigned long (*) (void*, const char*, int);
    using Sync = int (*) (void*, int);
    auto open = reinterpret_cast<Open> (dlsym (lib, "XOpenDisplay"));
    auto intern = reinterpret_cast<Intern> (dlsym (lib, "XInternAtom"));
    auto sync = reinterpret_cast<Sync> (dlsym (lib, "XSync"));

    if (open == nullptr || intern == nullptr || sync == nullptr || (display = open (nullptr)) == nullptr)
        return false;

    for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE", "WM_STATE",
                        "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
        intern (display, name, 0);

    sync (display, 0);
    return true;
}

constexpr int frameWidth = 1600;
constexpr int frameHeight = 1000;

/** The network of numNodes nodes (a multiple of ten) and its editor. */
struct Canvas
{
    explicit Canvas (int numNodes) : onScreen (prepareDisplay())
    {
        network = holder.findOrCreateNetwork ("bench");
        auto& root = *dynamic_cast<NodeContainer*> (network->getRootNode());

        auto make = [this] (const juce::String& path, const juce::String& id)
        {
            auto* n = dynamic_cast<NodeBase*> (network->create (path, id).getObject());

            if (n == nullptr)
                ovra::bench::failLoudly ("nodegraph_bench", "the canvas benchmark could not make " + path);

            return n;
        };

        for (int g = 0; g < numNodes / 10; ++g)
        {
            const auto group = "g" + juce::String (g);
            auto* chain = make ("container.chain", group);
            root.addNode (chain);

            juce::ValueTree macro (PropertyIds::Parameter);
            macro.setProperty (PropertyIds::ID, "Macro", nullptr);
            macro.setProperty (PropertyIds::MinValue, 0.0, nullptr);
            macro.setProperty (PropertyIds::MaxValue, 1.0, nullptr);
            macro.setProperty (PropertyIds::Value, 0.5, nullptr);
            chain->getValueTree().getOrCreateChildWithName (PropertyIds::Parameters, nullptr).appendChild (macro, nullptr);
            chain->getValueTree().setProperty (PropertyIds::ShowParameters, true, nullptr);

            for (int i = 0; i < 8; ++i)
                dynamic_cast<NodeContainer*> (chain)->addNode (make ("core.gain", group + "gain" + juce::String (i)));

            dynamic_cast<NodeContainer*> (chain)->addNode (make ("core.peak", group + "peak"));
        }

        // The macros appear on the message loop; then each group gets its two connections.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

        for (int g = 0; g < numNodes / 10; ++g)
        {
            const auto group = "g" + juce::String (g);
            network->findNode (group + "gain0")->getParameter (0)->addConnectionFrom (createConnectionDragDescription (group, "Macro", false));
            network->findNode (group + "gain1")->getParameter (0)->addConnectionFrom (createConnectionDragDescription (group + "peak", {}, true));
        }

        editor = createNetworkEditor (network);
        editor->setBounds (0, 0, frameWidth, frameHeight);

        if (onScreen)
        {
            editor->addToDesktop (0);
            editor->setVisible (true);
        }

        juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    }

    ~Canvas()
    {
        editor.reset();
        network = nullptr;
    }

    void paintFrame()
    {
        juce::Graphics g (frame);
        editor->paintEntireComponent (g, false);
    }

    const bool onScreen;
    Holder holder;
    DspNetwork* network = nullptr;
    std::unique_ptr<DspNetworkGraph::ScrollableParent> editor;
    juce::Image frame { juce::Image::ARGB, frameWidth, frameHeight, true };
};

std::map<int, double> millisecondsPerFrame;

void paintCanvas (benchmark::State& state)
{
    const int numNodes = (int) state.range (0);
    Canvas canvas (numNodes);
    std::vector<double> times;

    // The first frames fill the glyph and image caches.
    for (int i = 0; i < 3; ++i)
        canvas.paintFrame();

    for (auto _ : state)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        canvas.paintFrame();
        times.push_back (juce::Time::getMillisecondCounterHiRes() - start);
    }

    // The median: a frame that another process on the machine interrupted says nothing of ours.
    std::sort (times.begin(), times.end());
    millisecondsPerFrame[numNodes] = times.empty() ? 0.0 : times[times.size() / 2];
    state.counters["on_screen"] = canvas.onScreen ? 1.0 : 0.0;
    state.counters["ms_per_frame"] = millisecondsPerFrame[numNodes];
    state.counters["us_per_node"] = 1000.0 * millisecondsPerFrame[numNodes] / numNodes;

    if (numNodes != 180 || millisecondsPerFrame.count (20) == 0)
        return;

    const double perNodeSmall = millisecondsPerFrame[20] / 20.0;
    const double perNodeLarge = millisecondsPerFrame[180] / 180.0;
    std::printf ("RATIO canvas frame per node, 180 / 20 nodes: %.4f ms / %.4f ms = %.2f\n", perNodeLarge, perNodeSmall,
                 perNodeLarge / perNodeSmall);

    if (millisecondsPerFrame[180] >= 16.0)
        ovra::bench::missGoal ("nodegraph_bench", "a frame of 180 nodes takes " + juce::String (millisecondsPerFrame[180], 2) + " ms (goal below 16)");

    if (perNodeLarge > 2.0 * perNodeSmall)
        ovra::bench::missGoal ("nodegraph_bench", "a frame grows faster than the node count from 20 to 180 nodes");
}

BENCHMARK (paintCanvas)->Arg (20)->Arg (60)->Arg (180)->Unit (benchmark::kMillisecond)->Iterations (40);
} // namespace CanvasPaintBench
