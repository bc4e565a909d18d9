// Text commands over files of raw GBK bytes.
//
//   count FILE
//       "lowerLetters upperLetters digits asciiOthers fullWidthSymbols hanzi shown\n"
//   find TEXTFILE NEEDLEFILE SELSTART SELLENGTH up|down exact|nocase
//       SELSTART and SELLENGTH are the editor's selection before "查找下一个(F)":
//       a 0-based byte start and a byte length. Prints the 1-based byte position of
//       the occurrence found, or "none", then "\n".
//   replace-at TEXTFILE POSITION LENGTH REPLFILE
//       POSITION is the 1-based position a search remembered, LENGTH the byte length
//       of the find text. Writes the new text to stdout.
//   replace-all TEXTFILE NEEDLEFILE REPLFILE exact|nocase
//       Writes the new text to stdout.
//   decode-web FILE
//       The page bytes decoded to GBK text on stdout.
//
// "nocase" ignores the case of ASCII letters. Output text is raw bytes with nothing added.
#include <optional>
#include <string>

#include "cli/cli.h"
#include "editor/word_count.h"
#include "services/web_text.h"
#include "tools/find_replace.h"

namespace moban::cli {
namespace {

bool ParseCount(const std::string& text, std::size_t& value) {
    long long v = 0;
    if (!ParseInt(text, v) || v < 0) return false;
    value = static_cast<std::size_t>(v);
    return true;
}

std::optional<bool> ParseCaseMode(const std::string& text) {
    if (text == "exact") return false;
    if (text == "nocase") return true;
    return std::nullopt;
}

} // namespace

int CmdCount(const Args& args) {
    if (args.size() != 1) return Usage("count FILE");
    std::string text;
    if (!ReadArgFile(args[0], text)) return Usage("cannot read " + args[0]);
    const WordCounts c = CountWords(text);
    WriteOut(std::to_string(c.lowerLetters) + " " + std::to_string(c.upperLetters) + " " + std::to_string(c.digits) +
             " " + std::to_string(c.asciiOthers) + " " + std::to_string(c.fullWidthSymbols) + " " +
             std::to_string(c.hanzi) + " " + std::to_string(c.Shown()) + "\n");
    return 0;
}

int CmdFind(const Args& args) {
    const char* usage = "find TEXTFILE NEEDLEFILE SELSTART SELLENGTH up|down exact|nocase";
    if (args.size() != 6) return Usage(usage);
    std::size_t selStart = 0, selLength = 0;
    const std::optional<bool> ignoreCase = ParseCaseMode(args[5]);
    if (!ParseCount(args[2], selStart) || !ParseCount(args[3], selLength) || (args[4] != "up" && args[4] != "down") ||
        !ignoreCase) {
        return Usage(usage);
    }
    std::string text, needle;
    if (!ReadArgFile(args[0], text) || !ReadArgFile(args[1], needle))
        return Usage("cannot read the text or needle file");
    const std::optional<std::size_t> at = FindNext(text, selStart, selLength, needle, args[4] == "down", *ignoreCase);
    WriteOut((at ? std::to_string(*at) : std::string("none")) + "\n");
    return 0;
}

int CmdReplaceAt(const Args& args) {
    const char* usage = "replace-at TEXTFILE POSITION LENGTH REPLFILE";
    if (args.size() != 4) return Usage(usage);
    std::size_t position = 0, length = 0;
    if (!ParseCount(args[1], position) || !ParseCount(args[2], length)) return Usage(usage);
    std::string text, replacement;
    if (!ReadArgFile(args[0], text) || !ReadArgFile(args[3], replacement))
        return Usage("cannot read the text or replacement file");
    WriteOut(ReplaceAt(text, position, length, replacement));
    return 0;
}

int CmdReplaceAll(const Args& args) {
    const char* usage = "replace-all TEXTFILE NEEDLEFILE REPLFILE exact|nocase";
    if (args.size() != 4) return Usage(usage);
    const std::optional<bool> ignoreCase = ParseCaseMode(args[3]);
    if (!ignoreCase) return Usage(usage);
    std::string text, needle, replacement;
    if (!ReadArgFile(args[0], text) || !ReadArgFile(args[1], needle) || !ReadArgFile(args[2], replacement))
        return Usage("cannot read the text, needle or replacement file");
    WriteOut(ReplaceAll(text, needle, replacement, *ignoreCase));
    return 0;
}

int CmdDecodeWeb(const Args& args) {
    if (args.size() != 1) return Usage("decode-web FILE");
    std::string bytes;
    if (!ReadArgFile(args[0], bytes)) return Usage("cannot read " + args[0]);
    WriteOut(DecodeWebText(bytes));
    return 0;
}

} // namespace moban::cli
