/*
 * Checks where card templates are stored and when they apply. StoreTemplateForTab maps tabs 0, 1
 * and 2 to the character, prop and backup kinds and writes the encoded template in that kind's
 * section under 格式 followed by the tab number plus one. TemplateToApply gives nothing when no
 * template file exists or the tab does not match the kind, and gives an empty string when the file
 * exists but holds no template for that kind.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/codepage.h"
#include "base/files.h"
#include "cards/card_template.h"
#include "support/temp_dir.h"

namespace moban {
namespace {

using test::FileBytes;
using test::PutFile;
using test::TempDir;

TEST(CardTemplate, StoresUnderTheKindOfTheTabShownAndAppliesOnlyOnThatTab) {
    TempDir run;
    // Before any template file exists applying does nothing.
    EXPECT_EQ(TemplateToApply(run.path(), CardKind::Character, 0), std::nullopt);

    ASSERT_TRUE(StoreTemplateForTab(run.path(), 2, "A"));
    // 格式3 comes from tab 2 plus one, and 50, is the card codec's value for A.
    EXPECT_EQ(FileBytes(run.Sub("配置\\格式配置.ini")), Gbk("[备份格式]\r\n格式3=50,\r\n"));

    struct Case {
        CardKind kind;
        int tab;
        std::optional<std::string> applied;
    };
    const Case cases[] = {
        {CardKind::Backup, 2, "A"},
        {CardKind::Backup, 0, std::nullopt}, // another tab: the content box is left alone
        {CardKind::Prop, 1, ""},             // never written: clears the content box
        {CardKind::Character, 0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TemplateToApply(run.path(), c.kind, c.tab), c.applied) << c.tab;
    }
}

TEST(CardTemplate, EachKindHasItsOwnSectionAndKey) {
    TempDir run;
    ASSERT_TRUE(StoreTemplateForTab(run.path(), 0, Gbk("姓名：\r\n年龄：")));
    ASSERT_TRUE(StoreTemplateForTab(run.path(), 1, "prop"));
    ASSERT_TRUE(StoreTemplateForTab(run.path(), 1, "")); // an empty template replaces the old one
    // Tab 3 matches none of the three kinds, so nothing is stored.
    EXPECT_FALSE(StoreTemplateForTab(run.path(), 3, "x"));

    IniFile ini;
    ASSERT_TRUE(ini.Load(TemplateFilePath(run.path())));
    EXPECT_EQ(ReadTemplate(ini, CardKind::Character), Gbk("姓名：\r\n年龄："));
    EXPECT_EQ(ini.GetString(Gbk("道具格式"), Gbk("格式2"), "missing"), "");
    EXPECT_EQ(ReadTemplate(ini, CardKind::Backup), "");
    EXPECT_EQ(TemplateToApply(run.path(), CardKind::Prop, 1), "");
}

} // namespace
} // namespace moban
