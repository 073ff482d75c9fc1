/*
 * The capture library's C interface, as far as this program uses it.
 *
 * Every device access of the program goes through these declarations. The
 * build links either the vendor library or our simulated device world
 * (platform/qcap/sim) against them; both must honour the same contract.
 * Return codes are QCAP_RS_*; only QCAP_CREATE's result is ever examined.
 */
#ifndef VEXON_QCAP_H
#define VEXON_QCAP_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uint32_t QRESULT;
typedef uint32_t QRETURN;
typedef int32_t QBOOL;

enum {
    QCAP_RS_SUCCESSFUL = 0x00000000,
    QCAP_RS_ERROR_GENERAL = 0x00000001,
    QCAP_RS_ERROR_INVALID_DEVICE = 0x00000002,
    QCAP_RS_ERROR_INVALID_PARAMETER = 0x00000003,
    QCAP_RS_ERROR_OUT_OF_MEMORY = 0x00000004,
};

/* Callback signatures. Callbacks arrive on the library's own threads and must
 * return 0. */
typedef QRETURN (*PF_FORMAT_CHANGED_CALLBACK)(void *pDevice, uint32_t nVideoInput,
                                              uint32_t nAudioInput, uint32_t nVideoWidth,
                                              uint32_t nVideoHeight, QBOOL bVideoIsInterleaved,
                                              double dVideoFrameRate, uint32_t nAudioChannels,
                                              uint32_t nAudioBitsPerSample,
                                              uint32_t nAudioSampleFrequency, void *pUserData);

typedef QRETURN (*PF_NO_SIGNAL_DETECTED_CALLBACK)(void *pDevice, uint32_t nVideoInput,
                                                  uint32_t nAudioInput, void *pUserData);

typedef QRETURN (*PF_SIGNAL_REMOVED_CALLBACK)(void *pDevice, uint32_t nVideoInput,
                                              uint32_t nAudioInput, void *pUserData);

typedef QRETURN (*PF_VIDEO_PREVIEW_CALLBACK)(void *pDevice, double dSampleTime,
                                             uint8_t *pFrameBuffer, uint32_t nFrameBufferLen,
                                             void *pUserData);

typedef QRETURN (*PF_AUDIO_PREVIEW_CALLBACK)(void *pDevice, double dSampleTime,
                                             uint8_t *pFrameBuffer, uint32_t nFrameBufferLen,
                                             void *pUserData);

/* Global configuration, once before any device. */
QRESULT QCAP_SET_SYSTEM_DEBUG_LEVEL(uint32_t nDebugLevel);

/* 25 values; the 8th, 14th and 15th are 64-bit. */
QRESULT QCAP_SET_SYSTEM_CONFIGURATION(int32_t v1, int32_t v2, int32_t v3, int32_t v4, int32_t v5,
                                      int32_t v6, int32_t v7, int64_t v8, int32_t v9,
                                      int32_t v10, int32_t v11, int32_t v12, int32_t v13,
                                      int64_t v14, int64_t v15, int32_t v16, int32_t v17,
                                      int32_t v18, int32_t v19, int32_t v20, int32_t v21,
                                      int32_t v22, int32_t v23, int32_t v24, int32_t v25);

/* Video and audio capture device names (local 8-bit text) for the next QCAP_CREATE. */
QRESULT QCAP_SET_DEFAULT_CUSTOM_DEVICE(const char *pszVideoDeviceName,
                                       const char *pszAudioDeviceName);

/* Opens device number nDevNum of the model pszDevName. Returns 0 on success and
 * stores the handle in *ppDevice. */
QRESULT QCAP_CREATE(const char *pszDevName, uint32_t nDevNum, void *hAttachedWindow,
                    void **ppDevice, QBOOL bThumbDraw, QBOOL bMaintainAspectRatio);

QRESULT QCAP_DESTROY(void *pDevice);

QRESULT QCAP_REGISTER_FORMAT_CHANGED_CALLBACK(void *pDevice, PF_FORMAT_CHANGED_CALLBACK pCB,
                                              void *pUserData);
QRESULT QCAP_REGISTER_NO_SIGNAL_DETECTED_CALLBACK(void *pDevice,
                                                  PF_NO_SIGNAL_DETECTED_CALLBACK pCB,
                                                  void *pUserData);
QRESULT QCAP_REGISTER_SIGNAL_REMOVED_CALLBACK(void *pDevice, PF_SIGNAL_REMOVED_CALLBACK pCB,
                                              void *pUserData);
QRESULT QCAP_REGISTER_VIDEO_PREVIEW_CALLBACK(void *pDevice, PF_VIDEO_PREVIEW_CALLBACK pCB,
                                             void *pUserData);
QRESULT QCAP_REGISTER_AUDIO_PREVIEW_CALLBACK(void *pDevice, PF_AUDIO_PREVIEW_CALLBACK pCB,
                                             void *pUserData);

/* pszDevicePath must hold 260 bytes; the library writes a zero-terminated text. */
QRESULT QCAP_QUERY_DEVICE_CAP(void *pDevice, uint32_t *pCapability, char *pszDevicePath,
                              uint32_t *pVendorID, uint32_t *pProductID);

QRESULT QCAP_GET_DEVICE_CUSTOM_PROPERTY(void *pDevice, uint32_t nProperty, uint32_t *pValue);
QRESULT QCAP_SET_DEVICE_CUSTOM_PROPERTY(void *pDevice, uint32_t nProperty, uint32_t nValue);
QRESULT QCAP_GET_DEVICE_CUSTOM_PROPERTY_EX(void *pDevice, uint32_t nProperty, uint8_t *pData,
                                           uint32_t nBytes);
QRESULT QCAP_SET_DEVICE_CUSTOM_PROPERTY_EX(void *pDevice, uint32_t nProperty,
                                           const uint8_t *pData, uint32_t nBytes);

QRESULT QCAP_GET_AUDIO_INPUT(void *pDevice, uint32_t *pAudioInput);
QRESULT QCAP_SET_AUDIO_INPUT(void *pDevice, uint32_t nAudioInput);

QRESULT QCAP_GET_VIDEO_CURRENT_INPUT_FORMAT(void *pDevice, uint32_t *pColorSpaceType,
                                            uint32_t *pWidth, uint32_t *pHeight,
                                            QBOOL *pIsInterleaved, double *pFrameRate);

QRESULT QCAP_GET_AUDIO_BUFFER_VOLUME_DB(const uint8_t *pFrameBuffer, uint32_t nFrameBufferLen,
                                        uint32_t nChannels, uint32_t nBitsPerSample,
                                        uint32_t nSampleFrequency, uint32_t nChannel,
                                        double *pVolumeDB);

#ifdef __cplusplus
}
#endif

#endif /* VEXON_QCAP_H */
