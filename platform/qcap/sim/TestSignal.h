// What a streaming simulated device sends: moving colour bars in the input's
// pixel format and a tone of a known level per audio channel.
#pragma once

#include "PictureMemory.h"
#include "qcap_sim_control.h"

#include <QByteArray>

#include <map>
#include <memory>
#include <tuple>

namespace qcapsim {

// RMS levels of the tone, in dB relative to full scale: channel 0 (left) and
// every further even channel at ToneLevelLeftDb, odd channels at ToneLevelRightDb.
constexpr double ToneLevelLeftDb = -18.0;
constexpr double ToneLevelRightDb = -36.0;

// Seven 75% colour bars (white, yellow, cyan, green, magenta, red, blue) over the
// top three quarters; below them a black band in which a white block moves to the
// right by a few pixels per frame, so a frozen picture is obvious. On an interlaced
// input the second field's block is half a step further on. YUV formats use
// BT.601 limited-range values.
class TestPicture
{
public:
    explicit TestPicture(const InputFormat &format);

    // Bytes of one picture in the format; 0 when the format has no picture.
    int frameBytes() const { return int(m_frameBytes); }
    // The picture of frame number `frame`, frameBytes() long; null when the
    // format has no picture. The buffer is reused by the next call, which may
    // ask for any frame.
    uint8_t *render(quint64 frame);

private:
    struct Rgb
    {
        uint8_t r, g, b;
    };
    Rgb colourAt(int x, int y, int blockX[2]) const;
    // Paints columns [x0, x1) of lines [y0, y1) of the picture at `bytes`.
    void paint(uint8_t *bytes, int x0, int x1, int y0, int y1, int blockX[2]) const;
    void blockPositions(quint64 frame, int blockX[2]) const;
    // Paints columns [x0, x1) of lines [y0, y1), on which every line looks like
    // the first line of its field.
    void paintRepeating(int x0, int x1, int y0, int y1, int blockX[2]);

    InputFormat m_format;
    int m_width;
    int m_height;
    int m_bandTop; // first line of the moving block's band
    int m_blockWidth;
    int64_t m_frameBytes = 0;
    // The picture handed out; painted at the first render, as a device nobody
    // previews never needs one.
    PictureMemory m_frame;
    int m_paintedBlock[2] = {0, 0}; // where the block is painted on m_frame
};

// The pictures of the world's streams: one per picture format, shared by every
// stream that sends that format for as long as any does. A 1080p picture takes
// 4 MiB; the world thread renders and hands out one picture at a time, and a
// receiver may read it only during its callback.
class SharedTestPictures
{
public:
    std::shared_ptr<TestPicture> pictureFor(const InputFormat &format);

private:
    // Colour space, width, height and whether the input is interlaced: all a
    // picture depends on.
    using PictureFormat = std::tuple<uint32_t, uint32_t, uint32_t, bool>;
    std::map<PictureFormat, std::weak_ptr<TestPicture>> m_pictures;
};

// A sine tone at sampleRate / 48 hertz, so that every buffer holds whole periods
// and every buffer measures the same level. Buffers last about 20 ms.
class TestTone
{
public:
    explicit TestTone(const InputFormat &format);

    // 0 when the format carries no audio that can be generated.
    int framesPerBuffer() const { return m_framesPerBuffer; }
    // The next buffer; the callee may change it, the next call restores it.
    QByteArray &next();

private:
    QByteArray m_buffer;
    QByteArray m_handedOut;
    int m_framesPerBuffer = 0;
};

} // namespace qcapsim
