#include <cstdio>

#include "base/files.h"
#include "base/ini.h"
#include "cli/cli.h"

namespace moban::cli {

namespace {

// True when something is at the path named on the command line.
bool ArgPathExists(const std::string& path) {
#ifdef _WIN32
    return PathExists(path);
#else
    return PathExists(PathFromNative(path));
#endif
}

} // namespace

int CmdIniGet(const Args& args) {
    if (args.size() != 4) return Usage("ini-get FILE SECTION KEY DEFAULT");
    std::string bytes;
    IniFile ini;
    // A missing file answers with the default, as the settings readers expect.
    if (ReadArgFile(args[0], bytes)) ini.LoadBytes(bytes);
    WriteOut(ini.GetString(args[1], args[2], args[3]));
    WriteOut("\n");
    return 0;
}

int CmdIniSet(const Args& args) {
    if (args.size() != 4) return Usage("ini-set FILE SECTION KEY VALUE");
    std::string bytes;
    if (!ReadArgFile(args[0], bytes) && ArgPathExists(args[0])) {
        std::fprintf(stderr, "moban-cli: cannot read %s\n", args[0].c_str());
        return 1;
    }
    IniFile ini;
    ini.LoadBytes(bytes);
    ini.SetString(args[1], args[2], args[3]);
    if (!WriteArgFile(args[0], ini.ToBytes())) {
        std::fprintf(stderr, "moban-cli: cannot write %s\n", args[0].c_str());
        return 1;
    }
    return 0;
}

} // namespace moban::cli
