#include "app/main_window_win.h"

#include <commctrl.h>
#include <shellapi.h>

#include "app/app_texts.h"
#include "app/book_commands_win.h"
#include "app/background_win.h"
#include "app/canvas_win.h"
#include "app/main_menus_win.h"
#include "app/main_window_controls_win.h"
#include "app/main_window_ids_win.h"
#include "app/single_instance_win.h"
#include "app/start_recovery_win.h"
#include "app/tray_win.h"
#include "app/writing_today_win.h"
#include "base/codepage.h"
#include "base/files.h"
#include "base/ini.h"
#include "base/settings_paths.h"
#include "cards/card_window_win.h"
#include "library/library_ops.h"
#include "library/tree_file.h"
#include "versions/version_settings.h"
#include "editor/typeset_settings.h"
#include "services/color_picker_win.h"
#include "services/file_drop_win.h"
#include "services/hotkey_win.h"
#include "services/message_box_win.h"
#include "services/label_win.h"
#include "services/online_checks_win.h"
#include "services/window_class_win.h"
#include "services/working_set_win.h"
#include "services/window_text_win.h"
#include "skin/skin_api_win.h"
#include "tools/find_replace_window_win.h"
#include "tools/help_window_win.h"
#include "tools/research_window_win.h"

namespace moban {

namespace {

constexpr int kMainLeft = 50;
constexpr int kMainTop = 50;
constexpr int kMainWidth = 998;
constexpr int kMainHeight = 623;
// How long closing waits for the library's backup; one not done by then is made at the next start.
constexpr DWORD kBackupExitWaitMs = 3000;

void RestoreTreePosition(MainWindow& w) {
    SetFocus(w.tree->树型框1);
    SelectChapterTreeItem(*w.tree, IniReadInt(ColorIniPath(w.run), Gbk("树形框位置"), Gbk("位置"), 0));
}

// Asked once the main window is on screen, so the help window it may open stays in front.
void AskFirstStartQuestion(MainWindow& w) {
    GbkString colorIni = ColorIniPath(w.run);
    if (IniReadInt(colorIni, Gbk("第几次"), Gbk("次数"), 0) == 0) {
        int answer =
            ShowSkinnedMessageBox(w.hwnd, "第一次启动是否打开帮助？\r\nESC键即可关闭", MB_OKCANCEL, "提示", true);
        if (answer == kAnswerOk) OpenHelp(w.hwnd, w.run);
    }
    IniWriteString(colorIni, Gbk("第几次"), Gbk("次数"), "1");
}

// "Keep both" for files of the open chapter changed from outside: their texts become a
// new chapter beside it; where a file did not change, the copy takes it as it is on disk.
void KeepTheirsBeside(MainWindow& w, const std::optional<std::string> (&theirs)[3]) {
    const ChapterEditor& e = *w.editor;
    const GbkString* paths[3] = {&e.chapterFilePath, &e.plotFilePath, &e.noteFilePath};
    std::string texts[3];
    for (int i = 0; i < 3; ++i)
        texts[i] = theirs[i] ? *theirs[i] : ReadFileBytes(*paths[i]).value_or("");
    int item = kNoItem;
    for (int i = 0; i < w.library.Count() && item == kNoItem; ++i) {
        if (w.library.Path(i) == e.chapterFilePath) item = i;
    }
    const AddedItem added = AddCopyBeside(w.library, w.run, item, texts);
    if (added.index != kNoItem) {
        InsertChapterTreeItem(*w.tree, added.index);
        return;
    }
    // No book to put it in (a chapter imported at the top level): beside the file on disk.
    const GbkString beside = e.chapterFilePath + Gbk("（外部修改）.txt");
    if (WriteFileAtomic(beside, texts[0])) {
        ShowSkinnedMessageBox(w.hwnd, "外部修改的正文已另存为：\r\n" + GbkToUtf8(beside), MB_OK, "提示", true);
    }
}

// The parts over the controls, and the wires between them: the tree opens chapters in
// the editor, the editor's clean caption names the tree's selected item.
void ComposeParts(MainWindow& w, const MainWindowControls& controls) {
    MainWindow* self = &w;
    w.editor = std::make_unique<ChapterEditor>(
        controls.editor, w.run, w.library,
        ChapterEditorCallbacks{
            [self] { return SelectedChapterTreeItem(*self->tree); },
            [self](const std::string& text) {
                ShowSkinnedMessageBox(self->hwnd, text, MB_OK | MB_ICONWARNING, "提示", true);
            },
            [self](const std::vector<GbkString>& paths) { RecoverFilesBeforeReading(self->run, paths); },
            [self](const std::string& question) {
                return ShowSkinnedMessageBox(self->hwnd, question, MB_YESNOCANCEL | MB_ICONQUESTION, "提示", true);
            },
            [self](const std::optional<std::string>(&theirs)[3]) { KeepTheirsBeside(*self, theirs); },
            [self] { FillChapterTree(*self->tree); }});
    w.tree = std::make_unique<ChapterTreeView>(
        controls.tree, w.run, w.library,
        ChapterTreeCallbacks{[self](int item) { OpenChapter(*self->editor, item); }, [self] { PopUpListMenu(*self); }});
    w.format = std::make_unique<FormatStrip>(controls.format, w.run, *w.editor);
}

void OnCreate(MainWindow& w) {
    MarkMainWindowOfRunFolder(w.hwnd, w.run);
    SkinSetControlOptions(1, 200, 0);
    RECT wr;
    GetWindowRect(w.hwnd, &wr);
    w.fixedHeight = wr.bottom - wr.top;
    w.fixedWidth = wr.right - wr.left;
    ComposeParts(w, CreateMainWindowControls(w));
    StartWritingToday(w);
    if (!FolderExists(ConfigFolder(w.run))) CreateDirectoryPath(ConfigFolder(w.run));
    w.editor->versionSettings = LoadVersionSettings(ColorIniPath(w.run));
    w.backup = std::make_unique<BackupRunner>(w.hwnd, w.run);
    // Looked up at each save: a shutdown ends the runner before the window goes.
    w.editor->callbacks.saved = [window = &w] {
        if (window->backup) window->backup->OnSaved();
    };
    w.editor->callbacks.typesetKey = [self = &w] { TypesetOpenChapter(*self); };
    w.backup->Start();
    w.editor->indentOnEnter = LoadTypesetSettings(ColorIniPath(w.run)).indentOnEnter;
    DragAcceptFiles(w.画板2, TRUE);
    DragAcceptFiles(w.tree->树型框1, TRUE);
    窗口_热键注册(
        w.hwnd, true, MOD_CONTROL, 0x53,
        [hwnd = w.hwnd] {
            if (MainWindow* m = MainWindowFromHwnd(hwnd)) SaveChapter(*m->editor);
        },
        "cs");
    ApplyStoredBackground(w);
    SkinOptions skin;
    skin.framed = 1;
    skin.resizable = 0;
    skin.menuButton = 1;
    ApplySkin(w.hwnd, skin);
    // The formatting strip's combo boxes sit on the canvas: the skin reaches them through it.
    RegisterContainer(w.画板1);
    if (w.canvas2) {
        w.canvas2->DrawTextAt("图片拖到此处", 8, 20);
        w.canvas2->DrawTextAt("更换背景", 20, 40);
    }
    SetMenuButtonHandler(w.hwnd, [hwnd = w.hwnd] {
        if (MainWindow* m = MainWindowFromHwnd(hwnd)) PopUpMainMenu(*m);
    });
    StartOnlineChecks(w.hwnd, BuiltInOnlineCheckSettings(WideToGbk(WindowText(w.透明标签更新))));
    w.library = LoadTreeFiles(ChapterTreeFile(w.run), PathTreeFile(w.run));
    RememberTreeFiles(*w.editor);
    FillChapterTree(*w.tree);
    WorkingSetTrimmer(w.hwnd, 0, false);
    FillFontList(*w.format);
    AddTrayIcon(w);
    RestoreFormatSettings(*w.format);
    RestoreTreePosition(w);
    PostMessageW(w.hwnd, kFirstStartQuestionMessage, 0, 0);
    RedrawWindow(w.hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// The find window works on the chapter box through the chapter editor's program path.
ChapterTextAccess ChapterTextOf(MainWindow& w) {
    HWND hwnd = w.hwnd;
    auto editor = [hwnd]() -> ChapterEditor* {
        MainWindow* m = MainWindowFromHwnd(hwnd);
        return m ? m->editor.get() : nullptr;
    };
    // Through the selection rather than as a new window text, so Ctrl+Z in the chapter box
    // takes a replacement back.
    auto setText = [editor](std::wstring_view text) {
        ChapterEditor* e = editor();
        if (!e || e->loadingChapter) return;
        const std::wstring replacement(text);
        e->settingChapterText = true;
        SendMessageW(e->编辑框文本, EM_SETSEL, 0, -1);
        SendMessageW(e->编辑框文本, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(replacement.c_str()));
        e->settingChapterText = false;
        On编辑框文本Changed(*e);
        ShowChapterStatus(*e);
    };
    auto noteStart = [editor](std::size_t start) {
        if (ChapterEditor* e = editor()) e->lastProgramSelStart = start;
    };
    auto box = [editor]() -> HWND {
        ChapterEditor* e = editor();
        return e ? e->编辑框文本 : nullptr;
    };
    auto beforeBulkChange = [editor] {
        if (ChapterEditor* e = editor()) KeepChapterVersion(*e);
    };
    return {box, setText, noteStart, beforeBulkChange};
}

void OnDestroy(MainWindow& w) {
    ForgetMainWindowOfRunFolder(w.hwnd);
    SaveChapter(*w.editor);
    if (w.backup) w.backup->Exit(kBackupExitWaitMs);
    RemoveTrayIcon(w);
    HotKeyForgetWindow(w.hwnd);
    WorkingSetTrimmerForget(w.hwnd);
    PostQuitMessage(0);
}

// The window keeps the size it was created with: dragging or maximising changes nothing.
void OnWindowPosChanging(MainWindow& w, WINDOWPOS* pos) {
    if (w.fixedWidth == 0 || (pos->flags & SWP_NOSIZE) || IsIconic(w.hwnd)) return;
    pos->cx = w.fixedWidth;
    pos->cy = w.fixedHeight;
}

void OnSize(MainWindow& w) {
    if (w.fixedWidth == 0 || IsIconic(w.hwnd)) return;
    RECT wr;
    GetWindowRect(w.hwnd, &wr);
    if (wr.right - wr.left != w.fixedWidth || wr.bottom - wr.top != w.fixedHeight)
        SetWindowPos(w.hwnd, nullptr, 0, 0, w.fixedWidth, w.fixedHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void On按钮清空Clicked(MainWindow& w) { ClearChapterText(*w.editor); }
void On按钮1Clicked(MainWindow& w) { StartAutoSave(*w.editor); }
void On按钮2Clicked(MainWindow& w) { StopAutoSave(*w.editor); }

void OnCommand(MainWindow& w, int id, int code, HWND control) {
    // Notifications can come while the controls are being made, before the parts are.
    if (!w.format) return;
    if (control && (OnChapterEditorCommand(*w.editor, control, code) || OnFormatStripCommand(*w.format, control, code)))
        return;
    switch (id) {
    case kId按钮人物:
        if (code == BN_CLICKED) OpenCardWindow(w.hwnd, w.run);
        return;
    case kId按钮清空:
        if (code == BN_CLICKED) On按钮清空Clicked(w);
        return;
    case kId按钮1:
        if (code == BN_CLICKED) On按钮1Clicked(w);
        return;
    case kId按钮资料查询:
        if (code == BN_CLICKED) OpenResearchWindow(w.hwnd);
        return;
    case kId按钮查找:
        if (code == BN_CLICKED) OpenFindReplaceWindow(w.hwnd, ChapterTextOf(w));
        return;
    case kId按钮2:
        if (code == BN_CLICKED) On按钮2Clicked(w);
        return;
    case kId按钮4:
        if (code == BN_CLICKED) On按钮4Clicked(w);
        return;
    case kId颜色选择器1:
        if (code == kColorChosen) On颜色选择器1ColorChosen(w);
        return;
    }
    if (!control) OnMenuCommand(w, id);
}

LRESULT OnCtlColorStatic(MainWindow& w, HDC dc, HWND control) {
    if (w.editor && control == w.editor->编辑框已有字数)
        return DefWindowProcW(w.hwnd, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                              reinterpret_cast<LPARAM>(control));
    // Labels are transparent: the skin background shows through.
    return SkinTransparentLabelColors(dc, control);
}

LRESULT OnTimer(MainWindow& w, UINT_PTR id) {
    if (w.editor) OnChapterEditorTimer(*w.editor, id);
    return 0;
}

} // namespace

MainWindow::MainWindow(HINSTANCE instance_, GbkString run_) : instance(instance_), run(std::move(run_)) {
    uiFont.Reset(CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, L"宋体"));
    CreateMainMenus(*this);
}

MainWindow::~MainWindow() { DestroyMainMenus(*this); }

LRESULT MainWindow::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    MainWindow& w = *this;
    switch (msg) {
    case WM_CREATE: OnCreate(w); return 0;
    case WM_WINDOWPOSCHANGING: OnWindowPosChanging(w, reinterpret_cast<WINDOWPOS*>(lp)); break;
    case WM_SIZE: OnSize(w); break;
    case WM_COMMAND: OnCommand(w, LOWORD(wp), HIWORD(wp), reinterpret_cast<HWND>(lp)); return 0;
    case WM_NOTIFY: return w.tree ? OnChapterTreeNotify(*w.tree, reinterpret_cast<NMHDR*>(lp)) : 0;
    case WM_TIMER: return OnTimer(w, wp);
    case WM_CTLCOLORSTATIC: return OnCtlColorStatic(w, reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp));
    case WM_CTLCOLOREDIT:
        if (!w.format) break;
        if (LRESULT brush = OnEditorBoxColor(*w.format, reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp)))
            return brush;
        break;
    case WM_DRAWITEM: return w.format ? OnFormatStripDrawItem(*w.format, reinterpret_cast<DRAWITEMSTRUCT*>(lp)) : FALSE;
    case WM_ACTIVATEAPP:
        // Back from another program, which may have changed the open chapter's files.
        if (wp && w.editor && ResolveOutsideChanges(*w.editor) == OutsideChange::Resolved) SaveChapter(*w.editor);
        break;
    case WM_CLOSE:
        if (!OnCloseQuery(w)) return 0;
        break;
    case WM_DESTROY: OnDestroy(w); return 0;
    case WM_ENDSESSION:
        // Windows is shutting down or the author logs off: no destroy handler will run.
        // The exit's backup is made as at a close, within the same few seconds; one the
        // system cuts short is made at the next start.
        if (wp) {
            SaveChapter(*w.editor);
            if (w.backup) {
                w.backup->Exit(kBackupExitWaitMs);
                w.backup.reset();
            }
        }
        return 0;
    case kTrayMessage: OnTrayEvent(w, static_cast<UINT>(lp)); return 0;
    case kShowRunningInstanceMessage: BringMainWindowForward(hwnd); return 0;
    case kFirstStartQuestionMessage: AskFirstStartQuestion(w); return 0;
    case kUsageTextMessage: SetTransparentLabelText(w.透明标签次数, TakeUsageText(lp)); return 0;
    case kNewVersionMessage: OnNewVersionMessage(hwnd, lp); return 0;
    case kNoticeMessage: OnNoticeMessage(hwnd, lp); return 0;
    case kSaveDoneMessage: OnSaveDone(*w.editor, lp); return 0;
    case kBackupDoneMessage:
        if (w.backup) w.backup->OnDone();
        return 0;
    case kCanvasDropMessage:
        OnFilesDropped(reinterpret_cast<HDROP>(wp),
                       [&](const GbkString& path) { OnBackgroundPictureDropped(w, path); });
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

MainWindow* MainWindowFromHwnd(HWND hwnd) { return WindowObject<MainWindow>(hwnd); }

GbkString ProgramFolder() {
    std::wstring path(32768, L'\0');
    DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    path.resize(n);
    std::size_t slash = path.find_last_of(L"\\/");
    if (slash != std::wstring::npos) path.resize(slash);
    return WideToGbk(path);
}

HWND CreateMainWindow(HINSTANCE instance, const GbkString& run, int showCommand) {
    WindowClassInfo classInfo{kMainWindowClass};
    classInfo.icon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    if (!RegisterObjectWindowClass<MainWindow>(instance, classInfo)) return nullptr;
    std::wstring caption = Utf8ToWide(kMainCaption);
    // On failure the window has freed the record.
    HWND hwnd = CreateObjectWindow(std::make_unique<MainWindow>(instance, run), WS_EX_APPWINDOW, kMainWindowClass,
                                   caption.c_str(), WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, kMainLeft,
                                   kMainTop, kMainWidth, kMainHeight, nullptr, nullptr, instance);
    if (!hwnd) return nullptr;
    ShowWindow(hwnd, showCommand);
    UpdateWindow(hwnd);
    return hwnd;
}

} // namespace moban
