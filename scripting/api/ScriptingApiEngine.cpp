/*
 * Gives scripts their view of the running engine: tempo and unit conversion, settings, JSON files,
 * regular expressions, pooled audio, messages and web pages. The constructor calls
 * registerMethods, which binds script names to lambdas that turn their var arguments into C++
 * types and forward them to the methods here or straight to the main controller. Work for the
 * message thread is posted with a weak reference to the script's owner or with copied values. The
 * regex calls made by scripts share a pattern cache and reusable result arrays kept in the object,
 * so they depend on who still holds an earlier result.
 */
#include "scripting/api/ScriptingApiEngine.h"

#include "settings/GlobalSettingManager.h"
#include "frontend/automation/MacroManager.h"
#include "frontend/automation/MidiControllerAutomationHandler.h"
#include "pools/PoolCollection.h"
#include "pools/PoolFileHandler.h"
#include "pools/PoolReference.h"
#include "pools/SharedPool.h"
#include "sampler/ModulatorSamplerSoundPool.h"
#include "sampler/SampleMap.h"
#include "scripting/api/ScriptDataObjects.h"
#include "scripting/api/ScriptedLookAndFeel.h"
#include "scripting/api/ScriptingApiMessage.h"
#include "scripting/api/ScriptingModuleHandles.h"
#include "scripting/engine/ScriptCallArguments.h"
#include "scripting/engine/ScriptValueAccess.h"
#include "scripting/objects/MidiList.h"
#include "scripting/objects/TimerObject.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "scripting/processors/JavascriptProcessor.h"
#include "scripting/api/ScriptExpansionObjects.h"
#include "scripting/processors/WeakCallbackHolder.h"
#include "ui/notification/DelayedFunctionCaller.h"
#include "vq_core/data/VariantBuffer.h"
#include "vq_core/main/MainController.h"
#include "vq_core/main/SampleManager.h"
#include "vq_core/main/TempoSyncer.h"
#include "vq_core/midi/CustomKeyboardState.h"
#include "vq_core/notification/text/BoundedJson.h"
#include "vq_core/notification/text/RegexFunctions.h"
#include "vq_core/util/SafeFiles.h"
#include "vq_core/synth/ModulatorSynthChain.h"
#include "vq_core/tree/ProcessorIterator.h"
#include "vq_core/util/DeviceType.h"
#include "vq_core/util/ModalDialogs.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <limits>

namespace ovra
{
// The value is used as milliseconds: getRegexStepBudget multiplies it by a number of steps per
// millisecond.
double getRunningScriptTimeLimit() noexcept; // the interpreter's

namespace ScriptingApi
{
namespace
{
// The cast is unchecked. It holds because registerMethods adds its lambdas to the Engine's own
// function table, so the object they are given is that Engine.
Engine* engineOf (ApiClass* a) { return static_cast<Engine*> (a); }

// The network of that id of the first network holder with that module id, in tree order.
juce::var getDspNetworkReference (MainController* mc, const juce::String& processorId, const juce::String& networkId)
{
    // A void result tells the script that there is no network, here as well as after a search
    // without a hit.
    if (mc == nullptr)
        return {};

    Processor::Iterator<vennet::DspNetwork::Holder> it (mc->getMainSynthChain());

    // The id must already be listed by the holder, so findOrCreateNetwork finds a network here and
    // a misspelt id creates none. Both tests must hold for the same holder: one with the right
    // module id but without the network is passed over and the search goes on.
    while (auto* h = it.getNextProcessor())
        if (h->getNetworkHolderId() == processorId && h->listNetworkIds().contains (networkId))
            return juce::var (h->findOrCreateNetwork (networkId));

    return {};
}

// JUCE's own conversions, which raise no error for a wrong type: a text is read as a number, and
// void gives 0. toInt cuts the fraction off, so 2.9 becomes 2.
double toDouble (const juce::var& v) { return (double) v; }
int toInt (const juce::var& v) { return (int) v; }

// An array without elements rather than void, so a script can loop over the result without testing
// it first.
juce::var emptyArray() { return juce::var (juce::Array<juce::var>()); }

/** Overlay states the script messages use. */
constexpr int messageOverlayState = 12;
constexpr int criticalOverlayState = 8;

// One opener for the whole process, shared by all Engine objects. It is made on first use, which
// keeps it independent of the order in which static objects are set up. Read or write it only
// while holding websiteOpenerLock.
Engine::WebsiteOpener& websiteOpener()
{
    static Engine::WebsiteOpener opener;
    return opener;
}

// Held just long enough to move an opener in or copy one out, and not while an opener runs.
juce::SpinLock& websiteOpenerLock()
{
    static juce::SpinLock lock;
    return lock;
}

/** A channel of a pooled audio file seen as a buffer: no copy, and the pool entry stays alive for
    as long as a script holds the buffer (the pool may let go of it meanwhile). */
struct PooledChannelBuffer : public juce::VariantBuffer
{
    // The base class takes the raw sample pointer before the entry member takes its reference, so
    // the caller has to keep the entry alive during construction. As the buffer refers to the
    // pool's own samples, a script that writes into it changes them for everyone who uses that
    // entry.
    PooledChannelBuffer (AudioSampleBufferPool::Entry* e, int channel)
        : juce::VariantBuffer (e->data.getWritePointer (channel), e->data.getNumSamples()), entry (e)
    {
    }

    juce::ReferenceCountedObjectPtr<AudioSampleBufferPool::Entry> entry;
};

/** A stable merge sort whose comparison is a script function: any answer, however inconsistent,
    keeps every element and never reads outside the array. */
template <typename Less>
void mergeSort (juce::Array<juce::var>& a, juce::Array<juce::var>& scratch, int begin, int end, Less& less)
{
    // Ranges are half open, from begin up to but not including end. A range of zero or one element
    // is already sorted, and this is where the recursion ends.
    if (end - begin < 2)
        return;

    // With begin 2 and end 7 this gives 4, so the halves are 2 to 3 and 4 to 6. From two elements
    // upwards both halves are smaller than the whole, which guarantees that the recursion ends
    // whatever the comparison answers.
    const int mid = begin + (end - begin) / 2;
    mergeSort (a, scratch, begin, mid, less);
    mergeSort (a, scratch, mid, end, less);

    int i = begin, j = mid, k = begin;

    // The right element is asked about first and goes ahead only if it is strictly less, so equal
    // elements keep their order. Merging 2, 5 with 2, 3 takes the left 2, then the right 2, then
    // 3, and leaves 5 for the next loop. The bounds depend on i and j alone, not on the answers.
    while (i < mid && j < end)
        scratch.getReference (k++) = less (a.getReference (j), a.getReference (i)) ? a.getReference (j++) : a.getReference (i++);

    // At most one of the two remaining loops has work, since the merge above stops when one half
    // is used up.
    while (i < mid)
        scratch.getReference (k++) = a.getReference (i++);

    while (j < end)
        scratch.getReference (k++) = a.getReference (j++);

    // The result goes back into the array because the calling level expects both of its halves
    // sorted there, not in the scratch space.
    for (int n = begin; n < end; ++n)
        a.getReference (n) = scratch.getReference (n);
}

} // namespace

Engine::Engine (ScriptObjectOwner* owner) : ConstScriptingObject (owner, 0)
{
    // Null when the owner is not a MIDI script processor. getUptime tests for that before it asks
    // for the current event.
    parentMidiProcessor = dynamic_cast<ScriptBaseMidiProcessor*> (getProcessor());
    registerMethods();
}

Engine::~Engine() = default;

MainController* Engine::getMainController() const
{
    // Null when either the processor or the script processor is missing. The methods below take
    // null as "no engine" and either do nothing or answer with a neutral value such as 120 bpm or
    // 44100 Hz, so a new caller has to test it as well.
    auto* p = getProcessor();
    return p != nullptr && getScriptProcessor() != nullptr ? p->getMainController() : nullptr;
}

JavascriptProcessor* Engine::getJavascriptProcessor() const
{
    // The cast of a null pointer gives null again, so callers need just one test for both a
    // missing owner and one of another type.
    return dynamic_cast<JavascriptProcessor*> (getScriptProcessor());
}

//==============================================================================
double Engine::getHostBpm() const
{
    auto* mc = getMainController();
    return mc != nullptr ? mc->getBpm() : 120.0;
}

double Engine::getSampleRate() const
{
    if (auto* mc = getMainController())
    {
        // Before the tree is prepared the main controller's rate stands in.
        if (auto* root = mc->getMainSynthChain(); root != nullptr && root->getSampleRate() > 0.0)
            return root->getSampleRate();

        return mc->getSampleRate();
    }

    return 44100.0;
}

double Engine::getUptime() const
{
    auto* mc = getMainController();
    const double uptime = mc != nullptr ? mc->getUptime() : 0.0;

    if (parentMidiProcessor != nullptr)
    {
        if (auto* e = parentMidiProcessor->getCurrentEvent())
        {
            // Inside a MIDI callback the event's own position, counted in samples, is added, so
            // events with different timestamps get different times even when the engine's uptime
            // is the same. With an uptime of 2.0 s at 48000 Hz, a timestamp of 240 gives 2.005 s.
            const double sr = getSampleRate();

            if (sr > 0.0)
                return uptime + (double) e->getTimestamp() / sr;
        }
    }

    return uptime;
}

int Engine::getSamplesPerQuarter (double tempo) const
{
    // Narrowed to float first, so a tempo too small for single precision becomes zero and is
    // caught by the next test.
    auto t = (float) tempo;

    // Tempo 0 counts as 120 bpm, as dividing by it would give infinity. At 44100 Hz that makes 60
    // / 120 * 44100 = 22050 samples per quarter.
    if (t == 0.0f)
        t = 120.0f;

    // The same single-precision steps as the tempo syncer; a value that is no int has no count.
    const float q = 60.0f / t * 1.0f * (float) getSampleRate();

    // 2147483520 is the largest float below 2^31. Converting a float beyond the int range is
    // undefined in C++, so such values, infinities and NaN are turned away before the real
    // calculation. A tempo of 0.000001 at 44100 Hz would ask for about 2.6e12 samples and gives 0;
    // std::abs covers negative tempos.
    if (! std::isfinite (q) || std::abs (q) >= 2147483520.0f)
        return 0;

    return getTempoInSamples (tempo, getSampleRate());
}

double Engine::getMilliSecondsForTempo (int tempoIndex) const
{
    // Calculated in single precision throughout. At 120 bpm a quarter lasts 60 / 120 = 0.5 s, so a
    // factor of 1 gives 500 ms and a factor of 0.5 gives 250 ms.
    const auto t = (float) getHostBpm();
    const float f = TempoSyncer::getTempoFactor (tempoIndex);
    return (double) ((60.0f / t) * f * 1000.0f);
}

double Engine::getQuarterBeatsForSamplesWithTempo (double samples, double tempo) const
{
    // The quarter is a whole number of samples, and 0 stands for a tempo without a usable count,
    // which must not become a divisor. At 120 bpm and 44100 Hz a quarter has 22050 samples, so
    // 11025 samples are 0.5 beats.
    const int spq = getSamplesPerQuarter (tempo);
    return spq != 0 ? samples / (double) spq : 0.0;
}

double Engine::getQuarterBeatsForMilliSecondsWithTempo (double ms, double tempo) const
{
    // Goes by way of samples, so the conversion shares the whole-sample quarter and its zero case.
    // At 44100 Hz and 120 bpm, 250 ms become 11025 samples and those 0.5 beats.
    return getQuarterBeatsForSamplesWithTempo (ms / 1000.0 * getSampleRate(), tempo);
}

double Engine::getSamplesForQuarterBeatsWithTempo (double quarterBeats, double tempo) const
{
    // Uses the same whole-sample quarter as the opposite conversion, so going there and back
    // returns the starting value apart from rounding. The result itself may have a fraction: only
    // the length of one quarter is whole.
    return (double) getSamplesPerQuarter (tempo) * quarterBeats;
}

double Engine::getMilliSecondsForQuarterBeatsWithTempo (double quarterBeats, double tempo) const
{
    const double sr = getSampleRate();
    return sr > 0.0 ? getSamplesForQuarterBeatsWithTempo (quarterBeats, tempo) / sr * 1000.0 : 0.0;
}

double Engine::getGainFactorForDecibels (double decibels)
{
    // -100 dB and everything below it is silence, an exact 0 rather than a tiny factor. -20 dB
    // gives 10^-1 = 0.1. NaN fails the comparison and gives 0 too.
    return decibels > -100.0 ? std::pow (10.0, decibels * 0.05) : 0.0;
}

double Engine::getDecibelsForGainFactor (double gain)
{
    // The logarithm is taken of positive gains only; zero and negative ones get the floor of -100
    // dB directly. A gain of 0.1 gives -20 dB, while 0.000001 would give -120 dB and is raised to
    // -100.
    return gain > 0.0 ? juce::jmax (-100.0, 20.0 * std::log10 (gain)) : -100.0;
}

double Engine::getFrequencyForMidiNoteNumber (int noteNumber)
{
    // Note 69 is 440 Hz and 12 notes double the frequency, so 57 gives 220 Hz and 81 gives 880 Hz.
    // The number is not limited to the MIDI range: the formula simply continues below 0 and above
    // 127.
    return 440.0 * std::pow (2.0, (double) (noteNumber - 69) / 12.0);
}

juce::String Engine::getMidiNoteName (int noteNumber)
{
    // Numbers outside 0 to 127 have no name and give an empty text.
    if (! juce::isPositiveAndBelow (noteNumber, 128))
        return {};

    // Written with sharps and an octave number, where middle C has octave 3: 60 is "C3", 61 is
    // "C#3" and 0 is "C-2". getMidiNoteFromName compares against exactly these texts, so a change
    // of spelling here changes what it accepts.
    return juce::MidiMessage::getMidiNoteName (noteNumber, true, true, 3);
}

// Works backwards by making the name of one note after the other and comparing it. The match is
// exact, so "C#3" gives 61, while "Db3" and "c#3" give -1.
int Engine::getMidiNoteFromName (const juce::String& name)
{
    // Note 127 is never tried.
    for (int i = 0; i < 127; ++i)
        if (getMidiNoteName (i) == name)
            return i;

    return -1;
}

//==============================================================================
void Engine::setHostBpm (double newTempo)
{
    auto* mc = getMainController();

    if (mc == nullptr)
        return;

    // The override is stored clamped; the tempo itself takes the value as it is until the next
    // block replaces it with the override.
    mc->setHostBpm (newTempo);

    // Zero, negative and NaN values reach only the override above, not the current tempo, by which
    // the time conversions divide.
    if (newTempo > 0.0)
        mc->setBpm (newTempo);
}

bool Engine::setMinimumSampleRate (double minimumSampleRate)
{
    auto* mc = getMainController();

    if (mc == nullptr)
        return false;

    // The minimum is stored first so that updateOversampling runs with the new value in place. Its
    // result is what the script gets back.
    mc->setMinimumInternalSampleRate (minimumSampleRate);
    return mc->updateOversampling();
}

// Returns the index of the first mapping with this controller number, or -1 if there is none.
// Index 0 is a hit, so the result has to be compared with -1 and not used as a truth value.
int Engine::isControllerUsedByAutomation (int controllerNumber) const
{
    auto* mc = getMainController();

    if (mc == nullptr)
        return -1;

    const auto* handler = mc->getMacroManager().getMidiControlAutomationHandler();
    const int n = handler->getNumMappings();

    for (int i = 0; i < n; ++i)
        if (handler->getMappingAt (i).ccNumber == controllerNumber)
            return i;

    return -1;
}

void Engine::setDiskMode (int mode)
{
    if (auto* settings = dynamic_cast<GlobalSettingManager*> (getMainController()))
    {
        // The mode is kept in the settings and also handed to the sample manager. Without a
        // settings object neither of the two is changed, so they do not drift apart here.
        settings->diskMode = mode;
        getMainController()->getSampleManager().setDiskMode (mode);
    }
}

void Engine::setAllowDuplicateSamples (bool shouldAllow)
{
    if (auto* mc = getMainController())
        if (auto* pool = SampleMap::getSamplePoolOf (mc->getMainFileHandler()))
            pool->setAllowDuplicateSamples (shouldAllow);
}

double Engine::getMemoryUsage() const
{
    auto* mc = getMainController();

    if (mc == nullptr)
        return 0.0;

    // Expansions have no sample pools of their own here: the main pool holds every sample.
    auto* collection = mc->getMainFileHandler().getPoolCollection();
    // The cast gives null for a missing collection or another kind of sample pool, and the usage
    // then reads as 0.
    auto* pool = collection != nullptr ? dynamic_cast<ModulatorSamplerSoundPool*> (collection->getSamplePool()) : nullptr;
    const auto bytes = pool != nullptr ? pool->getTotalSampleMemory() : (juce::int64) 0;
    // Bytes to megabytes of 1024 * 1024: 52428800 bytes give 50. The division is done in double,
    // so parts of a megabyte are kept.
    return (double) bytes / 1024.0 / 1024.0;
}

double Engine::getMasterPeakLevel (int channel) const
{
    auto* mc = getMainController();
    auto* root = mc != nullptr ? mc->getMainSynthChain() : nullptr;

    if (root == nullptr)
        return 0.0;

    // Channel 0 is the left one and every other number, negative ones included, reads the right
    // one.
    return (double) root->getLevelValue (channel == 0 ? Processor::LeftOutput : Processor::RightOutput);
}

int Engine::getLatencySamples() const
{
    // The cast asks whether the main controller is itself the plug-in's audio processor. If it is
    // not, or there is no controller, the latency reads as 0.
    auto* ap = dynamic_cast<juce::AudioProcessor*> (getMainController());
    return ap != nullptr ? ap->getLatencySamples() : 0;
}

void Engine::setLatencySamples (int latency)
{
    // The host is told only when the value changes.
    if (auto* ap = dynamic_cast<juce::AudioProcessor*> (getMainController()))
        ap->setLatencySamples (latency);
}

float Engine::getGlobalScaleFactor (const MainController* mc) noexcept
{
    // A null controller casts to null as well, so callers may pass what getMainController returned
    // without testing it, and get a factor of 1.
    auto* settings = dynamic_cast<const GlobalSettingManager*> (mc);
    return settings != nullptr ? settings->getScaleFactor() : 1.0f;
}

double Engine::getZoomLevel() const
{
    return (double) getGlobalScaleFactor (getMainController());
}

void Engine::setZoomLevel (double newLevel)
{
    // Clamped before it is handed on, so a value outside the limits selects the nearest limit
    // instead of being refused.
    const auto factor = juce::jlimit (GlobalSettingManager::minScaleFactor, GlobalSettingManager::maxScaleFactor, newLevel);

    // Only the value is written on this thread; the listeners are told on the message thread.
    if (auto* settings = dynamic_cast<GlobalSettingManager*> (getMainController()))
        settings->setGlobalScaleFactor (factor, juce::sendNotificationAsync);
}

//==============================================================================
juce::File Engine::getJsonFile (const juce::String& name) const
{
    // A backslash is an ordinary character in a Linux file name. Turning it into a slash lets
    // names written the Windows way reach subfolders.
    const auto path = name.replaceCharacter ('\\', '/');

    if (juce::File::isAbsolutePath (path))
        return juce::File (path);

    auto* mc = getMainController();

    // An empty File means "no file", and both callers test for it. An empty name has to stop here,
    // because as a child of the preset folder it would stand for the folder itself.
    if (mc == nullptr || path.isEmpty())
        return {};

    const auto folder = mc->getMainFileHandler().getSubDirectory (PoolFileHandler::UserPresets);
    const auto file = folder.getChildFile (path);

    // getChildFile resolves parent steps, so a name such as "../other.json" can point outside the
    // folder. The test therefore looks at the finished path and not at the text of the name.
    if (! SafeFiles::isInside (file, folder))
    {
        reportScriptError ("The JSON file " + name.quoted() + " lies outside the user-preset folder");
        return {};
    }

    return file;
}

void Engine::dumpAsJSON (const juce::var& object, const juce::String& fileName) const
{
    // A value that is no object is passed over without an error and before the file name is looked
    // at.
    if (! object.isObject())
        return;

    const auto file = getJsonFile (fileName);

    if (file == juce::File())
        return;

    juce::String text;

    // The whole text is made in memory before the disk is touched, so an object that cannot be
    // written leaves an existing file as it was.
    if (const auto written = BoundedJson::write (object, text, false, 8); written.failed())
    {
        reportScriptError ("dumpAsJSON: " + written.getErrorMessage());
        return;
    }

    // replaceWithText writes a temporary file and moves it into place.
    if (! file.getParentDirectory().createDirectory().wasOk()
        || ! file.replaceWithText (text, false, false, "\r\n"))
        reportScriptError ("The JSON file " + file.getFullPathName().quoted() + " could not be written");
}

juce::var Engine::loadFromJSON (const juce::String& fileName) const
{
    const auto file = getJsonFile (fileName);

    // A missing file gives void without an error, so a script can test the result on its first
    // run. Files that exist but cannot be read or parsed are reported.
    if (file == juce::File() || ! file.existsAsFile())
        return {};

    juce::String text;

    if (const auto read = SafeFiles::readText (file, text); read.failed())
    {
        reportScriptError ("loadFromJSON: " + read.getErrorMessage());
        return {};
    }

    juce::var result;

    // The parser fills a local variable that is returned only after it succeeded, so a damaged
    // file does not hand a half-read object to the script.
    if (const auto parsed = BoundedJson::parse (text, result); parsed.failed())
    {
        reportScriptError ("loadFromJSON: " + file.getFullPathName().quoted() + ": " + parsed.getErrorMessage());
        return {};
    }

    return result;
}

bool Engine::matchesRegex (const juce::String& text, const juce::String& pattern)
{
    // Undefined stands for every way of not matching, which includes a text over the length limit,
    // so all of them read as false.
    return ! getRegexMatches (text, pattern).isUndefined();
}

namespace
{
/** PCRE2's backtracking steps a millisecond may take: fewer than a fast machine makes (about
    50,000), so a budget ends before the time it stands for. */
constexpr double backtrackingStepsPerMillisecond = 20000.0;
} // namespace

// Returns the compiled form of a pattern, compiling it only on a miss. The regex sits behind a
// unique_ptr, so the reference survives when the vector moves its entries, but not the removal of
// its own entry: use it before the next call to this method.
CompiledRegex& Engine::getCachedRegex (const juce::String& pattern, bool* compiledNow)
{
    for (auto& c : regexCache)
        if (c.pattern == pattern)
            return *c.regex;

    // Set on a miss only and not cleared on a hit, so the caller has to start it at false.
    if (compiledNow != nullptr)
        *compiledNow = true;

    // The front entry is the one compiled longest ago. A hit does not move a pattern, so it is age
    // and not use that decides which one goes.
    if (regexCache.size() >= maxCachedPatterns)
        regexCache.erase (regexCache.begin());

    // A pattern that does not compile is kept as well, so a wrong one costs a single compilation
    // and not one per call. That is why callers test isValid on what they get.
    regexCache.push_back ({ pattern, std::make_unique<CompiledRegex> (pattern) });
    return *regexCache.back().regex;
}

uint32_t Engine::getRegexStepBudget() const
{
    // Steps for the callback's whole time limit, however much time has passed: a callback that
    // the system preempted has its steps as one that ran at once (the interpreter's own limit
    // still ends a callback that runs too long).
    const double limit = getRunningScriptTimeLimit();
    // A limit of 100 ms allows 100 * 20000 = 2,000,000 steps, unless maxBacktrackingSteps is
    // lower. The clamp must come before the cast, since converting a negative or too large double
    // to an unsigned integer is undefined.
    return (uint32_t) juce::jlimit (0.0, (double) RegexLimits::maxBacktrackingSteps, limit * backtrackingStepsPerMillisecond);
}

void Engine::throwIfTheTimeLimitEnded (CompiledRegex::Outcome outcome, uint32_t budget)
{
    // The callback's time went into the search: it ends as one that ran too long (a failure
    // that suspends a render callback, so it costs one event).
    if (outcome == CompiledRegex::Outcome::budgetSpent && budget < RegexLimits::maxBacktrackingSteps)
        throw juce::String ("Execution timed out: the regular expression ran longer than the callback's time limit");
}

bool Engine::matchesRegexInScript (const juce::String& text, const juce::String& pattern)
{
    if (text.length() > RegexLimits::maxTextLength)
        return matchesRegex (text, pattern); // reports it

    auto& regex = getCachedRegex (pattern);

    // An invalid pattern reads as "does not match", without spending any steps.
    if (! regex.isValid())
        return false;

    const auto budget = getRegexStepBudget();
    const auto outcome = regex.search (text, budget);
    throwIfTheTimeLimitEnded (outcome, budget);
    return outcome == CompiledRegex::Outcome::match;
}

// Gives the same kind of result as getRegexMatches, but without allocating once it has warmed up.
// Group ranges go into a shared buffer, and the array and its texts come from regexResults. An
// array is taken again only when nothing outside this object holds it, so a result that a script
// keeps does not change under it.
juce::var Engine::getRegexMatchesInScript (const juce::String& text, const juce::String& pattern)
{
    if (text.length() > RegexLimits::maxTextLength)
        return getRegexMatches (text, pattern); // reports it

    bool firstUse = false;
    auto& regex = getCachedRegex (pattern, &firstUse);

    if (! regex.isValid())
        return juce::var::undefined();

    // One entry for the whole match and one for each group: a pattern with two groups needs three,
    // the whole match at index 0.
    const auto numEntries = (size_t) regex.getNumGroups() + 1;

    // Sized for the largest pattern so far: only a pattern's first search grows them.
    if (regexRanges.size() < numEntries)
        regexRanges.resize (numEntries);

    const auto budget = getRegexStepBudget();
    const auto outcome = regex.searchGroups (text, budget, regexRanges.data());
    throwIfTheTimeLimitEnded (outcome, budget);

    if (outcome != CompiledRegex::Outcome::match)
        return juce::var::undefined();

    // juce::var hides the object behind an array; its payload is that reference-counted object.
    const auto isFree = [] (const RegexResult& r)
    {
        // A count of 1 means that only the slot itself holds the array. The payload is read
        // without a type test, so the slot must already contain an array; both loops fill void
        // slots before they ask.
        return ScriptValueAccess::payloadOf<juce::ReferenceCountedObject*> (r.array)->getReferenceCount() == 1;
    };

    // A pattern's first search may allocate: every free array gets room for its entries, and
    // their texts room for at least the lengths this match has, so that the arrays a script
    // takes in turn cost nothing later.
    if (firstUse)
    {
        for (auto& r : regexResults)
        {
            if (r.array.isVoid())
                r.array = juce::Array<juce::var>();

            // An array the script still holds must not be cleared, as its contents would vanish
            // from the script's variable.
            if (! isFree (r))
                continue;

            // Clearing comes before the texts are enlarged: the array's entries share their
            // characters with r.texts, and a shared text would have to be copied. clearQuick keeps
            // the array's storage.
            r.array.getArray()->clearQuick();
            r.array.getArray()->ensureStorageAllocated ((int) numEntries);

            if (r.texts.size() < numEntries)
                r.texts.resize (numEntries);

            // The minimum gives short or empty groups some room too, so a longer text in a later
            // match often fits without a new allocation.
            for (size_t i = 0; i < numEntries; ++i)
                r.texts[i].preallocateBytes ((size_t) juce::jmax (minimumRegexTextBytes, regexRanges[i].end - regexRanges[i].begin));
        }
    }

    RegexResult* slot = nullptr;

    for (auto& r : regexResults)
    {
        // Slots can still be void here. If a pattern's first search finds nothing, the method
        // returns before the loop above, and a later match of that pattern comes with firstUse at
        // false.
        if (r.array.isVoid())
            r.array = juce::Array<juce::var>();

        if (isFree (r))
        {
            // The first free slot is taken, so a script that drops each result before the next
            // call gets the same array every time.
            slot = &r;
            break;
        }
    }

    // Every array is still held by the script: a new one, as a plain call makes.
    if (slot == nullptr)
        return getRegexMatches (text, pattern);

    auto* entries = slot->array.getArray();
    entries->clearQuick(); // lets go of the texts, so they can be written in place
    entries->ensureStorageAllocated ((int) numEntries);

    if (slot->texts.size() < numEntries)
        slot->texts.resize (numEntries);

    // The ranges count bytes of UTF-8 and not characters, so they are applied to the raw bytes. A
    // letter such as "é" takes two of them.
    const auto* utf8 = text.toRawUTF8();

    for (size_t i = 0; i < numEntries; ++i)
    {
        // A reference, because the text has to be rewritten in its slot; a copy would share the
        // characters and force a new allocation.
        auto& entry = slot->texts[i];
        const auto range = regexRanges[i];
        // A negative begin marks a group that took no part in the match. It becomes an empty text
        // instead of being left out, so the indices stay those of the groups: "(a)|(b)" on "b"
        // gives "b", "" and "b".
        const auto length = range.begin < 0 ? (size_t) 0 : (size_t) (range.end - range.begin);

        // Allocates only when the text is longer than any before in this place, or when the
        // script still holds the text from an earlier call.
        entry.preallocateBytes (length);
        // Taken after preallocateBytes, which may move the text to new storage and make an earlier
        // address invalid.
        auto* bytes = entry.getCharPointer().getAddress();

        if (length > 0)
            std::memcpy (bytes, utf8 + range.begin, length);

        // A juce::String ends at its zero byte, and preallocateBytes reserves room for it beyond
        // the given length. Without it, writing "ab" over an older "wxyz" would read as "abyz".
        bytes[length] = 0;
        // The array entry shares the characters with the slot's text, so adding it copies none. It
        // is also the reason why the array must be cleared before the texts are written again.
        entries->add (entry);
    }

    // The returned copy raises the array's reference count to at least 2, and that alone marks the
    // slot as taken until the script lets go of it.
    return slot->array;
}

juce::var Engine::getRegexMatches (const juce::String& text, const juce::String& pattern)
{
    if (text.length() > RegexLimits::maxTextLength)
    {
        OvraJavascriptEngine::reportToRunningEngine ("Regular expressions search at most "
                                                     + juce::String (RegexLimits::maxTextLength) + " characters of text");
        return juce::var::undefined();
    }

    const auto match = findFirstMatch (pattern, text);

    // An empty list means that nothing matched. It becomes undefined, so the script can tell it
    // from an array of groups.
    if (match.isEmpty())
        return juce::var::undefined();

    juce::Array<juce::var> result;

    for (const auto& group : match)
        result.add (group);

    return result;
}

// Sorts the script's array in place by a script function. It returns false and leaves the array
// alone when the arguments are no array and function or there is no script engine. Arrays of fewer
// than two elements return true without a call to the function.
bool Engine::sortWithFunction (const juce::var& array, const juce::var& function)
{
    auto* elements = array.getArray();

    if (elements == nullptr || ! OvraJavascriptEngine::isJavascriptFunction (function))
        return false;

    if (elements->size() < 2)
        return true;

    auto* jp = getJavascriptProcessor();
    auto* engine = jp != nullptr ? jp->getScriptEngine() : nullptr;

    if (engine == nullptr)
        return false;

    // Follows the usual convention for comparison functions: a negative answer puts a before b,
    // while 0 or a positive one does not. The answer is cut to a whole number before the test. The
    // function is captured by reference, which is fine as the lambda does not outlive this call.
    auto less = [engine, &function] (const juce::var& a, const juce::var& b)
    {
        const juce::var args[2] = { a, b };
        return (int) engine->callFunctionObject (function, ScriptCallArguments ({}, args)) < 0;
    };

    // Sorted in a copy: a function that fails leaves the array as it was.
    auto sorted = *elements;
    // Copied only to get an array of the right size. Each merge writes its part of the scratch
    // space before reading it back, so the starting contents do not matter.
    auto scratch = sorted;
    mergeSort (sorted, scratch, 0, sorted.size(), less);
    // Reached only when all comparisons went through. The new order goes into the existing array
    // object, so every script variable that refers to it sees the change. If the function itself
    // altered the array meanwhile, those alterations are replaced by the sorted elements.
    elements->swapWith (sorted);
    return true;
}

juce::var Engine::loadAudioFileIntoBufferArray (const juce::String& reference) const
{
    auto* mc = getMainController();
    auto* collection = mc != nullptr ? mc->getMainFileHandler().getPoolCollection() : nullptr;

    if (collection == nullptr)
        return {};

    // Expansions have no audio pools of their own here: every file comes from the main pool.
    const PoolReference ref (mc, reference, PoolFileHandler::AudioFiles);

    if (! ref.isValid())
        return {};

    auto& pool = collection->getAudioSampleBufferPool();
    // The handle keeps the entry alive until the channel buffers below have taken references of
    // their own.
    auto handle = pool.loadFromReference (ref, AudioSampleBufferPool::FindOrLoadStrong);
    auto* entry = handle.get();

    // A file that did not load and one without channels both give void, so an array returned here
    // has at least one buffer.
    if (entry == nullptr || entry->data.getNumChannels() == 0)
        return {};

    juce::Array<juce::var> channels;

    // Each channel gets a buffer with its own reference to the entry. A stereo file gives two, and
    // the samples stay in memory until the script has dropped both, even if it keeps only one of
    // them.
    for (int c = 0; c < entry->data.getNumChannels(); ++c)
        channels.add (juce::var (new PooledChannelBuffer (entry, c)));

    return channels;
}

// The script gets the references that the pool lists, as texts and not as audio data. Without a
// pool collection the array is empty.
juce::var Engine::loadAudioFilesIntoPool() const
{
    auto* mc = getMainController();
    auto* collection = mc != nullptr ? mc->getMainFileHandler().getPoolCollection() : nullptr;

    if (collection == nullptr)
        return emptyArray();

    juce::Array<juce::var> references;

    for (const auto& r : collection->getAudioSampleBufferPool().getListOfAllReferences())
        references.add (r.getReferenceString());

    return references;
}

//==============================================================================
void Engine::showMessage (const juce::String& text)
{
    // The broadcaster keeps a critical error (state 8) against every later message.
    if (auto* mc = getMainController())
        mc->sendOverlayMessage (messageOverlayState, text);
}

void Engine::showErrorMessage (const juce::String& text, bool isCritical)
{
    // Only critical messages are shown; a call with isCritical at false does nothing.
    if (! isCritical)
        return;

    if (auto* mc = getMainController())
        mc->sendOverlayMessage (criticalOverlayState, text);
}

void Engine::showYesNoWindow (const juce::String& title, const juce::String& message, const juce::var& callback)
{
    // The script's call returns at once, before the window opens, so everything is captured by
    // value. Holding the callback as a var keeps the function object alive until the user has
    // answered.
    callOnMessageThreadWhileOwnerExists ([title, message, callback] (ScriptObjectOwner& owner)
    {
        // The namespace is needed: inside the class the plain name means this method, which hides
        // the free function.
        const bool answer = ovra::showYesNoWindow (title, message, 2);

        // The answer reaches the script as a task of the "Javascript Thread".
        WeakCallbackHolder holder (&owner, callback, 1);
        const juce::var args[1] = { answer };
        holder.call (args, 1);
    });
}

// Decides by the form of the address alone. Mail addresses and http or https addresses that have
// something after the two slashes pass; everything else, such as a file address, does not.
bool Engine::isAllowedWebsite (const juce::String& address)
{
    const auto trimmed = address.trim();

    if (trimmed.isEmpty())
        return false;

    // The browser call makes an address with an at sign and no colon a mail address.
    if (trimmed.containsChar ('@') && ! trimmed.containsChar (':'))
        return true;

    // Without a colon the whole text lands in the scheme and the rest stays empty, so a bare host
    // name is refused. Lower case makes "HTTPS" count as "https".
    const auto scheme = trimmed.upToFirstOccurrenceOf (":", false, false).toLowerCase();
    const auto rest = trimmed.fromFirstOccurrenceOf (":", false, false);

    if (scheme == "mailto")
        return rest.isNotEmpty();

    // The length test refuses an address that ends right after its two slashes.
    return (scheme == "http" || scheme == "https") && rest.startsWith ("//") && rest.length() > 2;
}

void Engine::setWebsiteOpener (WebsiteOpener opener)
{
    // An empty function is a valid argument: openWebsite tests for it and goes back to the default
    // browser.
    const juce::SpinLock::ScopedLockType sl (websiteOpenerLock());
    websiteOpener() = std::move (opener);
}

void Engine::openWebsite (const juce::String& address)
{
    const juce::URL url (address);

    // An empty address is ignored without an error, unlike one of a kind that is not allowed.
    if (url.toString (true).isEmpty())
        return;

    if (! isAllowedWebsite (address))
    {
        reportScriptError ("openWebsite: only http, https and mailto addresses are opened, not " + address.quoted());
        return;
    }

    // The URL is captured by value and no pointer to this object goes along, so the page still
    // opens if the script is recompiled or removed in the meantime.
    juce::MessageManager::callAsync ([url]
    {
        // Nothing here keeps the pointer, so this relies on the object deleting itself after its
        // function has run.
        new DelayedFunctionCaller ([url]
        {
            WebsiteOpener opener;

            {
                // The opener is looked up when the page is due, so the one set last counts. It is
                // copied under the lock and called outside it: an opener that takes long or calls
                // setWebsiteOpener itself would otherwise block on the spin lock.
                const juce::SpinLock::ScopedLockType sl (websiteOpenerLock());
                opener = websiteOpener();
            }

            if (opener)
                opener (url);
            else
                url.launchInDefaultBrowser();
        }, 300);
    });
}

// Runs f on the message thread, or not at all if the owner is gone by then. Only the owner is
// guarded, not this Engine, so f must not capture this or a reference to a local variable; what it
// needs comes by value or through the owner it is given.
void Engine::callOnMessageThreadWhileOwnerExists (std::function<void (ScriptObjectOwner&)> f) const
{
    juce::WeakReference<ScriptObjectOwner> owner (getScriptProcessor());

    if (owner == nullptr)
        return;

    juce::MessageManager::callAsync ([owner, f]
    {
        // The owner may have been deleted between the post and this moment, so the earlier test is
        // not enough and the reference is asked again.
        if (auto* o = owner.get())
            f (*o);
    });
}

//==============================================================================
void Engine::registerMethods()
{
    // Registration order is the method table's order.

#define OVRA_ENGINE_0(name, ...) addFunction (#name, [] (ApiClass* a) -> juce::var { auto& e = *engineOf (a); juce::ignoreUnused (e); __VA_ARGS__ });
// The variadic tail lets a body contain commas, as the table in getDeviceResolution does, which
// would otherwise split it into more macro arguments. The lambdas capture nothing and find the
// Engine through their first parameter. The spelled-out return type lets a body return numbers,
// texts or truth values, which all become a var.
#define OVRA_ENGINE_1(name, ...) addFunction (#name, [] (ApiClass* a, juce::var v1) -> juce::var { auto& e = *engineOf (a); juce::ignoreUnused (e, v1); __VA_ARGS__ });
// Arguments arrive by value, so an array stays alive for the whole call even if the script drops
// its variable meanwhile. sortWithFunction depends on this, as it keeps a pointer into the array
// while script code runs.
#define OVRA_ENGINE_2(name, ...) addFunction (#name, [] (ApiClass* a, juce::var v1, juce::var v2) -> juce::var { auto& e = *engineOf (a); juce::ignoreUnused (e, v1, v2); __VA_ARGS__ });
// The name is turned into the text that scripts call, so renaming an entry in the table breaks the
// scripts that use it.
#define OVRA_ENGINE_3(name, ...) addFunction (#name, [] (ApiClass* a, juce::var v1, juce::var v2, juce::var v3) -> juce::var { auto& e = *engineOf (a); juce::ignoreUnused (e, v1, v2, v3); __VA_ARGS__ });

    //------------------------------------------------------------------------------ no argument
    OVRA_ENGINE_0 (allNotesOff, if (auto* mc = e.getMainController()) mc->requestAllNotesOff(); return juce::var::undefined();)
    OVRA_ENGINE_0 (getUptime, return e.getUptime();)
    OVRA_ENGINE_0 (getHostBpm, return e.getHostBpm();)
    OVRA_ENGINE_0 (getCpuUsage, auto* mc = e.getMainController(); return mc != nullptr ? (double) mc->getCpuUsage() : 0.0;)
    OVRA_ENGINE_0 (getNumVoices, auto* mc = e.getMainController(); return mc != nullptr ? mc->getNumActiveVoices() : 0;)
    OVRA_ENGINE_0 (getMemoryUsage, return e.getMemoryUsage();)
    OVRA_ENGINE_0 (getSampleRate, return e.getSampleRate();)
    OVRA_ENGINE_0 (getControlRateDownsamplingFactor, return 8.0;)
    OVRA_ENGINE_0 (getLatencySamples, return e.getLatencySamples();)
    OVRA_ENGINE_0 (getPlayHead, auto* mc = e.getMainController(); return mc != nullptr ? juce::var (mc->getHostInfoObject()) : juce::var();)
    OVRA_ENGINE_0 (isMpeEnabled, auto* mc = e.getMainController(); return mc != nullptr && mc->isMpeEnabled();)
    OVRA_ENGINE_0 (getPreloadProgress, auto* mc = e.getMainController(); return mc != nullptr ? mc->getSampleManager().getPreloadProgress() : 0.0;)
    OVRA_ENGINE_0 (getPreloadMessage, auto* mc = e.getMainController(); return mc != nullptr ? mc->getSampleManager().getCurrentPreloadMessage() : juce::String();)
    OVRA_ENGINE_0 (getOS, return "LINUX";)
    // The standalone application is the one JUCE application that runs the engine; a plug-in
    // lives inside a host's process, where JUCE makes no application of ours.
    OVRA_ENGINE_0 (isPlugin, return ! juce::JUCEApplicationBase::isStandaloneApp();)
    OVRA_ENGINE_0 (getDeviceType, return getDeviceTypeName (getCurrentDeviceType());)
    OVRA_ENGINE_0 (getDeviceResolution,
                   static const int sizes[5][2] = { { 1024, 768 }, { 1024, 768 }, { 1024, 335 }, { 568, 320 }, { 568, 172 } };
                   const int t = getCurrentDeviceType();
                   const bool known = juce::isPositiveAndBelow (t, 5);
                   juce::Array<juce::var> r { 0, 0, known ? sizes[t][0] : 0, known ? sizes[t][1] : 0 };
                   return r;)
    OVRA_ENGINE_0 (getVersion, return MainController::getProjectVersion();)
    OVRA_ENGINE_0 (getName, return MainController::getProjectName();)

    // User presets, expansions and undo.
    OVRA_ENGINE_0 (getUserPresetList, return e.getUserPresetList();)
    OVRA_ENGINE_0 (getCurrentUserPresetName, return e.getCurrentUserPresetName();)
    OVRA_ENGINE_0 (getExpansionList,
                   // Through a handler object that goes again before the method returns.
                   const ScriptExpansionHandler::Ptr handler (new ScriptExpansionHandler (e.getScriptProcessor()));
                   return handler->getExpansionList();)
    OVRA_ENGINE_0 (createExpansionHandler, return juce::var (new ScriptExpansionHandler (e.getScriptProcessor()));)
    OVRA_ENGINE_0 (undo,
                   e.callOnMessageThreadWhileOwnerExists ([] (ScriptObjectOwner& o)
                   {
                       // Reaches the undo manager through the owner and not through e, because the
                       // Engine may no longer exist when this runs.
                       if (auto* p = o.getOwnerAsProcessor())
                           p->getMainController()->getControlUndoManager()->undo();
                   });
                   return juce::var::undefined();)
    OVRA_ENGINE_0 (redo,
                   e.callOnMessageThreadWhileOwnerExists ([] (ScriptObjectOwner& o)
                   {
                       if (auto* p = o.getOwnerAsProcessor())
                           p->getMainController()->getControlUndoManager()->redo();
                   });
                   return juce::var::undefined();)

    OVRA_ENGINE_0 (createMidiList, return juce::var (new ScriptingObjects::MidiList (e.getScriptProcessor()));)
    OVRA_ENGINE_0 (createTimerObject, return juce::var (new ScriptingObjects::TimerObject (e.getScriptProcessor(), e.getMainController()));)
    OVRA_ENGINE_0 (createMessageHolder, return juce::var (new ScriptingObjects::ScriptingMessageHolder (e.getScriptProcessor()));)
    OVRA_ENGINE_0 (createSliderPackData, return juce::var (new ScriptingObjects::ScriptSliderPackData (e.getScriptProcessor(), e.getMainController()));)
    OVRA_ENGINE_0 (getFilterModeList, return juce::var (new ScriptingObjects::ScriptingEffect::FilterModeObject (e.getScriptProcessor()));)
    OVRA_ENGINE_0 (createGlobalScriptLookAndFeel, return ScriptingObjects::ScriptedLookAndFeel::getOrCreate (e.getScriptProcessor());)
    OVRA_ENGINE_0 (getZoomLevel, return (double) (float) e.getZoomLevel();)
    OVRA_ENGINE_0 (getSettingsWindowObject, return juce::var();)
    OVRA_ENGINE_0 (loadAudioFilesIntoPool, return e.loadAudioFilesIntoPool();)
    OVRA_ENGINE_0 (clearMidiFilePool, return juce::var::undefined();)
    OVRA_ENGINE_0 (clearSampleMapPool, return juce::var::undefined();)
    OVRA_ENGINE_0 (rebuildCachedPools, return juce::var::undefined();)

    //------------------------------------------------------------------------------ one argument
    OVRA_ENGINE_1 (setHostBpm, e.setHostBpm (toDouble (v1)); return juce::var::undefined();)
    OVRA_ENGINE_1 (getMilliSecondsForTempo, return e.getMilliSecondsForTempo (toInt (v1));)
    OVRA_ENGINE_1 (getSamplesForMilliSeconds, return toDouble (v1) / 1000.0 * e.getSampleRate();)
    OVRA_ENGINE_1 (getMilliSecondsForSamples, const double sr = e.getSampleRate(); return sr > 0.0 ? toDouble (v1) / sr * 1000.0 : 0.0;)
    OVRA_ENGINE_1 (getQuarterBeatsForMilliSeconds, return e.getQuarterBeatsForMilliSecondsWithTempo (toDouble (v1), e.getHostBpm());)
    OVRA_ENGINE_1 (getQuarterBeatsForSamples, return e.getQuarterBeatsForSamplesWithTempo (toDouble (v1), e.getHostBpm());)
    OVRA_ENGINE_1 (getSamplesForQuarterBeats, return e.getSamplesForQuarterBeatsWithTempo (toDouble (v1), e.getHostBpm());)
    OVRA_ENGINE_1 (getMilliSecondsForQuarterBeats, return e.getMilliSecondsForQuarterBeatsWithTempo (toDouble (v1), e.getHostBpm());)
    OVRA_ENGINE_1 (getGainFactorForDecibels, return getGainFactorForDecibels (toDouble (v1));)
    OVRA_ENGINE_1 (getDecibelsForGainFactor, return getDecibelsForGainFactor (toDouble (v1));)
    OVRA_ENGINE_1 (getFrequencyForMidiNoteNumber, return getFrequencyForMidiNoteNumber (toInt (v1));)
    OVRA_ENGINE_1 (getPitchRatioFromSemitones, return std::pow (2.0, toDouble (v1) / 12.0);)
    OVRA_ENGINE_1 (getSemitonesFromPitchRatio, return 1200.0 * std::log2 (toDouble (v1));)
    OVRA_ENGINE_1 (getMidiNoteName, return getMidiNoteName (toInt (v1));)
    OVRA_ENGINE_1 (getMidiNoteFromName, return getMidiNoteFromName (v1.toString());)
    OVRA_ENGINE_1 (setMinimumSampleRate, return e.setMinimumSampleRate (toDouble (v1));)
    OVRA_ENGINE_1 (getMasterPeakLevel, return e.getMasterPeakLevel (toInt (v1));)
    OVRA_ENGINE_1 (setLatencySamples, e.setLatencySamples (toInt (v1)); return juce::var::undefined();)
    OVRA_ENGINE_1 (isControllerUsedByAutomation, return e.isControllerUsedByAutomation (toInt (v1));)
    OVRA_ENGINE_1 (setDiskMode, e.setDiskMode (toInt (v1)); return juce::var::undefined();)
    OVRA_ENGINE_1 (setAllowDuplicateSamples, e.setAllowDuplicateSamples ((bool) v1); return juce::var::undefined();)
    OVRA_ENGINE_1 (extendTimeOut,
                   if (auto* jp = e.getJavascriptProcessor())
                       if (auto* engine = jp->getScriptEngine())
                           engine->extendTimeout (toInt (v1));
                   return juce::var::undefined();)
    OVRA_ENGINE_1 (setCompileProgress, return juce::var::undefined();) // no compile-progress display here
    OVRA_ENGINE_1 (getSystemTime, return juce::Time::getCurrentTime().toISO8601 ((bool) v1);)

    OVRA_ENGINE_1 (loadUserPreset, e.loadUserPreset (v1); return juce::var::undefined();)
    OVRA_ENGINE_1 (saveUserPreset, e.saveUserPreset (v1); return juce::var::undefined();)
    OVRA_ENGINE_1 (loadNextUserPreset, e.loadNextUserPreset (true, (bool) v1); return juce::var::undefined();)
    OVRA_ENGINE_1 (loadPreviousUserPreset, e.loadNextUserPreset (false, (bool) v1); return juce::var::undefined();)
    OVRA_ENGINE_1 (setUserPresetTagList, e.setUserPresetTagList (v1); return juce::var::undefined();)
    OVRA_ENGINE_1 (addModuleStateToUserPreset, e.addModuleStateToUserPreset (v1.toString()); return juce::var::undefined();)
    OVRA_ENGINE_1 (setCurrentExpansion, return e.setCurrentExpansion (v1.toString());)
    OVRA_ENGINE_1 (setFrontendMacros, e.setFrontendMacros (v1); return juce::var::undefined();)
    OVRA_ENGINE_1 (getMacroName, return e.getMacroName (v1.isInt() || v1.isInt64() || v1.isDouble() ? toInt (v1) : 0);)

    OVRA_ENGINE_1 (createAndRegisterSliderPackData,
                   auto* h = dynamic_cast<ComplexDataHolder*> (e.getScriptProcessor());
                   return h != nullptr ? juce::var (h->getOrCreateSliderPackData (toInt (v1))) : juce::var();)
    OVRA_ENGINE_1 (createAndRegisterTableData,
                   auto* h = dynamic_cast<ComplexDataHolder*> (e.getScriptProcessor());
                   return h != nullptr ? juce::var (h->getOrCreateTableData (toInt (v1))) : juce::var();)
    OVRA_ENGINE_1 (createAndRegisterAudioFile,
                   auto* h = dynamic_cast<ComplexDataHolder*> (e.getScriptProcessor());
                   return h != nullptr ? juce::var (h->getOrCreateAudioFile (toInt (v1))) : juce::var();)
    OVRA_ENGINE_1 (createDspNetwork,
                   auto* h = dynamic_cast<vennet::DspNetwork::Holder*> (e.getScriptProcessor());
                   return h != nullptr ? juce::var (h->findOrCreateNetwork (v1.toString())) : juce::var();)
    OVRA_ENGINE_1 (loadFromJSON, return e.loadFromJSON (v1.toString());)
    OVRA_ENGINE_1 (loadAudioFileIntoBufferArray, return e.loadAudioFileIntoBufferArray (v1.toString());)
    OVRA_ENGINE_1 (loadImageIntoPool, return juce::var::undefined();)
    OVRA_ENGINE_1 (loadFont, return juce::var::undefined();)
    OVRA_ENGINE_1 (setGlobalFont, if (auto* mc = e.getMainController()) mc->setGlobalFont (v1.toString()); return juce::var::undefined();)
    OVRA_ENGINE_1 (showMessage, e.showMessage (v1.toString()); return juce::var::undefined();)
    OVRA_ENGINE_1 (openWebsite, e.openWebsite (v1.toString()); return juce::var::undefined();)
    OVRA_ENGINE_1 (setLowestKeyToDisplay, if (auto* mc = e.getMainController()) mc->getKeyboardState().setLowestKeyToDisplay (toInt (v1)); return juce::var::undefined();)
    OVRA_ENGINE_1 (setZoomLevel, e.setZoomLevel (toDouble (v1)); return juce::var::undefined();)

    //------------------------------------------------------------------------------ two arguments
    OVRA_ENGINE_2 (getQuarterBeatsForMilliSecondsWithTempo, return e.getQuarterBeatsForMilliSecondsWithTempo (toDouble (v1), toDouble (v2));)
    OVRA_ENGINE_2 (getQuarterBeatsForSamplesWithTempo, return e.getQuarterBeatsForSamplesWithTempo (toDouble (v1), toDouble (v2));)
    OVRA_ENGINE_2 (getSamplesForQuarterBeatsWithTempo, return e.getSamplesForQuarterBeatsWithTempo (toDouble (v1), toDouble (v2));)
    OVRA_ENGINE_2 (getMilliSecondsForQuarterBeatsWithTempo, return e.getMilliSecondsForQuarterBeatsWithTempo (toDouble (v1), toDouble (v2));)
    OVRA_ENGINE_2 (getDspNetworkReference, return getDspNetworkReference (e.getMainController(), v1.toString(), v2.toString());)
    OVRA_ENGINE_2 (dumpAsJSON, e.dumpAsJSON (v1, v2.toString()); return juce::var::undefined();)
    OVRA_ENGINE_2 (matchesRegex, return e.matchesRegexInScript (v1.toString(), v2.toString());)
    OVRA_ENGINE_2 (getRegexMatches, return e.getRegexMatchesInScript (v1.toString(), v2.toString());)
    OVRA_ENGINE_2 (doubleToString, return juce::String (toDouble (v1), juce::jmax (0, toInt (v2)));)
    OVRA_ENGINE_2 (sortWithFunction, return e.sortWithFunction (v1, v2);)
    OVRA_ENGINE_2 (loadFontAs, return juce::var::undefined();)
    OVRA_ENGINE_2 (getSampleFilesFromDirectory, return juce::var();)
    OVRA_ENGINE_2 (showErrorMessage, e.showErrorMessage (v1.toString(), (bool) v2); return juce::var::undefined();)
    OVRA_ENGINE_2 (setKeyColour,
                   const int key = toInt (v1);
                   if (auto* mc = e.getMainController(); mc != nullptr && juce::isPositiveAndBelow (key, 127))
                       mc->getKeyboardState().setColourForSingleKey (key, juce::Colour ((juce::uint32) (juce::int64) v2));
                   return juce::var::undefined();)

    //------------------------------------------------------------------------------ three arguments
    OVRA_ENGINE_3 (showYesNoWindow, e.showYesNoWindow (v1.toString(), v2.toString(), v3); return juce::var::undefined();)

#undef OVRA_ENGINE_0
#undef OVRA_ENGINE_1
#undef OVRA_ENGINE_2
#undef OVRA_ENGINE_3
}
} // namespace ScriptingApi
} // namespace ovra
