#include "scripting/api/ScriptFileObjects.h"

#include "scripting/api/GlobalServer.h"

namespace ovra
{
namespace ScriptingObjects
{
namespace
{
const juce::Identifier& fileObjectName()
{
    // Made once, on the first request, and shared by every File object.
    static const juce::Identifier name ("File");
    return name;
}
} // namespace

ScriptFile::ScriptFile (ScriptObjectOwner* owner, const juce::File& f)
    : ConstScriptingObject (owner, 0), file (f)
{
    addFunction ("toString", [] (ApiClass* a) -> juce::var { return static_cast<ScriptFile*> (a)->file.getFullPathName(); });
    addFunction ("isFile", [] (ApiClass* a) -> juce::var { return static_cast<ScriptFile*> (a)->file.existsAsFile(); });
    addFunction ("isDirectory", [] (ApiClass* a) -> juce::var { return static_cast<ScriptFile*> (a)->file.isDirectory(); });
    addFunction ("getParentDirectory", [] (ApiClass* a) -> juce::var {
        auto* f = static_cast<ScriptFile*> (a);
        return juce::var (new ScriptFile (f->getScriptProcessor(), f->file.getParentDirectory()));
    });
    addFunction ("getChildFile", [] (ApiClass* a, juce::var name) -> juce::var {
        auto* f = static_cast<ScriptFile*> (a);
        const auto child = f->file.getChildFile (name.toString());

        // A child stays inside its folder.
        if (! child.isAChildOf (f->file))
            return {};

        return juce::var (new ScriptFile (f->getScriptProcessor(), child));
    });
    addFunction ("loadAsString", [] (ApiClass* a) -> juce::var { return static_cast<ScriptFile*> (a)->file.loadFileAsString(); });
}

juce::Identifier ScriptFile::getObjectName() const
{
    return fileObjectName();
}

ScriptFile* ScriptFile::fromVar (const juce::var& v)
{
    return dynamic_cast<ScriptFile*> (v.getObject());
}
} // namespace ScriptingObjects
} // namespace ovra
