// Test tool for the package test: asks Windows (Wine) what an installed program looks like
// from the inside, and prints it as UTF-8 lines so the shell can compare Chinese texts.
//   package_probe version EXE   -> the version resource's strings, the icon and the manifest
//   package_probe uninstall     -> the installed-programs entry of 青灯墨伴 (exit 1 when absent)
//   package_probe folder NAME   -> the Windows path of local-appdata, programs (Start menu) or desktop
//   package_probe buttons       -> the texts of a system message box's OK and Cancel buttons
#include <windows.h>
#include <shlobj.h>

#include <string>

namespace {

// Per-user uninstall entry, opened under HKEY_CURRENT_USER by Uninstall.
const wchar_t kUninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\QingDengMoBan";

// The first WideCharToMultiByte call only measures; the UTF-8 bytes then go to standard output
// through WriteFile, with no console code page in between.
void Print(const std::wstring& text) {
    std::wstring line = text + L"\n";
    int n = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), bytes.data(), n, nullptr, nullptr);
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

// Prints the four-part file version and four strings from one string table, then opens the file as
// a resource-only module to report icon group 1 and manifest 1; it returns 1 only when that module
// cannot be loaded.
int Version(const wchar_t* exe) {
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeW(exe, &ignored);
    if (size == 0) {
        Print(L"version-resource=none");
    } else {
        std::string block(size, '\0');
        GetFileVersionInfoW(exe, 0, size, block.data());
        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT length = 0;
        if (VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) && fixed) {
            // Each of the MS and LS words holds two 16-bit parts, high word first.
            Print(L"FileVersionNumbers=" + std::to_wstring(HIWORD(fixed->dwFileVersionMS)) + L"." +
                  std::to_wstring(LOWORD(fixed->dwFileVersionMS)) + L"." +
                  std::to_wstring(HIWORD(fixed->dwFileVersionLS)) + L"." +
                  std::to_wstring(LOWORD(fixed->dwFileVersionLS)));
        }
        for (const wchar_t* name : {L"ProductName", L"FileVersion", L"ProductVersion", L"FileDescription"}) {
            wchar_t* value = nullptr;
            std::wstring path = std::wstring(L"\\StringFileInfo\\080404b0\\") + name;
            // A string that is not present is skipped, printing no line.
            if (VerQueryValueW(block.data(), path.c_str(), reinterpret_cast<void**>(&value), &length) && value)
                Print(std::wstring(name) + L"=" + value);
        }
    }
    HMODULE module = LoadLibraryExW(exe, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!module) return 1;
    Print(std::wstring(L"icon=") + (FindResourceW(module, MAKEINTRESOURCEW(1), RT_GROUP_ICON) ? L"yes" : L"no"));
    HRSRC manifest = FindResourceW(module, MAKEINTRESOURCEW(1), RT_MANIFEST);
    if (manifest) {
        // The resource's length comes from SizeofResource, not from any terminator.
        const char* text = static_cast<const char*>(LockResource(LoadResource(module, manifest)));
        std::string bytes(text, SizeofResource(module, manifest));
        // UTF-8 never yields more UTF-16 units than it has bytes, so the byte count is room
        // enough, and resize trims to the units written.
        std::wstring wide(bytes.size(), L'\0');
        wide.resize(MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(),
                                        static_cast<int>(wide.size())));
        Print(L"manifest:");
        Print(wide);
    } else {
        Print(L"manifest=none");
    }
    FreeLibrary(module);
    return 0;
}

// Exit 1 means the entry is absent; values that are missing or cannot be read are left out of the
// output.
int Uninstall() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kUninstallKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return 1;
    for (const wchar_t* name : {L"DisplayName", L"DisplayVersion", L"DisplayIcon", L"InstallLocation",
                                L"UninstallString", L"QuietUninstallString"}) {
        wchar_t value[2048] = {};
        // One wchar_t is held back so the zero-filled buffer stays terminated even when the stored
        // string has no terminator.
        DWORD bytes = sizeof(value) - sizeof(wchar_t);
        if (RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &bytes) == ERROR_SUCCESS)
            Print(std::wstring(name) + L"=" + value);
    }
    RegCloseKey(key);
    return 0;
}

int KnownFolder(const std::wstring& name) {
    // An unknown name maps to -1 and exits with 2, the same as a failed lookup.
    int csidl = name == L"local-appdata" ? CSIDL_LOCAL_APPDATA
                : name == L"programs"    ? CSIDL_PROGRAMS
                : name == L"desktop"     ? CSIDL_DESKTOPDIRECTORY
                                         : -1;
    wchar_t path[MAX_PATH] = {};
    if (csidl < 0 || FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) return 2;
    Print(path);
    return 0;
}

// Runs on its own thread because MessageBoxW blocks until the box is closed.
DWORD WINAPI ShowBox(void*) {
    MessageBoxW(nullptr, L"probe", L"package-probe-box", MB_OKCANCEL);
    return 0;
}

// The box is the system's own; its buttons are named in the language Wine took from the locale.
int Buttons() {
    // Polls every 50 ms, up to 200 times (ten seconds), for a dialog-class window with the box's
    // title.
    HANDLE thread = CreateThread(nullptr, 0, ShowBox, nullptr, 0, nullptr);
    HWND box = nullptr;
    for (int i = 0; i < 200 && !box; ++i) {
        Sleep(50);
        box = FindWindowW(L"#32770", L"package-probe-box");
    }
    if (!box) return 1;
    wchar_t ok[64] = {}, cancel[64] = {};
    GetDlgItemTextW(box, IDOK, ok, 64);
    GetDlgItemTextW(box, IDCANCEL, cancel, 64);
    // Posting IDCANCEL closes the box so the thread can end; the wait for it is capped at ten
    // seconds.
    PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
    WaitForSingleObject(thread, 10000);
    // Printed as the OK text, a slash, then the Cancel text.
    Print(std::wstring(ok) + L"/" + cancel);
    return 0;
}

} // namespace

// Each command needs its exact argument count; anything else prints the usage line and exits 2.
int wmain(int argc, wchar_t** argv) {
    std::wstring command = argc > 1 ? argv[1] : L"";
    if (command == L"version" && argc == 3) return Version(argv[2]);
    if (command == L"uninstall" && argc == 2) return Uninstall();
    if (command == L"folder" && argc == 3) return KnownFolder(argv[2]);
    if (command == L"buttons" && argc == 2) return Buttons();
    Print(L"usage: package_probe version EXE | uninstall | folder NAME | buttons");
    return 2;
}
