#include <string>

#include "cards/card_codec.h"
#include "cards/name_generator.h"
#include "cli/cli.h"

namespace moban::cli {

namespace {

// Enough for any script; a larger count is taken as a typing mistake.
constexpr long long kMaxNames = 1000000;

// An encoded value never holds white space, so the line end that a shell or an editor
// adds to it is not read as digits.
std::string_view TrimAsciiSpace(std::string_view text) {
    auto isSpace = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n'; };
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace

int CmdCardEncode(const Args& args) {
    if (!args.empty()) return Usage("card-encode takes no arguments: text on stdin, value on stdout");
    WriteOut(CardCodec::Encode(ReadStdin()));
    return 0;
}

int CmdCardDecode(const Args& args) {
    if (!args.empty()) return Usage("card-decode takes no arguments: value on stdin, text on stdout");
    std::string value = ReadStdin();
    WriteOut(CardCodec::Decode(TrimAsciiSpace(value)));
    return 0;
}

int CmdNames(const Args& args) {
    long long count = 0;
    if (args.empty() || args.size() > 2 || !ParseInt(args[0], count) || count < 0 || count > kMaxNames) {
        return Usage("usage: names COUNT [SURNAME] (COUNT from 0 to " + std::to_string(kMaxNames) + ")");
    }
    std::string surname = args.size() == 2 ? args[1] : std::string();
    RandomSource random = MakeClockSeededRandom();
    for (long long k = 0; k < count; ++k) {
        WriteOut(MakeName(surname, random));
        WriteOut("\n");
    }
    return 0;
}

} // namespace moban::cli
