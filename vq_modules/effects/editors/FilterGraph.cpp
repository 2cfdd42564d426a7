/*
 * Turns a list of biquad coefficients into one decibel curve and paints it. Bands enter through
 * the add methods or are copied from an equaliser in changeListenerCallback, and setCoefficients
 * reaches only a band that already exists. On each paint, calculateResponsePath maps pixel columns
 * to frequencies, multiplies the enabled bands' magnitudes, converts to decibels and scales them
 * so that the curve agrees with the grid lines. Hovering runs the same evaluation for one column
 * and puts the result in the tooltip.
 */
#include "vq_modules/effects/editors/FilterGraph.h"

#include "ui/look_and_feel/ComponentColours.h"
#include "vq_modules/effects/CurveEq.h"

#include <cmath>
#include <complex>

namespace ovra
{

namespace
{
using Complex = std::complex<double>;

/** z^n by repeated squaring. */
Complex complexPower (Complex z, int n) noexcept
{
    Complex result (1.0, 0.0);

    while (n > 0)
    {
        // Each set bit of n multiplies in the matching square. For n = 2 the first pass only
        // squares z, the second multiplies by z^2. An n of 0 skips the loop and gives 1, which the
        // constant term relies on.
        if ((n & 1) != 0)
            result *= z;

        z *= z;
        n >>= 1;
    }

    return result;
}

Complex evaluatePolynomial (const std::vector<double>& terms, int count, Complex z) noexcept
{
    Complex sum (0.0, 0.0);
    // The count is held to the vector's size, so a count set larger than its terms cannot read
    // past the end.
    const int n = juce::jmin (count, (int) terms.size());

    for (int i = 0; i < n; ++i)
        sum += terms[(size_t) i] / complexPower (z, i);

    return sum;
}

/** The provisional Butterworth of addFilter at 100 Hz and 44.1 kHz. */
void makeButterworth (FilterGraph::BandResponse& band, bool highPass)
{
    const double f = 100.0;
    const double t = std::tan (juce::MathConstants<double>::pi * f / band.sampleRate);
    // The two shapes share one formula through k. With it the low-pass has gain 1 at 0 Hz
    // (numerator and denominator both sum to 4n), and the high-pass has gain 1 at half the sample
    // rate.
    const double k = highPass ? t : 1.0 / t;
    const double root2 = std::sqrt (2.0);
    const double n = 1.0 / (1.0 + root2 * k + k * k);

    band.numNumerators = band.numDenominators = 3;
    band.numerator = { n, highPass ? -2.0 * n : 2.0 * n, n };
    band.denominator = { 1.0, highPass ? 2.0 * n * (k * k - 1.0) : 2.0 * n * (1.0 - k * k), n * (1.0 - root2 * k + k * k) };
}
} // namespace

// ------------------------------------------------------------------------------------ band

void FilterGraph::BandResponse::setCoefficients (double newSampleRate, const juce::IIRCoefficients& c)
{
    sampleRate = newSampleRate;
    numNumerators = numDenominators = 3;
    numerator = { (double) c.coefficients[0], (double) c.coefficients[1], (double) c.coefficients[2] };
    // The coefficients are already divided by a0, so the leading 1 has to be put back here. The
    // enabled flag is left as it was.
    denominator = { 1.0, (double) c.coefficients[3], (double) c.coefficients[4] };
    gain = 1.0;
}

// The rate, gain and enabled flag stay. As magnitudes are multiplied, one enabled band in this
// state pulls the whole curve down to silentDecibels.
void FilterGraph::BandResponse::clear()
{
    numNumerators = numDenominators = 3;
    numerator = { 0.0, 0.0, 0.0 };
    denominator = { 1.0, 0.0, 0.0 };
}

std::pair<double, double> FilterGraph::BandResponse::getResponse (double frequency) const noexcept
{
    // The angle on the unit circle: 11025 Hz at 44100 Hz gives pi / 2. Above half the rate the
    // magnitude mirrors, so at a rate of 32000 Hz, 20000 Hz reads the same as 12000 Hz.
    const double w = 2.0 * juce::MathConstants<double>::pi * frequency / sampleRate;
    const Complex z = w == 0.0 ? Complex (1.0, 0.0) : std::polar (1.0, w);

    const Complex h = evaluatePolynomial (numerator, numNumerators, z) / evaluatePolynomial (denominator, numDenominators, z);
    return { std::abs (h) * gain, std::atan2 (h.imag(), h.real()) };
}

// ------------------------------------------------------------------------------------ graph

FilterGraph::FilterGraph (int numBandsDeclared) : numBands (numBandsDeclared)
{
    setComponentID ("FilterGraph");
    setColour (bgColour, juce::Colour (0xff333333));
    setColour (lineColour, juce::Colour (0xffffffff));
    setColour (fillColour, juce::Colour (0x7fffffff));
    // Opaque obliges paint to cover the whole area, which its opening fillAll does; a translucent
    // bgColour would break that promise.
    setOpaque (true);
    setSize (500, 300);
}

FilterGraph::~FilterGraph() = default;

void FilterGraph::addFilter (int type)
{
    auto* band = bands.add (new BandResponse());

    if (type == 0 || type == 1)
        makeButterworth (*band, type == 1);
    else
        band->clear();

    // The real number of bands replaces the count declared at construction.
    numBands = bands.size();
}

// Type numbers here differ from addFilter's: 0 is a low shelf here but a low-pass there, so an
// index cannot be passed from one to the other.
void FilterGraph::addEqBand (int type)
{
    auto* band = bands.add (new BandResponse());
    const double rate = band->sampleRate;

    switch (type)
    {
        case 0: band->setCoefficients (rate, juce::IIRCoefficients::makeLowShelf (rate, 100.0, 1.0, 0.0f)); break;
        case 1: band->setCoefficients (rate, juce::IIRCoefficients::makeHighShelf (rate, 100.0, 1.0, 0.0f)); break;
        case 2: band->setCoefficients (rate, juce::IIRCoefficients::makePeakFilter (rate, 100.0, 1.0, 0.0f)); break;
        default: band->clear(); break;
    }

    numBands = bands.size();
}

void FilterGraph::setCoefficients (int index, double sampleRate, const juce::IIRCoefficients& coefficients)
{
    // OwnedArray gives null for an index outside its range, negative ones included, so the check
    // below covers both ends.
    auto* band = bands[index];

    if (band == nullptr)
        return;

    band->setCoefficients (sampleRate, coefficients);
    repaint();
}

void FilterGraph::setBandEnabled (int index, bool shouldBeEnabled)
{
    if (auto* band = bands[index])
    {
        band->enabled = shouldBeEnabled;
        repaint();
    }
}

// Deletes the bands, so pointers obtained from getBand are invalid afterwards. It does not
// repaint.
void FilterGraph::clearBands()
{
    numBands = 0;
    bands.clear();
}

void FilterGraph::setBypassed (bool shouldBeBypassed)
{
    if (bypassed != shouldBeBypassed)
    {
        bypassed = shouldBeBypassed;
        repaint();
    }
}

void FilterGraph::setShowGrid (bool shouldShowGrid)
{
    showGrid = shouldShowGrid;
    repaint();
}

void FilterGraph::setUseColourIds (bool shouldUseColourIds)
{
    useColourIds = shouldUseColourIds;
    repaint();
}

double FilterGraph::getMagnitude (double frequency, bool enabledOnly) const noexcept
{
    // The bands are in series, so their magnitudes multiply. With nothing to multiply the result
    // is 1, which is 0 dB.
    double product = 1.0;

    for (auto* b : bands)
        if (b->enabled || ! enabledOnly)
            product *= b->getMagnitude (frequency);

    return product;
}

double FilterGraph::toDecibels (double magnitude) noexcept
{
    if (! (magnitude > 0.0)) // 0, negative or not a number
        return silentDecibels;

    // The upper limit also catches an infinite magnitude. A magnitude of 10 gives 20 dB, 0.5 about
    // -6 dB.
    return juce::jlimit (silentDecibels, -silentDecibels, 20.0 * std::log10 (magnitude));
}

// ------------------------------------------------------------------------------------ coordinates

float FilterGraph::getXForFrequency (float frequency, float width) noexcept
{
    // The axis is inset by 2.5 pixels on each side. At width 505, 200 Hz is a third of the three
    // decades: 500 / 3 + 2.5, about 169.2. The frequency must be above 0 for the logarithm.
    return std::log (frequency / lowFrequency) / std::log (highFrequency / lowFrequency) * (width - 5.0f) + 2.5f;
}

float FilterGraph::getFrequencyForX (float x, float width) noexcept
{
    // A graph this narrow has no frequency axis (the exponent would divide by zero or less).
    if (width <= 5.0f)
        return lowFrequency;

    return lowFrequency * std::pow (highFrequency / lowFrequency, (x - 2.5f) / (width - 5.0f));
}

float FilterGraph::getYForGain (float decibels, float range, float height) noexcept
{
    // With range 18 and height 300, 0 dB lands at 150, -9 dB at 225, and +18 dB or more at 0. The
    // range must not be 0. The drawn curve uses its own scale, not this one.
    return height * juce::jlimit (0.0f, 1.0f, 0.5f - decibels / (2.0f * range));
}

float FilterGraph::getGainForY (float y, float range, float height) noexcept
{
    if (height == 0.0f)
        return 0.0f;

    return range - 2.0f * range * juce::jlimit (0.0f, 1.0f, y / height);
}

float FilterGraph::getGridLineY (int line, float height) noexcept
{
    // The inset height is split into four equal parts. At height 305 the lines fall at 77.5, 152.5
    // and 227.5, so the middle one is the 0 dB line at half the height.
    return (float) line * (height - 5.0f) / (float) (numGridLines + 1) + 2.5f;
}

juce::String FilterGraph::getUpperLabel()
{
    return juce::String (gainRange, 1) + "dB";
}

juce::String FilterGraph::getLowerLabel()
{
    return "-" + getUpperLabel();
}

juce::Rectangle<int> FilterGraph::getUpperLabelArea (float height) noexcept
{
    // Sits just above the first grid line: at height 305 the box spans 65 to 77 and the line is at
    // 77.5. The lower label mirrors this, starting at 228 just below the line at 227.5.
    return { 6, (int) ((height - 5.0f) / (float) (numGridLines + 1) - 9.5f), 45, 12 };
}

juce::Rectangle<int> FilterGraph::getLowerLabelArea (float height) noexcept
{
    return { 6, (int) ((float) numGridLines * (height - 5.0f) / (float) (numGridLines + 1) + 3.5f), 45, 12 };
}

juce::Array<float> FilterGraph::getGridFrequencies()
{
    juce::Array<float> result;
    const double d = std::pow (10.0, std::floor (std::log10 ((double) lowFrequency)));
    // Starts at the first multiple of the decade strictly above the low end: for 20 Hz, d is 10
    // and v is 30.
    double v = (std::floor ((double) lowFrequency / d) + 1.0) * d;

    while (v < (double) highFrequency)
    {
        result.add ((float) v);
        // The step is the decade of v itself, so it grows from 10 to 100 once v reaches 100. The
        // last value is 10000, as 20000 fails the strict comparison.
        v += std::pow (10.0, std::floor (std::log10 (v)));
    }

    return result;
}

// ------------------------------------------------------------------------------------ drawing

void FilterGraph::calculateResponsePath()
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();

    responsePath.clear();

    auto drawFlatLine = [&]
    {
        responsePath.startNewSubPath (-3.0f, h / 2.0f);
        responsePath.lineTo (w + 3.0f, h / 2.0f);
    };

    if (numBands == 0 || bypassed || w <= 5.0f)
    {
        drawFlatLine();
        return;
    }

    juce::Array<const BandResponse*> enabledBands;

    for (auto* b : bands)
        if (b->enabled)
            enabledBands.add (b);

    // Also reached when bands were declared but none has been added yet.
    if (enabledBands.isEmpty())
    {
        drawFlatLine();
        return;
    }

    // Pixels from the middle to the first grid line, per decibel, so that +18 dB meets that line.
    // At height 305 this is 75 / 18, about 4.17, and +18 dB is drawn at 77.5.
    const float pixelsPerDecibel = (h / 2.0f - (h - 5.0f) / (float) (numGridLines + 1) - 2.5f) / gainRange;

    // Both ends lie on the 0 dB line and 3 pixels outside the component. Filling closes the path
    // along that line, so the fill lies between curve and 0 dB, and the stroke's ends stay out of
    // view.
    responsePath.startNewSubPath (-3.0f, h / 2.0f);

    for (int x = 0; x < (int) w; ++x)
    {
        const double f = (double) frequencyForX ((float) x);
        double magnitude = 1.0;

        for (auto* b : enabledBands)
            magnitude *= b->getMagnitude (f);

        // The y is not clamped: a silent column runs far below the component and is clipped when
        // drawn.
        responsePath.lineTo ((float) x, h / 2.0f - (float) toDecibels (magnitude) * pixelsPerDecibel);
    }

    responsePath.lineTo (w + 3.0f, h / 2.0f);
}

void FilterGraph::paintGrid (juce::Graphics& g)
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    const juce::Colour gridColour (0x22ffffff);

    g.setColour (gridColour);
    g.setFont (juce::Font ("Arial Rounded MT", 10.0f, juce::Font::plain));
    g.drawText (getUpperLabel(), getUpperLabelArea (h), juce::Justification::centredLeft, false);
    g.drawText (getLowerLabel(), getLowerLabelArea (h), juce::Justification::centredLeft, false);

    gridPath.clear();

    for (int i = 1; i <= numGridLines; ++i)
    {
        const float y = getGridLineY (i, h);
        gridPath.startNewSubPath (0.0f, y);
        gridPath.lineTo (w, y);
    }

    for (auto f : getGridFrequencies())
    {
        const float x = xForFrequency (f);
        gridPath.startNewSubPath (x, 2.5f);
        gridPath.lineTo (x, h - 2.5f);
    }

    g.strokePath (gridPath, juce::PathStrokeType (0.5f));
}

void FilterGraph::paint (juce::Graphics& g)
{
    // Must come before the drawing below, since changes to bands, bypass or size only take effect
    // in the path here.
    calculateResponsePath();

    const float w = (float) getWidth();
    const float h = (float) getHeight();

    if (useColourIds)
    {
        g.fillAll (findColour (bgColour));
    }
    else
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff444444), 0.0f, 0.0f, juce::Colour (0xff222222), 0.0f, h, false));
        g.fillAll();
        g.setColour (juce::Colour (0x66d3d3d3));
        g.drawRect (getLocalBounds(), 1);
    }

    // The grid goes beneath the curve, so it is drawn first.
    if (showGrid)
        paintGrid (g);

    if (useColourIds)
    {
        g.setColour (findColour (fillColour));
        g.fillPath (responsePath);
        g.setColour (findColour (lineColour));
        g.strokePath (responsePath, juce::PathStrokeType (3.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }
    else
    {
        drawPathWithBorders (g, responsePath, w, h, true);
    }
}

void FilterGraph::mouseMove (const juce::MouseEvent& e)
{
    if (bands.isEmpty())
        return;

    // The x must be relative to this graph, as the axis uses its own width. Without bands the
    // method returns earlier and the previous tooltip stays.
    const double f = (double) frequencyForX (e.position.x);
    const double decibels = toDecibels (getMagnitude (f, false));
    setTooltip (juce::String (f, 1) + "Hz, " + juce::String (decibels, 1) + "dB");
}

void FilterGraph::changeListenerCallback (SafeChangeBroadcaster* b)
{
    auto* eq = dynamic_cast<CurveEq*> (b);

    if (eq == nullptr)
        return;

    const int count = eq->getNumFilterBands();

    // Only a different count rebuilds the list; otherwise the existing bands are overwritten in
    // place. New bands start silent until their coefficients are copied below.
    if (count != numBands)
    {
        clearBands();

        for (int i = 0; i < count; ++i)
            bands.add (new BandResponse());
    }

    // clearBands set this to 0 and the loop adds to the array directly, so the count has to be
    // restored here.
    numBands = count;
    const double rate = eq->getBandSampleRate();

    for (int i = 0; i < count; ++i)
    {
        if (auto band = eq->getFilterBand (i))
        {
            setCoefficients (i, rate, band->getApproximateCoefficients());
            setBandEnabled (i, band->enabled.load());
        }
    }
}

} // namespace ovra
