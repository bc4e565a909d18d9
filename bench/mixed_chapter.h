#pragma once
// A chapter as an author writes it, for the benchmarks: paragraphs of common hanzi, a
// full-width punctuation mark every dozen characters, now and then an ASCII word,
// full-width indents, CR LF ends. About gbkBytes long in its GBK form, as the file on disk.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace moban::bench {

inline std::u16string MixedChapterUtf16(std::size_t gbkBytes, unsigned seed) {
    const std::u16string_view punctuation = u"，。！？“”、：…";
    const std::u16string_view words[] = {u"OK", u"2024", u"iPhone", u"VIP", u"3", u"Boss"};
    std::uint32_t state = seed;
    auto next = [&state](std::uint32_t range) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % range;
    };
    std::u16string text;
    std::size_t bytes = 0;
    while (bytes < gbkBytes) {
        text += u"　　";
        bytes += 4;
        for (std::uint32_t chars = 100 + next(300); chars > 0 && bytes < gbkBytes; --chars) {
            const std::uint32_t roll = next(100);
            if (roll < 8) {
                text += punctuation[next(static_cast<std::uint32_t>(punctuation.size()))];
                bytes += 2;
            } else if (roll < 10) {
                const std::u16string_view word = words[next(6)];
                text += word;
                bytes += word.size();
            } else {
                text += static_cast<char16_t>(0x4E00 + next(0x9FA5 - 0x4E00 + 1));
                bytes += 2;
            }
        }
        text += u"\r\n";
        bytes += 2;
    }
    return text;
}

} // namespace moban::bench
