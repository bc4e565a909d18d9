/*
 * Finds a face that GDI+ can draw for a wanted face name, and keeps each decision in a
 * function-local map keyed by that name. Decide tries the wanted face, then the message font if
 * the system lists it under the GB2312 charset, then the first face listed for GB2312, then the
 * message font alone, and otherwise gives an empty name. DrawableFamily turns an empty or unusable
 * result into a clone of GDI+'s generic sans-serif family. ForgetDrawableFaces empties the map,
 * and the next request decides again.
 */
#include "skin/font_face_win.h"

#include <unordered_map>

namespace moban::skin {

namespace {

bool GdiplusHas(const std::wstring& face) {
    if (face.empty()) return false;
    Gdiplus::FontFamily family(face.c_str());
    return family.GetLastStatus() == Gdiplus::Ok && family.IsAvailable();
}

int CALLBACK NoteFace(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM found) {
    // "@" faces are the vertical forms; they lay Chinese sideways.
    if (font->lfFaceName[0] == L'@') return 1;
    *reinterpret_cast<std::wstring*>(found) = font->lfFaceName;
    // Returning 0 stops the enumeration, so `found` holds the first face that is not an "@" face.
    return 0;
}

// The first face the system lists for Chinese text, or only `face` when given.
std::wstring ChineseFace(const std::wstring& face = L"") {
    HDC dc = GetDC(nullptr);
    LOGFONTW want = {};
    want.lfCharSet = GB2312_CHARSET;
    // An empty `face` leaves the name empty, and the system then lists the GB2312 families in
    // general.
    lstrcpynW(want.lfFaceName, face.c_str(), LF_FACESIZE);
    std::wstring found;
    EnumFontFamiliesExW(dc, &want, NoteFace, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, dc);
    return found;
}

std::wstring MessageFace() {
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof metrics;
    // On failure the name is empty, which GdiplusHas rejects.
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return L"";
    return metrics.lfMessageFont.lfFaceName;
}

std::wstring Decide(const std::wstring& wanted) {
    if (GdiplusHas(wanted)) return wanted;
    const std::wstring message = MessageFace();
    if (!ChineseFace(message).empty() && GdiplusHas(message)) return message;
    const std::wstring chinese = ChineseFace();
    if (GdiplusHas(chinese)) return chinese;
    if (GdiplusHas(message)) return message;
    return L"";
}

std::unordered_map<std::wstring, std::wstring>& Decided() {
    static std::unordered_map<std::wstring, std::wstring> decided;
    return decided;
}

} // namespace

const std::wstring& DrawableFace(const std::wstring& wanted) {
    auto it = Decided().find(wanted);
    // Each name is decided once, even when the result is empty, so later calls skip the font
    // enumeration. References to the stored string stay valid until the map is cleared.
    if (it == Decided().end()) it = Decided().emplace(wanted, Decide(wanted)).first;
    return it->second;
}

std::unique_ptr<Gdiplus::FontFamily> DrawableFamily(const std::wstring& wanted) {
    const std::wstring& face = DrawableFace(wanted);
    if (!face.empty()) {
        auto family = std::make_unique<Gdiplus::FontFamily>(face.c_str());
        if (family->GetLastStatus() == Gdiplus::Ok && family->IsAvailable()) return family;
    }
    // The clone gives the returned pointer a family of its own to own and delete.
    return std::unique_ptr<Gdiplus::FontFamily>(Gdiplus::FontFamily::GenericSansSerif()->Clone());
}

void ForgetDrawableFaces() { Decided().clear(); }

} // namespace moban::skin
