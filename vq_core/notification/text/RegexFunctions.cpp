#include "vq_core/notification/text/RegexFunctions.h"

#include <regex>
#include <string>

namespace ovra
{
namespace
{
/** Stack the standard (backtracking) matcher may use on the calling thread. */
constexpr size_t callerStackBudget = 256 * 1024;
/** Stack of the helper thread, and the part of it the estimate may fill. */
constexpr size_t helperStackSize = (size_t) 512 * 1024 * 1024;
constexpr size_t helperStackBudget = helperStackSize / 2;

#if defined(__SANITIZE_ADDRESS__)
constexpr size_t sanitizerFrameScale = 4; // AddressSanitizer's red zones enlarge every frame
#else
constexpr size_t sanitizerFrameScale = 1;
#endif

/** Conservative bytes of recursion per character the standard matcher consumes, from libstdc++ 12
    measurements (at most about 160 bytes per pattern character, e.g. 3.1 kB for
    "((((((((((a))))))))))*"). */
size_t estimatedStackPerCharacter (size_t patternLength) noexcept
{
    return (200 * juce::jmax ((size_t) 2, patternLength) + 512) * sanitizerFrameScale;
}

/** ThreadSanitizer keeps a shadow call stack of a fixed size (64k frames in GCC 12), whatever the
    thread's stack: under TSan the standard matcher is only used while its frames (about one per
    pattern character and consumed character) stay well below that. */
bool exceedsSanitizerFrameLimit (size_t patternLength, size_t textLength) noexcept
{
#if defined(__SANITIZE_THREAD__)
    return (juce::jmax ((size_t) 2, patternLength) + 2) * (textLength + 1) > 20000;
#else
    juce::ignoreUnused (patternLength, textLength);
    return false;
#endif
}

/** Deepest group nesting outside bracket classes. */
int groupNesting (const std::string& p) noexcept
{
    int depth = 0, deepest = 0;
    bool inClass = false;

    for (size_t i = 0; i < p.size(); ++i)
    {
        const char c = p[i];

        if (c == '\\')
        {
            ++i;
            continue;
        }

        if (inClass)
        {
            if (c == ']')
                inClass = false;
        }
        else if (c == '[')
        {
            inClass = true;
        }
        else if (c == '(')
        {
            deepest = juce::jmax (deepest, ++depth);
        }
        else if (c == ')')
        {
            depth = juce::jmax (0, depth - 1);
        }
    }

    return deepest;
}

struct Inputs
{
    std::string pattern, text;
    bool ok = false;
};

Inputs prepare (const juce::String& pattern, const juce::String& text)
{
    Inputs in;

    if (pattern.length() > RegexLimits::maxPatternLength || text.length() > RegexLimits::maxTextLength)
        return in;

    in.pattern = pattern.toStdString();
    in.text = text.toStdString();
    in.ok = groupNesting (in.pattern) <= RegexLimits::maxGroupNesting;
    return in;
}

/** Runs a job on a thread with a large stack and waits for it; false when the thread could not
    be started. */
class BigStackThread : public juce::Thread
{
public:
    explicit BigStackThread (std::function<void()> j) : juce::Thread ("Regex", helperStackSize), job (std::move (j)) {}
    void run() override { job(); }

private:
    std::function<void()> job;
};

enum class Executor
{
    standardHere,
    standardOnHelper,
    polynomial
};

Executor chooseExecutor (const Inputs& in) noexcept
{
    if (exceedsSanitizerFrameLimit (in.pattern.size(), in.text.size()))
        return Executor::polynomial;

    const auto needed = estimatedStackPerCharacter (in.pattern.size()) * (in.text.size() + 1);

    if (needed <= callerStackBudget)
        return Executor::standardHere;

    if (needed <= helperStackBudget)
        return Executor::standardOnHelper;

    return Executor::polynomial;
}

/** Compiles the pattern for the chosen executor and runs f (std::regex&) -> void where its stack
    is safe; false when the pattern does not compile (or cannot be run safely). */
template <typename Fn>
bool runRegex (const Inputs& in, Fn&& f)
{
    if (! in.ok)
        return false;

    auto executor = chooseExecutor (in);

    auto attempt = [&] (std::regex::flag_type flags) {
        try
        {
            std::regex re (in.pattern, flags);
            f (re);
            return true;
        }
        catch (const std::exception&) // regex_error from an invalid pattern, or bad_alloc
        {
            return false;
        }
    };

    if (executor == Executor::standardHere)
        return attempt (std::regex::ECMAScript);

    if (executor == Executor::standardOnHelper)
    {
        bool result = false;
        BigStackThread helper ([&] { result = attempt (std::regex::ECMAScript); });

        if (helper.startThread())
        {
            helper.waitForThreadToExit (-1);
            return result;
        }
        // No thread (for example no memory for its stack): the polynomial matcher below.
    }

    // Back-references do not compile here: the empty result.
    return attempt (std::regex::ECMAScript | std::regex_constants::__polynomial);
}

juce::String fromStd (const std::string& s)
{
    return juce::String::fromUTF8 (s.data(), (int) s.size());
}
} // namespace

bool matchesRegex (const juce::String& pattern, const juce::String& text)
{
    const auto in = prepare (pattern, text);
    bool matched = false;

    if (! runRegex (in, [&] (const std::regex& re) { matched = std::regex_match (in.text, re); }))
        return false;

    return matched;
}

juce::StringArray findFirstMatch (const juce::String& pattern, const juce::String& text)
{
    const auto in = prepare (pattern, text);
    juce::StringArray result;

    const bool ran = runRegex (in, [&] (const std::regex& re) {
        std::smatch m;

        if (std::regex_search (in.text, m, re))
            for (const auto& sub : m)
                result.add (sub.matched ? fromStd (sub.str()) : juce::String());
    });

    return ran ? result : juce::StringArray();
}

juce::StringArray collectGroupMatches (const juce::String& pattern, const juce::String& text, int groupIndex)
{
    const auto in = prepare (pattern, text);
    juce::StringArray result;

    const bool ran = runRegex (in, [&] (const std::regex& re) {
        for (std::sregex_iterator it (in.text.begin(), in.text.end(), re), end; it != end; ++it)
        {
            if (result.size() >= RegexLimits::maxResults)
                break;

            const auto& m = *it;

            if (groupIndex >= 0 && (size_t) groupIndex < m.size())
                result.add (m[(size_t) groupIndex].matched ? fromStd (m[(size_t) groupIndex].str()) : juce::String());
        }
    });

    return ran ? result : juce::StringArray();
}
} // namespace ovra
