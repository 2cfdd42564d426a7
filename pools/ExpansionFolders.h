#pragma once

#include <juce_core/juce_core.h>

namespace ovra
{
class MainController;
class PoolFileHandler;

/** What the pools ask of the main controller's expansion handler, which lies above them: whether
    expansions are on, and which expansion's files a "{EXP::<name>}" reference or a file belongs
    to. The expansion handler implements it; the pools find it through the core's view of that
    handler (MainController::getExpansionLibrary). Message thread or loading threads. */
class ExpansionFolders
{
public:
    virtual ~ExpansionFolders() = default;

    /** The expansion folders of mc, or null without a main controller or while it has no
        expansion handler (none installed, or not made yet). */
    static ExpansionFolders* of (MainController* mc) noexcept;

    virtual bool areExpansionsEnabled() const noexcept = 0;

    /** The files of the loaded expansion a "{EXP::<name>}" reference names; null while
        expansions are disabled or when none has that name. */
    virtual PoolFileHandler* getExpansionFilesForReference (const juce::String& referenceText) const = 0;

    /** The files of the expansion whose folder holds file, with its "{EXP::<name>}" prefix in
        wildcard; null (wildcard untouched) while disabled or when no expansion holds the file.
        Only the handler's own expansions are asked: no expansion folder is made for the lookup. */
    virtual PoolFileHandler* getExpansionFilesOwning (const juce::File& file, juce::String& wildcard) const = 0;
};
} // namespace ovra
