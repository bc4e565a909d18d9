#pragma once
// INI files with the private-profile rules: section and key names compared ASCII
// case-insensitively with surrounding spaces trimmed, at most 10,239 bytes of a
// value seen, a new key appended at the end of its section, a new section at the end
// of the file, CR LF line ends written, every other line kept byte for byte.
// The file is read once; reads and writes are answered from its lines in memory.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/gbk.h"

namespace moban {

inline constexpr std::size_t kIniValueLimit = 10239;

class IniFile {
public:
    IniFile();
    ~IniFile();
    IniFile(IniFile&&) noexcept;
    IniFile& operator=(IniFile&&) noexcept;
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    // A missing or unreadable file gives an empty IniFile (and false).
    bool Load(GbkView path);
    void LoadBytes(std::string_view bytes);

    GbkString GetString(GbkView section, GbkView key, GbkView defaultValue) const;
    // Decimal conversion of the value (or of the default text); text that is not a number reads as 0.
    int GetInt(GbkView section, GbkView key, int defaultValue) const;

    // The keys of section that are item indexes as a writer spells them (decimal digits, no
    // sign, no leading zero, at most INT_MAX), ascending, each once. The section is the one
    // GetString reads, so a key listed here is a key GetString finds.
    std::vector<int> IndexKeys(GbkView section) const;
    // How many lines the file holds: no section holds more keys.
    std::size_t LineCount() const;

    void SetString(GbkView section, GbkView key, GbkView value);
    void SetInt(GbkView section, GbkView key, long long value);

    std::string ToBytes() const;
    // Atomic whole-file write; false (old file intact) on failure.
    bool Save(GbkView path) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// One-shot forms for settings read or written at a single moment.
GbkString IniReadString(GbkView file, GbkView section, GbkView key, GbkView defaultValue);
int IniReadInt(GbkView file, GbkView section, GbkView key, int defaultValue);
bool IniWriteString(GbkView file, GbkView section, GbkView key, GbkView value);
bool IniWriteInt(GbkView file, GbkView section, GbkView key, long long value);

// Decimal conversion as the settings files use it: optional spaces and sign, then
// digits; anything else (or nothing) reads as 0. Values outside int are clamped.
int ParseDecimal(GbkView text);
// An item index key as the writers make it (see IniFile::IndexKeys); nullopt for any other key.
std::optional<int> ParseIndexKey(GbkView key);

} // namespace moban
