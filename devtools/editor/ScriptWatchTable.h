#pragma once

#include "devtools/debug/ApiProvider.h"
#include "ui/look_and_feel/PopupLookAndFeel.h"
#include "vq_core/notification/updaters/LockfreeAsyncUpdater.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace ovra
{
/** Lists every debug entry of a holder's provider (the variables, constants, functions and objects
    of a running script), one row each with its type badge, data type, name and value. Values are
    read again every 400 ms and a value that changed since the last read is drawn orange-red for
    one period; a search field filters the rows by name (case-sensitive); a double or right click
    runs the entry's own action.

    Message thread only. The values come from the provider's records, which read a running
    script's values without waiting for it (published numbers, other values by try-lock). */
class ScriptWatchTable : public juce::Component,
                         public juce::TableListBoxModel,
                         public juce::Timer,
                         public juce::TextEditor::Listener,
                         public ApiProviderBase::ApiComponentBase
{
public:
    struct Row
    {
        int kind = 0;
        juce::String dataType;
        juce::String name;
        juce::String value;
    };

    /** Calls rebuildLines on the message thread; may be triggered from any thread. */
    struct Rebuilder : public LockfreeAsyncUpdater
    {
        explicit Rebuilder (ScriptWatchTable& t) : table (t) {}
        void handleAsyncUpdate() override { table.rebuildLines(); }
        ScriptWatchTable& table;
    };

    static constexpr int refreshIntervalMs = 400;
    static constexpr int headerHeight = 22;

    ScriptWatchTable();
    ~ScriptWatchTable() override;

    /** Detaches from the current holder and attaches to this one (may be null: the table empties
        and stops refreshing). */
    void setHolder (ApiProviderBase::Holder* newHolder);

    void providerWasRebuilt() override { rebuildLines(); }

    /** Reads every entry of the provider again (kind, data type, name, value), then filters. */
    void rebuildLines();

    /** Shows the rows whose name contains the search text (all when it is empty). */
    void applySearchTerm();

    /** Reads the values of the shown rows again and marks those that changed. */
    void refreshChangedValues();

    /** When set, the table sets its own height after every filtering. */
    void setFitToContent (bool shouldFit) noexcept { fitToContent = shouldFit; }

    Rebuilder& getRebuilder() noexcept { return rebuilder; }

    // For tests and the playground.
    int getNumShownRows() const noexcept { return (int) shownRows.size(); }
    const Row* getShownRow (int shownIndex) const;
    bool isShownRowChanged (int shownIndex) const noexcept;
    juce::TableListBox& getList() noexcept { return *list; }
    juce::TextEditor& getSearchField() noexcept { return *searchField; }

    //==============================================================================
    int getNumRows() override { return (int) shownRows.size(); }
    void paintRowBackground (juce::Graphics& g, int rowNumber, int width, int height, bool rowIsSelected) override;
    void paintCell (juce::Graphics& g, int rowNumber, int columnId, int width, int height, bool rowIsSelected) override;
    void selectedRowsChanged (int) override {}

    void textEditorTextChanged (juce::TextEditor&) override { applySearchTerm(); }
    void timerCallback() override;

    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The columns' widths for the shown rows and the table's width. */
    void layOutColumns();

private:
    DebugInformationBase* getEntryOfFirstSelectedRow() const;
    ApiProviderBase* getProvider() const;

    bool fitToContent = false;
    Rebuilder rebuilder { *this };
    std::unique_ptr<juce::TextEditor> searchField;
    TableHeaderLookAndFeel headerLookAndFeel;
    std::vector<Row> rows;
    std::vector<int> shownRows;
    std::vector<bool> changedRows;
    std::unique_ptr<juce::TableListBox> list;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScriptWatchTable)
};
} // namespace ovra
