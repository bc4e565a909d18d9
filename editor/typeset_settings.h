#pragma once
// The typesetting settings in color.ini, section "排版": "空行" (1: one empty line between
// paragraphs, 0: none) and "回车自动缩进" (1: Enter in the chapter box starts the new
// line with two full-width spaces). Missing keys are written with their defaults, so the
// author finds them there to change.
#include "base/gbk.h"

namespace moban {

struct TypesetSettings {
    bool blankLineBetween = true;
    bool indentOnEnter = false;
};

TypesetSettings LoadTypesetSettings(GbkView colorIni);

} // namespace moban
