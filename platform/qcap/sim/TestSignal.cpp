/*
 * Generates a streaming device's test signal. TestPicture lays out each supported pixel format as
 * planes and paints bars and a moving block into one reused buffer. After the first render it
 * repaints only the columns where the block was and where it now is. SharedTestPictures hands out
 * one TestPicture per picture format through weak references and drops entries whose pictures are
 * gone. TestTone builds one buffer of whole sine periods in its constructor and copies it into a
 * second buffer on every next(). Unsupported formats or sizes give a picture of 0 bytes or a tone
 * of 0 frames per buffer.
 */
#include "TestSignal.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace qcapsim {

namespace {

// Packs the first character into the lowest byte, so the four characters are laid out in memory in
// their written order.
constexpr uint32_t fourCc(const char (&code)[5])
{
    return uint32_t(uint8_t(code[0])) | uint32_t(uint8_t(code[1])) << 8 |
           uint32_t(uint8_t(code[2])) << 16 | uint32_t(uint8_t(code[3])) << 24;
}

// The RGB codes are small numbers: paint relies on Rgb24 and Bgr24 being the two lowest, since `<=
// Bgr24` means 3 bytes per pixel.
constexpr uint32_t Rgb24 = 0;
constexpr uint32_t Bgr24 = 1;
constexpr uint32_t Argb32 = 2;
constexpr uint32_t Abgr32 = 3;
constexpr uint32_t I420 = fourCc("I420");
constexpr uint32_t Nv12 = fourCc("NV12");
constexpr uint32_t Yv12 = fourCc("YV12");
constexpr uint32_t Yuy2 = fourCc("YUY2");
constexpr uint32_t P010 = fourCc("P010");

// Larger pictures than this are not generated: a world file may name any size.
constexpr uint64_t MaximumPixels = 8192ull * 8192ull;
constexpr int BarCount = 7;
// Samples per sine period, so the tone is at rate / 48: at 48000 Hz it is 1000 Hz.
constexpr int TonePeriodFrames = 48;
constexpr uint32_t MaximumSampleRate = 384000;
// Keeps a measured level on the safe side of the documented one, so that the
// level a receiver truncates to whole steps does not fall one step short.
constexpr double ToneMarginDb = 0.05;

struct Yuv
{
    uint8_t y, u, v;
};

// Rounds to the nearest whole number, then clamps to 0..255.
uint8_t clampByte(double value)
{
    return uint8_t(std::clamp(std::lround(value), 0l, 255l));
}

// BT.601 limited range. White (255,255,255) gives Y = 16 + 219.859 * 255 / 256 ≈ 235 with U = V =
// 128, and black gives 16, 128, 128.
template <typename RgbT> Yuv toYuv(RgbT c)
{
    return {clampByte(16 + (65.738 * c.r + 129.057 * c.g + 25.064 * c.b) / 256),
            clampByte(128 + (-37.945 * c.r - 74.494 * c.g + 112.439 * c.b) / 256),
            clampByte(128 + (112.439 * c.r - 94.154 * c.g - 18.285 * c.b) / 256)};
}

// Where one plane of a picture lies: a row per picture line, or per two lines
// for the chroma of the 4:2:0 formats; each row is made of units of a few bytes
// that cover one pixel or two.
struct Plane
{
    // Byte offset of the plane from the start of the picture.
    int64_t offset;
    int64_t rowBytes;
    // Picture lines covered by one row: 1, or 2 for 4:2:0 chroma.
    int linesPerRow;
    // Pixels covered by one unit: 1 for luma and packed formats, 2 for a chroma sample pair.
    int pixelsPerUnit;
    int unitBytes;
};

// Chroma sizes round up, so odd sizes still cover the last column and line. Example: NV12 at
// 1920x1080 has 1920-byte luma rows, and its interleaved chroma plane starts at 2073600 with
// 1920-byte rows of two lines each. An unknown colour space gives no planes.
std::vector<Plane> planesOf(uint32_t colourSpace, int64_t width, int64_t height)
{
    const int64_t chromaWidth = (width + 1) / 2;
    const int64_t chromaHeight = (height + 1) / 2;
    switch (colourSpace) {
    case Rgb24:
    case Bgr24:
        return {{0, width * 3, 1, 1, 3}};
    case Argb32:
    case Abgr32:
        return {{0, width * 4, 1, 1, 4}};
    case Yuy2:
        return {{0, width * 2, 1, 1, 2}};
    case I420:
    case Yv12:
        return {{0, width, 1, 1, 1},
                {width * height, chromaWidth, 2, 2, 1},
                {width * height + chromaWidth * chromaHeight, chromaWidth, 2, 2, 1}};
    case Nv12:
        return {{0, width, 1, 1, 1}, {width * height, chromaWidth * 2, 2, 2, 2}};
    case P010:
        // P010 stores every sample in two bytes, so one chroma unit holds U and V in 4 bytes.
        return {{0, width * 2, 1, 1, 2}, {width * height * 2, chromaWidth * 4, 2, 2, 4}};
    default:
        return {};
    }
}

// Bytes of a whole picture; 0 for a format without a picture layout.
int64_t pictureBytes(const std::vector<Plane> &planes, int64_t height)
{
    int64_t bytes = 0;
    for (const Plane &plane : planes)
        bytes += plane.rowBytes * ((height + plane.linesPerRow - 1) / plane.linesPerRow);
    return bytes;
}

void put16(uint8_t *at, uint8_t value)
{
    // Example: 235 becomes 0xEB00, stored little-endian as 0x00 then 0xEB.
    const uint16_t sample = uint16_t(value) << 8; // 10 significant bits at the top
    at[0] = uint8_t(sample & 0xff);
    at[1] = uint8_t(sample >> 8);
}

} // namespace

// The size is multiplied in 64 bits so that large widths and heights cannot overflow. A zero or
// oversized picture, or one in an unknown format, leaves m_frameBytes at 0, and render then
// returns null.
TestPicture::TestPicture(const InputFormat &format)
    : m_format(format), m_width(int(format.width)), m_height(int(format.height))
{
    const uint64_t pixels = uint64_t(format.width) * format.height;
    if (pixels == 0 || pixels > MaximumPixels) {
        m_width = m_height = 0;
        return;
    }
    m_frameBytes = pictureBytes(planesOf(format.colourSpace, m_width, m_height), m_height);
    if (m_frameBytes == 0) {
        m_width = m_height = 0;
        return;
    }
    // The band starts on an even line so each field's first band line is where its pattern begins.
    // Example: height 1080 gives 810, and width 1920 gives a 120-pixel block, even and at least 2.
    m_bandTop = (m_height * 3 / 4) & ~1;
    m_blockWidth = std::max(2, (m_width / 16) & ~1);
}

void TestPicture::paintRepeating(int x0, int x1, int y0, int y1, int blockX[2])
{
    // YUY2 and chroma pairs: whole pairs of pixels.
    x0 = std::max(0, x0 & ~1);
    // Columns are widened to whole pixel pairs and clipped to the picture, e.g. [3, 7) becomes [2,
    // 8).
    x1 = std::min(m_width, x1 + (x1 & 1));
    if (x0 >= x1 || y0 >= y1)
        return;
    // Painting pixel by pixel is slow: paint the first line of each field, then
    // copy those columns down to the other lines, plane by plane.
    uint8_t *bytes = m_frame.data();
    // Only the first line of each field is painted, at most two lines.
    paint(bytes, x0, x1, y0, std::min(y1, y0 + 2), blockX);
    for (const Plane &plane : planesOf(m_format.colourSpace, m_width, m_height)) {
        const int64_t from = x0 / plane.pixelsPerUnit * plane.unitBytes;
        const int64_t to = (x1 + plane.pixelsPerUnit - 1) / plane.pixelsPerUnit * plane.unitBytes;
        const int64_t first = y0 / plane.linesPerRow;
        const int64_t last = (y1 - 1) / plane.linesPerRow;
        // Chroma rows are painted from even lines only: one source row serves all.
        const int64_t sources = plane.linesPerRow == 1 ? 2 : 1;
        for (int64_t row = first + sources; row <= last; ++row) {
            const int64_t source = first + (row - first) % sources;
            std::memcpy(bytes + plane.offset + row * plane.rowBytes + from,
                        bytes + plane.offset + source * plane.rowBytes + from, size_t(to - from));
        }
    }
}

void TestPicture::blockPositions(quint64 frame, int blockX[2]) const
{
    // Example: at width 1920 the step is 16 and the block can start at 1801 places, so frame 200
    // puts it at 3200 % 1801 = 1399. On an interlaced input the second field's block is at 1407.
    const int step = std::max(2, (m_width / 120) & ~1);
    const int travel = std::max(1, m_width - m_blockWidth + 1);
    blockX[0] = int((frame * quint64(step)) % quint64(travel));
    blockX[1] = m_format.interlaced ? (blockX[0] + step / 2) % travel : blockX[0];
}

uint8_t *TestPicture::render(quint64 frame)
{
    if (m_frameBytes == 0)
        return nullptr;
    // A block starting a full block width left of the picture is never drawn, so painting with it
    // gives the plain black band.
    int noBlock[2] = {-m_blockWidth, -m_blockWidth};
    // The first render paints the whole picture without the block; m_paintedBlock then records
    // that no block is on the picture.
    if (m_frame.isEmpty()) {
        m_frame = PictureMemory(size_t(m_frameBytes));
        paintRepeating(0, m_width, 0, m_bandTop, noBlock);
        paintRepeating(0, m_width, m_bandTop, m_height, noBlock);
        std::copy(noBlock, noBlock + 2, m_paintedBlock);
    }
    // Only the block's columns change: put the band back where the block is
    // painted, then paint it where it is in this frame.
    paintRepeating(std::min(m_paintedBlock[0], m_paintedBlock[1]),
                   std::max(m_paintedBlock[0], m_paintedBlock[1]) + m_blockWidth, m_bandTop,
                   m_height, noBlock);
    // m_paintedBlock now holds this frame's position, ready for the next render to erase.
    blockPositions(frame, m_paintedBlock);
    paintRepeating(std::min(m_paintedBlock[0], m_paintedBlock[1]),
                   std::max(m_paintedBlock[0], m_paintedBlock[1]) + m_blockWidth, m_bandTop,
                   m_height, m_paintedBlock);
    return m_frame.data();
}

std::shared_ptr<TestPicture> SharedTestPictures::pictureFor(const InputFormat &format)
{
    // Entries whose pictures no stream holds any more are dropped on every call, so the map keeps
    // only formats in use.
    for (auto entry = m_pictures.begin(); entry != m_pictures.end();)
        entry = entry->second.expired() ? m_pictures.erase(entry) : std::next(entry);
    // Frame rate and audio are left out of the key, since a picture does not depend on them.
    const PictureFormat key{format.colourSpace, format.width, format.height,
                            format.interlaced != 0};
    std::weak_ptr<TestPicture> &shared = m_pictures[key];
    std::shared_ptr<TestPicture> picture = shared.lock();
    if (!picture) {
        picture = std::make_shared<TestPicture>(format);
        shared = picture;
    }
    return picture;
}

TestPicture::Rgb TestPicture::colourAt(int x, int y, int blockX[2]) const
{
    static const Rgb bars[BarCount] = {{191, 191, 191}, {191, 191, 0}, {0, 191, 191}, {0, 191, 0},
                                       {191, 0, 191},   {191, 0, 0},   {0, 0, 191}};
    if (y < m_bandTop)
        return bars[int(int64_t(x) * BarCount / m_width)];
    // Line parity chooses the field and so which block position applies.
    const int left = blockX[y & 1];
    if (x >= left && x < left + m_blockWidth)
        return {255, 255, 255};
    return {0, 0, 0};
}

void TestPicture::paint(uint8_t *bytes, int x0, int x1, int y0, int y1, int blockX[2]) const
{
    x0 = std::max(0, x0);
    x1 = std::min(m_width, x1);
    if (x0 >= x1 || y0 >= y1)
        return;
    // A picture holds few colours: each run of equal pixels is converted once.
    Rgb lastRgb{0, 0, 0};
    Yuv lastYuv = toYuv(lastRgb);
    const auto yuvOf = [&](Rgb c) {
        if (c.r != lastRgb.r || c.g != lastRgb.g || c.b != lastRgb.b) {
            lastRgb = c;
            lastYuv = toYuv(c);
        }
        return lastYuv;
    };
    const int64_t w = m_width;
    const int64_t h = m_height;
    const int64_t cw = (w + 1) / 2;
    const int64_t ch = (h + 1) / 2;
    switch (m_format.colourSpace) {
    case Rgb24:
    case Bgr24:
    case Argb32:
    case Abgr32: {
        const int size = m_format.colourSpace <= Bgr24 ? 3 : 4;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const Rgb c = colourAt(x, y, blockX);
                uint8_t *p = bytes + (int64_t(y) * w + x) * size;
                // In memory: RGB24 r,g,b; BGR24 b,g,r; ARGB32 (0xAARRGGBB) b,g,r,a;
                // ABGR32 (0xAABBGGRR) r,g,b,a.
                const bool redFirst =
                    m_format.colourSpace == Rgb24 || m_format.colourSpace == Abgr32;
                p[0] = redFirst ? c.r : c.b;
                p[1] = c.g;
                p[2] = redFirst ? c.b : c.r;
                if (size == 4)
                    p[3] = 255;
            }
        }
        break;
    }
    case Yuy2:
        for (int y = y0; y < y1; ++y) {
            // Each pixel pair is stored as Y0 U Y1 V; U and V come from the even pixel only.
            for (int x = x0 & ~1; x < x1; x += 2) {
                uint8_t *p = bytes + (int64_t(y) * w + x) * 2;
                const Yuv first = yuvOf(colourAt(x, y, blockX));
                p[0] = first.y;
                p[1] = first.u;
                p[3] = first.v;
                if (x + 1 < m_width)
                    p[2] = yuvOf(colourAt(x + 1, y, blockX)).y;
            }
        }
        break;
    case I420:
    case Yv12:
    case Nv12:
    case P010: {
        const int sample = m_format.colourSpace == P010 ? 2 : 1;
        const bool interleaved = m_format.colourSpace == Nv12 || m_format.colourSpace == P010;
        uint8_t *luma = bytes;
        // Chroma follows the luma plane; YV12 puts V before U, and the other three formats put U
        // first.
        uint8_t *chroma = bytes + w * h * sample;
        uint8_t *u = m_format.colourSpace == Yv12 ? chroma + cw * ch : chroma;
        uint8_t *v = m_format.colourSpace == Yv12 ? chroma : chroma + cw * ch;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const uint8_t value = yuvOf(colourAt(x, y, blockX)).y;
                if (sample == 2)
                    put16(luma + (int64_t(y) * w + x) * 2, value);
                else
                    luma[int64_t(y) * w + x] = value;
            }
        }
        // Each chroma sample takes the colour of the top-left pixel of its 2x2 block.
        for (int cy = y0 / 2; cy <= (y1 - 1) / 2; ++cy) {
            for (int cx = x0 / 2; cx <= (x1 - 1) / 2; ++cx) {
                const Yuv c = yuvOf(colourAt(cx * 2, cy * 2, blockX));
                const int64_t at = cy * cw + cx;
                if (m_format.colourSpace == P010) {
                    put16(chroma + at * 4, c.u);
                    put16(chroma + at * 4 + 2, c.v);
                } else if (interleaved) {
                    chroma[at * 2] = c.u;
                    chroma[at * 2 + 1] = c.v;
                } else {
                    u[at] = c.u;
                    v[at] = c.v;
                }
            }
        }
        break;
    }
    default:
        break;
    }
}

TestTone::TestTone(const InputFormat &format)
{
    const uint32_t channels = format.audioChannels;
    const uint32_t bits = format.audioBitsPerSample;
    const uint32_t rate = format.audioSampleRate;
    const bool knownSize = bits == 8 || bits == 16 || bits == 24 || bits == 32;
    // Any unsupported channel count, sample size or rate leaves m_framesPerBuffer at 0 and both
    // buffers empty.
    if (channels == 0 || channels > 64 || !knownSize || rate < TonePeriodFrames ||
        rate > MaximumSampleRate)
        return;
    // Whole periods closest to 20 ms. Example: 48000 Hz gives 20 periods, 960 frames and exactly
    // 20 ms; 44100 Hz gives 18 periods, 864 frames, about 19.6 ms.
    const int periods = std::max(1, int(std::lround(rate / 50.0 / TonePeriodFrames)));
    m_framesPerBuffer = periods * TonePeriodFrames;
    const int sampleBytes = int(bits / 8);
    m_buffer = QByteArray(m_framesPerBuffer * int(channels) * sampleBytes, '\0');
    auto *out = reinterpret_cast<uint8_t *>(m_buffer.data());
    // Half the sample range: 32768 for 16 bits.
    const double fullScale = std::ldexp(1.0, int(bits) - 1);
    for (int frame = 0; frame < m_framesPerBuffer; ++frame) {
        const double phase = std::sin(2.0 * M_PI * frame / TonePeriodFrames);
        for (uint32_t channel = 0; channel < channels; ++channel) {
            const double levelDb =
                (channel % 2 == 0 ? ToneLevelLeftDb : ToneLevelRightDb) + ToneMarginDb;
            // A sine's peak is its RMS level times the square root of 2. Example: left at 16 bits
            // is 10^(-18.05/20) * 1.414 * 32768 ≈ 5800.
            const double peak = std::pow(10.0, levelDb / 20.0) * std::sqrt(2.0) * fullScale;
            int64_t value = std::llround(peak * phase);
            if (bits == 8)
                value += 128; // 8-bit PCM is unsigned
            // Each sample is written little-endian from the low bytes of its two's-complement
            // value.
            for (int byte = 0; byte < sampleBytes; ++byte)
                *out++ = uint8_t((uint64_t(value) >> (8 * byte)) & 0xff);
        }
    }
    // The buffer handed out is kept apart from m_buffer, so a callee's changes never reach the
    // stored tone.
    m_handedOut = QByteArray(m_buffer.size(), '\0');
}

QByteArray &TestTone::next()
{
    // Copying on every call restores whatever the previous callee changed.
    std::memcpy(m_handedOut.data(), m_buffer.constData(), size_t(m_buffer.size()));
    return m_handedOut;
}

} // namespace qcapsim
