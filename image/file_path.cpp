/*
 * Splits paths at their last '/' and joins them with a single '/', by plain string search without
 * normalising anything.
 */
#include "image/file_path.h"

std::string DirectoryOf(const std::string& path)
{
    const std::size_t cut = path.find_last_of('/');
    if (cut == std::string::npos)
        return {};
    // For "/a" the cut is at 0, which gives "/" rather than an empty string.
    return cut == 0 ? std::string("/") : path.substr(0, cut);
}

std::string FileNameOf(const std::string& path)
{
    const std::size_t cut = path.find_last_of('/');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string JoinPath(const std::string& directory, const std::string& name)
{
    if (directory.empty())
        return name;
    if (directory.back() == '/')
        return directory + name;
    return directory + "/" + name;
}
