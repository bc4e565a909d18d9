#pragma once
#include <windows.h>

#include "services/app_messages_win.h"

// Control and menu identifiers of the main window.
namespace moban {

enum MainControlId : int {
    kId树型框1 = 1001,
    kId编辑框查找树形框,
    kId按钮人物,
    kId画板1,
    kId组合框字体,
    kId组合框字体大小,
    kId颜色选择器字体颜色,
    kId组合框对齐,
    kId组合框大小写,
    kId图片框粗,
    kId图片框斜,
    kId编辑框单张大纲,
    kId编辑框便签,
    kId编辑框文本,
    kId按钮查找,
    kId按钮清空,
    kId编辑框预计字数,
    kId编辑框已有字数,
    kId按钮资料查询,
    kId按钮1,
    kId按钮2,
    kId颜色选择器1,
    kId画板2,
    kId透明标签次数,
    kId按钮4,
    kIdLabel, // transparent labels need no distinct identifier
};

enum MainMenuId : int {
    kMenu保存 = 2001,
    kMenu关于,
    kMenu帮助,
    kMenu新建书籍,
    kMenu新建章节,
    kMenu读入文件,
    kMenu删除,
    kMenu删除源文件,
    kMenu打开文本位置,
    kMenu显示窗口,
    kMenu退出,
    kMenu保存版本,
    kMenu历史版本,        // main menu: the open chapter's versions
    kMenu章节历史版本,    // chapter tree menu: the selected chapter's versions
    kMenu写作统计 = 2201, // apart from the book commands (2101 on)
};

} // namespace moban
