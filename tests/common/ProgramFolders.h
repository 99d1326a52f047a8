// Folders of a test's own for the program's settings (XDG_CONFIG_HOME) and its program
// folder, under the temporary folder and named by the process; removed again at the end.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "ZelBasic.h"

struct TProgramFolders {
    std::filesystem::path Root;
    explicit TProgramFolders(const std::string& Name)
        : Root(std::filesystem::temp_directory_path() / (Name + "_" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(Root / "config");
        setenv("XDG_CONFIG_HOME", (Root / "config").c_str(), 1);
        SetProgramFolderOverride((Root / "prog").string());
    }
    ~TProgramFolders() {
        SetProgramFolderOverride("");
        std::error_code ec;
        std::filesystem::remove_all(Root, ec);
    }
    TProgramFolders(const TProgramFolders&) = delete;
    TProgramFolders& operator=(const TProgramFolders&) = delete;
};
