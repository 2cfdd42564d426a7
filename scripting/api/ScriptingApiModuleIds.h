#pragma once

#include "scripting/api/ApiClass.h"

namespace ovra
{
class Processor;

namespace ScriptingApi
{
/** "ModuleIds": one text constant per module type that the chains of a processor accept (name and
    value are the type id), each once, sorted by code point. Reflects the chains as they were when
    the object was made; constant afterwards. */
class ModuleIds : public ApiClass
{
public:
    explicit ModuleIds (Processor* processor);

    juce::Identifier getObjectName() const override { return "ModuleIds"; }

    /** The sorted type ids the chains of p accept. */
    static juce::StringArray collectTypeIds (Processor* p);

    Processor* getProcessor() const noexcept { return processor; }

private:
    explicit ModuleIds (Processor* p, const juce::StringArray& ids);

    Processor* processor;
};
} // namespace ScriptingApi
} // namespace ovra
