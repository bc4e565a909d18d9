#pragma once
// What each platform's file layer provides to the portable part in files.cpp.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/files.h"

namespace moban {

// Windows compares names without regard to ASCII letter case; the native file system does not.
bool PathsIgnoreCase();
// The form of an existing path used to compare it with another (Windows: its long form,
// so an 8.3 short name cannot pass for another folder); other paths are returned as given.
GbkString ComparablePath(GbkView path);

// Where an existing file or folder really is: an absolute path with every link and
// junction on the way followed, the last component's included; nullopt when nothing is
// there or the location cannot be told exactly.
std::optional<GbkString> RealPath(GbkView path);
// Creates one folder level; false when it cannot.
bool CreateOneFolder(GbkView path);
// Removes a folder this process just created; it must be empty.
bool RemoveEmptyFolder(GbkView path);
// Opens or creates the file and sets its length.
bool OpenAndSetLength(GbkView path, std::int64_t length);
// Deletes a folder and its content without following links; a link given as path is
// itself removed, or left where the system cannot remove a link without touching its
// target. Missing when nothing is there, Failed when anything could not be removed.
DeleteResult RemoveTree(GbkView path);
// Moves a folder with its content to the system's recycle bin, where the author can get
// it back; where there is none, the same as RemoveTree.
DeleteResult RecycleTree(GbkView path);
// Names of the entries of folder that are not folders (or, with folders, that are;
// "." and ".." never).
std::vector<GbkString> ListFileNames(GbkView folder, bool folders = false);

} // namespace moban
