#pragma once
// The face text is drawn with. The skin names its faces (宋体, 黑体) as the look asks, but a
// system may lack them: a Windows without the Chinese supplemental fonts, a Linux user's Wine.
// Text must be drawn all the same, so a missing face falls back to one the system has.
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <memory>
#include <string>

namespace moban::skin {

// The wanted face when the system has it; else the system's message font when it holds
// Chinese; else the first face the system lists for Chinese; else the message font; else
// GDI+'s sans-serif face. Decided once per face and kept (GUI thread).
const std::wstring& DrawableFace(const std::wstring& wanted);
// A family of DrawableFace(wanted), never one that cannot draw.
std::unique_ptr<Gdiplus::FontFamily> DrawableFamily(const std::wstring& wanted);
// Forgets the decisions (after fonts were added or removed; tests).
void ForgetDrawableFaces();

} // namespace moban::skin
