#include "cards/scrambled_value.h"

#include <string>

#include "cards/card_codec.h"

namespace moban {

namespace {

GbkString PieceKey(GbkView key, std::size_t piece) {
    GbkString name(key);
    if (piece > 0) name += "_" + std::to_string(piece);
    return name;
}

} // namespace

GbkString ReadScrambled(const IniFile& ini, GbkView section, GbkView key) {
    GbkString text;
    for (std::size_t piece = 0;; ++piece) {
        GbkString part = CardCodec::Decode(ini.GetString(section, PieceKey(key, piece), ""));
        text += part;
        if (part.size() < kScrambledPieceBytes) return text;
    }
}

void WriteScrambled(IniFile& ini, GbkView section, GbkView key, GbkView text) {
    std::size_t piece = 0;
    std::size_t pos = 0;
    // A text that fills its last piece exactly still needs the empty piece that ends it;
    // the clearing loop below leaves that key empty or absent.
    do {
        GbkView part = text.substr(pos, kScrambledPieceBytes);
        ini.SetString(section, PieceKey(key, piece), CardCodec::Encode(part));
        pos += part.size();
        ++piece;
    } while (pos < text.size());
    for (;; ++piece) {
        GbkString stale = PieceKey(key, piece);
        if (ini.GetString(section, stale, "").empty()) break;
        ini.SetString(section, stale, "");
    }
}

} // namespace moban
