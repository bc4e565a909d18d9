#pragma once
// Whole-character search in GBK text, the search of find and replace and of the page
// texts. Matching steps over the text a character at a time (a byte of 0x80 or more
// starts a two-byte character, a GB18030 four-byte character is stepped over whole),
// so an occurrence always begins and ends on character boundaries counted from where
// the scan starts. Ignoring case folds the ASCII letters A-Z and a-z of single-byte
// characters only: the trail byte of a double-byte character is never folded, so no
// other hanzi is ever matched.
#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "base/gbk.h"

namespace moban {

// The stepping of find and replace, which scans megabytes per search: a byte of 0x80 or
// more starts a two-byte character, or a GB18030 four-byte one when a digit follows it.
// Length of the character at i of the n bytes at s, never past the end.
inline std::size_t ScanCharLength(const unsigned char* s, std::size_t n, std::size_t i) {
    const unsigned char b = s[i];
    if (b < 0x80) return 1;
    const bool fourByte = b >= 0x81 && b <= 0xFE && i + 1 < n && s[i + 1] >= 0x30 && s[i + 1] <= 0x39;
    return std::min<std::size_t>(fourByte ? 4 : 2, n - i);
}
// From the character boundary `from`, stepping as ScanCharLength, the first character
// boundary at or after target.
std::size_t ScanBoundaryAtOrAfter(const unsigned char* s, std::size_t n, std::size_t from, std::size_t target);

inline unsigned char AsciiFold(unsigned char b) {
    return (b >= 'A' && b <= 'Z') ? static_cast<unsigned char>(b + 32) : b;
}

// Finds whole-character occurrences of one needle in one text. Candidates come from a
// plain byte search (over a case-folded copy when case is ignored, which finds a
// superset); each is then checked for sitting on character boundaries and, when
// case is ignored, for folding only the needle's single-byte letters.
class GbkScanner {
public:
    // Occurrences must end at or before `limit`.
    GbkScanner(GbkView text, GbkView needle, bool ignoreCase, std::size_t limit)
        : text_(text), s_(reinterpret_cast<const unsigned char*>(text.data())), needle_(needle), key_(needle) {
        const auto* q = reinterpret_cast<const unsigned char*>(needle.data());
        const std::size_t m = needle.size();
        bool anyFoldable = false;
        for (std::size_t i = 0; i < m; i += ScanCharLength(q, m, i)) {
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
    GbkScanner(const GbkScanner&) = delete;
    GbkScanner& operator=(const GbkScanner&) = delete;

    // The first occurrence starting at or after the character boundary `from`; npos if none.
    std::size_t Next(std::size_t from) const {
        std::size_t w = from;
        for (;;) {
            const std::size_t c = hay_.find(key_, w);
            if (c == GbkView::npos) return c;
            w = ScanBoundaryAtOrAfter(s_, text_.size(), w, c);
            if (w != c) continue; // the bytes began inside a character
            if (Verified(c)) return c;
            w += ScanCharLength(s_, text_.size(), c);
        }
    }

    // Whether an occurrence starts at the character boundary c.
    bool At(std::size_t c) const {
        return c + key_.size() <= hay_.size() && hay_.compare(c, key_.size(), key_) == 0 && Verified(c);
    }

    std::size_t CharLen(std::size_t i) const { return ScanCharLength(s_, text_.size(), i); }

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
        return ScanCharLength(s_, text_.size(), c + lastCharStart_) == m - lastCharStart_;
    }

    GbkView text_;
    const unsigned char* s_;
    GbkView needle_;
    GbkView hay_;
    GbkView key_;
    std::string folded_;
    std::string foldedKey_;
    std::vector<bool> foldable_;
    std::size_t lastCharStart_ = 0;
    bool ignoreCase_ = false;
};

// First occurrence of needle that starts at or after byte offset `from` (taken as a
// character boundary), scanning from there; GbkView::npos when none. An empty needle
// is never found.
std::size_t FindChars(GbkView text, GbkView needle, std::size_t from = 0, bool ignoreCase = false);

} // namespace moban
