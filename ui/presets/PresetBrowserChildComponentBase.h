#pragma once

#include "ui/look_and_feel/PresetBrowserLookAndFeel.h"

namespace ovra
{
class PresetBrowserModalWindow;

/** The mix-in of every component of the preset browser: a weak reference to the browser that owns the
    component and the look-and-feel methods to draw with. Message thread only. */
class PresetBrowserChildComponentBase
{
public:
    /** What the browser gives its components: its own default look-and-feel, used when the look-and-feel
        that applies to it has no browser drawing. The browser implements it. */
    class DefaultLookAndFeelOwner
    {
    public:
        virtual ~DefaultLookAndFeelOwner() = default;
        virtual DefaultPresetBrowserLookAndFeel& getDefaultPresetBrowserLookAndFeel() = 0;
    };

    /** The operations of the browser that its columns and its modal window call. The browser
        implements it (tests give a stand-in); message thread only. */
    class BrowserOperations
    {
    public:
        virtual ~BrowserOperations() = default;

        /** Hands a request to the modal window: a deletion (action 3) is confirmed for the file in
            the column; any other action is pushed with the text for the window's name field. */
        virtual void openModalAction (int action, const juce::String& text, const juce::File& file, int columnIndex,
                                      int rowIndex) = 0;

        /** Asks the modal window to confirm replacing newFile by oldFile. */
        virtual void confirmReplace (const juce::File& oldFile, const juce::File& newFile) = 0;

        /** The browser's modal window; null while it has none. */
        virtual PresetBrowserModalWindow* getModalWindow() = 0;

        /** The user confirmed a new name for the entry at the row of the column. */
        virtual void renameEntry (int columnIndex, int rowIndex, const juce::String& newName) = 0;

        /** The user confirmed deleting the file or folder shown in the column. */
        virtual void deleteEntry (int columnIndex, const juce::File& file) = 0;

        /** The user confirmed a name for a new entry of the column (0 bank, 1 category, 2 preset). */
        virtual void addEntryToColumn (int columnIndex, const juce::String& name) = 0;

        /** Lists every preset under the browsed root again. */
        virtual void rebuildAllPresets() = 0;

        /** Selects the loaded preset's bank, category and file in the columns. */
        virtual void showLoadedPreset() = 0;

        /** Whether preset rows carry the favourite heart. */
        virtual bool isShowingFavoritesButton() const = 0;

        /** The favourites database; the copies the columns keep share its object. */
        virtual juce::var getFavoriteDatabase() const = 0;
    };

    explicit PresetBrowserChildComponentBase (juce::Component* browser);
    virtual ~PresetBrowserChildComponentBase() = default;

    /** The methods of the look-and-feel that applies to the browser (set on it or a parent, else
        the application's default) when it has them, otherwise the browser's default member. The
        browser must exist. */
    PresetBrowserLookAndFeelMethods& getPresetBrowserLookAndFeel();

    /** Re-applies the look-and-feel's colours and font; the browser calls it on all its components
        after it changed them. */
    virtual void update() = 0;

    /** The browser, null once it is gone. */
    juce::Component* getBrowser() const noexcept { return browser.getComponent(); }

    /** The browser's operations, null once it is gone or when it offers none. */
    BrowserOperations* getBrowserOperations() const { return dynamic_cast<BrowserOperations*> (getBrowser()); }

private:
    juce::Component::SafePointer<juce::Component> browser;
};
} // namespace ovra
