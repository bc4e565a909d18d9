/*
 * Builds random names as GBK bytes: a surname from a fixed table of two-byte entries, or one the
 * caller gives, then one or two given-name characters whose two bytes are drawn separately. Every
 * random choice goes through a RandomSource, so a scripted source reproduces a name exactly.
 */
#include "cards/name_generator.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>

#include "base/codepage.h"

namespace moban {

namespace {

const GbkString& SurnameBytes() {
    static const GbkString kTable = Gbk(
        "赵钱孙李周吴郑王冯陈褚卫蒋沈韩杨朱秦尤许何吕施张孔曹严华金魏陶姜戚谢邹喻柏水窦章云苏潘葛奚范彭郎鲁韦昌马苗"
        "凤花方俞任袁柳酆鲍史唐费廉岑薛雷贺倪汤滕殷罗毕郝邬安常乐于时傅皮卞齐康伍余元卜顾孟平黄和穆萧尹姚邵湛汪祁毛禹"
        "狄米贝明臧计伏成戴谈宋茅庞熊纪舒屈项祝董梁杜阮蓝闵席季麻强贾路娄危江童颜郭梅盛林刁钟徐邱骆高夏蔡田樊胡凌霍虞"
        "万支柯昝管卢莫柯房裘缪干解应宗丁宣贲邓郁单杭洪包诸左石崔吉钮龚程嵇邢滑裴陆荣翁荀羊于惠甄曲家封芮羿储靳汲邴糜"
        "松井段富巫乌焦巴弓牧隗山谷车侯宓蓬全郗班仰秋仲伊宫宁仇栾暴甘钭历戎祖武符刘景詹束龙叶幸司韶郜黎蓟溥印宿白怀蒲"
        "邰从鄂索咸籍赖卓蔺屠蒙池乔阳郁胥能苍双闻莘党翟谭贡劳逄姬申扶堵冉宰郦雍却璩桑桂濮牛寿通边扈燕冀浦尚农温别庄晏"
        "柴瞿阎充慕连茹习宦艾鱼容向古易慎戈廖庾终暨居衡步都耿满弘匡国文寇广禄阙东欧殳沃利蔚越夔隆师巩厍聂晁勾敖融冷訾"
        "辛阚那简饶空曾毋沙乜养鞠须丰巢关蒯相查后荆红游竺权逮盍益桓公");
    return kTable;
}

// Keeps a scripted source inside [low, high]: a 5 returned for a 1..2 draw becomes 2.
int Draw(const RandomSource& random, int low, int high) { return std::clamp(random(low, high), low, high); }

} // namespace

// Entry i is bytes 2i and 2i+1, so entry 3 is bytes 6 and 7.
GbkView SurnameTable::operator[](std::size_t index) const { return bytes().substr(index * 2, 2); }

GbkView SurnameTable::bytes() const { return SurnameBytes(); }

RandomSource MakeClockSeededRandom() {
    // The engine is held by a shared pointer, so copies of the returned function go on drawing
    // from one sequence instead of each restarting it.
    auto engine = std::make_shared<std::mt19937>(
        static_cast<std::mt19937::result_type>(std::chrono::system_clock::now().time_since_epoch().count()));
    return [engine](int low, int high) { return std::uniform_int_distribution<int>(low, high)(*engine); };
}

GbkString MakeName(GbkView fixedSurname, const RandomSource& random) {
    GbkString name;
    if (fixedSurname.empty()) {
        name = SURNAMES[Draw(random, 0, static_cast<int>(SURNAMES.size()) - 1)];
    } else {
        name = fixedSurname;
    }
    int length = Draw(random, 1, 2);
    for (int k = 0; k < length; ++k) {
        int r1 = Draw(random, kGivenNameDrawLow, kGivenNameDrawHigh);
        int r2 = Draw(random, kGivenNameDrawLow, kGivenNameDrawHigh);
        // 256 - r turns each draw into a high byte: r1 = 40 gives 216.
        name.push_back(static_cast<char>(256 - r1));
        name.push_back(static_cast<char>(256 - r2));
    }
    return name;
}

std::vector<GbkString> MakeNames(int count, GbkView fixedSurname, const RandomSource& random) {
    std::vector<GbkString> names;
    // A negative count gives an empty list, and the clamp keeps it from turning into a huge size_t
    // reserve.
    names.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int k = 0; k < count; ++k)
        names.push_back(MakeName(fixedSurname, random));
    return names;
}

} // namespace moban
