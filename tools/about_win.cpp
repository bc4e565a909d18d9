/*
 * Shows the about box and the sponsor box through the skinned message box. The sponsor box shows
 * the account, or a placeholder when it is empty. After the box closes, the page opens through
 * openPage, but only when a URL and that callback are both set.
 */
#include "tools/about_win.h"

#include <shellapi.h>

#include "base/codepage.h"
#include "moban_version.h"
#include "services/message_box_win.h"

namespace moban {

namespace {

constexpr char kAboutText[] = "青灯墨伴 v" MOBAN_VERSION_TEXT " 测试版\r\n"
                              "写给网络小说作者的写作助手\r\n"
                              "作者：青灯\r\n"
                              "意见和问题：请到程序的下载页留言\r\n"
                              "有新版本时，程序启动后会提示更新\r\n"
                              "书稿只保存在本机，程序不上传任何内容\r\n"
                              "感谢使用，祝写作顺利！";

void OpenInDefaultBrowser(const std::wstring& url) {
    ShellExecuteW(nullptr, L"open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

} // namespace

void ShowAbout(HWND owner) { ShowSkinnedMessageBox(owner, kAboutText, MB_OK, "关于", true); }

SponsorSettings BuiltInSponsorSettings() {
    return SponsorSettings{MOBAN_SPONSOR_ACCOUNT, MOBAN_SPONSOR_URL, OpenInDefaultBrowser};
}

void Sponsor(HWND owner) { Sponsor(owner, BuiltInSponsorSettings()); }

void Sponsor(HWND owner, const SponsorSettings& settings) {
    std::string account = settings.account.empty() ? std::string("（未设置）") : settings.account;
    ShowSkinnedMessageBox(owner, "支付宝账号：" + account, MB_OK);
    // The URL is held as UTF-8 and converted to a wide string for the callback.
    if (!settings.url.empty() && settings.openPage) settings.openPage(Utf8ToWide(settings.url));
}

} // namespace moban
