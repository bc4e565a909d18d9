#include "base/gbk.h"

namespace moban {

namespace {
bool IsTrailByte(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFE); }
bool IsFourByteSecond(unsigned char b) { return b >= 0x30 && b <= 0x39; }
} // namespace

std::size_t CharLengthAt(GbkView text, std::size_t pos) {
    if (pos >= text.size()) return 0;
    auto at = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    if (!IsLeadByte(at(pos)) || pos + 1 >= text.size()) return 1;
    if (IsFourByteSecond(at(pos + 1))) {
        // A lead byte before a digit is only a character when the whole four-byte form is there;
        // otherwise the lead byte stands alone so the digit is still seen as a digit.
        if (pos + 3 < text.size() && IsLeadByte(at(pos + 2)) && IsFourByteSecond(at(pos + 3))) return 4;
        return 1;
    }
    return IsTrailByte(at(pos + 1)) ? 2 : 1;
}

std::size_t FindByteChar(GbkView text, char c, std::size_t pos) {
    // pos is taken to be a character boundary, as every caller's positions are.
    while (pos < text.size()) {
        std::size_t len = CharLengthAt(text, pos);
        if (len == 1 && text[pos] == c) return pos;
        pos += len;
    }
    return GbkView::npos;
}

std::size_t FindLastByteChar(GbkView text, char c) {
    std::size_t found = GbkView::npos;
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t len = CharLengthAt(text, pos);
        if (len == 1 && text[pos] == c) found = pos;
        pos += len;
    }
    return found;
}

GbkString AsciiLower(GbkView text) {
    GbkString out(text);
    for (std::size_t pos = 0; pos < out.size();) {
        std::size_t len = CharLengthAt(out, pos);
        if (len == 1 && out[pos] >= 'A' && out[pos] <= 'Z') out[pos] = static_cast<char>(out[pos] - 'A' + 'a');
        pos += len;
    }
    return out;
}

} // namespace moban
