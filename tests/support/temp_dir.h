#pragma once
// A real, empty temporary folder for one test, removed with everything in it afterwards.
#include <string>

#include "base/gbk.h"

namespace moban::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // GBK backslash form, as the program's own paths are written.
    const GbkString& path() const { return path_; }
    // path() + "\" + the GBK form of a UTF-8 relative path written with "\".
    GbkString Sub(std::string_view relUtf8) const;

private:
    std::string native_;
    GbkString path_;
};

// Bytes of a file named by a GBK path, or "<missing>" when it cannot be read.
std::string FileBytes(const GbkString& path);
// Writes bytes to a file (creating folders), bypassing the code under test.
void PutFile(const GbkString& path, std::string_view bytes);

} // namespace moban::test
