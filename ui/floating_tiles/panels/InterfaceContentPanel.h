#pragma once

#include "expansions/ExpansionHandler.h"
#include "ui/floating_tiles/FloatingTileContent.h"
#include "ui/look_and_feel/BlackTextButtonLookAndFeel.h"
#include "vq_core/notification/broadcasters/GlobalScriptCompileBroadcaster.h"
#include "vq_core/main/MainController.h"
#include "vq_core/processor/Processor.h"
#include "vq_core/threading/LockFreeDispatcher.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace ovra
{
class JavascriptMidiProcessor;
class ScriptContentComponent;

/** "InterfacePanel": the plug-in's scripted interface, the one panel of the editor's root tile.
    It shows the interface of the first script processor that made itself the front interface in
    a ScriptContentComponent over the whole panel, and builds it from nothing after every preset
    load. Without such a processor it paints "No interface found"; a panel made that way also
    offers a centred "Refresh" button that looks again.

    A recompile, a scale change or an expansion change leaves the content as it is: the content
    follows recompiles of its own processor, and the editor scales the whole holder.

    Owned by its tile. Message thread only. */
class InterfaceContentPanel : public FloatingTileContent,
                              public juce::Component,
                              public GlobalScriptCompileListener,
                              public juce::Button::Listener,
                              public ExpansionHandler::Listener,
                              public MainController::LockFreeDispatcher::PresetLoadListener
{
public:
    static constexpr int refreshButtonWidth = 200;
    static constexpr int refreshButtonHeight = 30;

    explicit InterfaceContentPanel (FloatingTile* parent);
    ~InterfaceContentPanel() override;

    static juce::Identifier getPanelId();
    juce::Identifier getTypeId() const override { return getPanelId(); }

    /** Builds the content unless there is one: false when no front interface exists (nothing
        changes then). Does not lay the content out. */
    bool buildInterface();

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Refresh: buildInterface, then the layout. */
    void buttonClicked (juce::Button* b) override;

    /** The content goes and is built again for whatever is the front interface now. */
    void presetLoadFinished() override;

    void scriptWasCompiled (JavascriptProcessor*) override {}
    void expansionListChanged (Expansion*) override {}
    void currentExpansionChanged (Expansion*) override {}

    ScriptContentComponent* getContent() const noexcept { return content.get(); }
    juce::TextButton* getRefreshButton() const noexcept { return refreshButton.get(); }
    JavascriptMidiProcessor* getConnectedProcessor() const;

    /** The message of a panel without content. */
    static constexpr const char* noInterfaceText = "No interface found";

private:
    BlackTextButtonLookAndFeel buttonLookAndFeel;
    std::unique_ptr<juce::TextButton> refreshButton;
    juce::WeakReference<Processor> connectedProcessor;
    std::unique_ptr<ScriptContentComponent> content;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InterfaceContentPanel)
};
} // namespace ovra
