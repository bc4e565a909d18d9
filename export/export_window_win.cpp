/*
 * Runs an export's work on a worker thread while the calling GUI thread waits, pumping its
 * messages, and shows a small progress window with a cancel button only when the work outlasts
 * half a second. The two threads share one ExportShared held by shared_ptr: the GUI thread sets
 * the cancel flag, the worker writes the chapter count and, at the end, the report, then signals
 * an event. The GUI thread reads the report only after joining the worker. The file also picks the
 * BookWriter for the chosen format and turns a report into the text shown to the author.
 */
#include "export/export_window_win.h"

#include <commctrl.h>

#include <atomic>
#include <thread>

#include "base/codepage.h"
#include "export/epub_writer.h"
#include "services/gdi_win.h"
#include "services/window_class_win.h"
#include "skin/skin_api_win.h"
#include "versions/local_clock.h"

namespace moban {

namespace {

constexpr wchar_t kClassName[] = L"MobanExportProgressWindow";
constexpr DWORD kShowAfterMs = 500;
// Also the longest wait between two message pumps and two refreshes of the label and bar.
constexpr DWORD kRefreshMs = 100;
constexpr int kWidth = 360;
constexpr int kHeight = 150;

// What the worker and the GUI thread share; the worker only writes counters and the end.
struct ExportShared {
    // Set by the GUI thread on the cancel button, Esc, closing the window or a WM_QUIT; the
    // progress callback returns false once it is set, so the export stops after the chapter in
    // hand.
    std::atomic<bool> cancel{false};
    std::atomic<std::size_t> done{0};
    std::atomic<std::size_t> total{0};
    // A manual-reset event, so it stays signalled for the first wait and for every later wait in
    // the loop.
    HANDLE finished = nullptr; // set by the worker as its last act
    ExportReport report;       // read only once finished is set
};

// Used by PumpMessages for dialog keys; WM_DESTROY clears it only when it still names that window.
HWND g_progressWindow = nullptr;

struct ExportProgressWindow {
    HWND hwnd = nullptr;
    std::shared_ptr<ExportShared> shared;
    FontOwner font;
    HWND 标签 = nullptr;
    HWND 进度条 = nullptr;
    HWND 按钮取消 = nullptr;

    HWND Control(const wchar_t* cls, const char* textUtf8, DWORD style, int x, int y, int w, int h, int id,
                 DWORD exStyle = 0) {
        HWND c = CreateWindowExW(exStyle, cls, Utf8ToWide(textUtf8).c_str(), WS_CHILD | WS_VISIBLE | style, x, y, w, h,
                                 hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
        SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font.Get()), FALSE);
        return c;
    }

    void OnCreate() {
        font.Reset(CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, L"宋体"));
        标签 = Control(L"Static", "正在导出…", SS_LEFT, 24, 36, 312, 16, -1, WS_EX_TRANSPARENT);
        进度条 = Control(PROGRESS_CLASSW, "", PBS_SMOOTH, 24, 60, 312, 18, kIdExport进度条);
        // The bar counts in thousandths, so a book of any size maps onto it smoothly.
        SendMessageW(进度条, PBM_SETRANGE32, 0, 1000);
        按钮取消 = Control(L"Button", "取消", BS_PUSHBUTTON | WS_TABSTOP, 132, 96, 96, 24, kIdExport取消);
        ApplySkin(hwnd);
    }

    void Refresh() {
        const std::size_t total = shared->total.load();
        const std::size_t done = shared->done.load();
        // After a cancel the label keeps "正在取消…" rather than being overwritten by the count.
        if (shared->cancel) return;
        const std::string text = "正在导出：第 " + std::to_string(done) + " / " + std::to_string(total) + " 章";
        SetWindowTextW(标签, Utf8ToWide(text).c_str());
        // A transparent label leaves its old text under the new one unless what is behind it is drawn again.
        RECT r;
        GetWindowRect(标签, &r);
        MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&r), 2);
        RedrawWindow(hwnd, &r, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        // With 3 of 8 chapters done the bar stands at 3*1000/8 = 375; a total of zero shows 0 and
        // avoids dividing by it.
        SendMessageW(进度条, PBM_SETPOS, total ? static_cast<WPARAM>(done * 1000 / total) : 0, 0);
    }

    void On按钮取消Clicked() {
        shared->cancel = true;
        EnableWindow(按钮取消, FALSE);
        SetWindowTextW(标签, Utf8ToWide("正在取消…").c_str());
    }

    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
        switch (msg) {
        case WM_CREATE: OnCreate(); return 0;
        case WM_COMMAND:
            // Esc comes as IDCANCEL through the dialog keys.
            if ((LOWORD(wp) == kIdExport取消 && HIWORD(wp) == BN_CLICKED) || LOWORD(wp) == IDCANCEL)
                On按钮取消Clicked();
            return 0;
        case WM_CTLCOLORSTATIC: {
            // The label shows the skin's background through it, as in the find window.
            return SkinTransparentLabelColors(reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp));
        }
        // Closing only cancels; RunExportWork destroys the window once the worker has signalled
        // that it is finished.
        case WM_CLOSE: On按钮取消Clicked(); return 0; // closes when the worker has stopped
        case WM_DESTROY:
            if (g_progressWindow == hwnd) g_progressWindow = nullptr;
            return 0;
        }
        return DefWindowProcW(hwnd, msg, wp, lp);
    }
};

HWND CreateProgressWindow(HWND owner, const std::shared_ptr<ExportShared>& shared, GbkView bookName) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    if (!RegisterObjectWindowClass<ExportProgressWindow>(instance, {kClassName})) return nullptr;
    auto window = std::make_unique<ExportProgressWindow>();
    window->shared = shared;
    RECT o{};
    GetWindowRect(owner, &o);
    const int x = o.left + ((o.right - o.left) - kWidth) / 2;
    const int y = o.top + ((o.bottom - o.top) - kHeight) / 2;
    const std::wstring caption = Utf8ToWide("导出《" + GbkToUtf8(bookName) + "》");
    HWND hwnd = CreateObjectWindow(std::move(window), WS_EX_TOOLWINDOW, kClassName, caption.c_str(),
                                   WS_POPUP | WS_CAPTION | WS_SYSMENU, x, y, kWidth, kHeight, owner, nullptr, instance);
    if (!hwnd) return nullptr;
    g_progressWindow = hwnd;
    ShowWindow(hwnd, SW_SHOW);
    UpdateWindow(hwnd);
    return hwnd;
}

// Pumps the thread's messages; a WM_QUIT is kept to be posted again once the export is over.
void PumpMessages(bool& quit, int& quitCode) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // The quit is swallowed so this loop goes on; RunExportWork posts it again after the
        // worker is joined.
        if (msg.message == WM_QUIT) {
            quit = true;
            quitCode = static_cast<int>(msg.wParam);
            continue;
        }
        // Gives the progress window Tab and Esc handling; Esc arrives as IDCANCEL.
        if (g_progressWindow && IsDialogMessageW(g_progressWindow, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

} // namespace

std::unique_ptr<BookWriter> MakeBookWriter(const ExportRequest& request) {
    if (request.format == ExportFormat::Epub) {
        // The book's folder is the EPUB's identity, so the same book keeps its identifier, and the
        // current time is its modification time.
        const std::int64_t now = SecondsNow();
        return std::make_unique<EpubBookWriter>(
            EpubDetails{request.author, request.book.path, now, LocalUtcOffset(now)});
    }
    // Only ExportFormat::TxtUtf8 asks for UTF-8; any other format reaching here is written as GBK.
    return std::make_unique<TxtBookWriter>(request.format == ExportFormat::TxtUtf8);
}

ExportReport RunExport(HWND owner, const ExportRequest& request) {
    return RunExportWork(owner, request.book.name, request.book.chapters.size(), [&request](const ExportProgress& p) {
        std::unique_ptr<BookWriter> writer = MakeBookWriter(request);
        ExportReport report;
        report.result = ExportBook(request.book, *writer, request.outPath, request.options, p);
        // Only a TXT writer can switch to UTF-8 on its own, so only it sets forcedUtf8.
        if (auto* txt = dynamic_cast<TxtBookWriter*>(writer.get())) report.forcedUtf8 = txt->ForcedUtf8();
        return report;
    });
}

ExportReport RunExportWork(HWND owner, GbkView bookName, std::size_t total, const ExportWork& work) {
    auto shared = std::make_shared<ExportShared>();
    shared->total = total;
    shared->finished = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // Without the event there is nothing to wait on, so no worker starts and the export reports a
    // write failure.
    if (!shared->finished) {
        ExportReport failed;
        failed.result.outcome = ExportOutcome::WriteFailed;
        return failed;
    }
    // Joined before this returns, so the work may refer to the caller's data.
    std::thread worker([shared, &work] {
        // The callback ignores the total (already stored) and only records the count and answers
        // the cancel flag.
        shared->report = work([&shared](std::size_t done, std::size_t) {
            shared->done = done;
            return !shared->cancel.load();
        });
        // Set only after the report is stored, so the GUI thread never sees a half-written report.
        SetEvent(shared->finished);
    });
    // A short export ends before anything is shown.
    HWND window = nullptr;
    bool quit = false;
    int quitCode = 0;
    if (WaitForSingleObject(shared->finished, kShowAfterMs) == WAIT_TIMEOUT) {
        // Disabling the owner makes the progress window modal; it is enabled again only if it was
        // enabled before.
        const bool ownerWasEnabled = owner && IsWindowEnabled(owner);
        if (owner) EnableWindow(owner, FALSE);
        window = CreateProgressWindow(owner, shared, bookName);
        // When the window cannot be made, the loop still runs until the worker ends, pumping
        // messages without showing progress.
        auto* state = window ? WindowObject<ExportProgressWindow>(window) : nullptr;
        if (state) state->Refresh();
        for (;;) {
            // Wakes when the worker finishes, when input arrives, or every 100 ms to refresh.
            const DWORD woke = MsgWaitForMultipleObjects(1, &shared->finished, FALSE, kRefreshMs, QS_ALLINPUT);
            if (woke == WAIT_OBJECT_0) break;
            PumpMessages(quit, quitCode);
            // A quit request cancels the export instead of ending the program while the worker is
            // still running.
            if (quit) shared->cancel = true;
            if (state && IsWindow(window)) state->Refresh();
        }
        if (owner && ownerWasEnabled) EnableWindow(owner, TRUE);
        if (window && IsWindow(window)) DestroyWindow(window);
        if (owner) SetForegroundWindow(owner);
    }
    // The join comes before the handle is closed and the report is moved out, since the worker
    // uses both.
    worker.join();
    CloseHandle(shared->finished);
    if (quit) PostQuitMessage(quitCode);
    return std::move(shared->report);
}

std::string ExportReportText(const ExportRequest& request, const ExportReport& report) {
    const std::string path = GbkToUtf8(request.outPath);
    switch (report.result.outcome) {
    case ExportOutcome::Cancelled: return "已取消导出，没有写入文件。";
    case ExportOutcome::WriteFailed: return "无法写入文件：\r\n" + path;
    case ExportOutcome::Written: break;
    }
    std::string text = "已导出到：\r\n" + path;
    if (report.forcedUtf8) text += "\r\n\r\n书中有 GBK 无法保存的字，文件已按 UTF-8 保存。";
    const std::vector<ExportChapter>& left = report.result.unreadable;
    if (!left.empty()) {
        text += "\r\n\r\n以下 " + std::to_string(left.size()) + " 章的文件缺失或无法读取，没有导出：";
        // With 20 unreadable chapters, 15 are listed and a "……" line stands for the other five.
        constexpr std::size_t kListed = 15;
        for (std::size_t i = 0; i < left.size() && i < kListed; ++i)
            text += "\r\n" + GbkToUtf8(left[i].name) + "（" + GbkToUtf8(left[i].path) + "）";
        if (left.size() > kListed) text += "\r\n……";
    }
    return text;
}

// Null when no progress window is open.
HWND ExportProgressWindowHandle() { return g_progressWindow; }

} // namespace moban
