// Stand-in for the device console tool: records its arguments, one per line, in
// the file named by VEXON_DEVCON_LOG (when set) and reports success.
#include <cstdlib>
#include <fstream>

int main(int argc, char **argv)
{
    const char *logPath = std::getenv("VEXON_DEVCON_LOG");
    if (logPath && *logPath) {
        std::ofstream log(logPath, std::ios::app | std::ios::binary);
        for (int i = 1; i < argc; ++i)
            log << argv[i] << '\n';
    }
    return 0;
}
