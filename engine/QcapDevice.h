// One open capture device: its library handle, identity, callbacks and the
// setting operations the engine hands to it.
#pragma once

#include "AudioPlayback.h"
#include "FirmwareCopy.h"
#include "FirmwareFile.h"
#include "FixedResolution.h"
#include "FrameRateMeter.h"
#include "InputFormat.h"
#include "PreviewFrame.h"
#include "QcapAudioRender.h"
#include "QcapBase.h"

#include <QByteArray>
#include <QMutex>
#include <QTimer>
#include <QVariant>
#include <QVideoFrame>

#include <atomic>
#include <cstdint>
#include <memory>

class QcapDevice : public QcapBase
{
    Q_OBJECT
public:
    // Opens device number deviceNumber of the model; isOpen() tells whether it
    // worked. Its audio is played only when `audioPlayback` asks for it.
    QcapDevice(uint32_t id, const QString &modelName, uint32_t deviceNumber,
               AudioPlayback audioPlayback = AudioPlayback::Off);
    ~QcapDevice() override;

    bool isOpen() const { return m_handle != nullptr; }
    uint32_t id() const { return m_id; }
    QString modelName() const { return m_modelName; }

    // Identity read-outs: the cached value, or a fresh read when the cache is empty.
    QString hardwareId() const;
    QString firmwareVersion() const;
    QString devicePath() const;
    QString serialText() const;

    // A consistent copy of the current input format.
    InputFormat currentInputFormat() const;

    // EDID (slots 1..4) and the settings. A read gives what an unanswered read
    // leaves (zero before any conversion) and sets *answered to whether every
    // library call of it succeeded. A write stops at the first call the library
    // refuses and returns whether all succeeded; an EDID file that cannot be read
    // or is not 256 bytes long is not written and counts as refused.
    QByteArray readEdid(uint32_t slot, bool *answered = nullptr);
    bool writeEdidFile(const QString &path, uint32_t slot);
    uint32_t readAudioInput(bool *answered = nullptr);
    bool writeAudioInput(uint32_t index);
    int readAudioVolume(bool *answered = nullptr);
    bool writeAudioVolume(int volume);
    uint32_t readTransferPipe(bool *answered = nullptr);
    bool writeTransferPipe(uint32_t index);
    bool writeDeviceName(const QString &name);
    FixedResolution readFixedResolution(bool *answered = nullptr);
    bool writeFixedResolution(bool enable, uint32_t width, uint32_t height, uint32_t framerate);

    // Firmware update: reads and checks the file once, stamps an image with the
    // device's serial text, hands the library a private copy of those bytes and
    // polls its progress every 50 ms with the progress timer until it reads 100
    // or -1. A refused file or an unknown serial text reports -1 at once.
    void startFirmwareUpdate(const QString &path);
    // The same with a file already read and checked.
    void startFirmwareUpdate(const FirmwareFile &file);
    // From the start of an update until its progress reads 100 or -1.
    bool isUpdatingFirmware() const { return m_pollingProgress; }
    const QTimer *progressTimer() const { return &m_progressTimer; }

    const QcapAudioRender &audioRender() const { return m_audioRender; }

    // What the video preview callback does with one delivered buffer, on the
    // library's thread: measures the frame rate (videoFPS once a second) and,
    // while something receives videoPreview, hands a frame of it over.
    void takeVideoBuffer(const uint8_t *buffer, uint32_t length);

signals:
    void signalStatus(QVariant id, QString status);
    void updateProgress(QVariant id, QVariant progress);
    void edidBinaryData(QVariant id, QString text);
    // The media preview, emitted on the library's threads.
    void videoPreview(std::shared_ptr<QVideoFrame> frame);
    void audioVolumeDB(int dB_L, int dB_R);
    void videoFPS(QString fps);

private slots:
    // Starts the audio renderer with the current audio format when this device
    // reports "Signal Lock"; every other status leaves it alone.
    void setAudioRenderStatus(QVariant id, QString status);
    // One progress poll, driven only by the progress timer.
    void updateProgressTimeout();

private:
    static uint32_t formatChangedCallback(void *handle, uint32_t videoInput, uint32_t audioInput,
                                          uint32_t width, uint32_t height, int32_t interlaced,
                                          double frameRate, uint32_t audioChannels,
                                          uint32_t audioBitsPerSample, uint32_t audioSampleRate,
                                          void *userData);
    static uint32_t noSignalDetectedCallback(void *handle, uint32_t videoInput, uint32_t audioInput,
                                             void *userData);
    static uint32_t signalRemovedCallback(void *handle, uint32_t videoInput, uint32_t audioInput,
                                          void *userData);
    static uint32_t videoPreviewCallback(void *handle, double sampleTime, uint8_t *buffer,
                                         uint32_t length, void *userData);
    static uint32_t audioPreviewCallback(void *handle, double sampleTime, uint8_t *buffer,
                                         uint32_t length, void *userData);

    // Logs why an update does not start and reports progress -1.
    void refuseFirmwareUpdate(const QString &reason);
    void fillIdentityCache();
    void registerCallbacks();
    QString readHardwareId() const;
    QString readFirmwareVersion() const;
    QString readDevicePath() const;
    QString readSerialText() const;

    uint32_t m_id;
    void *m_handle = nullptr;
    QString m_modelName;
    mutable QMutex m_inputFormatLock; // the library's threads write, worker threads read
    InputFormat m_inputFormat;
    QcapAudioRender m_audioRender;
    FrameRateMeter m_frameRateMeter; // used only by the video preview callback
    PreviewFramePool m_framePool;    // used only by the video preview callback
    QString m_cachedHardwareId;
    QString m_cachedDevicePath;
    QString m_cachedFirmwareVersion;
    QString m_cachedSerialText;
    // No parent: it stays on the thread that opened the device (the engine's)
    // when the device moves to its own worker thread.
    QTimer m_progressTimer;
    // Cleared by the poll that reads 100 or -1: a timeout already queued to the
    // device thread before the poll was detached must not poll again.
    std::atomic<bool> m_pollingProgress{false};
    // What the library programs the device from; removed when the update ends.
    // Set on the engine's thread, removed by the poll on the device's thread.
    QMutex m_firmwareCopyLock;
    std::unique_ptr<FirmwareCopy> m_firmwareCopy;
};
