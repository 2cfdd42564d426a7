// Each script component type chooses the wrapper that shows it. The choices live here, beside the
// wrappers, so the component model itself never includes a widget.

#include "scripting/components/ScriptButton.h"
#include "scripting/components/ScriptComboBox.h"
#include "scripting/components/ScriptImage.h"
#include "scripting/components/ScriptLabel.h"
#include "scripting/components/ScriptPanel.h"
#include "scripting/components/ScriptSlider.h"
#include "scripting/components/ScriptSliderPack.h"
#include "scripting/components/ScriptTable.h"
#include "scripting/components/ScriptedViewport.h"
#include "scripting/components/wrappers/ButtonWrapper.h"
#include "scripting/components/wrappers/ComboBoxWrapper.h"
#include "scripting/components/wrappers/ImageWrapper.h"
#include "scripting/components/wrappers/LabelWrapper.h"
#include "scripting/components/wrappers/PanelWrapper.h"
#include "scripting/components/wrappers/SliderWrapper.h"
#include "scripting/components/ScriptAudioWaveform.h"
#include "scripting/components/ScriptFloatingTile.h"
#include "scripting/components/wrappers/AudioWaveformWrapper.h"
#include "scripting/components/wrappers/FloatingTileWrapper.h"
#include "scripting/components/wrappers/SliderPackWrapper.h"
#include "scripting/components/wrappers/TableWrapper.h"
#include "scripting/components/wrappers/ViewportWrapper.h"

namespace ovra
{
// Each call makes a new wrapper with plain new and keeps no pointer to it, so the caller takes it
// over. Passing "this" from the component's own class gives the wrapper's constructor the exact
// type without a cast.
ScriptCreatedComponentWrapper* ScriptingApi::Content::ScriptSlider::createComponentWrapper (ScriptContentComponent* cc, int index)
{
    return new ScriptCreatedComponentWrappers::SliderWrapper (cc, this, index);
}

// The wrapper's constructor binds the box to the attribute numbered index of the content's
// processor, so the index has to be this component's own: another one would tie the box to a
// different control's value.
ScriptCreatedComponentWrapper* ScriptingApi::Content::ScriptComboBox::createComponentWrapper (ScriptContentComponent* cc, int index)
{
    return new ScriptCreatedComponentWrappers::ComboBoxWrapper (cc, this, index);
}

// Popup data is picked up while the wrapper is constructed, so the script button has to hold it
// before this call.
ScriptCreatedComponentWrapper* ScriptingApi::Content::ScriptButton::createComponentWrapper (ScriptContentComponent* cc, int index)
{
    return new ScriptCreatedComponentWrappers::ButtonWrapper (cc, this, index);
}

// The wrapper's constructor puts the component's current value into the label as text, without
// running the control callback.
ScriptCreatedComponentWrapper* ScriptingApi::Content::ScriptLabel::createComponentWrapper (ScriptContentComponent* cc, int index)
{
    return new ScriptCreatedComponentWrappers::LabelWrapper (cc, this, index);
}

// This works before the script has chosen an image: the wrapper then shows a placeholder of the
// component's size.
ScriptCreatedComponentWrapper* ScriptingApi::Content::ScriptImage::createComponentWrapper (ScriptContentComponent* cc, int index)
{
    return new ScriptCreatedComponentWrappers::ImageWrapper (cc, this, index);
}

ScriptCreatedComponentWrapper* ScriptingApi::Content::ScriptPanel::createComponentWrapper (ScriptContentComponent* cc, int index)
{
    return new ScriptCreatedComponentWrappers::PanelWrapper (cc, this, index);
}

ScriptCreatedComponentWrapper* ScriptingApi::Content::ScriptAudioWaveform::createComponentWrapper (ScriptContentComponent* cc, int index)
{
    return new ScriptCreatedComponentWrappers::AudioWaveformWrapper (cc, this, index);
}

// The wrapper's constructor builds the panel at once from the JSON description, so the tile's
// properties are read during this call.
ScriptCreatedComponentWrapper* ScriptingApi::Content::ScriptFloatingTile::createComponentWrapper (ScriptContentComponent* cc, int index)
{
    return new ScriptCreatedComponentWrappers::FloatingTileWrapper (cc, this, index);
}

ScriptCreatedComponentWrapper* ScriptingApi::Content::ScriptTable::createComponentWrapper (ScriptContentComponent* cc, int index)
{
    return new ScriptCreatedComponentWrappers::TableWrapper (cc, this, index);
}

ScriptCreatedComponentWrapper* ScriptingApi::Content::ScriptSliderPack::createComponentWrapper (ScriptContentComponent* cc, int index)
{
    return new ScriptCreatedComponentWrappers::SliderPackWrapper (cc, this, index);
}

// The component is named ScriptedViewport, not ScriptViewport, so a search by the other types'
// naming pattern misses this pair.
ScriptCreatedComponentWrapper* ScriptingApi::Content::ScriptedViewport::createComponentWrapper (ScriptContentComponent* cc, int index)
{
    return new ScriptCreatedComponentWrappers::ViewportWrapper (cc, this, index);
}
} // namespace ovra
