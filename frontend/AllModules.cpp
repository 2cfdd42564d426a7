#include "frontend/AllModules.h"

#include "codec/zorv/AudioDisplayFormat.h"
#include "devtools/DebugLogger.h"
#include "devtools/editor/AutoCompleteList.h"
#include "docs/renderer/MarkdownMessageText.h"
#include "docs/viewer/MarkdownPreview.h"
#include "expansions/ExpansionHandler.h"
#include "frontend/automation/MacroManager.h"
#include "frontend/files/FrontendHandler.h"
#include "frontend/presets/UserPresetHandler.h"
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
#include "vq_modules/synthesisers/AudioLooper.h"
#include "vq_modules/synthesisers/SynthesiserTypes.h"

#include <mutex>

namespace ovra
{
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
