// Control surface of the simulated device world, for tests and for the run script.
//
// The world stands in for attached hardware: it answers the calls of qcap.h,
// fires callbacks from its own threads and records the library calls in a
// journal. Tests reset it, shape it, poke it and read the journal back.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QVector>

#include <cstdint>
#include <functional>

namespace qcapsim {

// Input signal a device reports when it locks.
struct InputFormat
{
    uint32_t colourSpace = 0x32595559; // FourCC YUY2
    uint32_t width = 1920;
    uint32_t height = 1080;
    int32_t interlaced = 0; // the library's flag: 1 is interlaced, other values happen too
    double frameRate = 60.0;
    uint32_t audioChannels = 2;
    uint32_t audioBitsPerSample = 16;
    uint32_t audioSampleRate = 48000;
};

// One attached device as the world describes it.
struct DeviceSetup
{
    QString hardwareId = QStringLiteral("4F195300");   // vendor + product, 8 hex chars
    QString description = QStringLiteral("Vexon HD+"); // friendly name in the camera list
    QString devicePath; // empty: derived from hardwareId as a Windows-style device path
    QString modelName = QStringLiteral("RX5120 USB");
    QByteArray serial = QByteArrayLiteral("VX0000000001A"); // property 27 text
    uint32_t firmwareVersion = 0x000C0716;                  // property 6: 22.07.12
    bool failOpen = false;         // QCAP_CREATE returns an error for this device
    bool bootLoader = false;       // sits in its boot loader: not in the camera list
    bool recoverable = true;       // the recovery library brings it out of its boot loader
    bool lockOnOpen = true;        // fires "format changed" shortly after it is opened
    bool silentReads = false;      // reads return without writing their out-values or buffers
    bool streaming = false;        // while locked: moving colour bars and a tone, in real time
    uint32_t firmwareStepMs = 100; // a firmware update advances 10 % per step
    InputFormat input;
    bool hasSignal = true; // false: nothing at the input ("input": null), it never locks
    QMap<uint32_t, uint32_t> properties; // plain 32-bit custom properties
    QMap<uint32_t, QByteArray> buffers;  // byte-buffer custom properties
    QVector<QByteArray> edidSlots;       // slots 1..4 (index 0 = slot 1), 256 bytes each
    // Property numbers whose get and set calls fail with QCAP_RS_ERROR_GENERAL and
    // change nothing; the library's own audio input calls count as property 255.
    QSet<uint32_t> failProperties;
    // Property numbers whose set calls succeed and change nothing.
    QSet<uint32_t> ignoreWrites;
};

// One recorded library call.
struct JournalEntry
{
    QString function;        // e.g. "QCAP_SET_DEVICE_CUSTOM_PROPERTY"
    int device = -1;         // world id of the addressed device, -1 for global calls
    QList<qlonglong> values; // numeric arguments in call order (property number first)
    QByteArray bytes;        // buffer or text argument, if any
};

// Resets the world: the default world (two devices) unless VEXON_SIM_WORLD names
// a world file, an empty journal, no open handles. A world read from that file
// follows it from then on: every 200 ms the world thread looks at the file, and
// when its content has changed (written in place or replaced by a rename) the
// devices are matched by serial text: a new one is attached, a missing one
// detached, a changed input fires format changed ("input": null: no signal).
// A file that is refused changes nothing; the refusal is logged.
void reset();
// Resets to a world without any device.
void clear();
// Replaces the world with the one described by a JSON file. On failure the world
// is left empty and *error names the file and the problem.
bool loadWorldFile(const QString &path, QString *error);
// Same, from JSON text (source names the origin in error messages).
bool loadWorldJson(const QByteArray &json, const QString &source, QString *error);

// Attaches a device and returns its world id (stable until reset); announced.
int attach(const DeviceSetup &setup);
// Unplugs a device: its open handles get "signal removed", every later call on
// them returns QCAP_RS_ERROR_INVALID_DEVICE; announced.
void detach(int deviceId);

// A device plugged in or unplugged (attach, detach, a change of the world file).
struct DeviceChange
{
    enum class Kind { Arrived, Removed };
    Kind kind = Kind::Arrived;
    QString devicePath; // as the camera list names it
    QByteArray serial;  // property 27 text
};
// Listeners run on the thread that attached or detached the device (the world
// thread for a change of the world file) and must not add or remove listeners.
using DeviceChangeListener = std::function<void(const DeviceChange &)>;
int addDeviceChangeListener(DeviceChangeListener listener);
void removeDeviceChangeListener(int token);
QList<int> attachedDevices();
// The attached devices in attach order, device paths filled in.
QList<DeviceSetup> attachedDeviceSetups();
DeviceSetup device(int deviceId);

// Sets the open behaviour of an attached device.
void setFailOpen(int deviceId, bool fail);
void setBootLoader(int deviceId, bool bootLoader);

// A device with silent reads answers every read (properties, buffers, audio input,
// capability, current input format) without writing anything back.
void setSilentReads(int deviceId, bool silent);
// What QCAP_GET_VIDEO_CURRENT_INPUT_FORMAT reports from now on (colour space, size,
// interlaced flag, frame rate), apart from the input that "format changed" carries.
// Until it is set, the read reports that input.
void setCurrentFormatAnswer(int deviceId, const InputFormat &answer);

void setProperty(int deviceId, uint32_t property, uint32_t value);
uint32_t property(int deviceId, uint32_t property);
void setBuffer(int deviceId, uint32_t property, const QByteArray &bytes);
QByteArray buffer(int deviceId, uint32_t property);
QByteArray edidSlot(int deviceId, int slot); // slot 1..4

// Fire events from the world's own threads. They reach the callbacks of every
// open handle of the device; they return once the callbacks have run.
void fireFormatChanged(int deviceId, const InputFormat &format);
void fireNoSignal(int deviceId);
void fireSignalRemoved(int deviceId);
// Hand one preview buffer to the video or audio preview callbacks of every open
// handle of the device, from a world thread; return once the callbacks have run.
void deliverVideoBuffer(int deviceId, const QByteArray &frame, double sampleTime = 0.0);
void deliverAudioBuffer(int deviceId, const QByteArray &samples, double sampleTime = 0.0);

// What the recovery library asks for: the first device that sits in its boot
// loader reads the image at imagePath (journalled as "SIM_FIRMWARE_READ", as an
// update does) and leaves its boot loader. Recorded in the journal as
// "CCUVC_RECOVER_GOOD_FIRMWARE". Returns false, leaving every device as it was,
// when no device was in its boot loader, that device is not recoverable, or the
// image cannot be read.
bool recoverBootLoaderDevice(int vendorId, int productId, const QByteArray &imagePath);

// The library calls kept in memory since the last reset/clearJournal, oldest
// first. A program run keeps none: a test turns it on with keepJournalInMemory.
QList<JournalEntry> journal();
void clearJournal();
// Keeps the newest `calls` library calls in memory from now on and drops older
// ones; 0 keeps none. The file named by VEXON_SIM_JOURNAL still gets every call.
// Outlasts reset() and clear().
void keepJournalInMemory(int calls);
// The audio level call (QCAP_GET_AUDIO_BUFFER_VOLUME_DB) is journaled with the
// buffer's length, its first value, but not its bytes, which a level
// measurement a few times a second per channel would pile up; true journals the
// bytes too, in memory and in the file. Outlasts reset() and clear().
void journalAudioLevelBuffers(bool withBytes);
// One journal line as written to the file named by VEXON_SIM_JOURNAL.
QString journalLine(const JournalEntry &entry);

// Number of handles currently open (created and not yet destroyed).
int openHandleCount();

} // namespace qcapsim
