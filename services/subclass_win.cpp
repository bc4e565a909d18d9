#include "services/subclass_win.h"

#include <unordered_map>
#include <vector>

namespace moban {

namespace {

struct Entry {
    ChainedProc proc;
    UINT_PTR id;
    DWORD_PTR ref;
    bool removed;
};

struct Chain {
    WNDPROC original = nullptr;
    std::vector<Entry> entries; // oldest first
    int depth = 0;              // messages of this window being handled, nested
    int next = -1;              // the entry CallNextSubclass goes to
    bool destroyed = false;
};

// A window's messages all run on its own thread, so each thread keeps its own chains and
// no lock is taken per message. Map nodes stay put when other windows are added.
std::unordered_map<HWND, Chain>& Chains() {
    thread_local std::unordered_map<HWND, Chain> chains;
    return chains;
}

LRESULT CALLBACK ChainRoot(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

// Entries are only dropped, and the chain only ended, once no message of the window is
// running, so a proc can remove itself or be removed while it runs.
void Tidy(HWND hwnd, Chain& chain) {
    if (chain.depth > 0) return;
    std::erase_if(chain.entries, [](const Entry& e) { return e.removed; });
    if (chain.destroyed) {
        Chains().erase(hwnd);
        return;
    }
    if (!chain.entries.empty()) return;
    // Someone who subclassed after us still calls through us: stay as a pass-through.
    if (reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd, GWLP_WNDPROC)) != ChainRoot) return;
    SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(chain.original));
    Chains().erase(hwnd);
}

LRESULT CALLBACK ChainRoot(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto it = Chains().find(hwnd);
    if (it == Chains().end()) return DefWindowProcW(hwnd, msg, wp, lp);
    Chain& chain = it->second;
    const int outer = chain.next;
    chain.next = static_cast<int>(chain.entries.size()) - 1;
    ++chain.depth;
    const LRESULT result = CallNextSubclass(hwnd, msg, wp, lp);
    --chain.depth;
    chain.next = outer;
    if (msg == WM_NCDESTROY) chain.destroyed = true;
    Tidy(hwnd, chain);
    return result;
}

} // namespace

bool AddSubclass(HWND hwnd, ChainedProc proc, UINT_PTR id, DWORD_PTR ref) {
    if (!IsWindow(hwnd) || GetWindowThreadProcessId(hwnd, nullptr) != GetCurrentThreadId()) return false;
    auto [it, added] = Chains().try_emplace(hwnd);
    Chain& chain = it->second;
    if (added) {
        chain.original =
            reinterpret_cast<WNDPROC>(SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ChainRoot)));
        if (!chain.original) {
            Chains().erase(it);
            return false;
        }
    }
    for (Entry& e : chain.entries) {
        if (!e.removed && e.proc == proc && e.id == id) {
            e.ref = ref;
            return true;
        }
    }
    chain.entries.push_back({proc, id, ref, false});
    return true;
}

bool RemoveSubclass(HWND hwnd, ChainedProc proc, UINT_PTR id) {
    auto it = Chains().find(hwnd);
    if (it == Chains().end()) return false;
    for (Entry& e : it->second.entries) {
        if (!e.removed && e.proc == proc && e.id == id) {
            e.removed = true;
            Tidy(hwnd, it->second);
            return true;
        }
    }
    return false;
}

LRESULT CallNextSubclass(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto it = Chains().find(hwnd);
    if (it == Chains().end()) return DefWindowProcW(hwnd, msg, wp, lp);
    Chain& chain = it->second;
    // Restored afterwards, so a proc may pass one message on more than once.
    const int start = chain.next;
    int i = start;
    while (i >= 0 && chain.entries[static_cast<std::size_t>(i)].removed)
        --i;
    LRESULT result;
    if (i < 0) {
        chain.next = -1;
        result = CallWindowProcW(chain.original, hwnd, msg, wp, lp);
    } else {
        const Entry e = chain.entries[static_cast<std::size_t>(i)];
        chain.next = i - 1;
        result = e.proc(hwnd, msg, wp, lp, e.id, e.ref);
    }
    chain.next = start;
    return result;
}

} // namespace moban
