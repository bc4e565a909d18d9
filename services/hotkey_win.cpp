#include "services/hotkey_win.h"

#include <algorithm>
#include <vector>

#include "base/codepage.h"
#include "services/message_box_win.h"
#include "services/subclass_win.h"

namespace moban {

namespace {

struct HotKeyEntry {
    HWND window;
    std::string identifier;
    HotKeyCallback callback;
    int systemId;
};

// In order of registration; lives for the rest of the program.
struct HotKeyRegistry {
    std::vector<HotKeyEntry> entries;
    // An identifier keeps its system id for the whole run.
    std::vector<std::string> idNames;
};

HotKeyRegistry& Registry() {
    static HotKeyRegistry registry;
    return registry;
}

// The system id only needs to stand for its identifier.
int SystemIdFor(const std::string& identifier) {
    HotKeyRegistry& r = Registry();
    for (std::size_t i = 0; i < r.idNames.size(); ++i)
        if (r.idNames[i] == identifier) return static_cast<int>(i) + 1;
    r.idNames.push_back(identifier);
    return static_cast<int>(r.idNames.size());
}

constexpr UINT_PTR kHotKeySubclassId = 0x484B4559;

// Installed through our subclass chain, so other subclasses of the
// same window (the skin's) can come and go in any order.
LRESULT CALLBACK HotKeyWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
    HotKeyRegistry& r = Registry();
    if (msg == WM_NCDESTROY) {
        // A window gone without being forgotten must not keep its keys: a later window
        // registering the same identifier would otherwise never be reached.
        HotKeyForgetWindow(hwnd);
        return CallNextSubclass(hwnd, msg, wp, lp);
    }
    if (msg == WM_HOTKEY) {
        for (const HotKeyEntry& e : r.entries) {
            if (e.window == hwnd && e.systemId == static_cast<int>(wp)) {
                // Copy: the callback may register hot keys and grow the table.
                HotKeyCallback cb = e.callback;
                if (cb) cb();
                return 0;
            }
        }
        return 0;
    }
    return CallNextSubclass(hwnd, msg, wp, lp);
}

HWND FirstVisibleWindowOfThisProcess() {
    struct Search {
        DWORD pid;
        HWND found;
    } search{GetCurrentProcessId(), nullptr};
    EnumWindows(
        [](HWND hwnd, LPARAM lp) -> BOOL {
            auto* s = reinterpret_cast<Search*>(lp);
            DWORD pid = 0;
            GetWindowThreadProcessId(hwnd, &pid);
            if (pid == s->pid && IsWindowVisible(hwnd)) {
                s->found = hwnd;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

bool IsBlank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

} // namespace

int 窗口_热键注册(HWND window, bool useGivenWindow, UINT modifiers, UINT virtualKey, HotKeyCallback callback,
                  const std::string& identifierUtf8) {
    HotKeyRegistry& r = Registry();
    std::erase_if(r.entries, [](const HotKeyEntry& e) { return !IsWindow(e.window); });
    for (const HotKeyEntry& e : r.entries)
        if (e.identifier == identifierUtf8) UnregisterHotKey(e.window, e.systemId);
    if (!useGivenWindow) window = FirstVisibleWindowOfThisProcess();
    if (IsBlank(identifierUtf8)) {
        ShowOwnedMessageBox(FirstVisibleWindowOfThisProcess(), "【窗口_热键注册】命令第5个参数【标识文本】不能为空文本",
                            MB_OK | MB_ICONINFORMATION, "友情提醒");
        return 0;
    }
    int id = SystemIdFor(identifierUtf8);
    if (!RegisterHotKey(window, id, modifiers, virtualKey)) return 0;
    const bool windowHasKeys =
        std::any_of(r.entries.begin(), r.entries.end(), [&](const HotKeyEntry& e) { return e.window == window; });
    r.entries.push_back({window, identifierUtf8, std::move(callback), id});
    if (!windowHasKeys) AddSubclass(window, HotKeyWindowProc, kHotKeySubclassId, 0);
    return 1;
}

} // namespace moban

namespace moban {

int HotKeyIdOf(const std::string& identifierUtf8) { return SystemIdFor(identifierUtf8); }

void HotKeyForgetWindow(HWND window) {
    HotKeyRegistry& r = Registry();
    const std::size_t removed = std::erase_if(r.entries, [&](const HotKeyEntry& e) {
        if (e.window != window) return false;
        UnregisterHotKey(e.window, e.systemId);
        return true;
    });
    if (removed > 0) RemoveSubclass(window, HotKeyWindowProc, kHotKeySubclassId);
}

} // namespace moban
