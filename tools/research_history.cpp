/*
 * Keeps the research window's address history and builds its fixed status and clock strings as GBK
 * text.
 */
#include "tools/research_history.h"

#include <string>
#include <unordered_set>

#include "base/codepage.h"

namespace moban {

GbkString HistoryFirstItem() { return Gbk("历史记录"); }

std::vector<GbkString> InitialHistory() { return {HistoryFirstItem()}; }

void AddToHistory(std::vector<GbkString>& items, GbkView address) {
    items.emplace_back(address);
    // The set holds views into items and is scoped so it is gone before any item is moved. Each
    // keep flag is true only for the first item with that value.
    std::vector<bool> keep(items.size());
    {
        std::unordered_set<GbkView> seen;
        for (std::size_t k = 0; k < items.size(); ++k)
            keep[k] = seen.insert(items[k]).second;
    }
    // This is a stable compaction: appending "a" to {历史记录, a, b} gives {历史记录, a, b, a}, which
    // shrinks back to {历史记录, a, b}.
    std::size_t out = 0;
    for (std::size_t k = 0; k < items.size(); ++k) {
        if (!keep[k]) continue;
        if (out != k) items[out] = std::move(items[k]);
        ++out;
    }
    items.resize(out);
}

GbkString StatusLoading() { return Gbk("正在载入中！"); }

GbkString StatusLoaded() { return Gbk("载入完毕！"); }

GbkString ClockText(const LocalTime& t) {
    auto part = [](int number, const char* unit) { return std::to_string(number) + unit; };
    std::string text = part(t.year, "年") + part(t.month, "月") + part(t.day, "日");
    // Units are shown down to the last nonzero one, so 9:00:03 gives 9时0分3秒.
    if (t.second != 0) {
        text += part(t.hour, "时") + part(t.minute, "分") + part(t.second, "秒");
    } else if (t.minute != 0) {
        text += part(t.hour, "时") + part(t.minute, "分");
    } else if (t.hour != 0) {
        text += part(t.hour, "时");
    }
    return Gbk(text);
}

} // namespace moban
