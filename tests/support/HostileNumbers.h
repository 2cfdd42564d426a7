#pragma once

// Decimal numbers as outside text writes them, made to trip a reader that adds exponent digits up in
// an int, writes a long exponent out in three digits or keeps only a mantissa's first eighteen
// digits: exponents of up to 25 digits (with and without leading zeros), mantissas of up to 1,200
// digits whose non-zero digits lie at either end, a point anywhere and a large exponent that a long
// run of zeros brings back into range ("0.00001e310"). Each comes with the double it means,
// computed from its digits and its power of ten alone: a closed form (infinity, zero) beyond the
// range, and std::from_chars of the short form "<digits>e<power>" within it.

#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <system_error>
#include <vector>

namespace ovra::test::hostileNumbers
{
struct Number
{
    std::string text; // sign, mantissa and exponent, nothing before or after
    double value;     // the nearest double of what the text says
};

struct Options
{
    bool plusSign = true;    // a leading "+" (JSON has none)
    bool needsPointOrExponent = false; // every text holds a point or an exponent
    bool zerosBeforeTheDigits = true;  // "007.5" (a script reads a leading 0 as octal)
};

inline std::vector<Number> generate (int count, unsigned seed, Options options = {})
{
    std::mt19937 rng (seed);
    const auto uniform = [&rng] (long long lo, long long hi) { return std::uniform_int_distribution<long long> (lo, hi) (rng); };
    const auto zeros = [] (long long n) { return std::string ((size_t) n, '0'); };
    // Run lengths: mostly short, now and then beyond what any reader keeps.
    const auto runLength = [&] { return uniform (0, 3) == 0 ? uniform (0, 1200) : uniform (0, 4); };

    std::vector<Number> numbers;

    while ((int) numbers.size() < count)
    {
        std::string digits;
        const auto length = uniform (1, 17);
        digits += (char) ('1' + uniform (0, 8));

        for (long long i = 1; i < length; ++i)
            digits += (char) ('0' + uniform (0, 9));

        // The mantissa and the power of ten its digits stand at (value = digits * 10^power).
        std::string mantissa;
        long long power = 0;

        switch (uniform (0, 2))
        {
            case 0: // integer digits, trailing zeros, now and then a point and zeros after it
            {
                const auto trailing = runLength();
                mantissa = zeros (options.zerosBeforeTheDigits ? uniform (0, 2) : 0) + digits + zeros (trailing);
                power = trailing;

                if (uniform (0, 1) == 0)
                    mantissa += "." + zeros (1 + runLength());
                break;
            }
            case 1: // "0." and zeros before the digits, now and then zeros after them
            {
                const auto leading = runLength();
                mantissa = "0." + zeros (leading) + digits + zeros (runLength());
                power = -(leading + length);
                break;
            }
            default: // a point inside the digits
            {
                if (length < 2)
                    continue;

                const auto at = uniform (1, length - 1);
                mantissa = digits.substr (0, (size_t) at) + "." + digits.substr ((size_t) at);
                power = -(length - at);
                break;
            }
        }

        std::string exponentText;
        bool huge = false;
        long long exponent = 0;

        switch (uniform (0, 3))
        {
            case 0: // none
                if (options.needsPointOrExponent && mantissa.find ('.') == std::string::npos)
                    continue;
                break;
            case 1: // small, padded with up to twelve zeros
                exponent = uniform (-40, 40);
                break;
            case 2: // one that brings the mantissa's power back into the range of doubles
                exponent = -power + uniform (-300, 290 - length);
                break;
            default: // seven to 25 digits: nothing but infinity or zero
            {
                huge = true;
                exponentText += (char) ('1' + uniform (0, 8));

                for (auto i = uniform (7, 25); i > 1; --i)
                    exponentText += (char) ('0' + uniform (0, 9));
                break;
            }
        }

        const bool negativeExponent = huge ? uniform (0, 1) == 0 : exponent < 0;

        if (! huge && (exponent != 0 || uniform (0, 1) == 0))
            exponentText = std::to_string (exponent < 0 ? -exponent : exponent);

        if (! exponentText.empty() || huge)
        {
            const auto padding = uniform (0, 2) == 0 ? uniform (1, 12) : 0;
            const char* signs[] = { "", "+" };
            mantissa += std::string (uniform (0, 1) == 0 ? "e" : "E")
                      + (negativeExponent ? "-" : signs[uniform (0, 1)]) + zeros (padding) + exponentText;
        }

        // The power of the leading digit decides; values near the ends of the range (where the
        // reference's rounding to infinity, zero or a denormal would need care) are left out.
        double value = 0.0;

        if (huge)
            value = negativeExponent ? 0.0 : std::numeric_limits<double>::infinity();
        else
        {
            const auto total = power + exponent;
            const auto leadingPower = total + length - 1;

            if ((leadingPower > 300 && leadingPower < 330) || (leadingPower < -300 && leadingPower > -340))
                continue;

            if (leadingPower >= 330)
                value = std::numeric_limits<double>::infinity();
            else if (leadingPower > -340)
            {
                const auto shortForm = digits + "e" + std::to_string (total);
                const auto read = std::from_chars (shortForm.data(), shortForm.data() + shortForm.size(), value);

                if (read.ec != std::errc())
                    continue;
            }
        }

        std::string sign;

        switch (uniform (0, 2))
        {
            case 0: sign = "-"; value = -value; break;
            case 1: sign = options.plusSign ? "+" : ""; break;
            default: break;
        }

        numbers.push_back ({ sign + mantissa, value });
    }

    return numbers;
}
} // namespace ovra::test::hostileNumbers
