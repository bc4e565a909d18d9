#include "versions/line_diff.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace moban {

namespace {

enum class Op : std::uint8_t { Equal, Delete, Insert };

void Append(std::vector<Op>& ops, Op op, std::size_t count) { ops.insert(ops.end(), count, op); }

// One pass of Myers' algorithm from the start of a and b. It goes until the end of both or
// until maxEdits edits or the budget are spent; then it stops at the point furthest along
// the texts that it reached, so the caller can go on from there. Appends the edits that
// lead to that point and returns it.
struct Reach {
    std::size_t x = 0;
    std::size_t y = 0;
    bool done = false; // reached the end of both
};

Reach MyersPass(const std::uint32_t* a, std::ptrdiff_t n, const std::uint32_t* b, std::ptrdiff_t m,
                std::ptrdiff_t maxEdits, std::uint64_t& budget, std::vector<Op>& ops) {
    const std::ptrdiff_t offset = maxEdits + 1;
    std::vector<std::int32_t> v(static_cast<std::size_t>(2 * maxEdits + 3), 0);
    // v before round d, for k in [-d, d], at d*d: what the way back needs.
    std::vector<std::int32_t> trace;
    // Reserved whole: growing it would copy it again and again, while reserved pages cost
    // nothing until a round writes them.
    trace.reserve(static_cast<std::size_t>((maxEdits + 1) * (maxEdits + 1)));
    std::uint64_t work = 0;
    std::ptrdiff_t lastD = 0;
    std::ptrdiff_t endK = 0;
    bool done = false;
    for (std::ptrdiff_t d = 0; d <= maxEdits; ++d) {
        trace.insert(trace.end(), v.begin() + (offset - d), v.begin() + (offset + d + 1));
        for (std::ptrdiff_t k = -d; k <= d; k += 2) {
            std::ptrdiff_t x = (k == -d || (k != d && v[offset + k - 1] < v[offset + k + 1])) ? v[offset + k + 1]
                                                                                              : v[offset + k - 1] + 1;
            std::ptrdiff_t y = x - k;
            const std::ptrdiff_t from = x;
            while (x < n && y < m && a[x] == b[y]) {
                ++x;
                ++y;
            }
            work += 1 + static_cast<std::uint64_t>(x - from);
            v[offset + k] = static_cast<std::int32_t>(x);
            if (x >= n && y >= m) {
                done = true;
                endK = k;
                break;
            }
        }
        lastD = d;
        if (done || work >= budget) break;
    }
    budget = work >= budget ? 0 : budget - work;
    if (!done) {
        // The furthest point the last round reached.
        std::ptrdiff_t best = -1;
        for (std::ptrdiff_t k = -lastD; k <= lastD; k += 2) {
            const std::ptrdiff_t x = v[offset + k], y = x - k;
            if (x <= n && y <= m && y >= 0 && x + y > best) {
                best = x + y;
                endK = k;
            }
        }
    }
    // The way back, from the end point to the start, one edit a round.
    std::vector<Op> back;
    std::ptrdiff_t x = v[offset + endK];
    std::ptrdiff_t y = x - endK;
    const Reach reach{static_cast<std::size_t>(x), static_cast<std::size_t>(y), done};
    for (std::ptrdiff_t d = lastD; d > 0; --d) {
        const std::int32_t* prev = trace.data() + d * d + d; // v before round d, indexed by k
        const std::ptrdiff_t k = x - y;
        const std::ptrdiff_t prevK = (k == -d || (k != d && prev[k - 1] < prev[k + 1])) ? k + 1 : k - 1;
        const std::ptrdiff_t prevX = prev[prevK];
        const std::ptrdiff_t prevY = prevX - prevK;
        while (x > prevX && y > prevY) {
            back.push_back(Op::Equal);
            --x;
            --y;
        }
        back.push_back(x == prevX ? Op::Insert : Op::Delete);
        x = prevX;
        y = prevY;
    }
    Append(back, Op::Equal, static_cast<std::size_t>(x)); // the first snake
    ops.insert(ops.end(), back.rbegin(), back.rend());
    return reach;
}

// The edits that turn a into b: Myers' shortest script where the budget allows, and past
// the budget the rest removed and added whole (coarse). Past maxEdits, lines go on with
// further passes from the furthest point reached; characters are marked whole instead,
// since two lines that differ that much are better read as rewritten.
enum class PastMaxEdits { GoOn, WholeRest };
std::vector<Op> Diff(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b, std::uint64_t& budget,
                     std::size_t maxEdits, PastMaxEdits past, bool& coarse) {
    std::vector<Op> ops;
    ops.reserve(a.size() + b.size());
    std::size_t n = a.size(), m = b.size();
    std::size_t x = 0, y = 0;
    while (x < n && y < m && a[x] == b[y]) {
        ++x;
        ++y;
    }
    Append(ops, Op::Equal, x);
    std::size_t suffix = 0;
    while (suffix < n - x && suffix < m - y && a[n - 1 - suffix] == b[m - 1 - suffix])
        ++suffix;
    n -= suffix;
    m -= suffix;
    while (x < n || y < m) {
        if (x == n || y == m || budget == 0) {
            if (budget == 0 && x < n && y < m) coarse = true;
            Append(ops, Op::Delete, n - x);
            Append(ops, Op::Insert, m - y);
            break;
        }
        const auto rest = static_cast<std::ptrdiff_t>((n - x) + (m - y));
        const std::size_t before = ops.size();
        const Reach r = MyersPass(
            a.data() + x, static_cast<std::ptrdiff_t>(n - x), b.data() + y, static_cast<std::ptrdiff_t>(m - y),
            std::min(rest, static_cast<std::ptrdiff_t>(std::max<std::size_t>(maxEdits, 1))), budget, ops);
        if (!r.done && past == PastMaxEdits::WholeRest) {
            ops.resize(before);
            Append(ops, Op::Delete, n - x);
            Append(ops, Op::Insert, m - y);
            break;
        }
        x += r.x;
        y += r.y;
    }
    Append(ops, Op::Equal, suffix);
    return ops;
}

struct Line {
    std::size_t start;
    std::size_t length;
};

std::vector<Line> SplitLines(GbkView text) {
    std::vector<Line> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        // LF never appears inside a GBK or GB18030 character: a byte search is safe.
        std::size_t end = text.find('\n', start);
        const std::size_t next = end == GbkView::npos ? text.size() : end + 1;
        if (end == GbkView::npos) end = text.size();
        std::size_t length = end - start;
        if (length > 0 && text[end - 1] == '\r' && end < text.size()) --length;
        lines.push_back({start, length});
        start = next;
    }
    return lines;
}

// Each distinct line gets a number, the same in both texts.
void NumberLines(GbkView oldText, const std::vector<Line>& oldLines, GbkView newText, const std::vector<Line>& newLines,
                 std::vector<std::uint32_t>& a, std::vector<std::uint32_t>& b) {
    std::unordered_map<std::string_view, std::uint32_t> numbers;
    numbers.reserve(oldLines.size() + newLines.size());
    auto number = [&numbers](GbkView line) {
        return numbers.emplace(line, static_cast<std::uint32_t>(numbers.size())).first->second;
    };
    a.reserve(oldLines.size());
    for (const Line& l : oldLines)
        a.push_back(number(oldText.substr(l.start, l.length)));
    b.reserve(newLines.size());
    for (const Line& l : newLines)
        b.push_back(number(newText.substr(l.start, l.length)));
}

// The characters of a line as numbers (their bytes packed: a one-byte character is below
// 0x100, a two-byte one at least 0x8100, a four-byte one at least 0x81000000), with the
// byte position of each and of the end.
void SplitChars(GbkView line, std::vector<std::uint32_t>& codes, std::vector<std::size_t>& starts) {
    codes.clear();
    starts.clear();
    for (std::size_t pos = 0; pos < line.size();) {
        const std::size_t next = NextCharPos(line, pos);
        std::uint32_t code = 0;
        for (std::size_t i = pos; i < next; ++i)
            code = (code << 8) | static_cast<unsigned char>(line[i]);
        codes.push_back(code);
        starts.push_back(pos);
        pos = next;
    }
    starts.push_back(line.size());
}

void AddSpan(std::vector<ByteSpan>& spans, std::size_t start, std::size_t end) {
    if (!spans.empty() && spans.back().start + spans.back().length == start) spans.back().length += end - start;
    else spans.push_back({start, end - start});
}

} // namespace

CharDiff DiffChars(GbkView oldLine, GbkView newLine, std::uint64_t& budget, std::size_t maxEdits) {
    std::vector<std::uint32_t> a, b;
    std::vector<std::size_t> aStarts, bStarts;
    SplitChars(oldLine, a, aStarts);
    SplitChars(newLine, b, bStarts);
    bool coarse = false;
    // Lines that share less than a quarter of their characters are marked whole between
    // their common start and end: scattered marks would be noise, and cost the most.
    const std::size_t mostEdits = std::min(maxEdits, (a.size() + b.size()) / 2 + 1);
    const std::vector<Op> ops = Diff(a, b, budget, mostEdits, PastMaxEdits::WholeRest, coarse);
    CharDiff result;
    std::size_t i = 0, j = 0;
    for (Op op : ops) {
        switch (op) {
        case Op::Equal:
            ++i;
            ++j;
            break;
        case Op::Delete:
            AddSpan(result.oldChanged, aStarts[i], aStarts[i + 1]);
            ++i;
            break;
        case Op::Insert:
            AddSpan(result.newChanged, bStarts[j], bStarts[j + 1]);
            ++j;
            break;
        }
    }
    return result;
}

LineDiff DiffLines(GbkView oldText, GbkView newText, const DiffLimits& limits) {
    const std::vector<Line> oldLines = SplitLines(oldText);
    const std::vector<Line> newLines = SplitLines(newText);
    std::vector<std::uint32_t> a, b;
    NumberLines(oldText, oldLines, newText, newLines, a, b);
    LineDiff diff;
    std::uint64_t lineBudget = limits.lineBudget;
    const std::vector<Op> ops = Diff(a, b, lineBudget, limits.maxEdits, PastMaxEdits::GoOn, diff.coarse);

    std::uint64_t charBudget = limits.charBudget;
    diff.lines.reserve(ops.size());
    std::size_t i = 0, j = 0;
    for (std::size_t at = 0; at < ops.size();) {
        if (ops[at] == Op::Equal) {
            diff.lines.push_back({DiffLineKind::Same, i, j, {newLines[j].start, newLines[j].length}});
            ++i, ++j, ++at;
            continue;
        }
        // A block of changes reads best as its removed lines, then the added ones; the
        // lines of both sides are paired in order for their marks.
        std::size_t removed = 0, added = 0;
        for (; at < ops.size() && ops[at] != Op::Equal; ++at)
            (ops[at] == Op::Delete ? removed : added)++;
        const std::size_t firstRemoved = diff.lines.size();
        for (std::size_t r = 0; r < removed; ++r)
            diff.lines.push_back({DiffLineKind::Removed, i + r, j, {oldLines[i + r].start, oldLines[i + r].length}});
        const std::size_t firstAdded = diff.lines.size();
        for (std::size_t s = 0; s < added; ++s)
            diff.lines.push_back({DiffLineKind::Added, i, j + s, {newLines[j + s].start, newLines[j + s].length}});
        for (std::size_t p = 0; p < std::min(removed, added); ++p) {
            DiffLine& was = diff.lines[firstRemoved + p];
            DiffLine& now = diff.lines[firstAdded + p];
            CharDiff marks = DiffChars(DiffLineText(was, oldText, newText), DiffLineText(now, oldText, newText),
                                       charBudget, limits.maxEdits);
            was.paired = now.paired = true;
            was.changed = std::move(marks.oldChanged);
            now.changed = std::move(marks.newChanged);
        }
        diff.removed += removed;
        diff.added += added;
        i += removed;
        j += added;
    }
    return diff;
}

} // namespace moban
