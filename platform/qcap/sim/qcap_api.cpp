// The capture library's C entry points, answered by the simulated world.
#include "AudioLevel.h"
#include "SimWorld.h"
#include "qcap.h"

using qcapsim::World;

extern "C" {

QRESULT QCAP_SET_SYSTEM_DEBUG_LEVEL(uint32_t nDebugLevel)
{
    // Journaled as a global call (device -1) with the level as its only value; it changes nothing
    // else and always succeeds.
    World::instance().record(
        {QStringLiteral("QCAP_SET_SYSTEM_DEBUG_LEVEL"), -1, {nDebugLevel}, {}});
    return QCAP_RS_SUCCESSFUL;
}

QRESULT QCAP_SET_SYSTEM_CONFIGURATION(int32_t v1, int32_t v2, int32_t v3, int32_t v4, int32_t v5,
                                      int32_t v6, int32_t v7, int64_t v8, int32_t v9, int32_t v10,
                                      int32_t v11, int32_t v12, int32_t v13, int64_t v14,
                                      int64_t v15, int32_t v16, int32_t v17, int32_t v18,
                                      int32_t v19, int32_t v20, int32_t v21, int32_t v22,
                                      int32_t v23, int32_t v24, int32_t v25)
{
    // All 25 arguments are journaled in call order, the 64-bit ones in the same value list;
    // nothing else happens.
    World::instance().record({QStringLiteral("QCAP_SET_SYSTEM_CONFIGURATION"),
                              -1,
                              {v1,  v2,  v3,  v4,  v5,  v6,  v7,  v8,  v9,  v10, v11, v12, v13,
                               v14, v15, v16, v17, v18, v19, v20, v21, v22, v23, v24, v25},
                              {}});
    return QCAP_RS_SUCCESSFUL;
}

QRESULT QCAP_SET_DEFAULT_CUSTOM_DEVICE(const char *pszVideoDeviceName,
                                       const char *pszAudioDeviceName)
{
    // Both names go into the bytes, each followed by its terminating zero.
    QByteArray names(pszVideoDeviceName ? pszVideoDeviceName : "");
    // A null name counts as empty text, so ("Cam", null) records the five bytes C a m 0 0, and a
    // reader can split the two names at the zeros.
    names.append('\0');
    names.append(pszAudioDeviceName ? pszAudioDeviceName : "");
    names.append('\0');
    World::instance().record({QStringLiteral("QCAP_SET_DEFAULT_CUSTOM_DEVICE"), -1, {}, names});
    return QCAP_RS_SUCCESSFUL;
}

QRESULT QCAP_CREATE(const char *pszDevName, uint32_t nDevNum, void * /*hAttachedWindow*/,
                    void **ppDevice, QBOOL bThumbDraw, QBOOL bMaintainAspectRatio)
{
    // The attached window is not used; the world decides whether the device opens and which handle
    // comes back.
    return World::instance().create(pszDevName, nDevNum, ppDevice, bThumbDraw,
                                    bMaintainAspectRatio);
}

QRESULT QCAP_DESTROY(void *pDevice)
{
    // The world decides what happens to the handle and its registered callbacks.
    return World::instance().destroy(pDevice);
}

QRESULT QCAP_REGISTER_FORMAT_CHANGED_CALLBACK(void *pDevice, PF_FORMAT_CHANGED_CALLBACK pCB,
                                              void *pUserData)
{
    // The callback and user data go to the world, which calls them later from its own threads, not
    // during this call.
    return World::instance().registerFormatChanged(pDevice, pCB, pUserData);
}

QRESULT QCAP_REGISTER_NO_SIGNAL_DETECTED_CALLBACK(void *pDevice, PF_NO_SIGNAL_DETECTED_CALLBACK pCB,
                                                  void *pUserData)
{
    return World::instance().registerNoSignal(pDevice, pCB, pUserData);
}

QRESULT QCAP_REGISTER_SIGNAL_REMOVED_CALLBACK(void *pDevice, PF_SIGNAL_REMOVED_CALLBACK pCB,
                                              void *pUserData)
{
    return World::instance().registerSignalRemoved(pDevice, pCB, pUserData);
}

QRESULT QCAP_REGISTER_VIDEO_PREVIEW_CALLBACK(void *pDevice, PF_VIDEO_PREVIEW_CALLBACK pCB,
                                             void *pUserData)
{
    return World::instance().registerVideoPreview(pDevice, pCB, pUserData);
}

QRESULT QCAP_REGISTER_AUDIO_PREVIEW_CALLBACK(void *pDevice, PF_AUDIO_PREVIEW_CALLBACK pCB,
                                             void *pUserData)
{
    return World::instance().registerAudioPreview(pDevice, pCB, pUserData);
}

QRESULT QCAP_QUERY_DEVICE_CAP(void *pDevice, uint32_t *pCapability, char *pszDevicePath,
                              uint32_t *pVendorID, uint32_t *pProductID)
{
    // The world fills in the out-values; for a device with silent reads it leaves them unwritten.
    return World::instance().queryDeviceCap(pDevice, pCapability, pszDevicePath, pVendorID,
                                            pProductID);
}

QRESULT QCAP_GET_DEVICE_CUSTOM_PROPERTY(void *pDevice, uint32_t nProperty, uint32_t *pValue)
{
    return World::instance().getProperty(pDevice, nProperty, pValue);
}

QRESULT QCAP_SET_DEVICE_CUSTOM_PROPERTY(void *pDevice, uint32_t nProperty, uint32_t nValue)
{
    return World::instance().setProperty(pDevice, nProperty, nValue);
}

QRESULT QCAP_GET_DEVICE_CUSTOM_PROPERTY_EX(void *pDevice, uint32_t nProperty, uint8_t *pData,
                                           uint32_t nBytes)
{
    // The byte-buffer variants: nBytes is the buffer size in both directions.
    return World::instance().getPropertyEx(pDevice, nProperty, pData, nBytes);
}

QRESULT QCAP_SET_DEVICE_CUSTOM_PROPERTY_EX(void *pDevice, uint32_t nProperty, const uint8_t *pData,
                                           uint32_t nBytes)
{
    return World::instance().setPropertyEx(pDevice, nProperty, pData, nBytes);
}

QRESULT QCAP_GET_AUDIO_INPUT(void *pDevice, uint32_t *pAudioInput)
{
    // Property 255 in failProperties makes these audio input calls fail, as the DeviceSetup
    // comment sets out.
    return World::instance().getAudioInput(pDevice, pAudioInput);
}

QRESULT QCAP_SET_AUDIO_INPUT(void *pDevice, uint32_t nAudioInput)
{
    return World::instance().setAudioInput(pDevice, nAudioInput);
}

QRESULT QCAP_GET_VIDEO_CURRENT_INPUT_FORMAT(void *pDevice, uint32_t *pColorSpaceType,
                                            uint32_t *pWidth, uint32_t *pHeight,
                                            QBOOL *pIsInterleaved, double *pFrameRate)
{
    // Reports the answer given to setCurrentFormatAnswer, or else the input that format changed
    // carries.
    return World::instance().currentInputFormat(pDevice, pColorSpaceType, pWidth, pHeight,
                                                pIsInterleaved, pFrameRate);
}

QRESULT QCAP_GET_AUDIO_BUFFER_VOLUME_DB(const uint8_t *pFrameBuffer, uint32_t nFrameBufferLen,
                                        uint32_t nChannels, uint32_t nBitsPerSample,
                                        uint32_t nSampleFrequency, uint32_t nChannel,
                                        double *pVolumeDB)
{
    // Journaled first, so even a call with a null result pointer shows up; the bytes are kept only
    // when journalAudioLevelBuffers asked for them.
    World::instance().recordAudioLevel(
        {nFrameBufferLen, nChannels, nBitsPerSample, nSampleFrequency, nChannel}, pFrameBuffer,
        nFrameBufferLen);
    // Only the result pointer is checked here; the level itself comes from channelLevelDb for the
    // requested channel.
    if (!pVolumeDB)
        return QCAP_RS_ERROR_INVALID_PARAMETER;
    *pVolumeDB =
        qcapsim::channelLevelDb(pFrameBuffer, nFrameBufferLen, nChannels, nBitsPerSample, nChannel);
    return QCAP_RS_SUCCESSFUL;
}

} // extern "C"
