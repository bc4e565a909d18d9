#include "app/main_window_win.h"

#include <commctrl.h>
#include <shellapi.h>

#include "app/app_texts.h"
#include "app/background_win.h"
#include "app/canvas_win.h"
#include "app/color_picker_win.h"
#include "app/main_menus_win.h"
#include "app/main_window_controls_win.h"
#include "app/main_window_ids_win.h"
#include "app/settings_paths.h"
#include "app/single_instance_win.h"
#include "app/tray_win.h"
#include "base/codepage.h"
#include "base/files.h"
#include "base/ini.h"
#include "cards/card_window_win.h"
#include "editor/chapter_editor_win.h"
#include "editor/format_bar_win.h"
#include "library/chapter_tree_win.h"
#include "library/library_commands_win.h"
#include "library/tree_file.h"
#include "services/hotkey_win.h"
#include "services/message_box_win.h"
#include "services/working_set_win.h"
#include "skin/skin_api_win.h"
#include "tools/help_window_win.h"

namespace moban {

namespace {

constexpr wchar_t kMainWindowClass[] = L"MoBanMainWindow";
constexpr int kMainLeft = 50;
constexpr int kMainTop = 50;
constexpr int kMainWidth = 998;
constexpr int kMainHeight = 623;

struct CreateParams {
    MainWindow* self;
};

void RestoreTreePosition(MainWindow& w) {
    SetFocus(w.树型框1);
    SelectChapterTreeItem(w, IniReadInt(ColorIniPath(w.run), Gbk("树形框位置"), Gbk("位置"), 0));
}

// Asked once the main window is on screen, so the help window it may open stays in front.
void AskFirstStartQuestion(MainWindow& w) {
    GbkString colorIni = ColorIniPath(w.run);
    if (IniReadInt(colorIni, Gbk("第几次"), Gbk("次数"), 0) == 0) {
        int answer = ShowSkinnedMessageBox(w.hwnd, "第一次启动是否打开帮助？\r\nESC键即可关闭", MB_OKCANCEL, "提示", true);
        if (answer == kAnswerOk) OpenHelp(w.hwnd, w.run);
    }
    IniWriteString(colorIni, Gbk("第几次"), Gbk("次数"), "1");
}

void OnCreate(MainWindow& w) {
    MarkMainWindowOfRunFolder(w.hwnd, w.run);
    SkinSetControlOptions(1, 200, 0);
    RECT wr;
    GetWindowRect(w.hwnd, &wr);
    w.state.fixedHeight = wr.bottom - wr.top;
    w.state.fixedWidth = wr.right - wr.left;
    CreateMainWindowControls(w);
    AttachChapterTextBox(w);
    AttachTreeSearchBox(w);
    if (!FolderExists(ConfigFolder(w.run))) CreateDirectoryPath(ConfigFolder(w.run));
    w.state.targetReachedShown = false;
    DragAcceptFiles(w.画板2, TRUE);
    DragAcceptFiles(w.树型框1, TRUE);
    窗口_热键注册(w.hwnd, true, MOD_CONTROL, 0x53, [hwnd = w.hwnd] {
        if (MainWindow* m = MainWindowFromHwnd(hwnd)) SaveChapter(*m);
    }, "cs");
    ApplyStoredBackground(w);
    SkinOptions skin;
    skin.framed = 1;
    skin.resizable = 0;
    skin.menuButton = 1;
    ApplySkin(w.hwnd, skin);
    if (w.canvas2) {
        w.canvas2->DrawTextAt("图片拖到此处", 8, 20);
        w.canvas2->DrawTextAt("更换背景", 20, 40);
    }
    SetMenuButtonHandler(w.hwnd, [hwnd = w.hwnd] {
        if (MainWindow* m = MainWindowFromHwnd(hwnd)) PopUpMainMenu(*m);
    });
    w.library = LoadTreeFiles(ChapterTreeFile(w.run), PathTreeFile(w.run));
    FillChapterTree(w);
    WorkingSetTrimmer(w.hwnd, 0, false);
    FillFontList(w);
    w.state.namingNewItem = false;
    AddTrayIcon(w);
    RestoreFormatSettings(w);
    RestoreTreePosition(w);
    PostMessageW(w.hwnd, kFirstStartQuestionMessage, 0, 0);
    RedrawWindow(w.hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void OnDestroy(MainWindow& w) {
    ForgetMainWindowOfRunFolder(w.hwnd);
    SaveChapter(w);
    RemoveTrayIcon(w);
    HotKeyForgetWindow(w.hwnd);
    WorkingSetTrimmerForget(w.hwnd);
    PostQuitMessage(0);
}

// The window keeps the size it was created with: dragging or maximising changes nothing.
void OnWindowPosChanging(MainWindow& w, WINDOWPOS* pos) {
    if (w.state.fixedWidth == 0 || (pos->flags & SWP_NOSIZE) || IsIconic(w.hwnd)) return;
    pos->cx = w.state.fixedWidth;
    pos->cy = w.state.fixedHeight;
}

void OnSize(MainWindow& w) {
    if (w.state.fixedWidth == 0 || IsIconic(w.hwnd)) return;
    RECT wr;
    GetWindowRect(w.hwnd, &wr);
    if (wr.right - wr.left != w.state.fixedWidth || wr.bottom - wr.top != w.state.fixedHeight)
        SetWindowPos(w.hwnd, nullptr, 0, 0, w.state.fixedWidth, w.state.fixedHeight,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void OnCommand(MainWindow& w, int id, int code, HWND control) {
    switch (id) {
    case kId编辑框文本:
        if (code == EN_CHANGE && !w.settingChapterText) On编辑框文本Changed(w);
        return;
    case kId编辑框单张大纲:
    case kId编辑框便签:
        if (code == EN_CHANGE) ++w.editCount;
        return;
    case kId按钮人物: if (code == BN_CLICKED) OpenCardWindow(w.hwnd, w.run); return;
    case kId按钮清空: if (code == BN_CLICKED) On按钮清空Clicked(w); return;
    case kId按钮1: if (code == BN_CLICKED) On按钮1Clicked(w); return;
    case kId按钮2: if (code == BN_CLICKED) On按钮2Clicked(w); return;
    case kId按钮4: if (code == BN_CLICKED) On按钮4Clicked(w); return;
    case kId颜色选择器1: if (code == kColorChosen) On颜色选择器1ColorChosen(w); return;
    case kId组合框字体:
    case kId组合框字体大小:
    case kId颜色选择器字体颜色:
    case kId组合框对齐:
    case kId组合框大小写:
    case kId图片框粗:
    case kId图片框斜:
        OnFormatBarCommand(w, id, code);
        return;
    }
    if (!control) OnMenuCommand(w, id);
}

LRESULT OnCtlColorStatic(MainWindow& w, HDC dc, HWND control) {
    if (control == w.编辑框已有字数) return DefWindowProcW(w.hwnd, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                                         reinterpret_cast<LPARAM>(control));
    // Labels are transparent: the skin background shows through. Ink on the light
    // pictures, white on a dark colour.
    SetBkMode(dc, TRANSPARENT);
    const SkinGlobalState& skin = SkinGlobals();
    bool dark = skin.backgroundPicture.empty() && skin.backgroundColor &&
                GetRValue(*skin.backgroundColor) * 3 + GetGValue(*skin.backgroundColor) * 6 +
                        GetBValue(*skin.backgroundColor) <
                    1280;
    SetTextColor(dc, dark ? RGB(255, 255, 255) : RGB(0x22, 0x22, 0x22));
    return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
}

LRESULT CALLBACK MainWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        auto* self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        self->hwnd = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    MainWindow* self = MainWindowFromHwnd(hwnd);
    if (!self) return DefWindowProcW(hwnd, msg, wp, lp);
    MainWindow& w = *self;
    switch (msg) {
    case WM_CREATE: OnCreate(w); return 0;
    case WM_WINDOWPOSCHANGING: OnWindowPosChanging(w, reinterpret_cast<WINDOWPOS*>(lp)); break;
    case WM_SIZE: OnSize(w); break;
    case WM_COMMAND: OnCommand(w, LOWORD(wp), HIWORD(wp), reinterpret_cast<HWND>(lp)); return 0;
    case WM_NOTIFY: return OnChapterTreeNotify(w, reinterpret_cast<NMHDR*>(lp));
    case WM_TIMER:
        if (wp == kTimer时钟保存) On时钟保存Tick(w);
        else if (wp == kChapterLoadTimer) OnChapterLoadPiece(w);
        return 0;
    case WM_CTLCOLORSTATIC: return OnCtlColorStatic(w, reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp));
    case WM_CTLCOLOREDIT:
        if (LRESULT brush = OnEditorBoxColor(w, reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp))) return brush;
        break;
    case WM_DRAWITEM: return OnFormatBarDrawItem(w, reinterpret_cast<DRAWITEMSTRUCT*>(lp));
    case WM_CLOSE:
        if (!OnCloseQuery(w)) return 0;
        break;
    case WM_DESTROY: OnDestroy(w); return 0;
    case WM_ENDSESSION:
        // Windows is shutting down or the author logs off: no destroy handler will run.
        if (wp) SaveChapter(w);
        return 0;
    case WM_NCDESTROY:
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        DeleteObject(w.uiFont);
        if (w.editorFont) DeleteObject(w.editorFont);
        DestroyMainMenus(w);
        delete self;
        return DefWindowProcW(hwnd, msg, wp, lp);
    case kTrayMessage: OnTrayEvent(w, static_cast<UINT>(lp)); return 0;
    case kShowRunningInstanceMessage: BringMainWindowForward(hwnd); return 0;
    case kFirstStartQuestionMessage: AskFirstStartQuestion(w); return 0;
    case kSaveDoneMessage: OnSaveDone(w, lp); return 0;
    case kCanvasDropMessage:
        OnFilesDropped(reinterpret_cast<HDROP>(wp), [&](const GbkString& path) { OnBackgroundPictureDropped(w, path); });
        return 0;
    case kChapterTreeDropMessage:
        OnFilesDropped(reinterpret_cast<HDROP>(wp), [&](const GbkString& path) { OnChapterTreeFileDropped(w, path); });
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

bool RegisterMainWindowClass(HINSTANCE instance) {
    WNDCLASSEXW wc = {sizeof wc};
    if (GetClassInfoExW(instance, kMainWindowClass, &wc)) return true;
    wc.lpfnWndProc = MainWindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    wc.lpszClassName = kMainWindowClass;
    return RegisterClassExW(&wc) != 0;
}

} // namespace

MainWindow* MainWindowFromHwnd(HWND hwnd) {
    return reinterpret_cast<MainWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

GbkString ProgramFolder() {
    std::wstring path(32768, L'\0');
    DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    path.resize(n);
    std::size_t slash = path.find_last_of(L"\\/");
    if (slash != std::wstring::npos) path.resize(slash);
    return WideToGbk(path);
}

HWND CreateMainWindow(HINSTANCE instance, const GbkString& run, int showCommand) {
    if (!RegisterMainWindowClass(instance)) return nullptr;
    auto* self = new MainWindow;
    self->instance = instance;
    self->run = run;
    self->uiFont = CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, L"宋体");
    CreateMainMenus(*self);
    std::wstring caption = Utf8ToWide(kMainCaption);
    HWND hwnd = CreateWindowExW(WS_EX_APPWINDOW, kMainWindowClass, caption.c_str(),
                                WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, kMainLeft, kMainTop,
                                kMainWidth, kMainHeight, nullptr, nullptr, instance, self);
    if (!hwnd) return nullptr; // WM_NCDESTROY has released the record
    ShowWindow(hwnd, showCommand);
    UpdateWindow(hwnd);
    return hwnd;
}

} // namespace moban
