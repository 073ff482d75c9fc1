// Stand-in for the recovery library: loading an image into a device that sits in
// its boot loader brings that device back as a capture device.
#include "qcap_sim_control.h"

extern "C" __attribute__((visibility("default"))) int
CCUVC_RECOVER_GOOD_FIRMWARE(int vendorId, int productId, const char *path,
                            unsigned long long *result)
{
    const bool recovered =
        qcapsim::recoverBootLoaderDevice(vendorId, productId, QByteArray(path ? path : ""));
    if (result)
        *result = recovered ? 1 : 0;
    return 0;
}
