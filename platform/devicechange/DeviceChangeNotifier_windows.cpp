// The system's device-interface notifications for video capture devices,
// received by a message-only window on the thread that made the notifier
// (Qt's event loop on that thread dispatches its messages).
#include "DeviceChangeNotifier.h"

#include <windows.h>

#include <dbt.h>

namespace {

// KSCATEGORY_CAPTURE: the interface class every video capture device exposes.
const GUID CaptureInterfaceClass = {
    0x65E8773D, 0x8F56, 0x11D0, {0xA3, 0xB9, 0x00, 0xA0, 0xC9, 0xEB, 0xA6, 0xAB}};
const wchar_t WindowClassName[] = L"VexonDeviceChangeWindow";

// The device path of an interface notification; empty for any other kind.
QString interfacePathOf(LPARAM data)
{
    const auto *header = reinterpret_cast<const DEV_BROADCAST_HDR *>(data);
    if (!header || header->dbch_devicetype != DBT_DEVTYP_DEVICEINTERFACE ||
        header->dbch_size < sizeof(DEV_BROADCAST_DEVICEINTERFACE_W))
        return {};
    const auto *device = reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_W *>(header);
    // The name runs to the end of the record; never read past it.
    const size_t capacity =
        (header->dbch_size - offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name)) /
        sizeof(wchar_t);
    size_t length = 0;
    while (length < capacity && device->dbcc_name[length] != L'\0')
        ++length;
    return QString::fromWCharArray(device->dbcc_name, int(length));
}

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM event, LPARAM data)
{
    if (message != WM_DEVICECHANGE ||
        (event != DBT_DEVICEARRIVAL && event != DBT_DEVICEREMOVECOMPLETE))
        return DefWindowProcW(window, message, event, data);
    auto *notifier =
        reinterpret_cast<DeviceChangeNotifier *>(GetWindowLongPtrW(window, GWLP_USERDATA));
    const QString path = interfacePathOf(data);
    if (notifier && !path.isEmpty()) {
        if (event == DBT_DEVICEARRIVAL)
            emit notifier->deviceArrived(path);
        else
            emit notifier->deviceRemoved(path);
    }
    return TRUE;
}

} // namespace

class DeviceChangeNotifier::Source
{
public:
    explicit Source(DeviceChangeNotifier *notifier)
    {
        const HINSTANCE instance = GetModuleHandleW(nullptr);
        WNDCLASSEXW windowClass = {};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = windowProcedure;
        windowClass.hInstance = instance;
        windowClass.lpszClassName = WindowClassName;
        RegisterClassExW(&windowClass); // fails harmlessly when already registered
        m_window = CreateWindowExW(0, WindowClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                   instance, nullptr);
        if (!m_window)
            return;
        SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(notifier));
        DEV_BROADCAST_DEVICEINTERFACE_W filter = {};
        filter.dbcc_size = sizeof(filter);
        filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
        filter.dbcc_classguid = CaptureInterfaceClass;
        m_registration =
            RegisterDeviceNotificationW(m_window, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
    }
    ~Source()
    {
        if (m_registration)
            UnregisterDeviceNotification(m_registration);
        if (m_window)
            DestroyWindow(m_window);
    }
    Source(const Source &) = delete;
    Source &operator=(const Source &) = delete;

private:
    HWND m_window = nullptr;
    HDEVNOTIFY m_registration = nullptr;
};

DeviceChangeNotifier::DeviceChangeNotifier(QObject *parent)
    : QObject(parent), m_source(std::make_unique<Source>(this))
{
}

DeviceChangeNotifier::~DeviceChangeNotifier() = default;
