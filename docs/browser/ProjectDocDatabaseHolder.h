#pragma once

#include "docs/markdown/MarkdownDatabaseHolder.h"
#include "vq_core/data/ControlledObject.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ovra
{
class DocUpdater;

/** The product's documentation: always served from the cache files in the "Documentation" folder
    of the plug-in's application-data folder, which is both its cache and its root. The cache comes
    from the documentation server whose address the markdown panel hands over (setServerUpdateURL);
    until then the base address is empty and nothing is downloaded. The main controller makes it on
    first use and owns it (MainController::getProjectDocHolder). Message thread. */
class ProjectDocDatabaseHolder : public MarkdownDatabaseHolder,
                                 public ControlledObject
{
public:
    explicit ProjectDocDatabaseHolder (MainController* mc);

    /** Stops and deletes an update it started that still runs. */
    ~ProjectDocDatabaseHolder() override;

    juce::URL getBaseURL() const override { return serverURL; }

    /** The default link resolver, then the cache's page reader and its picture reader over the
        cache folder. */
    void installResolvers (MarkdownContentProcessor& processor) override;

    /** None: the pages always come from the cache. */
    void createItemGenerators (MarkdownDataBase&) override {}

    /** "Documentation" in the application-data folder. */
    juce::File getCachedDocFolder() const override;
    juce::File getDatabaseRootDirectory() const override { return getCachedDocFolder(); }
    bool shouldUseCachedData() const override { return true; }

    /** A new address is stored and starts a silent update from it; the address it has already
        does nothing, so each address is tried once (a failed update is not retried). An update
        still running from an earlier address is stopped first. */
    void setServerUpdateURL (const juce::URL& newURL);

    /** The update the last new address started, while it runs. */
    DocUpdater* getRunningUpdate() const;

private:
    juce::URL serverURL;
    juce::Component::SafePointer<juce::Component> runningUpdate;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProjectDocDatabaseHolder)
};
} // namespace ovra
