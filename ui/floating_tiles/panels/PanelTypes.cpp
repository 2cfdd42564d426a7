/*
 * Fills the content factory's registry with the panel classes that a tile can create, and installs
 * the component that edits a panel's properties. It builds no panel itself: it only supplies the
 * means, which are used later when tiles are filled, so it has to run before the first layout is
 * loaded. Each class is passed as a template argument and not by name, so its full definition has
 * to be included above.
 */
#include "ui/floating_tiles/panels/PanelTypes.h"

#include "ui/floating_tiles/FloatingTileContentFactory.h"
#include "sampler/ModulatorSampler.h"
#include "ui/floating_tiles/panels/AboutPagePanel.h"
#include "ui/floating_tiles/panels/ActivityLedPanel.h"
#include "ui/floating_tiles/panels/DisplayPanels.h"
#include "ui/floating_tiles/panels/ExpansionEditBar.h"
#include "ui/floating_tiles/panels/ExternalFileTable.h"
#include "ui/floating_tiles/panels/FilterPanels.h"
#include "ui/floating_tiles/panels/FrontendMacroPanel.h"
#include "ui/floating_tiles/panels/GlobalConnectorPanel.h"
#include "ui/floating_tiles/panels/InterfaceContentPanel.h"
#include "ui/floating_tiles/panels/JSONEditor.h"
#include "ui/floating_tiles/panels/MarkdownEditorPanel.h"
#include "ui/floating_tiles/panels/MarkdownPreviewPanel.h"
#include "ui/floating_tiles/panels/MidiKeyboardPanel.h"
#include "ui/floating_tiles/panels/MidiLearnPanel.h"
#include "ui/floating_tiles/panels/MidiOverlayPanel.h"
#include "ui/floating_tiles/panels/MPEPanel.h"
#include "ui/floating_tiles/panels/Note.h"
#include "ui/floating_tiles/panels/PopoutButtonPanel.h"
#include "ui/floating_tiles/panels/PresetBrowserPanel.h"
#include "ui/floating_tiles/panels/RLottieDevComponent.h"
#include "ui/floating_tiles/panels/SampleMapBrowser.h"
#include "ui/floating_tiles/panels/StatusPanels.h"
#include "ui/floating_tiles/panels/ProcessorPanels.h"
#include "ui/floating_tiles/panels/VisibilityToggleBar.h"

namespace ovra
{
void registerPanelTypes()
{
    // The lambda captures nothing and keeps no pointer to the JSONEditor it makes, so the caller
    // has to take ownership of the returned component. The editor is reached through this creator
    // and is not among the panel classes registered below.
    FloatingTile::setPanelEditorCreator ([] (FloatingTileContent* panel) -> juce::Component* { return new JSONEditor (panel); });

    // Each panel class of this folder adds one line here as it lands; the table's entries of
    // the others make a spacer and say so on the console.
    FloatingTileContent::Factory::registerPanelClass<Note>();
    FloatingTileContent::Factory::registerPanelClass<MarkdownEditorPanel>();
    FloatingTileContent::Factory::registerPanelClass<PopoutButtonPanel>();
    FloatingTileContent::Factory::registerPanelClass<VisibilityToggleBar>();
    FloatingTileContent::Factory::registerPanelClass<RLottieFloatingTile>();
    FloatingTileContent::Factory::registerPanelClass<TableEditorPanel>();
    FloatingTileContent::Factory::registerPanelClass<SliderPackPanel>();
    FloatingTileContent::Factory::registerPanelClass<PlotterPanel>();
    // Here the registered type is the nested Panel, the tile content, and not the outer class. The
    // same holds for the waveform, analyser and filter entries that follow.
    FloatingTileContent::Factory::registerPanelClass<AhdsrGraph::Panel>();
    FloatingTileContent::Factory::registerPanelClass<WaveformComponent::Panel>();
    FloatingTileContent::Factory::registerPanelClass<AudioAnalyserComponent::Panel>();
    FloatingTileContent::Factory::registerPanelClass<FilterGraph::Panel>();
    FloatingTileContent::Factory::registerPanelClass<FilterDragOverlay::Panel>();
    FloatingTileContent::Factory::registerPanelClass<MidiKeyboardPanel>();
    FloatingTileContent::Factory::registerPanelClass<ActivityLedPanel>();
    FloatingTileContent::Factory::registerPanelClass<MidiLearnPanel>();
    FloatingTileContent::Factory::registerPanelClass<FrontendMacroPanel>();
    FloatingTileContent::Factory::registerPanelClass<MPEPanel>();
    FloatingTileContent::Factory::registerPanelClass<InterfaceContentPanel>();
    FloatingTileContent::Factory::registerPanelClass<TooltipPanel>();
    FloatingTileContent::Factory::registerPanelClass<PerformanceLabelPanel>();
    FloatingTileContent::Factory::registerPanelClass<AboutPagePanel>();
    FloatingTileContent::Factory::registerPanelClass<SampleMapBrowser>();
    // Each instantiation of this template is a class of its own, so this line covers
    // ModulatorSampler only; a connector for another processor type needs its own line. It is also
    // why the sampler header is included above.
    FloatingTileContent::Factory::registerPanelClass<GlobalConnectorPanel<ModulatorSampler>>();
    // The pool tables are separate classes too, one each for audio files, images, sample maps and
    // MIDI files, so registering one does not make the others available.
    FloatingTileContent::Factory::registerPanelClass<AudioFilePoolTable>();
    FloatingTileContent::Factory::registerPanelClass<ImagePoolTable>();
    FloatingTileContent::Factory::registerPanelClass<SampleMapPoolTable>();
    FloatingTileContent::Factory::registerPanelClass<MidiFilePoolTable>();
    FloatingTileContent::Factory::registerPanelClass<ExpansionEditBar>();
    FloatingTileContent::Factory::registerPanelClass<MidiOverlayPanel>();
    FloatingTileContent::Factory::registerPanelClass<PresetBrowserPanel>();
    FloatingTileContent::Factory::registerPanelClass<MarkdownPreviewPanel>();
}
} // namespace ovra
