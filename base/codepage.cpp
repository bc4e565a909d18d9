/*
 * Converts text between GBK, with characters outside it in their GB18030 four-byte form, and
 * UTF-16 or UTF-8. The reference converters pass runs of ordinary characters to the platform
 * converter and write directly the characters handled here: four-byte forms, stray high bytes,
 * pairs our tables decode and code points our table encodes. Runs are also cut every 4096 units,
 * and a run the platform refuses is halved until each refused character stands alone. GbkToUtf8
 * and AppendGbkAsUtf8 add fast paths: all-ASCII text is copied, and two-byte pairs are looked up
 * in a table, with the reference decoder used only for the rest.
 */
#include "base/codepage.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "base/codepage_backend.h"
#include "base/codepage_tables.h"
#include "base/gb18030.h"

namespace moban {

namespace {

// Written for bytes or sequences that cannot be decoded.
constexpr char32_t kReplacement = 0xFFFD;
// Text goes to the platform in pieces of about this size, so a character it refuses only
// costs a search through its own piece.
constexpr std::size_t kChunk = 4096;

// All-ASCII text is the same bytes in GBK and UTF-8 and, widened, in UTF-16, which the fast paths
// below rely on.
bool IsAscii(std::string_view s) {
    for (char c : s) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

// Code points from U+10000 take a surrogate pair: 0x1F600 becomes D83D DE00.
void PutUtf16(char32_t cp, std::u16string& out) {
    if (cp >= 0x10000) {
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(cp));
    }
}

void PutGb18030(char32_t cp, GbkString& out) {
    char bytes[4];
    out.append(bytes, EncodeGb18030(cp, bytes));
}

// A run of ASCII and two-byte characters; the platform converts what it knows and the
// rest is narrowed down by halves to the single characters it refuses.
void DecodeRun(GbkView run, std::u16string& out) {
    // A run the platform converts whole costs one call; only refused runs are split.
    if (run.empty() || PlatformGbkToUtf16(run, out)) return;
    std::size_t first = CharLengthAt(run, 0);
    // A single character the platform refuses becomes U+FFFD.
    if (first == run.size()) {
        PutUtf16(kReplacement, out);
        return;
    }
    // Advances by whole characters until mid reaches half the run, so a two-byte character is
    // never cut: 'a' followed by one pair splits after the 'a'.
    std::size_t mid = first;
    while (mid < run.size() / 2)
        mid = NextCharPos(run, mid);
    // Splitting after the first character keeps both halves nonempty, so the recursion ends.
    if (mid >= run.size()) mid = first;
    DecodeRun(run.substr(0, mid), out);
    DecodeRun(run.substr(mid), out);
}

void EncodeRun(std::u16string_view run, GbkString& out) {
    if (run.empty() || PlatformUtf16ToGbk(run, out)) return;
    // A lone code unit the platform refuses is written in its GB18030 form. Runs arrive without
    // surrogates, since the caller writes those directly, so halving by code units never splits a
    // pair.
    if (run.size() == 1) {
        PutGb18030(run[0], out);
        return;
    }
    std::size_t mid = run.size() / 2;
    EncodeRun(run.substr(0, mid), out);
    EncodeRun(run.substr(mid), out);
}

// Decodes one UTF-8 sequence at pos and advances it; malformed or overlong sequences and
// encoded surrogates give U+FFFD for one byte.
char32_t NextUtf8(std::string_view s, std::size_t& pos) {
    unsigned char b = static_cast<unsigned char>(s[pos]);
    if (b < 0x80) {
        ++pos;
        return b;
    }
    // Sequence length from the lead byte: C2-DF two, E0-EF three, F0-F4 four; continuation bytes,
    // C0, C1 and F5 and up start nothing valid.
    std::size_t len = b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xC2 && b <= 0xDF ? 2 : 0;
    // Only the bad lead byte is skipped, so the bytes after a truncated sequence are scanned again
    // on their own.
    if (len == 0 || pos + len > s.size()) {
        ++pos;
        return kReplacement;
    }
    // 0x7F >> len keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
    // four.
    char32_t cp = b & (0x7F >> len);
    for (std::size_t i = 1; i < len; ++i) {
        unsigned char c = static_cast<unsigned char>(s[pos + i]);
        if ((c & 0xC0) != 0x80) {
            ++pos;
            return kReplacement;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    // kMin rejects overlong forms: E0 80 80 decodes to 0, below the 0x800 a three-byte form needs.
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return kReplacement;
    }
    pos += len;
    return cp;
}

} // namespace

void ReferenceGbkToUtf16(GbkView gbk, std::u16string& out) {
    std::size_t runStart = 0;
    auto flush = [&](std::size_t end) {
        DecodeRun(gbk.substr(runStart, end - runStart), out);
        runStart = end;
    };
    // Characters the platform can take extend the current run; any other character flushes the run
    // so far, is written directly, and the run restarts after it.
    for (std::size_t pos = 0; pos < gbk.size();) {
        std::size_t len = CharLengthAt(gbk, pos);
        unsigned char b = static_cast<unsigned char>(gbk[pos]);
        char32_t extra = len == 2 ? DecodeExtraPair(b, static_cast<unsigned char>(gbk[pos + 1])) : 0;
        if (len == 4 || (len == 1 && b >= 0x80) || extra != 0) {
            flush(pos);
            if (extra != 0) {
                PutUtf16(extra, out);
            } else if (len == 4) {
                PutUtf16(DecodeFourByte(reinterpret_cast<const unsigned char*>(gbk.data() + pos)), out);
            } else {
                // 0x80 is the euro sign in code page 936 on every platform; 0xFF and a lead
                // byte without its trail byte are malformed.
                PutUtf16(b == 0x80 ? 0x20AC : kReplacement, out);
            }
            runStart = pos + len;
        } else if (pos - runStart >= kChunk) {
            flush(pos);
        }
        pos += len;
    }
    flush(gbk.size());
}

void ReferenceUtf16ToGbk(std::u16string_view utf16, GbkString& out) {
    std::size_t runStart = 0;
    auto flush = [&](std::size_t end) {
        EncodeRun(utf16.substr(runStart, end - runStart), out);
        runStart = end;
    };
    for (std::size_t pos = 0; pos < utf16.size();) {
        char16_t u = utf16[pos];
        char32_t cp = u;
        std::size_t len = 1;
        // A high surrogate followed by a low one is one code point, D83D DE00 giving 0x1F600; an
        // unmatched surrogate stays as it is and is caught by the test below.
        if (u >= 0xD800 && u <= 0xDBFF && pos + 1 < utf16.size() && utf16[pos + 1] >= 0xDC00 &&
            utf16[pos + 1] <= 0xDFFF) {
            cp = 0x10000 + ((u - 0xD800) << 10) + (utf16[pos + 1] - 0xDC00);
            len = 2;
        }
        // Surrogates on their own are not characters: EncodeGb18030 writes them as U+FFFD.
        if (cp >= 0x10000 || (cp >= 0xD800 && cp <= 0xDFFF) || EncodedByOurTable(cp)) {
            flush(pos);
            PutGb18030(cp, out);
            runStart = pos + len;
        } else if (pos - runStart >= kChunk) {
            flush(pos);
        }
        pos += len;
    }
    flush(utf16.size());
}

std::u16string GbkToUtf16(GbkView gbk) {
    std::u16string out;
    // ASCII bytes widen one to one into code units.
    if (IsAscii(gbk)) {
        out.assign(gbk.begin(), gbk.end());
        return out;
    }
    AppendGbkAsUtf16(gbk, out);
    return out;
}

GbkString Utf16ToGbk(std::u16string_view utf16) {
    GbkString out;
    AppendUtf16AsGbk(utf16.data(), utf16.size(), out);
    return out;
}

std::string GbkToUtf8(GbkView gbk) {
    if (IsAscii(gbk)) return std::string(gbk);
    std::string out;
    AppendGbkAsUtf8(gbk, out);
    return out;
}

void AppendGbkAsUtf8(GbkView gbk, std::string& out, bool xml) {
    // What an ASCII byte becomes: 0 itself, 1 left out, else the entity's index + 2.
    static constexpr const char* kEntities[] = {"&amp;", "&lt;", "&gt;", "&quot;"};
    // Built at compile time: control bytes below 0x20 other than tab get 1, the four escaped
    // characters 2 to 5, and everything else 0.
    static constexpr auto kAsciiClass = [] {
        std::array<unsigned char, 0x80> c{};
        for (unsigned b = 0; b < 0x20; ++b)
            c[b] = b == '\t' ? 0 : 1;
        c['&'] = 2;
        c['<'] = 3;
        c['>'] = 4;
        c['"'] = 5;
        return c;
    }();
    const char16_t* table = GetCodepageTables().toUtf16;
    const auto* in = reinterpret_cast<const unsigned char*>(gbk.data());
    const std::size_t n = gbk.size();
    // Written through a pointer into room kept for the table path's longest form (three bytes
    // for two) plus a spare word; everything longer makes its own room. A whole book goes
    // through here on export.
    std::size_t at = out.size();
    // Keeps room for the rest of the input at three output bytes per two input bytes, one for an
    // odd byte, plus extra and 8 spare: with 10 bytes left it needs at + 15 + 8. The returned
    // pointer must replace o after each call because resize may move the string.
    auto room = [&](std::size_t pos, std::size_t extra) {
        const std::size_t need = at + extra + (n - pos) / 2 * 3 + (n - pos) % 2 + 8;
        if (need > out.size()) out.resize(need); // the string's own growth keeps appends cheap
        return reinterpret_cast<unsigned char*>(out.data());
    };
    unsigned char* o = room(0, 0);
    // Writes without bounds checks because room is made beforehand; a table character is at most
    // three bytes, within the per-pair reserve.
    auto putUtf8 = [&](char32_t cp) {
        if (cp < 0x80) {
            o[at++] = static_cast<unsigned char>(cp);
        } else if (cp < 0x800) {
            o[at++] = static_cast<unsigned char>(0xC0 | (cp >> 6));
            o[at++] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            o[at++] = static_cast<unsigned char>(0xE0 | (cp >> 12));
            o[at++] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
            o[at++] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        } else {
            o[at++] = static_cast<unsigned char>(0xF0 | (cp >> 18));
            o[at++] = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
            o[at++] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
            o[at++] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        }
    };
    std::u16string slow;
    for (std::size_t pos = 0; pos < n;) {
        const unsigned char b = in[pos];
        if (b < 0x80) {
            // Outside XML mode every ASCII byte is copied as it is.
            const unsigned char cls = xml ? kAsciiClass[b] : 0;
            if (cls == 0) {
                o[at++] = b;
            } else if (cls > 1) {
                const std::string_view entity = kEntities[cls - 2];
                // An entity is longer than the byte it replaces, so room is made before it is
                // copied.
                o = room(pos + 1, entity.size());
                std::memcpy(o + at, entity.data(), entity.size());
                at += entity.size();
            }
            ++pos;
            continue;
        }
        // Lead bytes 0x81-0xFE with a trail byte in the table's range are looked up directly; an
        // entry of 0 means the pair is not in the table and falls to the slow path.
        if (b >= 0x81 && b <= 0xFE && pos + 1 < n && in[pos + 1] >= kPairTrailFirst && in[pos + 1] != 0xFF) {
            const char16_t u = table[(b - 0x81) * kPairTrailCount + (in[pos + 1] - kPairTrailFirst)];
            if (u != 0) {
                putUtf8(u);
                pos += 2;
                continue;
            }
        }
        // One character goes through the reference decoder, which covers four-byte forms,
        // malformed bytes and pairs missing from the table.
        const std::size_t len = CharLengthAt(gbk, pos);
        slow.clear();
        ReferenceGbkToUtf16(gbk.substr(pos, len), slow);
        pos += len;
        // Four bytes per code unit is more than any UTF-8 form needs.
        o = room(pos, slow.size() * 4);
        for (std::size_t i = 0; i < slow.size(); ++i) {
            char32_t cp = slow[i];
            // The reference output is UTF-16, so pairs are rejoined and a lone surrogate becomes
            // U+FFFD before UTF-8 encoding.
            if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < slow.size() && slow[i + 1] >= 0xDC00 && slow[i + 1] <= 0xDFFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (slow[i + 1] - 0xDC00);
                ++i;
            } else if (cp >= 0xD800 && cp <= 0xDFFF) {
                cp = kReplacement;
            }
            // XML does not allow U+FFFE and U+FFFF, so they are dropped.
            if (xml && (cp == 0xFFFE || cp == 0xFFFF)) continue;
            putUtf8(cp);
        }
    }
    // Trims the spare room reserved ahead.
    out.resize(at);
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    // Each UTF-8 byte yields at most one code unit, so this is an upper bound.
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();)
        PutUtf16(NextUtf8(utf8, pos), out);
    return out;
}

GbkString Utf8ToGbk(std::string_view utf8) {
    // All-ASCII text is already valid GBK, so it is copied without conversion.
    if (IsAscii(utf8)) return GbkString(utf8);
    return Utf16ToGbk(Utf8ToUtf16(utf8));
}

} // namespace moban
