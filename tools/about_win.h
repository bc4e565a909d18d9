#pragma once
// The about box and the sponsor button.
#include <windows.h>

#include <functional>
#include <string>

namespace moban {

// The about box: caption "关于", seven lines of the author's contact.
void ShowAbout(HWND owner);

// The account shown by the sponsor button and the payment page opened after the box closes.
struct SponsorSettings {
    std::string account; // UTF-8; empty: the box says that none is set
    std::string url;     // empty: no page is opened
    // Opens an address in the default web browser.
    std::function<void(const std::wstring& url)> openPage;
};
// The settings the program was built with (MOBAN_SPONSOR_ACCOUNT, MOBAN_SPONSOR_URL).
SponsorSettings BuiltInSponsorSettings();

void Sponsor(HWND owner);
void Sponsor(HWND owner, const SponsorSettings& settings);

} // namespace moban
