#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

/** Measures how long the interface spends painting each named component, and writes a report
    sorted by total and by exclusive painting time when a profiling run ends.

    A run is the lifetime of the one Manager: made by a developer (Manager::getInstance, or the
    editor opening while OVRA_PAINT_PROFILE is set), ended by Manager::deleteInstance or by the
    framework deleting its shut-down objects. Without a manager the timers record nothing.

    JUCE is used as installed, so the timers reach painting through the mix-in Profiled<>, which a
    component class is wrapped in to be measured. Message thread only: painting, the timers and the
    manager all run there, and nothing is locked. */
namespace juce::RealPaintProfiler
{
/** The summed paintings of one component name object. */
struct Entry
{
    String id;
    /** Milliseconds, the children included. */
    double totalTime = 0.0;
    /** Milliseconds spent painting the children. */
    double childTime = 0.0;
    int count = 0;

    double getExclusiveTime() const noexcept { return totalTime - childTime; }

    /** One line of the report (with its line feed) for a run of that many milliseconds. */
    String getReportLine (double testDurationMs) const;
};

/** The tab column a text reaches: a tab moves to the next multiple of 4, every other character by
    one; the column is the position divided by 4. */
int getColumn (const String& text);

/** Appends tabs until the text reaches that tab column (nothing when it is there or beyond). */
void padToColumn (String& text, int column);

/** The sums of one profiling run; writes the report when it goes. */
class Manager : public DeletedAtShutdown
{
public:
    /** The variable that starts a run when the plug-in's editor opens (set and not "0"). */
    static constexpr const char* environmentSwitch = "OVRA_PAINT_PROFILE";

    Manager();

    /** Writes the report into "PaintProfiles" on the desktop. */
    ~Manager() override;

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (Manager)

    /** Makes the manager when the environment switch is set and none exists; true when a run is
        going on afterwards. */
    static bool startIfRequested();

    /** Adds one painting to the entry of that name object (the same string storage, not equal
        text): components whose equal names were made separately are counted apart. */
    void addMeasurement (const String& id, double totalMs, double childMs);

    const Array<Entry>& getEntries() const noexcept { return entries; }
    double getStartTime() const noexcept { return startTime; }

    /** The whole report with "\n" line ends: both tables, for a run of that many milliseconds,
        headed with that time text. */
    String createReport (double testDurationMs, const String& timeText) const;

    /** The folder the reports go to: "PaintProfiles" on the user's desktop. */
    static File getReportFolder();

    /** Writes a report through a temporary file under the first free name "Profile.log",
        "Profile2.log", ... of the folder, never replacing a file; the written file, or none when it
        could not be written (the console says why). */
    static File writeReportFile (const File& folder, const String& text);

private:
    double startTime = 0.0;
    Array<Entry> entries;

    JUCE_DECLARE_NON_COPYABLE (Manager)
};

/** Measures one painting of one component, from its own painting to the end of the painting over
    its children, and the span its children took in between. */
class ScopedPaintTimer
{
public:
    /** An empty name is never measured. */
    explicit ScopedPaintTimer (const String& name);
    ~ScopedPaintTimer();

    /** The children start (true) or have finished (false) painting. */
    void markChildren (bool childrenStart);

private:
    String id;
    double start = 0.0;
    double childStart = 0.0;
    double childEnd = 0.0;

    JUCE_DECLARE_NON_COPYABLE (ScopedPaintTimer)
};

/** A framework component (or one of ours) whose paintings are measured under its name. JUCE paints
    a component, then its children, then the overlay over them: paint starts the measurement and
    marks the children's start at its end, paintOverChildren marks their end at its start and ends
    the measurement at its end. A painting JUCE skips because opaque children cover the component
    is not measured. */
template <class ComponentType>
class Profiled : public ComponentType
{
public:
    using ComponentType::ComponentType;

    void paint (Graphics& g) override
    {
        timer.emplace (this->getName());
        ComponentType::paint (g);
        timer->markChildren (true);
    }

    void paintOverChildren (Graphics& g) override
    {
        if (timer.has_value())
            timer->markChildren (false);

        ComponentType::paintOverChildren (g);
        timer.reset();
    }

private:
    std::optional<ScopedPaintTimer> timer;
};
} // namespace juce::RealPaintProfiler
