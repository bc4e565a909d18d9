/*
 * Creates a uniquely named folder under the system temporary directory and keeps it in two forms:
 * a native UTF-8 form for std::filesystem and a GBK form for the code under test. The destructor
 * removes the folder with everything in it. FileBytes and PutFile reach files through the same
 * GBK-to-native conversion, so a test can read and plant files without the program's own file
 * code.
 */
#include "support/temp_dir.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "base/codepage.h"
#include "base/files.h"

namespace fs = std::filesystem;

namespace moban::test {

namespace {
fs::path NativePath(const GbkString& gbk) {
    std::string utf8 = PathToNative(gbk);
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}
} // namespace

TempDir::TempDir() {
    std::random_device rd;
    std::mt19937_64 gen(rd());
    fs::path base = fs::temp_directory_path();
    // create_directory returns false for a name that already exists, so a clash just draws another
    // random name instead of sharing a folder with another test.
    for (;;) {
        std::ostringstream name;
        name << "moban-test-" << std::hex << gen();
        fs::path p = base / name.str();
        std::error_code ec;
        if (fs::create_directory(p, ec)) {
            std::u8string u8 = p.u8string();
            native_.assign(u8.begin(), u8.end());
            break;
        }
    }
    path_ = PathFromNative(native_);
}

TempDir::~TempDir() {
    std::error_code ec;
    // Errors go into ec, so a removal that fails does not throw from the destructor.
    fs::remove_all(fs::path(std::u8string(native_.begin(), native_.end())), ec);
}

GbkString TempDir::Sub(std::string_view relUtf8) const { return path_ + "\\" + Utf8ToGbk(relUtf8); }

std::string FileBytes(const GbkString& path) {
    std::ifstream in(NativePath(path), std::ios::binary);
    if (!in) return "<missing>";
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void PutFile(const GbkString& path, std::string_view bytes) {
    fs::path p = NativePath(path);
    std::error_code ec;
    fs::create_directories(p.parent_path(), ec);
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace moban::test
