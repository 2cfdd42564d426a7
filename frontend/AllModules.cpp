#include "frontend/AllModules.h"

#include "codec/zorv/AudioDisplayFormat.h"
#include "devtools/DebugLogger.h"
#include "devtools/editor/AutoCompleteList.h"
#include "devtools/playground/TumoPlayground.h"
#include "docs/renderer/MarkdownMessageText.h"
#include "docs/viewer/MarkdownPreview.h"
#include "expansions/ExpansionHandler.h"
#include "frontend/automation/MacroManager.h"
#include "frontend/files/FrontendHandler.h"
#include "frontend/presets/UserPresetHandler.h"
#include "nodegraph/editor/CanvasScroller.h"
#include "nodegraph/editor/DspNetworkGraph.h"
#include "nodegraph/editor/NodeActions.h"
#include "nodegraph/editor/NodeComponent.h"
#include "nodegraph/editor/NodePropertyComponent.h"
#include "pools/AudioFileDragReference.h"
#include "pools/editors/PoolKeyImageLoader.h"
#include "sampler/SampleMapReferences.h"
#include "sampler/SamplerTypes.h"
#include "sampler/pitch/PitchDetection.h"
#include "scripting/graphics/ScriptedLookAndFeelLaf.h"
#include "scripting/components/ScriptComponentSelection.h"
#include "scripting/processors/JavascriptThreadPool.h"
#include "scripting/processors/ScriptProcessorTypes.h"
#include "settings/SettingsPanelTypes.h"
#include "ui/floating_tiles/panels/PanelTypes.h"
#include "ui/keyboard/KeyImageLoader.h"
#include "ui/look_and_feel/GlobalOvraLookAndFeel.h"
#include "ui/widgets/AudioDisplayServices.h"
#include "vq_core/data/ControlledObject.h"
#include "vq_core/factory/ModuleRegistry.h"
#include "vq_modules/effects/EffectTypes.h"
#include "vq_modules/midi_processors/MidiProcessorTypes.h"
#include "vq_modules/midi_processors/hardcoded/HardcodedScriptTypes.h"
#include "vq_modules/modulators/ModulatorTypes.h"
#include "vq_modules/nodes/factories/NodeFactories.h"
#include "vq_modules/nodes/jit/JitNode.h"
#include "vq_modules/nodes/jit/OvraBufferHandler.h"
#include "vq_modules/synthesisers/AudioLooper.h"
#include "vq_modules/synthesisers/SynthesiserTypes.h"

#include <mutex>

namespace ovra
{
namespace
{
// The node graph's code-editor hooks: the language playground over a code node's "Code" entry, in
// the node editor's popup, with the buffers of the processor that hosts the network.
using Scroller = vennet::DspNetworkGraph::ScrollableParent;

Scroller* findScrollerShowing (const vennet::NodeBase& node, juce::Component& c)
{
    if (auto* s = dynamic_cast<Scroller*> (&c))
        if (auto* g = s->getGraph(); g != nullptr && g->getNetwork() == node.getRootNetwork())
            return s;

    for (auto* child : c.getChildren())
        if (auto* s = findScrollerShowing (node, *child))
            return s;

    return nullptr;
}

/** The playground over the code value, in the scroller's popup over the node (over the whole
    scroller when the node has no component there). */
void showPlayground (vennet::NodeBase* node, juce::Value code, std::unique_ptr<tumo::jit::BufferHandler> buffers, Scroller& scroller)
{
    // A node's code is its callbacks: the playground compiles and runs them as the node would,
    // not as a test file.
    auto* playground = new tumo::jit::TumoPlayground (code, std::move (buffers), tumo::jit::TumoPlayground::StartMode::callbacks);
    playground->setSize (vennet::NodeActions::getCodeEditorSize (scroller).getWidth(),
                         vennet::NodeActions::getCodeEditorSize (scroller).getHeight());

    juce::Rectangle<int> target = scroller.getLocalBounds();

    if (auto* g = scroller.getGraph(); g != nullptr && node != nullptr)
        if (auto* nc = g->findNodeComponent (node))
            target = scroller.getLocalArea (nc, nc->getLocalBounds());

    scroller.setCurrentModalWindow (playground, target);
}

void showPlayground (vennet::NodeBase& node, Scroller& scroller)
{
    auto code = node.getValueTree().getChildWithName (vennet::PropertyIds::Properties).getChildWithProperty (vennet::PropertyIds::ID, "Code");

    if (! code.isValid())
        return;

    auto* network = node.getRootNetwork();
    showPlayground (&node, code.getPropertyAsValue (vennet::PropertyIds::Value, nullptr),
                    std::make_unique<vennet::OvraBufferHandler> (network != nullptr ? network->getParentHolder() : nullptr), scroller);
}

Scroller* findScrollerOnDesktop (const vennet::NodeBase& node)
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* s = findScrollerShowing (node, *desktop.getComponent (i)))
            return s;

    return nullptr;
}

/** A code node opens its code through its own hooks (the code value with the undo manager, the
    buffers of its processor); any other node with a "Code" entry opens it directly. */
void openCode (vennet::NodeBase& node, Scroller& scroller)
{
    if (auto* code = dynamic_cast<vennet::JitNodeBase*> (&node))
        code->openCodeEditorInScroller (&scroller);
    else
        showPlayground (node, scroller);
}

void registerCodeEditorOpeners()
{
    vennet::JitNodeBase::setScrollerCodeEditorHook ([] (vennet::JitNodeBase::CodeEditorRequest& r)
                                                    {
                                                        auto* s = dynamic_cast<Scroller*> (r.poster);

                                                        if (s == nullptr && r.poster != nullptr)
                                                            s = r.poster->findParentComponentOfClass<Scroller>();

                                                        if (s == nullptr && r.node != nullptr)
                                                            s = findScrollerOnDesktop (*r.node);

                                                        if (s != nullptr)
                                                        {
                                                            auto* network = r.node != nullptr ? r.node->getRootNetwork() : nullptr;
                                                            auto buffers = r.bufferHandler != nullptr ? std::move (r.bufferHandler)
                                                                                                      : std::make_unique<vennet::OvraBufferHandler> (
                                                                                                          network != nullptr ? network->getParentHolder() : nullptr);
                                                            showPlayground (r.node, r.code, std::move (buffers), *s);
                                                        }
                                                    });

    vennet::JitNodeBase::setCodeEditorHook ([] (vennet::JitNodeBase::CodeEditorRequest& r)
                                            {
                                                if (auto* s = r.node != nullptr ? findScrollerOnDesktop (*r.node) : nullptr)
                                                    showPlayground (r.node, r.code, std::move (r.bufferHandler), *s);
                                            });

    vennet::NodeActions::setCodeEditorOpener ([] (vennet::NodeBase& node, juce::Component& c)
                                              {
                                                  if (auto* s = dynamic_cast<Scroller*> (&c))
                                                      openCode (node, *s);
                                              });

    vennet::NodePropertyComponent::setCodeEditorOpener ([] (vennet::NodeBase& node, juce::ValueTree)
                                                        {
                                                            if (auto* s = findScrollerOnDesktop (node))
                                                                openCode (node, *s);
                                                        });
}
} // namespace

void registerAllModules()
{
    // Every folder's function is idempotent on its own; the flag only spares later instances the
    // work and makes a concurrent caller wait until the registry is complete.
    static std::once_flag registered;

    std::call_once (registered, [] {
        auto& registry = ModuleRegistry::getInstance();
        // What main controllers made from now on own from the layers above the core: the debug
        // logger that records their faults, the script thread pool with the edit selection, the
        // expansion handler, the user-preset handler, the macro manager, the project's file handler
        // and the global look-and-feel.
        DebugLogger::registerDebugLogger();
        JavascriptThreadPool::registerScriptThread();
        ScriptComponentSelection::registerEditSelection();
        ExpansionHandler::registerExpansionHandler();
        MainController::UserPresetHandler::registerUserPresetHandler();
        MainController::MacroManager::registerMacroManager();
        FrontendHandler::registerFileHandler();
        GlobalOvraLookAndFeel::registerAsGlobalLookAndFeel();

        registerModulatorTypes (registry);
        registerSynthesiserTypes (registry);
        registerEffectTypes (registry);
        registerMidiProcessorTypes (registry);
        registerSamplerTypes (registry);
        registerScriptProcessorTypes (registry);
        registerHardcodedScriptTypes (registry);
        vennet::registerNodeTypes();
        registerPanelTypes();
        registerCodeEditorOpeners();

        // The help of the code editor's completion list opens in the current documentation
        // viewer, which lives in a layer above the editor.
        AutoCompleteList::helpOpener() = [] (const MarkdownLink& link, ApiProviderBase::Holder* holder)
        { MarkdownPreview::openInCurrentViewer (dynamic_cast<ControlledObject*> (holder), link); };
        registerSettingsPanelTypes();
        ScriptingObjects::registerScriptedLookAndFeel();

        // The audio displays (ui) open codec files, read pool drags and start their file dialog
        // in the audio-files folder through what the layers above them install.
        zorv::registerWithAudioDisplays();
        registerAudioFileDragReader();
        AudioDisplayServices::setAudioFilesFolderProvider (&FrontendHandler::getAdditionalAudioFilesDirectory);

        // The project's file handler checks the product's sample maps with the sampler's check.
        FrontendHandler::setSampleMapCheck (&checkSampleMapReferences);

        // The looper's root-note guess needs the pitch detector, which lives above it.
        AudioLooper::setFrequencyDetector (&detectFrequency);

        // The on-screen keyboard finds its key images in the pools, which lie above it.
        setKeyImageLoader (&loadKeyImageFromPools);

        // Message windows (ui) render their text as markdown through the documentation's renderer.
        registerMarkdownMessageText();
    });
}
} // namespace ovra
