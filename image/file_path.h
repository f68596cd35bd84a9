// The parts of a file path, '/' separated, as every room splits them.
#pragma once

#include <string>

// Everything before the last '/'; "/" for a file in the root; empty when the
// path has no directory part.
std::string DirectoryOf(const std::string& path);

// Everything after the last '/'; the whole path when it has none.
std::string FileNameOf(const std::string& path);

// directory + '/' + name, without doubling a '/' the directory ends with;
// the name alone when the directory is empty.
std::string JoinPath(const std::string& directory, const std::string& name);
