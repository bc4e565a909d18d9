#include <iconv.h>

#include "base/codepage_backend.h"

namespace moban {

namespace {

// One descriptor per thread and direction: iconv_open is far slower than a conversion,
// and a descriptor must not be shared between threads.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts all of in, appending to out; false (out unchanged) at the first unmappable input.
    template <typename Out> bool Run(const char* in, std::size_t inSize, Out& out, std::size_t outUnit) {
        if (cd_ == reinterpret_cast<iconv_t>(-1)) return false;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        std::size_t oldSize = out.size();
        // Every character grows by at most a factor of two in either direction.
        out.resize(oldSize + inSize * 2 + 4);
        char* ip = const_cast<char*>(in);
        std::size_t il = inSize;
        char* op = reinterpret_cast<char*>(out.data() + oldSize);
        std::size_t ol = (out.size() - oldSize) * outUnit;
        if (iconv(cd_, &ip, &il, &op, &ol) == static_cast<std::size_t>(-1) || il != 0) {
            out.resize(oldSize);
            return false;
        }
        out.resize(out.size() - ol / outUnit);
        return true;
    }

private:
    iconv_t cd_;
};

} // namespace

bool PlatformGbkToUtf16(GbkView bytes, std::u16string& out) {
    thread_local Converter toUtf16("UTF-16LE", "CP936");
    return toUtf16.Run(bytes.data(), bytes.size(), out, sizeof(char16_t));
}

bool PlatformUtf16ToGbk(std::u16string_view text, GbkString& out) {
    thread_local Converter toGbk("CP936", "UTF-16LE");
    return toGbk.Run(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t), out, 1);
}

} // namespace moban
