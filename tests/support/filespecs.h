// Filespecs of files on disk for the plug-in's tests: the bare form (volume
// and folder 0, the full path as the name) and the one the host makes.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/hostapi.h"

inline filespec pathspec(const std::string& path)
{
    filespec fs{};
    std::strncpy(fs.name, path.c_str(), sizeof fs.name - 1);
    return fs;
}

// The host's filespec of an existing file or folder by its full path.
inline filespec madespec(const std::string& path)
{
    filespec fs{};
    EXPECT_EQ(xt.file.makespec(0, 0, path.c_str(), &fs), 0) << path;
    return fs;
}
