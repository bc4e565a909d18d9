/*
 * Entry point of moban-cli and home of the helpers the commands share. The command line becomes a
 * list of byte strings, and its first word is looked up in a fixed table; the matching command
 * gets the remaining words and its result becomes the exit code. A missing or unknown command is a
 * usage error with exit 2. On Windows the wide arguments are turned into GBK and stdin and stdout
 * are switched to binary mode so bytes pass unchanged. Elsewhere the arguments are taken as they
 * are, and paths are converted only when they reach the file layer.
 */
#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <string>

#include "base/codepage.h"
#include "base/files.h"
#include "cli/cli.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace moban::cli {

int Usage(const std::string& message) {
    std::fprintf(stderr, "moban-cli: %s\n", message.c_str());
    return 2;
}

bool ReadArgFile(const std::string& path, std::string& bytes) {
#ifdef _WIN32
    // Command-line paths arrive as GBK; the file layer takes GBK paths.
    std::optional<std::string> data = ReadFileBytes(path);
    // Windows reads through the file layer, which takes the GBK path unchanged.
    if (!data) return false;
    bytes = std::move(*data);
    return true;
#else
    // Native paths are raw bytes and are opened as they are.
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    // Cleared first so the result holds only this file's bytes.
    bytes.clear();
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        bytes.append(buf, n);
    // A read error gives false even though bytes may already hold part of the file.
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
#endif
}

bool WriteArgFile(const std::string& path, std::string_view bytes) {
#ifdef _WIN32
    // Both builds write through WriteFileAtomic; only the native build converts the path first.
    return WriteFileAtomic(path, bytes);
#else
    // The file layer wants the GBK form; native arguments are UTF-8 paths.
    return WriteFileAtomic(PathFromNative(path), bytes);
#endif
}

std::string ArgPath(const std::string& path) {
#ifdef _WIN32
    return path;
#else
    return PathFromNative(path);
#endif
}

std::string ReadStdin() {
    // Reads stdin to its end as raw bytes; the Windows build has put stdin in binary mode before
    // this.
    return std::string(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
}

void WriteOut(std::string_view bytes) { std::fwrite(bytes.data(), 1, bytes.size(), stdout); }

bool ParseInt(const std::string& text, long long& value) {
    // Text that is empty or longer than 19 characters is rejected, and so is a leading '+'.
    if (text.empty() || text.size() > 19) return false;
    std::size_t i = (text[0] == '-') ? 1 : 0;
    // A lone "-" has no digits and is rejected.
    if (i == text.size()) return false;
    long long v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + (text[i] - '0');
    }
    // The sign is applied after all digits are summed: "-42" builds 42, then gives -42.
    value = text[0] == '-' ? -v : v;
    return true;
}

namespace {

struct Command {
    const char* name;
    int (*run)(const Args&);
};

// Names are matched exactly and case-sensitively; the order of the table matters only for the
// search.
const Command kCommands[] = {
    {"count", CmdCount},
    {"card-encode", CmdCardEncode},
    {"card-decode", CmdCardDecode},
    {"find", CmdFind},
    {"replace-at", CmdReplaceAt},
    {"replace-all", CmdReplaceAll},
    {"decode-web", CmdDecodeWeb},
    {"tree", CmdTree},
    {"ini-get", CmdIniGet},
    {"ini-set", CmdIniSet},
    {"names", CmdNames},
    {"versions", CmdVersions},
    {"version-text", CmdVersionText},
    {"keep-version", CmdKeepVersion},
    {"backup", CmdBackup},
    {"typeset", CmdTypeset},
    {"export", CmdExport},
    {"stats", CmdStats},
    {"check-words", CmdCheckWords},
    {"find-all", CmdFindAll},
    {"replace-all-book", CmdReplaceAllBook},
};

int Run(const Args& all) {
    if (all.empty())
        return Usage("missing command (count, card-encode, card-decode, find, replace-at, replace-all, "
                     "decode-web, tree, ini-get, ini-set, names, versions, version-text, keep-version, backup, "
                     "typeset, export, stats, check-words, find-all, replace-all-book)");
    for (const Command& c : kCommands) {
        // The command never sees its own name, only the words that follow it.
        if (all[0] == c.name) return c.run(Args(all.begin() + 1, all.end()));
    }
    return Usage("unknown command: " + all[0]);
}

} // namespace
} // namespace moban::cli

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
    // Binary mode stops the C runtime from turning "\n" into "\r\n" on output and back on input.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
    moban::cli::Args args;
    for (int i = 1; i < argc; ++i)
        args.push_back(moban::WideToGbk(argv[i]));
    int rc = moban::cli::Run(args);
    // WriteOut writes through stdout's buffer, so it is flushed before the exit code is returned.
    std::fflush(stdout);
    return rc;
}
#else
int main(int argc, char** argv) {
    moban::cli::Args args(argv + 1, argv + argc);
    int rc = moban::cli::Run(args);
    std::fflush(stdout);
    return rc;
}
#endif
