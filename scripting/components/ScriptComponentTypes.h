#pragma once

#include "scripting/components/ScriptButton.h"
#include "scripting/components/ScriptComboBox.h"
#include "scripting/components/ScriptFloatingTile.h"
#include "scripting/components/ScriptImage.h"
#include "scripting/components/ScriptLabel.h"
#include "scripting/components/ScriptPanel.h"
#include "scripting/components/ScriptSlider.h"
#include "scripting/components/ScriptSliderPack.h"
#include "scripting/components/ScriptTable.h"
#include "scripting/components/ScriptedViewport.h"

namespace ovra
{
/** The types whose own properties and methods come with their own work: each is listed, made by
    its add-method, keeps its node, position, size and value, and saves its value like every
    component. */
#define OVRA_DECLARE_PLAIN_COMPONENT(className, typeName)                                                         \
    class ScriptingApi::Content::className : public ScriptComponent                                              \
    {                                                                                                             \
    public:                                                                                                       \
        className (ProcessorWithScriptingContent* p, Content* c, const juce::Identifier& name, int x, int y);     \
        juce::Identifier getObjectName() const override { return typeName; }                                     \
    };

OVRA_DECLARE_PLAIN_COMPONENT (ScriptAudioWaveform, "ScriptAudioWaveform")

#undef OVRA_DECLARE_PLAIN_COMPONENT
} // namespace ovra
