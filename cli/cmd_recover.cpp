#include <string>

#include "base/files.h"
#include "base/leftovers.h"
#include "cli/cli.h"

namespace moban::cli {

int CmdRecover(const Args& args) {
    if (args.empty()) return Usage("recover FILE...");
    // As the program does at start: leftovers of earlier writes, none of this run's.
    const std::int64_t runStart = FileTimeNow();
    for (const std::string& arg : args) {
#ifdef _WIN32
        const GbkString path = arg;
#else
        const GbkString path = PathFromNative(arg);
#endif
        Recovery r = RecoverFile(path, runStart);
        WriteOut(arg + "\t" + (r.recovered ? "recovered" : "-") + "\t" + r.source + "\t" +
                 std::to_string(r.removed) + "\t" + std::to_string(r.kept) + "\n");
    }
    return 0;
}

} // namespace moban::cli
