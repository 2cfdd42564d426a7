// Each script component type chooses the wrapper that shows it. The choices live here, beside the
// wrappers, so the component model itself never includes a widget.

#include "scripting/components/ScriptSlider.h"
#include "scripting/components/wrappers/SliderWrapper.h"

namespace ovra
{
ScriptCreatedComponentWrapper* ScriptingApi::Content::ScriptSlider::createComponentWrapper (ScriptContentComponent* cc, int index)
{
    return new ScriptCreatedComponentWrappers::SliderWrapper (cc, this, index);
}
} // namespace ovra
