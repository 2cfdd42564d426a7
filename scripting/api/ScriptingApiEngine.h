#pragma once

#include "scripting/engine/ScriptingObject.h"
#include "vq_core/notification/text/RegexFunctions.h"

#include <functional>
#include <memory>
#include <vector>

namespace ovra
{
class MainController;
class ScriptBaseMidiProcessor;
class JavascriptProcessor;

namespace ScriptingApi
{
/** "Engine": the script's hand on the engine as a whole: tempo, sample rate, meters and uptime,
    unit conversions, object factories, JSON files, regular expressions, the audio-file pool, the
    interface font and scale, and messages and questions to the user.

    It keeps no state: every value is read live from the main controller, the root chain, the
    global settings or the owning processor, and every setting it changes is stored there, so
    settings outlive the script. No method checks the calling thread; the queries and conversions
    take no lock and allocate nothing but their text results, so audio-thread callbacks may use
    them. Work that belongs to the message thread (questions, the browser, the scale factor, undo)
    is posted there and finds the owning processor again through a weak reference. */
class Engine : public ConstScriptingObject
{
public:
    explicit Engine (ScriptObjectOwner* owner);
    ~Engine() override;

    juce::Identifier getObjectName() const override { return "Engine"; }
    bool objectExists() const override { return true; }

    //==============================================================================
    // Conversions (the tempo is the main controller's, 120 when it is not above 0)

    double getHostBpm() const;
    double getSampleRate() const;
    double getUptime() const;

    /** Samples of one quarter note at a tempo (exactly 0 counts as 120, a negative tempo is
        used as it is), computed in single precision and truncated; 0 when it does not fit. */
    int getSamplesPerQuarter (double tempo) const;

    double getMilliSecondsForTempo (int tempoIndex) const;
    double getQuarterBeatsForSamplesWithTempo (double samples, double tempo) const;
    double getQuarterBeatsForMilliSecondsWithTempo (double ms, double tempo) const;
    double getSamplesForQuarterBeatsWithTempo (double quarterBeats, double tempo) const;
    double getMilliSecondsForQuarterBeatsWithTempo (double quarterBeats, double tempo) const;

    static double getGainFactorForDecibels (double decibels);
    static double getDecibelsForGainFactor (double gain);
    static double getFrequencyForMidiNoteNumber (int noteNumber);
    static juce::String getMidiNoteName (int noteNumber);
    static int getMidiNoteFromName (const juce::String& name);

    //==============================================================================
    // Settings

    void setHostBpm (double newTempo);
    bool setMinimumSampleRate (double minimumSampleRate);
    int isControllerUsedByAutomation (int controllerNumber) const;
    void setDiskMode (int mode);
    void setAllowDuplicateSamples (bool shouldAllow);
    double getMemoryUsage() const;
    double getMasterPeakLevel (int channel) const;
    int getLatencySamples() const;
    void setLatencySamples (int latency);
    /** The interface scale factor of the main controller's global settings (1 without them). */
    static float getGlobalScaleFactor (const MainController* mc) noexcept;

    double getZoomLevel() const;
    void setZoomLevel (double newLevel);

    //==============================================================================
    // Data utilities

    /** The JSON file of a name: an absolute path as it is, else the name inside the user-preset
        folder; a relative name that leaves that folder gives no file (reported). */
    juce::File getJsonFile (const juce::String& name) const;

    void dumpAsJSON (const juce::var& object, const juce::String& fileName) const;
    juce::var loadFromJSON (const juce::String& fileName) const;

    static bool matchesRegex (const juce::String& text, const juce::String& pattern);

    /** The script's "matchesRegex": the same search through the patterns this object keeps
        compiled, so that once a pattern has run it allocates nothing (the audio thread calls it
        from note callbacks); a pattern that backtracks gets the share of the callback's time
        limit that is left, and when that ends the search the callback fails as one that ran too
        long. */
    bool matchesRegexInScript (const juce::String& text, const juce::String& pattern);
    static juce::var getRegexMatches (const juce::String& text, const juce::String& pattern);

    /** The script's "getRegexMatches": the same answer through the patterns this object keeps
        compiled and arrays it reuses, so that once a pattern has run it allocates nothing (note
        callbacks call it on the audio thread); the search runs under the callback's time limit as
        in matchesRegexInScript. An array is reused only once the script has let go of it. */
    juce::var getRegexMatchesInScript (const juce::String& text, const juce::String& pattern);

    /** Sorts the array in place with the script function (stable); false, nothing changed, when
        the first argument is no array or the second no script function. An error of the function
        leaves the array as it was and passes on. */
    bool sortWithFunction (const juce::var& array, const juce::var& function);

    juce::var loadAudioFileIntoBufferArray (const juce::String& reference) const;
    juce::var loadAudioFilesIntoPool() const;

    //==============================================================================
    // User presets, expansions and macros (user presets are ".kvx" files below the user-preset
    // folder; names that leave it are ignored)

    juce::var getUserPresetList() const;

    /** A name relative to the user-preset folder, an absolute path or a File object; ignored
        before the engine is initialised and for a missing file. */
    void loadUserPreset (const juce::var& nameOrFile);

    /** A File is saved to on the message thread at once; a name 300 ms later beside the current
        preset (in the user-preset folder when there is none). */
    void saveUserPreset (const juce::var& nameOrFile);

    void loadNextUserPreset (bool next, bool stayInDirectory);
    juce::String getCurrentUserPresetName() const;
    void setUserPresetTagList (const juce::var& tags);
    void addModuleStateToUserPreset (const juce::String& moduleId);
    bool setCurrentExpansion (const juce::String& expansionName);
    void setFrontendMacros (const juce::var& names);
    juce::String getMacroName (int macroNumber) const;

    //==============================================================================
    // Messages to the user

    void showMessage (const juce::String& text);
    void showErrorMessage (const juce::String& text, bool isCritical);
    void showYesNoWindow (const juce::String& title, const juce::String& message, const juce::var& callback);

    /** Opens http, https and mailto addresses (an address with an at sign and no colon counts as
        mail) 300 ms later on the message thread; anything else is refused and reported. */
    void openWebsite (const juce::String& address);

    /** Whether openWebsite would open the address. */
    static bool isAllowedWebsite (const juce::String& address);

    /** Where openWebsite hands its addresses (message thread); the default opens the browser.
        An empty function restores the default. Tests install their own. */
    using WebsiteOpener = std::function<void (const juce::URL&)>;
    static void setWebsiteOpener (WebsiteOpener opener);

    //==============================================================================
    MainController* getMainController() const;
    JavascriptProcessor* getJavascriptProcessor() const;
    ScriptBaseMidiProcessor* getParentMidiProcessor() const noexcept { return parentMidiProcessor; }

private:
    void registerMethods();

    /** Runs f on the message thread while the owning processor still exists. */
    void callOnMessageThreadWhileOwnerExists (std::function<void (ScriptObjectOwner&)> f) const;

    ScriptBaseMidiProcessor* parentMidiProcessor = nullptr;

    /** The patterns matchesRegexInScript compiled, the most recent last (used inside the
        interpreter only). */
    struct CachedRegex
    {
        juce::String pattern;
        std::unique_ptr<CompiledRegex> regex;
    };

    static constexpr size_t maxCachedPatterns = 32;
    std::vector<CachedRegex> regexCache;

    /** The cached compiled pattern (compiled on its first use, then compiledNow is set; the
        oldest dropped beyond maxCachedPatterns). */
    CompiledRegex& getCachedRegex (const juce::String& pattern, bool* compiledNow = nullptr);

    /** The step budget of a search from the callback's time left; throws when the search spent a
        budget that the time limit cut short (the callback then fails as one that ran too long). */
    uint32_t getRegexStepBudget() const;
    static void throwIfTheTimeLimitEnded (CompiledRegex::Outcome outcome, uint32_t budget);

    /** An array getRegexMatchesInScript hands out with the texts its entries share: reused once
        nothing but this slot holds the array, the texts written in place while nothing else holds
        them. */
    struct RegexResult
    {
        juce::var array;
        std::vector<juce::String> texts;
    };

    static constexpr int numRegexResults = 4;
    static constexpr int minimumRegexTextBytes = 32;
    RegexResult regexResults[numRegexResults];
    std::vector<CompiledRegex::Range> regexRanges;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Engine)
};
} // namespace ScriptingApi
} // namespace ovra
