// Settings documents and the folders every settings and configuration file goes through.
//
// Program folder: the folder of the running program. Per-user folder: the user's
// configuration folder ($XDG_CONFIG_HOME or ~/.config), then "Quennel Media", then the
// program's name. Both paths end with "/".
#pragma once

#include <string>

#include "ZelBasic.h"
#include "ZelDocINI.h"

// The settings document of one save or load.
class TConfigSaver : public TDocINI {
public:
    using TDocINI::TDocINI;

    bool SaveToUserFolder(const std::string& FileName, const std::string& ProgName) const;
    bool SaveToProgramFolder(const std::string& FileName) const;
    bool LoadFromUserFolder(const std::string& FileName, const std::string& ProgName);
    bool LoadFromProgramFolder(const std::string& FileName);
    bool LoadFromSettingsFolder(const std::string& FileName, const std::string& ProgName,
                                bool PreferProgramFolder);
};

// ProgramFolder and SetProgramFolderOverride come from ZelBasic.
// The per-user settings folder of a program, with a trailing "/"; empty for an empty name.
std::string GetUserSettingsFolder(const std::string& ProgName);

// True when a name supplied by a user or a file can be used as a file name inside a
// settings folder: not empty, no path separator, not "." or "..".
bool IsSafeSettingsFileName(const std::string& FileName);

bool WriteUserSettingsFile(const std::string& ProgName, const std::string& FileName, const std::string& Text);
bool WriteProgramFolderFile(const std::string& FileName, const std::string& Text);
std::string ReadUserSettingsFile(const std::string& ProgName, const std::string& FileName);
std::string ReadProgramFolderFile(const std::string& FileName);
std::string ReadUserSettingsFileValue(const std::string& ProgName, const std::string& FileName,
                                      const std::string& Key);
std::string ReadProgramFolderFileValue(const std::string& FileName, const std::string& Key);
std::string ReadConfigFileValue(const std::string& ProgName, const std::string& FileName, const std::string& Key,
                                bool PreferProgramFolder);
// Deletes the per-user folder with everything in it, never following links. True when the
// folder is gone afterwards (or never existed); false when anything could not be deleted.
bool DeleteUserSettingsFolder(const std::string& ProgName);

