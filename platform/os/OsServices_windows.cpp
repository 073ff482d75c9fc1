#include "OsServices.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <comdef.h>
#include <shellapi.h>
#include <wbemidl.h>

namespace os {
namespace {

// The steps of the WMI query, each a plain COM call; the caller releases what
// exists in reverse order of creation.
struct WmiQuery
{
    IWbemLocator *locator = nullptr;
    IWbemServices *services = nullptr;
    IEnumWbemClassObject *enumerator = nullptr;
    IWbemClassObject *product = nullptr;

    QString run()
    {
        HRESULT hr = CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT,
                                          RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE, nullptr);
        if (FAILED(hr) && hr != RPC_E_TOO_LATE)
            return {};
        hr = CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                              reinterpret_cast<void **>(&locator));
        if (FAILED(hr))
            return {};
        hr = locator->ConnectServer(_bstr_t(L"ROOT\\CIMV2"), nullptr, nullptr, nullptr, 0, nullptr,
                                    nullptr, &services);
        if (FAILED(hr))
            return {};
        hr = CoSetProxyBlanket(services, RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr,
                               RPC_C_AUTHN_LEVEL_CALL, RPC_C_IMP_LEVEL_IMPERSONATE, nullptr,
                               EOAC_NONE);
        if (FAILED(hr))
            return {};
        hr = services->ExecQuery(
            _bstr_t(L"WQL"), _bstr_t(L"SELECT UUID FROM Win32_ComputerSystemProduct"),
            WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY, nullptr, &enumerator);
        if (FAILED(hr))
            return {};
        ULONG returned = 0;
        hr = enumerator->Next(WBEM_INFINITE, 1, &product, &returned);
        if (FAILED(hr) || returned == 0)
            return {};
        QString uuid;
        VARIANT value;
        VariantInit(&value);
        if (SUCCEEDED(product->Get(L"UUID", 0, &value, nullptr, nullptr)) && value.vt == VT_BSTR &&
            value.bstrVal != nullptr) {
            uuid = QString::fromWCharArray(value.bstrVal, SysStringLen(value.bstrVal));
        }
        VariantClear(&value);
        return uuid;
    }

    ~WmiQuery()
    {
        if (product)
            product->Release();
        if (enumerator)
            enumerator->Release();
        if (services)
            services->Release();
        if (locator)
            locator->Release();
    }
};

} // namespace

void initialiseThreadCom()
{
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
}

void uninitialiseThreadCom()
{
    CoUninitialize();
}

QString machineUuid()
{
    const HRESULT init = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    if (FAILED(init) && init != RPC_E_CHANGED_MODE)
        return {};
    QString uuid;
    {
        // The query object is gone, and with it every interface it held, before
        // COM is uninitialised.
        WmiQuery query;
        uuid = query.run();
    }
    // A thread that already used another model keeps its own initialisation.
    if (SUCCEEDED(init))
        CoUninitialize();
    return uuid;
}

void restoreRunningInstance(const QString &title, const QString &)
{
    const std::wstring wideTitle = title.toStdWString();
    if (HWND window = FindWindowW(nullptr, wideTitle.c_str()))
        ShowWindow(window, SW_RESTORE);
}

// The window is found by its title; nothing has to listen for a later start.
void acceptRestoreRequests(QWindow *, const QString &) {}

char **commandLineArgumentVector(int *argc)
{
    LPWSTR *wide = CommandLineToArgvW(GetCommandLineW(), argc);
    if (!wide)
        return nullptr;
    char **argv = new char *[*argc + 1];
    for (int i = 0; i < *argc; ++i) {
        const int size = WideCharToMultiByte(CP_ACP, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        // A size of 0 means the conversion failed; the argument becomes empty
        // rather than an unterminated buffer.
        argv[i] = new char[size > 0 ? size : 1]();
        if (size > 0)
            WideCharToMultiByte(CP_ACP, 0, wide[i], -1, argv[i], size, nullptr, nullptr);
    }
    argv[*argc] = nullptr;
    LocalFree(wide);
    return argv;
}

void freeArgumentVector(char **argv)
{
    for (char **argument = argv; *argument; ++argument)
        delete[] * argument;
    delete[] argv;
}

bool isProcessRunning(qint64 processId)
{
    if (processId <= 0 || DWORD(processId) != processId)
        return false;
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(processId));
    // A process of another user may be closed to us: it runs all the same.
    if (!process)
        return GetLastError() == ERROR_ACCESS_DENIED;
    DWORD exitCode = 0;
    const bool running = GetExitCodeProcess(process, &exitCode) && exitCode == STILL_ACTIVE;
    CloseHandle(process);
    return running;
}

} // namespace os
