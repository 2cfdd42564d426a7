#pragma once

// Every component type, for the content object that makes them by name.

#include "scripting/components/ScriptAudioWaveform.h"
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
