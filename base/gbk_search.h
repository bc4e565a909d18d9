#pragma once
// Whole-character search in GBK text, the search of find and replace and of the page
// texts. Matching steps over the text a character at a time by the code page's own
// boundaries (those of CharLengthAt: a lead byte 0x81-0xFE with its trail byte, a
// GB18030 four-byte character whole, the euro sign 0x80 and 0xFF alone), so an
// occurrence always begins and ends on character boundaries counted from where the
// scan starts. Ignoring case folds the ASCII letters A-Z and a-z of single-byte
// characters only: the trail byte of a double-byte character is never folded, so no
// other hanzi is ever matched.
#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "base/gbk.h"

namespace moban {

// The stepping of find and replace, which scans megabytes per search: CharLengthAt over
// raw bytes, inline. It must agree with CharLengthAt byte for byte: the edit box's text
// is converted by those boundaries, and "€" (0x80) taken as a lead byte would shift
// every character after it by one byte.
// Length of the character at i of the n bytes at s, never past the end.
inline std::size_t ScanCharLength(const unsigned char* s, std::size_t n, std::size_t i) {
    const unsigned char b = s[i];
    if (b < 0x81 || b == 0xFF || i + 1 >= n) return 1;
    const unsigned char t = s[i + 1];
    if (t >= 0x30 && t <= 0x39) {
        // A four-byte form only when it is all there; otherwise the lead byte stands alone.
        const bool whole = i + 3 < n && s[i + 2] >= 0x81 && s[i + 2] <= 0xFE && s[i + 3] >= 0x30 && s[i + 3] <= 0x39;
        return whole ? 4 : 1;
    }
    return t >= 0x40 && t != 0x7F && t != 0xFF ? 2 : 1;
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
            if (i + 3 < m) tailStart_ = i + ScanCharLength(q, m, i);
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
        // The needle's characters before tailStart_ were decided by its own bytes, so they
        // line up in the text too; the last few may be decided by bytes after the needle
        // (a lone lead byte, the start of a four-byte form), so the text is stepped there.
        const std::size_t end = c + m;
        std::size_t at = c + tailStart_;
        while (at < end)
            at += ScanCharLength(s_, text_.size(), at);
        return at == end;
    }

    GbkView text_;
    const unsigned char* s_;
    GbkView needle_;
    GbkView hay_;
    GbkView key_;
    std::string folded_;
    std::string foldedKey_;
    std::vector<bool> foldable_;
    // The first of the needle's character boundaries whose character a look three bytes
    // ahead (the most ScanCharLength takes) could carry past the needle's end.
    std::size_t tailStart_ = 0;
    bool ignoreCase_ = false;
};

// First occurrence of needle that starts at or after byte offset `from` (taken as a
// character boundary), scanning from there; GbkView::npos when none. An empty needle
// is never found.
std::size_t FindChars(GbkView text, GbkView needle, std::size_t from = 0, bool ignoreCase = false);

} // namespace moban
