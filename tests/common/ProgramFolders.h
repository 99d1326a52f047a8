// Folders of a test's own for the program's settings (XDG_CONFIG_HOME) and its program
// folder, under the temporary folder and named by the process; removed again at the end,
// and the environment's configuration folder given back. As a member of a fixture, every
// test of it has fresh folders, so that no settings of the user are read.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <system_error>

#include "ZelBasic.h"

struct TProgramFolders {
    std::filesystem::path Root;
    explicit TProgramFolders(const std::string& Name)
        : Root(std::filesystem::temp_directory_path() /
               (Name + "_" + std::to_string(::getpid()) + "_" + std::to_string(std::random_device{}()))) {
        std::filesystem::create_directories(Root / "config");
        std::filesystem::create_directories(Root / "prog");
        if (const char* Config = std::getenv("XDG_CONFIG_HOME")) OldConfig = Config;
        setenv("XDG_CONFIG_HOME", (Root / "config").c_str(), 1);
        SetProgramFolderOverride((Root / "prog").string());
    }
    ~TProgramFolders() {
        SetProgramFolderOverride("");
        if (OldConfig) setenv("XDG_CONFIG_HOME", OldConfig->c_str(), 1);
        else unsetenv("XDG_CONFIG_HOME");
        std::error_code ec;
        std::filesystem::remove_all(Root, ec);
    }
    TProgramFolders(const TProgramFolders&) = delete;
    TProgramFolders& operator=(const TProgramFolders&) = delete;

private:
    std::optional<std::string> OldConfig;
};
