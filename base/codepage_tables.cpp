#include "base/codepage_tables.h"

#include <memory>

namespace moban {

namespace {

std::unique_ptr<CodepageTables> BuildTables() {
    auto tables = std::make_unique<CodepageTables>();
    GbkString bytes;
    for (char32_t cp = 0; cp < 0x10000; ++cp) {
        tables->toGbk[cp] = 0;
        if (cp < 0x80 || (cp >= 0xD800 && cp <= 0xDFFF)) continue;
        const char16_t unit = static_cast<char16_t>(cp);
        bytes.clear();
        ReferenceUtf16ToGbk(std::u16string_view(&unit, 1), bytes);
        auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
        // A byte 0 could not be told from "ask the reference"; such a unit simply stays slow.
        if (bytes.size() == 1 && at(0) != 0) tables->toGbk[cp] = at(0);
        if (bytes.size() == 2 && at(0) != 0) tables->toGbk[cp] = static_cast<std::uint16_t>(at(0) << 8 | at(1));
    }
    std::u16string units;
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
        for (unsigned trail = kPairTrailFirst; trail < 0xFF; ++trail) {
            char16_t& entry = tables->toUtf16[(lead - 0x81) * kPairTrailCount + (trail - kPairTrailFirst)];
            entry = 0;
            // 0x7F is no trail byte: the lead byte stands alone before it.
            if (trail == 0x7F) continue;
            const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            units.clear();
            ReferenceGbkToUtf16(GbkView(pair, 2), units);
            if (units.size() == 1) entry = units[0];
        }
    }
    return tables;
}

} // namespace

const CodepageTables& GetCodepageTables() {
    static const std::unique_ptr<CodepageTables> tables = BuildTables();
    return *tables;
}

} // namespace moban
