#include "tools/find_replace.h"

#include <algorithm>
#include <bit>
#include <string>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define MOBAN_HAVE_SSE2 1
#endif

namespace moban {
namespace {

using Bytes = const unsigned char*;

// Length of the character at i, never past the end.
inline std::size_t CharLenAt(Bytes s, std::size_t n, std::size_t i) {
    const unsigned char b = s[i];
    if (b < 0x80) return 1;
    const bool fourByte = b >= 0x81 && b <= 0xFE && i + 1 < n && s[i + 1] >= 0x30 && s[i + 1] <= 0x39;
    return std::min<std::size_t>(fourByte ? 4 : 2, n - i);
}

// From the character boundary w, the first character boundary at or after target.
// Long stretches of plain hanzi or plain ASCII are skipped sixteen bytes at a time: a
// run of high bytes that starts on a boundary is all two-byte characters, since a
// four-byte character needs a second byte below 0x80.
std::size_t AdvanceTo(Bytes s, std::size_t n, std::size_t w, std::size_t target) {
#ifdef MOBAN_HAVE_SSE2
    while (target > w && target - w >= 16) {
        const auto high =
            static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + w))));
        if (high == 0 || high == 0xFFFF) {
            w += 16;
        } else if ((high & 1) == 0) {
            w += static_cast<unsigned>(std::countr_zero(high));
        } else {
            const auto run = static_cast<unsigned>(std::countr_zero(~high));
            w += run / 2 * 2;
            w += CharLenAt(s, n, w);
        }
    }
#endif
    while (w < target)
        w += CharLenAt(s, n, w);
    return w;
}

inline unsigned char AsciiFold(unsigned char b) {
    return (b >= 'A' && b <= 'Z') ? static_cast<unsigned char>(b + 32) : b;
}

// Finds whole-character occurrences of one needle in one text. Candidates come from a
// plain byte search (over a case-folded copy when case is ignored, which finds a
// superset); each is then checked for sitting on character boundaries and, when
// case is ignored, for folding only the needle's single-byte letters.
class Scanner {
public:
    // Occurrences must end at or before `limit`.
    Scanner(GbkView text, GbkView needle, bool ignoreCase, std::size_t limit)
        : text_(text), s_(reinterpret_cast<Bytes>(text.data())), needle_(needle), key_(needle) {
        const auto* q = reinterpret_cast<Bytes>(needle.data());
        const std::size_t m = needle.size();
        bool anyFoldable = false;
        for (std::size_t i = 0; i < m; i += CharLenAt(q, m, i)) {
            lastCharStart_ = i;
            const bool letter = (q[i] >= 'A' && q[i] <= 'Z') || (q[i] >= 'a' && q[i] <= 'z');
            if (letter) {
                if (foldable_.empty()) foldable_.assign(m, false);
                foldable_[i] = true;
                anyFoldable = true;
            }
        }
        ignoreCase_ = ignoreCase && anyFoldable;
        if (ignoreCase_) {
            folded_.resize(limit);
            std::transform(s_, s_ + limit, folded_.begin(), [](unsigned char b) { return char(AsciiFold(b)); });
            foldedKey_.resize(m);
            std::transform(q, q + m, foldedKey_.begin(), [](unsigned char b) { return char(AsciiFold(b)); });
            hay_ = folded_;
            key_ = foldedKey_;
        } else {
            hay_ = text.substr(0, limit);
        }
    }
    Scanner(const Scanner&) = delete;
    Scanner& operator=(const Scanner&) = delete;

    // The first occurrence starting at or after the character boundary `from`; npos if none.
    std::size_t Next(std::size_t from) const {
        std::size_t w = from;
        for (;;) {
            const std::size_t c = hay_.find(key_, w);
            if (c == GbkView::npos) return c;
            w = AdvanceTo(s_, text_.size(), w, c);
            if (w != c) continue; // the bytes began inside a character
            if (Verified(c)) return c;
            w += CharLenAt(s_, text_.size(), c);
        }
    }

    // Whether an occurrence starts at the character boundary c.
    bool At(std::size_t c) const {
        return c + key_.size() <= hay_.size() && hay_.compare(c, key_.size(), key_) == 0 && Verified(c);
    }

    std::size_t CharLen(std::size_t i) const { return CharLenAt(s_, text_.size(), i); }

private:
    // c is a boundary and the byte search matched there.
    bool Verified(std::size_t c) const {
        const std::size_t m = needle_.size();
        if (ignoreCase_) {
            for (std::size_t i = 0; i < m; ++i) {
                if (text_[c + i] != needle_[i] && !foldable_[i]) return false;
            }
        }
        // Matched characters line up with the needle's own, so only its last one can
        // differ: a needle ending in a lone lead byte must not take half a character.
        return CharLenAt(s_, text_.size(), c + lastCharStart_) == m - lastCharStart_;
    }

    GbkView text_;
    Bytes s_;
    GbkView needle_;
    GbkView hay_;
    GbkView key_;
    std::string folded_;
    std::string foldedKey_;
    std::vector<bool> foldable_;
    std::size_t lastCharStart_ = 0;
    bool ignoreCase_ = false;
};

} // namespace

std::size_t FindChars(GbkView text, GbkView needle, std::size_t from, bool ignoreCase) {
    if (needle.empty() || from >= text.size()) return GbkView::npos;
    return Scanner(text, needle, ignoreCase, text.size()).Next(from);
}

std::optional<std::size_t> FindNext(GbkView text, std::size_t selStart, std::size_t selLength, GbkView needle,
                                    bool downward, bool ignoreCase) {
    if (needle.empty()) return std::nullopt;
    std::size_t found = GbkView::npos;
    if (downward) {
        if (selStart >= text.size() || selLength >= text.size() - selStart) return std::nullopt;
        found = Scanner(text, needle, ignoreCase, text.size()).Next(selStart + selLength);
    } else {
        const Scanner scanner(text, needle, ignoreCase, std::min(selStart, text.size()));
        for (std::size_t c = scanner.Next(0); c != GbkView::npos; c = scanner.Next(c + scanner.CharLen(c))) {
            found = c;
        }
    }
    if (found == GbkView::npos) return std::nullopt;
    return found + 1;
}

GbkString ReplaceAt(GbkView text, std::size_t position, std::size_t length, GbkView replacement) {
    if (position == 0 || position > text.size()) return GbkString(text);
    const std::size_t start = position - 1;
    const std::size_t removed = std::min(length, text.size() - start);
    GbkString out;
    out.reserve(text.size() - removed + replacement.size());
    out.append(text.substr(0, start)).append(replacement).append(text.substr(start + removed));
    return out;
}

std::optional<GbkString> ReplaceFound(GbkView text, std::optional<std::size_t> remembered, GbkView needle,
                                      GbkView replacement, bool ignoreCase) {
    if (!remembered || *remembered == 0 || *remembered > text.size() || needle.empty()) return std::nullopt;
    const std::size_t start = *remembered - 1;
    if (AdvanceTo(reinterpret_cast<Bytes>(text.data()), text.size(), 0, start) != start) return std::nullopt;
    if (!Scanner(text, needle, ignoreCase, text.size()).At(start)) return std::nullopt;
    return ReplaceAt(text, *remembered, needle.size(), replacement);
}

GbkString ReplaceAll(GbkView text, GbkView needle, GbkView replacement, bool ignoreCase) {
    std::size_t unused = 0;
    return ReplaceAll(text, needle, replacement, ignoreCase, unused);
}

GbkString ReplaceAll(GbkView text, GbkView needle, GbkView replacement, bool ignoreCase, std::size_t& position) {
    if (needle.empty()) return GbkString(text);
    const Scanner scanner(text, needle, ignoreCase, text.size());
    const std::size_t original = position;
    GbkString out;
    std::size_t copied = 0;
    for (std::size_t c = scanner.Next(0); c != GbkView::npos; c = scanner.Next(copied)) {
        if (out.empty()) out.reserve(text.size());
        out.append(text.substr(copied, c - copied));
        if (original >= copied && original <= c) position = out.size() - (c - original);
        out.append(replacement);
        copied = c + needle.size();
        if (original > c && original < copied) position = out.size();
    }
    if (original >= copied) position = out.size() + (std::min(original, text.size()) - copied);
    out.append(text.substr(copied));
    return out;
}

} // namespace moban
