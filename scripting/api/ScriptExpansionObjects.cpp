#include "scripting/api/ScriptExpansionObjects.h"

#include "pools/PoolCollection.h"
#include "scripting/api/ScriptFileObjects.h"
#include "scripting/api/ScriptingApiFileSystem.h"
#include "scripting/engine/OvraJavascriptEngine.h"
#include "vq_core/main/MainController.h"
#include "vq_core/notification/text/BoundedJson.h"
#include "vq_core/processor/Processor.h"
#include "vq_core/util/SafeFiles.h"

#include <optional>

namespace ovra
{
namespace
{
const juce::Identifier& expansionObjectName()
{
    static const juce::Identifier name ("Expansion");
    return name;
}

const juce::Identifier& expansionHandlerObjectName()
{
    static const juce::Identifier name ("ExpansionHandler");
    return name;
}

MainController* expansionOwnerController (ScriptObjectOwner* owner)
{
    auto* p = owner != nullptr ? owner->getOwnerAsProcessor() : nullptr;
    return p != nullptr ? p->getMainController() : nullptr;
}

template <class PoolType>
juce::Array<juce::var> expansionPoolTexts (PoolType& pool, bool cutXml)
{
    juce::Array<juce::var> list;

    for (const auto& r : pool.getListOfAllReferences())
    {
        const auto text = r.getReferenceString();
        list.add (cutXml ? text.upToFirstOccurrenceOf (".xml", false, false) : text);
    }

    return list;
}

constexpr const char* expansionDeletedMessage = "Expansion was deleted";
constexpr const char* expansionNotFoundMessage = "can't find expansion";
} // namespace

juce::ValueTree createMethodHelpTree (const juce::Identifier& objectName, const ScriptMethodHelp* entries, int numEntries)
{
    juce::ValueTree tree (objectName);

    for (int i = 0; i < numEntries; ++i)
    {
        juce::ValueTree method ("method");
        method.setProperty ("name", juce::String (entries[i].name), nullptr);
        method.setProperty ("arguments", juce::String (entries[i].arguments), nullptr);
        method.setProperty ("description", juce::String (entries[i].description), nullptr);
        tree.appendChild (method, nullptr);
    }

    return tree;
}

//==============================================================================
// What the code editor's help says about each method; the texts are the ones scripts have always
// been documented with, blanks at their ends included.
const std::vector<ScriptMethodHelp>& ScriptExpansionReference::getMethodHelp()
{
    static const std::vector<ScriptMethodHelp> help {
        { "getAudioFileList", "()", "Returns a list of all available audio files in the expansion. " },
        { "getDataFileList", "()", "Returns a list of all available data files in the expansion. " },
        { "getExpansionType", "()", "returns the expansion type. Use the constants of ExpansionHandler to resolve the integer number. " },
        { "getImageList", "()", "Returns a list of all available images in the expansion. " },
        { "getMidiFileList", "()", "Returns a list of all available MIDI files in the expansion. " },
        { "getProperties", "()", "Returns an object containing all properties of the expansion. " },
        { "getRootFolder", "()", "Returns the root folder for this expansion. " },
        { "getSampleFolder", "()", "Returns the folder where this expansion looks for samples. " },
        { "getSampleMapList", "()", "Returns a list of all available sample maps in the expansion. " },
        { "getWildcardReference", "(var relativePath)", "Returns a valid wildcard reference ((`{EXP::Name}relativePath`) for the expansion. " },
        { "loadDataFile", "(var relativePath)", "Attempts to parse a JSON file in the AdditionalSourceCode directory of the expansion. " },
        { "setSampleFolder", "(var newSampleFolder)", "Changes the sample folder of that particular expansion. " },
        { "writeDataFile", "(var relativePath, var dataToWrite)", "Writes the given data into the file in the AdditionalSourceCode directory of the expansion. " },
    };

    return help;
}

juce::ValueTree ScriptExpansionReference::createDocumentationTree()
{
    const auto& help = getMethodHelp();
    return createMethodHelpTree (expansionObjectName(), help.data(), (int) help.size());
}

const std::vector<ScriptMethodHelp>& ScriptExpansionHandler::getMethodHelp()
{
    static const std::vector<ScriptMethodHelp> help {
        { "setErrorFunction", "(var newErrorFunction)", "Sets a error function that will be executed. " },
        { "setErrorMessage", "(String errorMessage)", "Calls the error function specified with setErrorFunction. " },
        { "getExpansionList", "()", "Returns a list of all available expansions. " },
        { "getExpansion", "(var name)", "Returns the expansion with the given name " },
        { "setExpansionCallback", "(var expansionLoadedCallback)", "Set a function that will be called whenever a expansion is being loaded. " },
        { "setCurrentExpansion", "(var expansionName)", "Sets the current expansion as active expansion. " },
        { "refreshExpansions", "()", "Call this to refresh the expansion list. " },
        { "setAllowedExpansionTypes", "(var typeList)", "Sets a list of allowed expansion types that can be loaded. " },
        { "getCurrentExpansion", "()", "Returns the currently active expansion (if there is one). " },
    };

    return help;
}

juce::ValueTree ScriptExpansionHandler::createDocumentationTree()
{
    const auto& help = getMethodHelp();
    return createMethodHelpTree (expansionHandlerObjectName(), help.data(), (int) help.size());
}

//==============================================================================
ScriptExpansionReference::ScriptExpansionReference (ScriptObjectOwner* owner, Expansion* e)
    : ConstScriptingObject (owner, 0), expansion (e)
{
    using R = ScriptExpansionReference;

    addFunction ("getSampleMapList", [] (ApiClass* a) -> juce::var { return static_cast<R*> (a)->getPoolList (PoolFileHandler::SampleMaps, false); });
    addFunction ("getImageList", [] (ApiClass* a) -> juce::var { return static_cast<R*> (a)->getPoolList (PoolFileHandler::Images, true); });
    addFunction ("getAudioFileList", [] (ApiClass* a) -> juce::var { return static_cast<R*> (a)->getPoolList (PoolFileHandler::AudioFiles, true); });
    addFunction ("getMidiFileList", [] (ApiClass* a) -> juce::var { return static_cast<R*> (a)->getPoolList (PoolFileHandler::MidiFiles, false); });
    addFunction ("getDataFileList", [] (ApiClass* a) -> juce::var { return static_cast<R*> (a)->getPoolList (PoolFileHandler::AdditionalSourceCode, false); });
    addFunction ("getProperties", [] (ApiClass* a) -> juce::var { return static_cast<R*> (a)->getProperties(); });
    addFunction ("loadDataFile", [] (ApiClass* a, juce::var name) -> juce::var { return static_cast<R*> (a)->loadDataFile (name.toString()); });
    addFunction ("writeDataFile", [] (ApiClass* a, juce::var name, juce::var data) -> juce::var { return static_cast<R*> (a)->writeDataFile (name.toString(), data); });
    addFunction ("getRootFolder", [] (ApiClass* a) -> juce::var {
        auto* r = static_cast<R*> (a);

        if (auto* x = r->getExpansion())
            return juce::var (new ScriptingObjects::ScriptFile (r->getScriptProcessor(), x->getRootFolder()));

        r->reportScriptError (expansionDeletedMessage);
        return juce::var::undefined();
    });
    addFunction ("getExpansionType", [] (ApiClass* a) -> juce::var {
        auto* x = static_cast<R*> (a)->getExpansion();
        return x != nullptr ? (int) x->getExpansionType() : -1;
    });
    addFunction ("getWildcardReference", [] (ApiClass* a, juce::var relativePath) -> juce::var {
        auto* x = static_cast<R*> (a)->getExpansion();
        return x != nullptr ? x->getWildcard() + relativePath.toString() : juce::String();
    });
    addFunction ("setSampleFolder", [] (ApiClass* a, juce::var folder) -> juce::var { return static_cast<R*> (a)->setSampleFolder (folder); });
    addFunction ("getSampleFolder", [] (ApiClass* a) -> juce::var {
        auto* r = static_cast<R*> (a);

        if (auto* x = r->getExpansion())
            return juce::var (new ScriptingObjects::ScriptFile (r->getScriptProcessor(), x->getSubDirectory (PoolFileHandler::Samples)));

        return juce::var::undefined();
    });
}

juce::Identifier ScriptExpansionReference::getObjectName() const
{
    return expansionObjectName();
}

ScriptExpansionReference* ScriptExpansionReference::fromVar (const juce::var& v)
{
    return dynamic_cast<ScriptExpansionReference*> (v.getObject());
}

juce::var ScriptExpansionReference::getPoolList (int fileKind, bool loadFromFolderFirst)
{
    auto* x = getExpansion();

    if (x == nullptr)
    {
        reportScriptError (expansionDeletedMessage);
        return juce::var::undefined();
    }

    auto* pools = x->getPoolCollection();

    if (pools == nullptr)
        return juce::Array<juce::var>();

    switch (fileKind)
    {
        case PoolFileHandler::AudioFiles:
            if (loadFromFolderFirst)
                pools->getAudioSampleBufferPool().loadAllFilesFromProjectFolder();

            return expansionPoolTexts (pools->getAudioSampleBufferPool(), false);
        case PoolFileHandler::Images:
            if (loadFromFolderFirst)
                pools->getImagePool().loadAllFilesFromProjectFolder();

            return expansionPoolTexts (pools->getImagePool(), false);
        case PoolFileHandler::SampleMaps:
            return expansionPoolTexts (pools->getSampleMapPool(), true);
        case PoolFileHandler::MidiFiles:
            return expansionPoolTexts (pools->getMidiFilePool(), false);
        case PoolFileHandler::AdditionalSourceCode:
            if (auto* text = pools->getAdditionalFilePool())
                return expansionPoolTexts (*text, false);

            return juce::Array<juce::var>();
        default:
            return juce::Array<juce::var>();
    }
}

juce::var ScriptExpansionReference::getProperties() const
{
    auto* x = getExpansion();
    const auto tree = x != nullptr ? x->getInfoTree() : juce::ValueTree();

    if (! tree.isValid())
        return juce::var::undefined();

    auto* object = new juce::DynamicObject();

    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto id = tree.getPropertyName (i);
        object->setProperty (id, tree[id]);
    }

    return juce::var (object);
}

juce::File ScriptExpansionReference::getDataFile (const juce::String& name) const
{
    auto* x = getExpansion();
    const auto folder = x != nullptr ? x->getSubDirectory (PoolFileHandler::AdditionalSourceCode) : juce::File();

    if (folder == juce::File() || name.isEmpty())
        return {};

    // A data-file name stays inside the expansion's data-file folder.
    const auto file = folder.getChildFile (name.replaceCharacter ('\\', '/'));
    return SafeFiles::isInside (file, folder) ? file : juce::File();
}

juce::var ScriptExpansionReference::loadDataFile (const juce::String& name)
{
    auto* x = getExpansion();

    if (x == nullptr)
        return juce::var::undefined();

    juce::String text;

    if (x->getExpansionType() != Expansion::FileBased)
    {
        const auto wildcard = x->getWildcard();
        const auto referenceText = name.contains (wildcard) ? name : wildcard + name;
        auto* pools = x->getPoolCollection();
        auto* textPool = pools != nullptr ? pools->getAdditionalFilePool() : nullptr;
        const PoolReference ref (getProcessor() != nullptr ? getProcessor()->getMainController() : nullptr, referenceText, PoolFileHandler::AdditionalSourceCode);
        const auto handle = textPool != nullptr ? textPool->loadFromReference (ref, 0) : TextFilePool::Handle();

        if (handle.get() == nullptr)
        {
            reportScriptError ("Can't find data file " + referenceText);
            return juce::var::undefined();
        }

        text = handle.getData()->getFile();
    }
    else
    {
        const auto file = getDataFile (name);

        if (file == juce::File() || ! file.existsAsFile())
        {
            const auto folder = x->getSubDirectory (PoolFileHandler::AdditionalSourceCode);
            reportScriptError ("Can't find data file " + (file != juce::File() ? file : folder.getChildFile (juce::File::createLegalFileName (name))).getFullPathName());
            return juce::var::undefined();
        }

        if (const auto read = SafeFiles::readText (file, text); read.failed())
        {
            reportScriptError ("Can't read data file: " + read.getErrorMessage());
            return juce::var::undefined();
        }
    }

    juce::var result;
    const auto parsed = BoundedJson::parse (text, result);

    if (parsed.failed())
    {
        reportScriptError ("Error at parsing JSON: " + parsed.getErrorMessage());
        return juce::var::undefined();
    }

    return result;
}

bool ScriptExpansionReference::writeDataFile (const juce::String& name, const juce::var& data)
{
    const auto target = getDataFile (name);

    if (target == juce::File())
        return false;

    target.getParentDirectory().createDirectory();

    // Beside the target first, so a failed write keeps the old file.
    juce::TemporaryFile temp (target);

    juce::String text;

    if (const auto written = BoundedJson::write (data, text, false, 15); written.failed())
    {
        reportScriptError ("writeDataFile: " + written.getErrorMessage());
        return false;
    }

    if (! temp.getFile().replaceWithText (text, false, false, "\r\n"))
        return false;

    return temp.overwriteTargetFileWithTemporary();
}

bool ScriptExpansionReference::setSampleFolder (const juce::var& folder)
{
    auto* f = ScriptingObjects::ScriptFile::fromVar (folder);
    auto* x = getExpansion();

    if (f == nullptr || x == nullptr)
        return false;

    const auto target = f->getFile();

    // A link to a missing folder would only be removed again: nothing changes.
    if (! target.isDirectory())
    {
        reportScriptError (target.getFullPathName() + " is not an existing directory");
        return false;
    }

    if (target.getFullPathName() == x->getSubDirectory (PoolFileHandler::Samples).getFullPathName())
        return false;

    x->createLinkFile (PoolFileHandler::Samples, target);
    x->checkSubDirectories();
    return true;
}

//==============================================================================
ScriptExpansionHandler::ScriptExpansionHandler (ScriptObjectOwner* owner)
    : ConstScriptingObject (owner, 2),
      ControlledObject (expansionOwnerController (owner)),
      errorFunction (owner, {}, 2),
      expansionCallback (owner, {}, 1)
{
    addConstant ("FileBased", (int) Expansion::FileBased);
    addConstant ("Intermediate", (int) Expansion::Intermediate);

    using H = ScriptExpansionHandler;

    addFunction ("setErrorFunction", [] (ApiClass* a, juce::var f) -> juce::var { static_cast<H*> (a)->setErrorFunction (f); return juce::var::undefined(); });
    addFunction ("setErrorMessage", [] (ApiClass* a, juce::var m) -> juce::var { static_cast<H*> (a)->setErrorMessage (m.toString()); return juce::var::undefined(); });
    addFunction ("getExpansionList", [] (ApiClass* a) -> juce::var { return static_cast<H*> (a)->getExpansionList(); });
    addFunction ("getExpansion", [] (ApiClass* a, juce::var name) -> juce::var { return static_cast<H*> (a)->getExpansion (name.toString()); });
    addFunction ("setExpansionCallback", [] (ApiClass* a, juce::var f) -> juce::var { static_cast<H*> (a)->setExpansionCallback (f); return juce::var::undefined(); });
    addFunction ("setCurrentExpansion", [] (ApiClass* a, juce::var x) -> juce::var { return static_cast<H*> (a)->setCurrentExpansion (x); });
    addFunction ("refreshExpansions", [] (ApiClass* a) -> juce::var { return static_cast<H*> (a)->refreshExpansions(); });
    addFunction ("installExpansionFromPackage", [] (ApiClass* a, juce::var p, juce::var s) -> juce::var { return static_cast<H*> (a)->installExpansionFromPackage (p, s); });
    addFunction ("setAllowedExpansionTypes", [] (ApiClass* a, juce::var t) -> juce::var { static_cast<H*> (a)->setAllowedExpansionTypes (t); return juce::var::undefined(); });
    addFunction ("getCurrentExpansion", [] (ApiClass* a) -> juce::var { return static_cast<H*> (a)->getCurrentExpansion(); });

    if (auto* h = getHandler())
        h->addListener (this);
}

ScriptExpansionHandler::~ScriptExpansionHandler()
{
    if (auto* h = getHandler())
        h->removeListener (this);
}

juce::Identifier ScriptExpansionHandler::getObjectName() const
{
    return expansionHandlerObjectName();
}

ExpansionHandler* ScriptExpansionHandler::getHandler() const
{
    auto* mc = const_cast<ScriptExpansionHandler*> (this)->ControlledObject::getMainController();
    return mc != nullptr && mc->hasExpansionHandler() ? &mc->getExpansionHandler() : nullptr;
}

juce::var ScriptExpansionHandler::makeReference (Expansion* e)
{
    if (e == nullptr)
        return juce::var::undefined();

    return juce::var (new ScriptExpansionReference (getScriptProcessor(), e));
}

void ScriptExpansionHandler::setErrorFunction (const juce::var& f)
{
    const juce::ScopedLock sl (callbackLock);

    if (OvraJavascriptEngine::isJavascriptFunction (f))
    {
        errorFunction = WeakCallbackHolder (getScriptProcessor(), f, 2);
        errorFunction.incRefCount();
    }

    errorFunction.setHighPriority();
}

void ScriptExpansionHandler::setErrorMessage (const juce::String& message)
{
    expansionLogMessage (message, false);
}

juce::var ScriptExpansionHandler::getExpansionList()
{
    juce::Array<juce::var> list;

    if (auto* h = getHandler())
        for (int i = 0; i < h->getNumExpansions(); ++i)
            list.add (makeReference (h->getExpansion (i)));

    return list;
}

juce::var ScriptExpansionHandler::getExpansion (const juce::String& name)
{
    auto* h = getHandler();
    return makeReference (h != nullptr ? h->getExpansionFromName (name) : nullptr);
}

void ScriptExpansionHandler::setExpansionCallback (const juce::var& f)
{
    const juce::ScopedLock sl (callbackLock);

    if (OvraJavascriptEngine::isJavascriptFunction (f))
    {
        expansionCallback = WeakCallbackHolder (getScriptProcessor(), f, 1);
        expansionCallback.incRefCount();
        expansionCallback.setThisObject (this);
    }

    expansionCallback.setHighPriority();
}

bool ScriptExpansionHandler::setCurrentExpansion (const juce::var& x)
{
    auto* h = getHandler();

    if (h == nullptr)
        return false;

    if (x.isString())
        return h->setCurrentExpansion (x.toString());

    if (auto* r = ScriptExpansionReference::fromVar (x))
    {
        // An object whose expansion has gone names nothing: the current expansion stays.
        auto* e = r->getExpansion();

        if (e == nullptr)
        {
            reportScriptError (expansionNotFoundMessage);
            return false;
        }

        return h->setCurrentExpansion (e->getData() != nullptr ? e->getData()->name.get() : juce::String());
    }

    reportScriptError (expansionNotFoundMessage);
    return false;
}

bool ScriptExpansionHandler::refreshExpansions()
{
    auto* h = getHandler();
    return h != nullptr && h->createNewExpansions();
}

bool ScriptExpansionHandler::installExpansionFromPackage (const juce::var& package, const juce::var& sampleFolder)
{
    auto* h = getHandler();
    auto* packageFile = ScriptingObjects::ScriptFile::fromVar (package);

    if (h == nullptr)
        return false;

    if (packageFile == nullptr)
    {
        reportScriptError ("argument is not a file");
        return false;
    }

    juce::File folder;

    if (sampleFolder.isInt() || sampleFolder.isInt64())
    {
        const auto location = (int) sampleFolder;

        if (location == ScriptingApi::FileSystem::Expansions)
            folder = h->getExpansionFolder();
        else if (location == ScriptingApi::FileSystem::Samples)
            folder = ControlledObject::getMainController()->getMainFileHandler().getSubDirectory (PoolFileHandler::Samples);
    }
    else if (auto* f = ScriptingObjects::ScriptFile::fromVar (sampleFolder))
    {
        folder = f->getFile();
    }

    if (! folder.isDirectory())
        reportScriptError ("The sample directory does not exist");

    // The handler refuses a package without an existing sample folder and changes nothing.
    return h->installFromPackage (packageFile->getFile(), folder);
}

void ScriptExpansionHandler::setAllowedExpansionTypes (const juce::var& types)
{
    auto* h = getHandler();

    if (! types.isArray())
    {
        reportScriptError ("Argument must be an array");
        return;
    }

    juce::Array<int> list;

    for (const auto& t : *types.getArray())
        list.add ((int) t);

    if (h != nullptr)
        h->setAllowedExpansions (list);
}

juce::var ScriptExpansionHandler::getCurrentExpansion()
{
    auto* h = getHandler();
    return makeReference (h != nullptr ? h->getCurrentExpansion() : nullptr);
}

void ScriptExpansionHandler::currentExpansionChanged (Expansion* current)
{
    // A copy keeps the holder's owner (an assignment would not).
    std::optional<WeakCallbackHolder> callback;

    {
        const juce::ScopedLock sl (callbackLock);

        if (! expansionCallback.hasFunction() || getScriptProcessor() == nullptr)
            return;

        callback.emplace (expansionCallback);
    }

    const juce::var argument = makeReference (current);
    callback->call (&argument, 1);
}

void ScriptExpansionHandler::expansionLogMessage (const juce::String& message, bool isCritical)
{
    std::optional<WeakCallbackHolder> callback;

    {
        const juce::ScopedLock sl (callbackLock);

        if (! errorFunction.hasFunction() || getScriptProcessor() == nullptr)
            return;

        callback.emplace (errorFunction);
    }

    const juce::var arguments[] = { message, isCritical };
    callback->call (arguments, 2);
}
} // namespace ovra
