/*
 * Embeds the system WebBrowser control in a parent window and turns its events into
 * WebBrowserEvents callbacks. Create starts OLE and checks that an HTML engine exists. It then
 * creates the control with a BrowserSite as its client site, activates it in place over the given
 * rectangle, finds its window and connects the site as the DWebBrowserEvents2 sink. A failed step
 * returns null, and the host's destructor undoes whatever was done so far, in reverse order,
 * ending with OleUninitialize. Each live host is listed in LiveHosts so that keystrokes from the
 * message loop can be offered to its control through PreTranslateForAnyHost.
 */
#include "tools/web_browser_host_win.h"

#include <vector>

#include <exdisp.h>
#include <exdispid.h>
#include <ocidl.h>
#include <oleidl.h>

namespace moban {

namespace {

// CLSID_HTMLDocument, the HTML engine's document; MinGW's uuid library leaves it out.
constexpr CLSID kHtmlDocumentClsid = {0x25336920, 0x03F9, 0x11CF, {0x8F, 0xD0, 0x00, 0xAA, 0x00, 0x68, 0x6F, 0x13}};

// Deleter that calls Release instead of delete, so a ComPtr owns exactly one COM reference and
// drops it on reset or destruction.
template <class T> struct ComRelease {
    void operator()(T* p) const {
        if (p) p->Release();
    }
};
template <class T> using ComPtr = std::unique_ptr<T, ComRelease<T>>;

// Takes ownership of a BSTR and frees it. The length comes from SysStringLen, so embedded nulls
// are kept, and a null BSTR gives an empty string.
std::wstring TakeBstr(BSTR text) {
    std::wstring result = text ? std::wstring(text, SysStringLen(text)) : std::wstring();
    SysFreeString(text);
    return result;
}

// Reads a string argument given either as a BSTR or as a by-reference VARIANT holding one;
// DocumentComplete passes its URL the second way. Any other type, or a null string, gives an empty
// result.
std::wstring BstrArg(const VARIANTARG& arg) {
    if (arg.vt == VT_BSTR && arg.bstrVal) return std::wstring(arg.bstrVal, SysStringLen(arg.bstrVal));
    if (arg.vt == (VT_BYREF | VT_VARIANT) && arg.pvarVal && arg.pvarVal->vt == VT_BSTR && arg.pvarVal->bstrVal)
        return std::wstring(arg.pvarVal->bstrVal, SysStringLen(arg.pvarVal->bstrVal));
    return {};
}

} // namespace

// The container side the control talks to: client site, in-place site and frame, and the sink of the
// control's events. It is reference counted because the control may keep it a little past the host.
class BrowserSite final : public IOleClientSite, public IOleInPlaceSite, public IOleInPlaceFrame, public IDispatch {
public:
    // Starts with one reference, which the host's ComPtr owns; the control takes further
    // references through QueryInterface and GetWindowContext.
    BrowserSite(HWND parent, const RECT& rect, WebBrowserEvents events)
        : parent_(parent), rect_(rect), events_(std::move(events)) {}

    // Only stores the rectangle for later GetWindowContext calls; WebBrowserHost::SetRect moves
    // the control itself.
    void SetRect(const RECT& rect) { rect_ = rect; }
    // The host is going: nothing reaches its window or callbacks any more.
    void Detach() {
        // After this, Invoke finds no callbacks and GetWindow fails, even if the control still
        // calls into the site.
        events_ = {};
        parent_ = nullptr;
    }

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        // Each base is reached by static_cast because the class has several IUnknown bases.
        // IUnknown always maps to the IOleClientSite base, keeping one identity, and the
        // dispatch-based event interface is served by the IDispatch base.
        if (iid == IID_IUnknown || iid == IID_IOleClientSite) *out = static_cast<IOleClientSite*>(this);
        else if (iid == IID_IOleWindow || iid == IID_IOleInPlaceSite) *out = static_cast<IOleInPlaceSite*>(this);
        else if (iid == IID_IOleInPlaceUIWindow || iid == IID_IOleInPlaceFrame)
            *out = static_cast<IOleInPlaceFrame*>(this);
        else if (iid == IID_IDispatch || iid == DIID_DWebBrowserEvents2) *out = static_cast<IDispatch*>(this);
        else return E_NOINTERFACE;
        // Every interface handed out carries its own reference.
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
    STDMETHODIMP_(ULONG) Release() override {
        // The object deletes itself when the last reference goes; the return value is the count
        // left.
        LONG left = InterlockedDecrement(&refs_);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

    // IOleClientSite
    STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** out) override {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetContainer(IOleContainer** out) override {
        if (out) *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP ShowObject() override { return S_OK; }
    STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
    STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

    // IOleWindow (shared by the in-place site and the frame)
    STDMETHODIMP GetWindow(HWND* out) override {
        // Both the in-place site and the frame report the parent window; after Detach there is
        // none, and the call fails.
        if (!out) return E_POINTER;
        *out = parent_;
        return parent_ ? S_OK : E_FAIL;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

    // IOleInPlaceSite
    STDMETHODIMP CanInPlaceActivate() override { return S_OK; }
    STDMETHODIMP OnInPlaceActivate() override { return S_OK; }
    STDMETHODIMP OnUIActivate() override { return S_OK; }
    STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT position,
                                  LPRECT clip, LPOLEINPLACEFRAMEINFO info) override {
        // All five out pointers are required.
        if (!frame || !document || !position || !clip || !info) return E_POINTER;
        *frame = static_cast<IOleInPlaceFrame*>(this);
        // The frame handed back is a new reference, which the control releases.
        AddRef();
        *document = nullptr;
        *position = rect_;
        *clip = rect_;
        info->fMDIApp = FALSE;
        // The frame window is the parent's top-level ancestor, or null after Detach; position and
        // clip above are both the last rectangle set.
        info->hwndFrame = parent_ ? GetAncestor(parent_, GA_ROOT) : nullptr;
        info->haccel = nullptr;
        info->cAccelEntries = 0;
        return S_OK;
    }
    STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
    STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
    STDMETHODIMP OnInPlaceDeactivate() override { return S_OK; }
    STDMETHODIMP DiscardUndoState() override { return S_OK; }
    STDMETHODIMP DeactivateAndUndo() override { return S_OK; }
    STDMETHODIMP OnPosRectChange(LPCRECT) override { return S_OK; }

    // IOleInPlaceUIWindow and IOleInPlaceFrame: no menus, tool bars or status bar of ours to merge.
    STDMETHODIMP GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
    STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }
    STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
    STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
    STDMETHODIMP RemoveMenus(HMENU) override { return E_NOTIMPL; }
    STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
    STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
    // S_FALSE: the container has no accelerator for the key.
    STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

    // IDispatch: the control's DWebBrowserEvents2. Arguments arrive last first.
    STDMETHODIMP GetTypeInfoCount(UINT* count) override {
        if (count) *count = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    // DISPPARAMS lists arguments last first, so args[0] is the event's last parameter. The count
    // checks keep the reads inside the array, and every event returns S_OK.
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override {
        const UINT count = params ? params->cArgs : 0;
        const VARIANTARG* args = params ? params->rgvarg : nullptr;
        switch (id) {
        case DISPID_STATUSTEXTCHANGE:
            if (events_.statusTextChanged && count >= 1) events_.statusTextChanged(BstrArg(args[0]));
            break;
        case DISPID_TITLECHANGE:
            if (events_.titleChanged && count >= 1) events_.titleChanged(BstrArg(args[0]));
            break;
        case DISPID_DOWNLOADBEGIN:
            if (events_.loadingStarted) events_.loadingStarted();
            break;
        case DISPID_DOCUMENTCOMPLETE:
            // DocumentComplete has two parameters, the frame's object and the URL; args[0] is the
            // URL.
            if (events_.documentComplete && count >= 2) events_.documentComplete(BstrArg(args[0]));
            break;
        case DISPID_NEWWINDOW2:
            // NewWindow2's last parameter is the by-reference Cancel flag. A true answer from the
            // callback sets it, cancelling the new window; the callback is not called when the
            // flag has another type.
            if (events_.newWindowRequested && count >= 2 && args[0].vt == (VT_BYREF | VT_BOOL) &&
                events_.newWindowRequested())
                *args[0].pboolVal = VARIANT_TRUE;
            break;
        default: break;
        }
        return S_OK;
    }

private:
    // Private, so only Release deletes the object.
    ~BrowserSite() = default;
    LONG refs_ = 1;
    HWND parent_;
    RECT rect_;
    WebBrowserEvents events_;
};

// The COM pieces of a live host; an eventsCookie of 0 means the sink is not connected.
struct WebBrowserHost::Interfaces {
    ComPtr<BrowserSite> site;
    ComPtr<IOleObject> object;
    ComPtr<IWebBrowser2> browser;
    ComPtr<IConnectionPoint> events;
    DWORD eventsCookie = 0;
};

std::unique_ptr<WebBrowserHost> WebBrowserHost::Create(HWND parent, const RECT& rect, WebBrowserEvents events) {
    std::unique_ptr<WebBrowserHost> host(new WebBrowserHost);
    // The control needs OLE on this (single-threaded) thread; the host's destructor undoes this call.
    if (FAILED(OleInitialize(nullptr))) return nullptr;
    // Set only on success, so a failed OleInitialize is not undone; S_FALSE from an already
    // initialized thread counts as success and is balanced too.
    host->oleStarted_ = true;
    host->com_ = std::make_unique<Interfaces>();
    Interfaces& com = *host->com_;
    // The host holds the site from here, so any later failure releases it when the host is
    // destroyed.
    com.site.reset(new BrowserSite(parent, rect, std::move(events)));

    // The WebBrowser object itself exists even where no HTML engine does (Wine without Gecko), and then
    // only ever shows a blank page: ask for the engine's document first.
    IUnknown* engine = nullptr;
    if (FAILED(CoCreateInstance(kHtmlDocumentClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                reinterpret_cast<void**>(&engine))))
        return nullptr;
    // Only the creation matters; the document is released at once.
    engine->Release();

    IOleObject* object = nullptr;
    if (FAILED(CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                reinterpret_cast<void**>(&object))))
        return nullptr;
    // Held before the next calls, so a failure from here on still closes the object in the
    // destructor.
    com.object.reset(object);
    if (FAILED(object->SetClientSite(static_cast<IOleClientSite*>(com.site.get())))) return nullptr;
    RECT position = rect;
    // In-place activation creates the control's window inside parent at the given rectangle.
    if (FAILED(object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, static_cast<IOleClientSite*>(com.site.get()), 0,
                              parent, &position)))
        return nullptr;

    IWebBrowser2* browser = nullptr;
    if (FAILED(object->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&browser)))) return nullptr;
    com.browser.reset(browser);
    // Script errors of a page are the page's affair, not a dialog for the author.
    browser->put_Silent(VARIANT_TRUE);

    IOleWindow* inPlace = nullptr;
    if (SUCCEEDED(object->QueryInterface(IID_IOleWindow, reinterpret_cast<void**>(&inPlace)))) {
        // The control's own window; PreTranslateMessage needs it to recognise the control's
        // keystrokes, so without it the host fails.
        inPlace->GetWindow(&host->window_);
        inPlace->Release();
    }
    if (!host->window_) return nullptr;

    IConnectionPointContainer* points = nullptr;
    if (SUCCEEDED(object->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&points)))) {
        IConnectionPoint* point = nullptr;
        if (SUCCEEDED(points->FindConnectionPoint(DIID_DWebBrowserEvents2, &point))) {
            com.events.reset(point);
            // Failing to connect the events is not fatal: the host works without callbacks, and
            // the destructor skips Unadvise.
            if (FAILED(point->Advise(static_cast<IDispatch*>(com.site.get()), &com.eventsCookie))) com.eventsCookie = 0;
        }
        points->Release();
    }
    // Listed only once every required step has passed.
    LiveHosts().push_back(host.get());
    return host;
}

std::vector<WebBrowserHost*>& WebBrowserHost::LiveHosts() {
    // Function-local static, created on first use; hosts add themselves in Create and remove
    // themselves in the destructor.
    static std::vector<WebBrowserHost*> hosts;
    return hosts;
}

bool WebBrowserHost::PreTranslateForAnyHost(MSG& msg) {
    // Only keyboard messages are offered; the first host whose control translates one ends the
    // search with true.
    if (msg.message < WM_KEYFIRST || msg.message > WM_KEYLAST) return false;
    for (WebBrowserHost* host : LiveHosts())
        if (host->PreTranslateMessage(msg)) return true;
    return false;
}

WebBrowserHost::~WebBrowserHost() {
    // Leaves the list first, so no keystroke is offered to a host that is being torn down.
    std::erase(LiveHosts(), this);
    if (com_) {
        Interfaces& com = *com_;
        // Disconnects the sink before stopping the control, so no event arrives during teardown.
        if (com.events && com.eventsCookie) com.events->Unadvise(com.eventsCookie);
        com.events.reset();
        if (com.browser) com.browser->Stop();
        com.browser.reset();
        if (com.object) {
            // Closes the control, then drops the control's reference to the site.
            com.object->Close(OLECLOSE_NOSAVE);
            com.object->SetClientSite(nullptr);
        }
        com.object.reset();
        // Detach comes before the release, since the control may keep the site a little past the
        // host.
        if (com.site) com.site->Detach();
        com.site.reset();
        com_.reset();
    }
    // Balances Create's OleInitialize, after every interface above is released.
    if (oleStarted_) OleUninitialize();
}

bool WebBrowserHost::Navigate(std::wstring_view address) {
    if (!com_ || !com_->browser) return false;
    // Built with an explicit length, since a string_view need not end in a null; a failed
    // allocation returns false.
    BSTR url = SysAllocStringLen(address.data(), static_cast<UINT>(address.size()));
    if (!url) return false;
    // One VT_EMPTY variant serves all four optional Navigate arguments.
    VARIANT empty;
    VariantInit(&empty);
    HRESULT hr = com_->browser->Navigate(url, &empty, &empty, &empty, &empty);
    SysFreeString(url);
    return SUCCEEDED(hr);
}

void WebBrowserHost::SetRect(const RECT& rect) {
    if (!com_ || !com_->object) return;
    // The site keeps the rectangle first, so later GetWindowContext answers agree; the control is
    // then given the same rectangle for position and clip.
    com_->site->SetRect(rect);
    IOleInPlaceObject* inPlace = nullptr;
    if (SUCCEEDED(com_->object->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&inPlace)))) {
        inPlace->SetObjectRects(&rect, &rect);
        inPlace->Release();
    }
}

std::wstring WebBrowserHost::LocationUrl() const {
    BSTR url = nullptr;
    // Empty when there is no browser or the call fails.
    if (!com_ || !com_->browser || FAILED(com_->browser->get_LocationURL(&url))) return {};
    return TakeBstr(url);
}

std::wstring WebBrowserHost::StatusText() const {
    BSTR text = nullptr;
    if (!com_ || !com_->browser || FAILED(com_->browser->get_StatusText(&text))) return {};
    return TakeBstr(text);
}

bool WebBrowserHost::PreTranslateMessage(MSG& msg) {
    if (!com_ || !com_->browser || !window_) return false;
    if (msg.message < WM_KEYFIRST || msg.message > WM_KEYLAST) return false;
    // Only keys aimed at the control's window or one of its descendants.
    if (msg.hwnd != window_ && !IsChild(window_, msg.hwnd)) return false;
    IOleInPlaceActiveObject* active = nullptr;
    if (FAILED(com_->browser->QueryInterface(IID_IOleInPlaceActiveObject, reinterpret_cast<void**>(&active))))
        return false;
    // S_OK means the control consumed the key; any other result leaves the key to the caller.
    bool handled = active->TranslateAccelerator(&msg) == S_OK;
    active->Release();
    return handled;
}

} // namespace moban
