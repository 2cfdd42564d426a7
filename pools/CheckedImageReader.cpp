#include "pools/CheckedImageReader.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <png.h>

namespace ovra::CheckedImageReader
{
namespace
{
// ------------------------------------------------------------------------------------------------
// The decoding below runs between setjmp and the library's error handler's longjmp. Nothing in
// these functions may own a C++ object with a destructor (a jump would skip it): the pixels go
// into a malloc'd block held by the plain context struct, which its caller frees.

/** What one decode hands back: 8-bit RGBA (PNG) or RGB (JPEG) rows, or a message. */
struct RawPixels
{
    unsigned char* pixels = nullptr; // malloc'd, width * height * channels
    int width = 0, height = 0, channels = 0;
    bool hasAlpha = false;
    char message[JMSG_LENGTH_MAX > 256 ? JMSG_LENGTH_MAX : 256] = {};
};

void setMessage (RawPixels& raw, const char* text)
{
    std::snprintf (raw.message, sizeof (raw.message), "%s", text != nullptr ? text : "unknown error");
}

/** The size check every format passes before its pixels are allocated; a message, or null. */
const char* sizeProblem (juce::int64 width, juce::int64 height, size_t numBytes)
{
    if (width < 1 || height < 1)
        return "it has no pixels";

    if (width > maxSide || height > maxSide)
        return "it is larger than 16384 pixels a side";

    const auto pixels = width * height;

    if (pixels > maxPixels)
        return "it has more than 64 megapixels";

    if (pixels > (juce::int64) numBytes * maxPixelsPerByte)
        return "it claims more pixels than its bytes can hold";

    return nullptr;
}

// ------------------------------------------------------------------------------------------- PNG

constexpr size_t maxChunkBytes = 8 * 1024 * 1024;

struct PngSource
{
    const unsigned char* data;
    size_t size, position;
    RawPixels* raw;
    png_bytep* rows; // malloc'd; a member, so that its value survives the jump
};

void pngError (png_structp png, png_const_charp text)
{
    auto* source = static_cast<PngSource*> (png_get_error_ptr (png));
    setMessage (*source->raw, text);
    png_longjmp (png, 1);
}

void pngWarning (png_structp, png_const_charp) {}

void pngRead (png_structp png, png_bytep out, size_t n)
{
    auto* source = static_cast<PngSource*> (png_get_io_ptr (png));

    if (source->size - source->position < n)
        png_error (png, "the data ends early");

    std::memcpy (out, source->data + source->position, n);
    source->position += n;
}

/** What all the compressed ancillary chunks of one file (texts, colour profile) may inflate to
    together. libpng holds each inflated text until the image is read: the per-chunk limit alone let
    hundreds of 8 MB texts take gigabytes. */
constexpr size_t maxInflatedChunkBytes = 16 * 1024 * 1024;

/** Where the compressed data of a zTXt, iTXt (when flagged compressed) or iCCP chunk starts in its
    body, or -1 when the chunk holds none or is malformed (libpng names that). */
int compressedStart (const unsigned char* type, const unsigned char* body, size_t length)
{
    const auto* end = body + length;
    const auto afterZero = [end] (const unsigned char* from) -> const unsigned char*
    {
        const auto* zero = static_cast<const unsigned char*> (std::memchr (from, 0, (size_t) (end - from)));
        return zero != nullptr ? zero + 1 : nullptr;
    };

    if (std::memcmp (type, "zTXt", 4) == 0 || std::memcmp (type, "iCCP", 4) == 0)
    {
        const auto* p = afterZero (body);
        return p != nullptr && end - p >= 1 ? (int) (p + 1 - body) : -1;
    }

    if (std::memcmp (type, "iTXt", 4) == 0)
    {
        const auto* p = afterZero (body);

        if (p == nullptr || end - p < 2 || p[0] != 1)
            return -1;

        p = afterZero (p + 2);      // language tag
        p = p != nullptr ? afterZero (p) : nullptr; // translated keyword
        return p != nullptr ? (int) (p - body) : -1;
    }

    return -1;
}

/** Inflates a zlib stream without keeping it; the bytes it gives, stopping past the limit. */
size_t inflatedSize (const unsigned char* data, size_t size, size_t limit)
{
    juce::MemoryInputStream compressed (data, size, false);
    juce::GZIPDecompressorInputStream inflated (&compressed, false, juce::GZIPDecompressorInputStream::zlibFormat);
    char scratch[16384];
    size_t total = 0;

    while (total <= limit)
    {
        const auto n = inflated.read (scratch, (int) sizeof (scratch));

        if (n <= 0)
            break;

        total += (size_t) n;
    }

    return total;
}

/** A chunk whose length runs past the end of the file, or compressed chunks that inflate to more
    than maxInflatedChunkBytes in all, or null. libpng allocates a text chunk's claimed length (up
    to 2 GB) before it reads it, and its chunk memory limit does not cover that allocation, so the
    lengths are checked here against the bytes present first. */
const char* pngChunkProblem (const unsigned char* d, size_t size)
{
    size_t inflatedSoFar = 0;

    for (size_t at = 8; at + 8 <= size;)
    {
        const auto length = ((size_t) d[at] << 24) | ((size_t) d[at + 1] << 16) | ((size_t) d[at + 2] << 8) | (size_t) d[at + 3];

        if (length > size - at - 8 || size - at - 8 - length < 4)
            return "a chunk claims more bytes than the file holds";

        const auto* type = d + at + 4;

        if (std::memcmp (type, "IEND", 4) == 0)
            break;

        if (const auto start = compressedStart (type, d + at + 8, length); start >= 0)
        {
            inflatedSoFar += inflatedSize (d + at + 8 + start, length - (size_t) start, maxInflatedChunkBytes - inflatedSoFar);

            if (inflatedSoFar > maxInflatedChunkBytes)
                return "its compressed text and profile chunks inflate to more than 16 MB";
        }

        at += length + 12;
    }

    return nullptr; // libpng names what else is wrong
}

/** Decodes all of a PNG, its end chunk included; false with raw.message on any error. */
bool decodePng (const unsigned char* data, size_t size, RawPixels& raw)
{
    if (const auto* problem = pngChunkProblem (data, size))
    {
        setMessage (raw, problem);
        return false;
    }

    PngSource source { data, size, 0, &raw, nullptr };
    png_structp png = png_create_read_struct (PNG_LIBPNG_VER_STRING, &source, pngError, pngWarning);

    if (png == nullptr)
    {
        setMessage (raw, "libpng could not start");
        return false;
    }

    png_infop info = png_create_info_struct (png);

    if (info == nullptr || setjmp (png_jmpbuf (png)))
    {
        std::free (source.rows);
        png_destroy_read_struct (&png, info != nullptr ? &info : nullptr, nullptr);
        return false;
    }

    png_set_read_fn (png, &source, pngRead);
    png_set_user_limits (png, (png_uint_32) maxSide, (png_uint_32) maxSide);
    // What a compressed chunk (a text, a colour profile) inflates to: Debian's libpng sets no
    // limit. No ancillary chunk needs more than a few hundred KB, nor a file thousands of them.
    png_set_chunk_malloc_max (png, (png_alloc_size_t) maxChunkBytes);
    png_set_chunk_cache_max (png, 1000);
    png_read_info (png, info);

    const auto width = png_get_image_width (png, info);
    const auto height = png_get_image_height (png, info);

    if (const auto* problem = sizeProblem (width, height, size))
        png_error (png, problem);

    const auto colourType = png_get_color_type (png, info);
    raw.hasAlpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid (png, info, PNG_INFO_tRNS) != 0;

    png_set_strip_16 (png);
    png_set_packing (png);
    png_set_expand (png); // palettes to RGB, gray below 8 bits to 8, tRNS to alpha
    png_set_gray_to_rgb (png);
    png_set_filler (png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling (png);
    png_read_update_info (png, info);

    if (png_get_rowbytes (png, info) != (size_t) width * 4)
        png_error (png, "the pixel format cannot be converted");

    raw.width = (int) width;
    raw.height = (int) height;
    raw.channels = 4;
    raw.pixels = static_cast<unsigned char*> (std::malloc ((size_t) width * height * 4));
    source.rows = static_cast<png_bytep*> (std::malloc (sizeof (png_bytep) * height));

    if (raw.pixels == nullptr || source.rows == nullptr)
        png_error (png, "there is not enough memory");

    for (png_uint_32 y = 0; y < height; ++y)
        source.rows[y] = raw.pixels + (size_t) y * width * 4;

    png_read_image (png, source.rows);
    png_read_end (png, nullptr); // the chunks after the pixels up to IEND, with their checksums

    std::free (source.rows);
    png_destroy_read_struct (&png, &info, nullptr);
    return true;
}

// ------------------------------------------------------------------------------------------ JPEG

struct JpegErrors
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    RawPixels* raw;
};

void jpegError (j_common_ptr info)
{
    auto* errors = reinterpret_cast<JpegErrors*> (info->err);
    errors->manager.format_message (info, errors->raw->message);
    std::longjmp (errors->jump, 1);
}

/** libjpeg reports damaged data (a stream cut short, a bad marker, a broken scan) as a warning
    and goes on with made-up pixels; such a file is refused too. */
void jpegMessage (j_common_ptr info, int level)
{
    if (level < 0)
        jpegError (info);
}

bool decodeJpeg (const unsigned char* data, size_t size, RawPixels& raw)
{
    jpeg_decompress_struct info;
    JpegErrors errors;
    info.err = jpeg_std_error (&errors.manager);
    errors.manager.error_exit = jpegError;
    errors.manager.emit_message = jpegMessage;
    errors.raw = &raw;

    if (setjmp (errors.jump))
    {
        jpeg_destroy_decompress (&info);
        return false;
    }

    jpeg_create_decompress (&info);
    jpeg_mem_src (&info, data, (unsigned long) size);
    jpeg_read_header (&info, TRUE);

    if (const auto* problem = sizeProblem (info.image_width, info.image_height, size))
    {
        setMessage (raw, problem);
        jpeg_destroy_decompress (&info);
        return false;
    }

    info.out_color_space = JCS_RGB;
    jpeg_start_decompress (&info);

    if (info.output_components != 3)
    {
        setMessage (raw, "the colour space cannot be converted");
        jpeg_destroy_decompress (&info);
        return false;
    }

    raw.width = (int) info.output_width;
    raw.height = (int) info.output_height;
    raw.channels = 3;
    raw.pixels = static_cast<unsigned char*> (std::malloc ((size_t) raw.width * raw.height * 3));

    if (raw.pixels == nullptr)
    {
        setMessage (raw, "there is not enough memory");
        jpeg_destroy_decompress (&info);
        return false;
    }

    while (info.output_scanline < info.output_height)
    {
        JSAMPROW row = raw.pixels + (size_t) info.output_scanline * raw.width * 3;
        jpeg_read_scanlines (&info, &row, 1);
    }

    jpeg_finish_decompress (&info);
    jpeg_destroy_decompress (&info);
    return true;
}

// ------------------------------------------------------------------------------------------- GIF
// JUCE's GIF decoder reads two bytes before its code buffer on the first code of every file and
// takes data that ends early as an image; this one reads the first image of the file as JUCE's
// does (its size, its palette or the global one, the transparent index of a graphic control
// extension before it, interlaced rows), checks every count against the bytes present, and
// refuses what does not hold all of its pixels.

struct GifBytes
{
    const unsigned char* data;
    size_t size, position = 0;

    bool has (size_t n) const noexcept { return size - position >= n; }
    int next() noexcept { return position < size ? data[position++] : -1; }
    int le16 (size_t at) const noexcept { return data[at] | (data[at + 1] << 8); }
};

/** The palette of a block's flags (2 << (flags & 7) colours), premultiplied as JUCE keeps it. */
bool readGifPalette (GifBytes& in, int flags, juce::PixelARGB* palette)
{
    const int numColours = 2 << (flags & 7);

    if (! in.has ((size_t) numColours * 3))
        return false;

    for (int i = 0; i < numColours; ++i, in.position += 3)
    {
        palette[i].setARGB (0xff, in.data[in.position], in.data[in.position + 1], in.data[in.position + 2]);
        palette[i].premultiply();
    }

    return true;
}

/** Sub-blocks up to their terminator, appended to out when given; false when the data ends first. */
bool readGifSubBlocks (GifBytes& in, std::vector<unsigned char>* out)
{
    for (;;)
    {
        const int n = in.next();

        if (n < 0 || ! in.has ((size_t) n))
            return false;

        if (n == 0)
            return true;

        if (out != nullptr)
            out->insert (out->end(), in.data + in.position, in.data + in.position + n);

        in.position += (size_t) n;
    }
}

/** The LZW codes of the image into exactly numPixels colour indices; a message, or null. */
const char* decodeGifLzw (const std::vector<unsigned char>& codes, int minCodeSize, std::vector<unsigned char>& pixels, size_t numPixels)
{
    constexpr int maxCodes = 4096;
    const int clearCode = 1 << minCodeSize, endCode = clearCode + 1;
    std::vector<juce::uint16> prefix (maxCodes);
    std::vector<unsigned char> suffix (maxCodes), stack (maxCodes + 1);
    int codeSize = minCodeSize + 1, nextCode = clearCode + 2, previous = -1;
    size_t bit = 0;
    const size_t numBits = codes.size() * 8;
    pixels.clear();
    pixels.reserve (numPixels);

    while (pixels.size() < numPixels)
    {
        if (bit + (size_t) codeSize > numBits)
            return "its pixels end early";

        int code = 0;

        for (int i = 0; i < codeSize; ++i, ++bit)
            code |= ((codes[bit >> 3] >> (bit & 7)) & 1) << i;

        if (code == clearCode)
        {
            codeSize = minCodeSize + 1;
            nextCode = clearCode + 2;
            previous = -1;
            continue;
        }

        if (code == endCode)
            return "its pixels end early";

        if (previous < 0)
        {
            if (code > clearCode)
                return "its pixel codes are damaged";

            pixels.push_back ((unsigned char) code);
            previous = code;
            continue;
        }

        if (code > nextCode || (code == nextCode && nextCode >= maxCodes))
            return "its pixel codes are damaged";

        // The string of code (or, for the code about to be made, of the previous one), last
        // character first; each entry's prefix is an older code, so the walk ends.
        int current = code == nextCode ? previous : code;
        int depth = 0;

        while (current > clearCode)
        {
            stack[(size_t) depth++] = suffix[(size_t) current];
            current = prefix[(size_t) current];
        }

        const auto first = (unsigned char) current;
        stack[(size_t) depth++] = first;

        for (int i = depth; --i >= 0 && pixels.size() < numPixels;)
            pixels.push_back (stack[(size_t) i]);

        if (code == nextCode && pixels.size() < numPixels)
            pixels.push_back (first);

        if (nextCode < maxCodes)
        {
            prefix[(size_t) nextCode] = (juce::uint16) previous;
            suffix[(size_t) nextCode] = first;

            if (++nextCode == (1 << codeSize) && codeSize < 12)
                ++codeSize;
        }

        previous = code;
    }

    return nullptr;
}

juce::Image decodeGif (const unsigned char* data, size_t size, juce::String& problem)
{
    GifBytes in { data, size, 6 };
    juce::PixelARGB palette[256] = {};
    int transparent = -1;

    const auto damaged = [&problem] (const char* why)
    {
        problem = juce::String ("the GIF data is damaged: ") + why;
        return juce::Image();
    };

    if (! in.has (7))
        return damaged ("the data ends early");

    const int screenFlags = in.data[10];
    in.position += 7;

    if ((screenFlags & 0x80) != 0 && ! readGifPalette (in, screenFlags, palette))
        return damaged ("the data ends early");

    for (;;)
    {
        const int block = in.next();

        if (block == '!')
        {
            const int type = in.next();

            if (type < 0)
                return damaged ("the data ends early");

            if (type == 0xf9 && in.has (5) && in.data[in.position] >= 4 && (in.data[in.position + 1] & 1) != 0)
                transparent = in.data[in.position + 4];

            if (! readGifSubBlocks (in, nullptr))
                return damaged ("the data ends early");

            continue;
        }

        if (block == ';' || block < 0)
            return damaged ("it holds no image");

        if (block != ',')
            return damaged ("it holds a block of an unknown kind");

        if (! in.has (9))
            return damaged ("the data ends early");

        const int width = in.le16 (in.position + 4), height = in.le16 (in.position + 6);
        const int flags = in.data[in.position + 8];
        in.position += 9;

        if (const auto* why = sizeProblem (width, height, size))
            return damaged (why);

        if ((flags & 0x80) != 0 && ! readGifPalette (in, flags, palette))
            return damaged ("the data ends early");

        const int minCodeSize = in.next();

        if (minCodeSize < 1 || minCodeSize > 8)
            return damaged ("its code size is out of range");

        std::vector<unsigned char> codes, indices;

        if (! readGifSubBlocks (in, &codes))
            return damaged ("the data ends early");

        if (const auto* why = decodeGifLzw (codes, minCodeSize, indices, (size_t) width * (size_t) height))
            return damaged (why);

        if (transparent >= 0)
            palette[transparent].setARGB (0, 0, 0, 0);

        juce::Image image (transparent >= 0 ? juce::Image::ARGB : juce::Image::RGB, width, height, transparent >= 0);
        image.getProperties()->set ("originalImageHadAlpha", transparent >= 0);
        const juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::writeOnly);
        const bool interlaced = (flags & 0x40) != 0;
        int row = 0, pass = 0, step = interlaced ? 8 : 1;

        for (int r = 0; r < height; ++r)
        {
            for (int x = 0; x < width; ++x)
            {
                const auto& colour = palette[indices[(size_t) r * (size_t) width + (size_t) x]];
                auto* target = bitmap.getPixelPointer (x, row);

                if (transparent >= 0)
                    reinterpret_cast<juce::PixelARGB*> (target)->set (colour);
                else
                    reinterpret_cast<juce::PixelRGB*> (target)->set (colour);
            }

            // Interlaced rows come every 8th from 0, every 8th from 4, every 4th from 2, then
            // every 2nd from 1.
            row += step;

            while (interlaced && row >= height && pass < 3)
            {
                static const int starts[] = { 4, 2, 1 }, steps[] = { 8, 4, 2 };
                row = starts[pass];
                step = steps[pass];
                ++pass;
            }
        }

        return image;
    }
}

// ------------------------------------------------------------------------------------------------

/** The decoded rows as a JUCE image (premultiplied ARGB where the file has alpha, else RGB). */
juce::Image toImage (const RawPixels& raw)
{
    const bool alpha = raw.hasAlpha && raw.channels == 4;
    juce::Image image (alpha ? juce::Image::ARGB : juce::Image::RGB, raw.width, raw.height, false);
    const juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < raw.height; ++y)
    {
        const auto* source = raw.pixels + (size_t) y * raw.width * raw.channels;

        for (int x = 0; x < raw.width; ++x, source += raw.channels)
        {
            auto* target = bitmap.getPixelPointer (x, y);

            if (alpha)
            {
                juce::PixelARGB p (source[3], source[0], source[1], source[2]);
                p.premultiply();
                *reinterpret_cast<juce::PixelARGB*> (target) = p;
            }
            else
            {
                reinterpret_cast<juce::PixelRGB*> (target)->setARGB (0xff, source[0], source[1], source[2]);
            }
        }
    }

    return image;
}

bool isPng (const unsigned char* d, size_t n)
{
    static const unsigned char signature[] = { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };
    return n >= sizeof (signature) && std::memcmp (d, signature, sizeof (signature)) == 0;
}

bool isJpeg (const unsigned char* d, size_t n)
{
    return n >= 3 && d[0] == 0xff && d[1] == 0xd8 && d[2] == 0xff;
}

bool isGif (const unsigned char* d, size_t n)
{
    return n >= 6 && (std::memcmp (d, "GIF87a", 6) == 0 || std::memcmp (d, "GIF89a", 6) == 0);
}
} // namespace

juce::Image read (const void* data, size_t numBytes, juce::String& problem)
{
    problem = {};
    const auto* bytes = static_cast<const unsigned char*> (data);

    if (bytes == nullptr || numBytes == 0)
    {
        problem = "the file is empty";
        return {};
    }

    if ((juce::int64) numBytes > maxFileBytes)
    {
        problem = "the file is larger than 256 MB";
        return {};
    }

    const bool png = isPng (bytes, numBytes);

    if (png || isJpeg (bytes, numBytes))
    {
        RawPixels raw;
        const bool ok = png ? decodePng (bytes, numBytes, raw) : decodeJpeg (bytes, numBytes, raw);
        juce::Image image;

        if (ok)
            image = toImage (raw);
        else
            problem = juce::String (png ? "the PNG data is damaged: " : "the JPEG data is damaged: ") + juce::String (raw.message).trim();

        std::free (raw.pixels);
        return image;
    }

    if (isGif (bytes, numBytes))
        return decodeGif (bytes, numBytes, problem);

    problem = "it is not a PNG, JPEG or GIF image";
    return {};
}

juce::Image read (juce::InputStream& input, juce::String& problem)
{
    const auto remaining = input.getNumBytesRemaining();

    if (remaining > maxFileBytes)
    {
        problem = "the file is larger than 256 MB";
        return {};
    }

    juce::MemoryBlock bytes;
    input.readIntoMemoryBlock (bytes, remaining >= 0 ? (juce::pointer_sized_int) remaining : (juce::pointer_sized_int) maxFileBytes + 1);
    return read (bytes.getData(), bytes.getSize(), problem);
}

juce::Image read (const juce::File& file, juce::String& problem)
{
    if (! file.existsAsFile())
    {
        problem = "there is no file " + file.getFullPathName();
        return {};
    }

    juce::FileInputStream in (file);

    if (! in.openedOk())
    {
        problem = "the file " + file.getFullPathName() + " cannot be opened";
        return {};
    }

    return read (in, problem);
}
} // namespace ovra::CheckedImageReader
