#pragma once

#include "expansions/ExpansionHandler.h"
#include "scripting/engine/ScriptingObject.h"
#include "scripting/processors/WeakCallbackHolder.h"

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

namespace ovra
{
/** The code editor's help for one script method: its argument list as the help shows it ("()"
    for none) and its description. */
struct ScriptMethodHelp
{
    const char* name;
    const char* arguments;
    const char* description;
};

/** The help tree of an object: a tree named after it with one "method" child per entry ("name",
    "arguments", "description"), in table order. */
juce::ValueTree createMethodHelpTree (const juce::Identifier& objectName, const ScriptMethodHelp* entries, int numEntries);

/** "Expansion": one expansion, held weakly. Once the expansion has gone the object stays a valid
    script value and answers every method with its empty result, touching nothing. Used on the
    thread of the calling script. */
class ScriptExpansionReference : public ConstScriptingObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ScriptExpansionReference>;

    ScriptExpansionReference (ScriptObjectOwner* owner, Expansion* e);

    juce::Identifier getObjectName() const override;
    bool objectExists() const override { return expansion.get() != nullptr; }
    bool objectDeleted() const override { return expansion.get() == nullptr; }

    Expansion* getExpansion() const noexcept { return expansion.get(); }

    /** The reference texts of a pool of the expansion (sample maps without their ".xml"). */
    juce::var getPoolList (int fileKind, bool loadFromFolderFirst);
    juce::var getProperties() const;
    juce::var loadDataFile (const juce::String& name);
    bool writeDataFile (const juce::String& name, const juce::var& data);
    bool setSampleFolder (const juce::var& folder);

    /** The object of a value holding an Expansion object, else null. */
    static ScriptExpansionReference* fromVar (const juce::var& v);

    /** The help texts of the methods, in the order of the editor's listing. */
    static const std::vector<ScriptMethodHelp>& getMethodHelp();
    /** The code editor's help tree of the object. */
    static juce::ValueTree createDocumentationTree();

private:
    /** The file of that name in the data-file folder, or an empty File when it leaves it. */
    juce::File getDataFile (const juce::String& name) const;

    juce::WeakReference<Expansion> expansion;
};

/** "ExpansionHandler": a script's front to the main controller's expansion handler. Lists and
    finds expansions, switches the current one, scans, restricts the types, and passes the
    handler's news to two script functions (called later on the scripting thread, urgently). */
class ScriptExpansionHandler : public ConstScriptingObject,
                               public ControlledObject,
                               public ExpansionHandler::Listener
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ScriptExpansionHandler>;

    explicit ScriptExpansionHandler (ScriptObjectOwner* owner);
    ~ScriptExpansionHandler() override;

    juce::Identifier getObjectName() const override;
    bool objectExists() const override { return true; }

    void setErrorFunction (const juce::var& f);
    void setErrorMessage (const juce::String& message);
    juce::var getExpansionList();
    juce::var getExpansion (const juce::String& name);
    void setExpansionCallback (const juce::var& f);
    bool setCurrentExpansion (const juce::var& nameOrExpansion);
    bool refreshExpansions();
    bool installExpansionFromPackage (const juce::var& package, const juce::var& sampleFolder);
    void setAllowedExpansionTypes (const juce::var& types);
    juce::var getCurrentExpansion();

    /** The help texts of the methods, in the order of the editor's listing. */
    static const std::vector<ScriptMethodHelp>& getMethodHelp();
    /** The code editor's help tree of the object. */
    static juce::ValueTree createDocumentationTree();

    void currentExpansionChanged (Expansion* current) override;
    void expansionLogMessage (const juce::String& message, bool isCritical) override;

private:
    ExpansionHandler* getHandler() const;
    juce::var makeReference (Expansion* e);

    // Set on the scripting thread, called from the message thread.
    juce::CriticalSection callbackLock;
    WeakCallbackHolder errorFunction;
    WeakCallbackHolder expansionCallback;

    JUCE_DECLARE_NON_COPYABLE (ScriptExpansionHandler)
};
} // namespace ovra
