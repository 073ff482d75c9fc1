// The program's entry point: a GUI entry on Windows that builds its own
// argument vector, a plain main elsewhere.
#include "Startup.h"

#ifdef _WIN32
#include "OsServices.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    int argc = 0;
    char **argv = os::commandLineArgumentVector(&argc);
    if (!argv)
        return -1;
    const int result = startup::run(argc, argv, startup::rootSceneAddress());
    os::freeArgumentVector(argv);
    return result;
}
#else
int main(int argc, char *argv[])
{
    return startup::run(argc, argv, startup::rootSceneAddress());
}
#endif
