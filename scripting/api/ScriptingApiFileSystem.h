#pragma once

#include "scripting/engine/ScriptingObject.h"

#include <juce_core/juce_core.h>

namespace ovra
{
class MainController;

namespace ScriptingApi
{
/** "FileSystem": well-known folders as File objects, folder listings, an identifier of this
    computer and the file dialogs, whose answer reaches a script function on the "Javascript
    Thread". The dialogs go through the modal seam on the message thread. */
class FileSystem : public ConstScriptingObject
{
public:
    enum SpecialLocations
    {
        AudioFiles = 0,
        Expansions,
        Samples,
        UserPresets,
        AppData,
        UserHome,
        Documents,
        Desktop,
        Downloads,
        numSpecialLocations
    };

    /** What a browse call hands to the message thread. */
    struct BrowseJob
    {
        bool forSaving = false;
        juce::File startFile;
        juce::String wildcard;
        juce::var callback;
        ScriptObjectOwner* owner = nullptr;
        bool isDirectory = false;
    };

    explicit FileSystem (ScriptObjectOwner* owner);

    juce::Identifier getObjectName() const override { return "FileSystem"; }
    bool objectExists() const override { return true; }

    /** The folder of a kind (empty for an unknown one); "AudioFiles" and "AppData" are created. */
    juce::File getFile (int location) const;

    juce::var getFolder (const juce::var& location) const;
    juce::var findFiles (const juce::var& directory, const juce::String& wildcard, bool recursive) const;

    /** A hash of this machine's id, salted with the product's name: never the id itself. Empty
        when the system names no machine id. */
    static juce::String getSystemId();

    void browse (const juce::var& startFolder, bool forSaving, const juce::String& wildcard, const juce::var& callback);
    void browseForDirectory (const juce::var& startFolder, const juce::var& callback);

private:
    MainController* getMainController() const;
    juce::File getStartFile (const juce::var& startFolder) const;
    void browseInternally (BrowseJob job);
};
} // namespace ScriptingApi
} // namespace ovra
