#pragma once
// moban-cli: commands over real files for scripting, tests and benchmarks.
// Arguments are raw bytes (GBK on Windows, converted from the wide command line);
// file contents and output are raw bytes.
#include <string>
#include <vector>

namespace moban::cli {

using Args = std::vector<std::string>; // the arguments after the command name

// Each returns the process exit code; bad arguments print one line to stderr and give 2.
int CmdCount(const Args& args);
int CmdCardEncode(const Args& args);
int CmdCardDecode(const Args& args);
int CmdFind(const Args& args);
int CmdReplaceAt(const Args& args);
int CmdReplaceAll(const Args& args);
int CmdDecodeWeb(const Args& args);
int CmdTree(const Args& args);
int CmdIniGet(const Args& args);
int CmdIniSet(const Args& args);
int CmdNames(const Args& args);
int CmdVersions(const Args& args);
int CmdVersionText(const Args& args);
int CmdKeepVersion(const Args& args);
int CmdBackup(const Args& args);
int CmdTypeset(const Args& args);
int CmdExport(const Args& args);
int CmdStats(const Args& args);
int CmdCheckWords(const Args& args);
int CmdFindAll(const Args& args);
int CmdReplaceAllBook(const Args& args);

// Shared helpers.
int Usage(const std::string& message);                         // prints "moban-cli: " + message, returns 2
bool ReadArgFile(const std::string& path, std::string& bytes); // raw bytes of a file named on the command line
// Whole-file write of a file named on the command line (atomic on both builds).
bool WriteArgFile(const std::string& path, std::string_view bytes);
std::string ReadStdin();
void WriteOut(std::string_view bytes);
bool ParseInt(const std::string& text, long long& value); // whole text a decimal integer
// A path named on the command line as the library takes it (GBK, backslashes): command-line
// paths are GBK on Windows and UTF-8 natively.
std::string ArgPath(const std::string& path);

} // namespace moban::cli
