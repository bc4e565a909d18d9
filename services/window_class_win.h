#pragma once
// One way to make a window of the program: its class is registered once, the window's
// object comes in through CreateWindowExW's creation parameter, is attached to the
// window at WM_NCCREATE and freed after WM_NCDESTROY. The object's type provides
//     HWND hwnd;                                             // set at WM_NCCREATE
//     LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp); // the window procedure
// and usually dispatches with a switch to named handlers; messages it does not handle
// go to DefWindowProcW(hwnd, ...).
#include <windows.h>

#include <memory>

namespace moban {

struct WindowClassInfo {
    const wchar_t* name = nullptr;
    UINT style = 0;
    HICON icon = nullptr;
    HCURSOR cursor = nullptr; // null: the arrow
    HBRUSH background = nullptr;
};

namespace detail {

template <class T> struct CreationParam {
    T* object;
    bool attached;
};

template <class T> LRESULT CALLBACK ObjectWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    T* self;
    if (msg == WM_NCCREATE) {
        auto* param = static_cast<CreationParam<T>*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        self = param->object;
        param->attached = true;
        self->hwnd = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    } else {
        self = reinterpret_cast<T*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    }
    if (!self) return DefWindowProcW(hwnd, msg, wp, lp);
    if (msg == WM_NCDESTROY) {
        LRESULT result = self->HandleMessage(msg, wp, lp);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        delete self;
        return result;
    }
    return self->HandleMessage(msg, wp, lp);
}

} // namespace detail

// Registers the class for objects of type T (once per process; later calls only check).
template <class T> bool RegisterObjectWindowClass(HINSTANCE instance, const WindowClassInfo& classInfo) {
    WNDCLASSEXW wc = {sizeof wc};
    if (GetClassInfoExW(instance, classInfo.name, &wc)) return true;
    wc.style = classInfo.style;
    wc.lpfnWndProc = detail::ObjectWindowProc<T>;
    wc.hInstance = instance;
    wc.hIcon = classInfo.icon;
    wc.hCursor = classInfo.cursor ? classInfo.cursor : LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = classInfo.background;
    wc.lpszClassName = classInfo.name;
    return RegisterClassExW(&wc) != 0;
}

// Creates a window of a class registered for T and hands it the object; the window owns
// it from then on. On failure the object is freed and nullptr comes back.
template <class T>
HWND CreateObjectWindow(std::unique_ptr<T> object, DWORD exStyle, const wchar_t* className, const wchar_t* caption,
                        DWORD style, int x, int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance) {
    detail::CreationParam<T> param{object.get(), false};
    HWND hwnd =
        CreateWindowExW(exStyle, className, caption, style, x, y, width, height, parent, menu, instance, &param);
    // Once attached, the window frees the object at WM_NCDESTROY, even when creation failed.
    if (param.attached) object.release();
    return hwnd;
}

// The object attached to a window made by CreateObjectWindow<T>; only for such windows
// (any other window's user data would be taken for a T).
template <class T> T* WindowObject(HWND hwnd) { return reinterpret_cast<T*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)); }

} // namespace moban
