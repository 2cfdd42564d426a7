#pragma once

#include <juce_core/juce_core.h>

namespace ovra
{
/** Interface through which a script processor exposes parameters (ids, count, values). */
class ScriptParameterHandler
{
public:
    virtual ~ScriptParameterHandler() = default;
    virtual juce::Identifier getParameterId (int index) const = 0;
    virtual int getNumParameters() const = 0;
    virtual void setParameter (int index, float newValue) = 0;
    virtual float getParameter (int index) const = 0;
};
} // namespace ovra
