/*
 * Each dropped path is read in wide characters, converted to GBK and handed to the callback.
 * DragFinish then frees the drop, so the handle is invalid afterwards.
 */
#include "services/file_drop_win.h"

#include "base/codepage.h"

namespace moban {

void OnFilesDropped(HDROP drop, const std::function<void(const GbkString&)>& onPath) {
    UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        UINT len = DragQueryFileW(drop, i, nullptr, 0);
        std::wstring path(len + 1, L'\0');
        DragQueryFileW(drop, i, path.data(), len + 1);
        path.resize(len);
        onPath(WideToGbk(path));
    }
    DragFinish(drop);
}

} // namespace moban
