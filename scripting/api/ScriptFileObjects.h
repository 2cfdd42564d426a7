#pragma once

#include "scripting/engine/ScriptingObject.h"
#include "scripting/processors/WeakCallbackHolder.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

namespace ovra
{
namespace ScriptingObjects
{
/** "File": a file or folder a script holds. Its debug value is the full path; opening it in the
    debugger reveals it in the system's file browser. */
class ScriptFile : public ConstScriptingObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ScriptFile>;

    ScriptFile (ScriptObjectOwner* owner, const juce::File& f);

    juce::Identifier getObjectName() const override;
    juce::String getDebugValue() const override { return file.getFullPathName(); }
    void performDebugAction() override { file.revealToUser(); }

    const juce::File& getFile() const noexcept { return file; }

    /** The file of a value holding a File object, else null. */
    static ScriptFile* fromVar (const juce::var& v);

private:
    const juce::File file;
};
} // namespace ScriptingObjects
} // namespace ovra
