/*
 * Locates, reads, writes and deletes settings files in two places: the program folder and a
 * per-user folder named after the program. The class methods build a full path and hand it to the
 * inherited load and save, while the free functions move whole texts through ReadIfExists and
 * WritePlain. A single value is found by reading the whole file again and scanning it for the key.
 * Nothing is cached between calls.
 */
#include "ZelConfig.h"

#include "PlatformFiles.h"

namespace {

// Either line-end character closes a line, so "\r\n" yields an empty line in between: in
// "a=1\r\nb=2" the key b is tried at positions 0, 4 and 5 and gives "2". Matching is exact,
// without trimming or regard to sections, and the first hit wins even when its value is empty.
std::string FirstLineValue(const std::string& Text, const std::string& Key) {
    const std::string prefix = Key + "=";
    size_t pos = 0;
    while (pos <= Text.size()) {
        size_t e = Text.find_first_of("\r\n", pos);
        if (e == std::string::npos) e = Text.size();
        // A key that contains a line break could match beyond e; the length test rejects it before
        // the unsigned subtraction can wrap.
        if (Text.compare(pos, prefix.size(), prefix) == 0 && e - pos >= prefix.size())
            return Text.substr(pos + prefix.size(), e - pos - prefix.size());
        if (e >= Text.size()) break;
        pos = e + 1;
    }
    return {};
}

std::string ReadIfExists(const std::string& Path) {
    std::string data;
    if (!FileExistsRegular(Path) || !ReadWholeFile(Path, data)) return {};
    // A UTF-8 byte order mark would otherwise sit before the first key and keep that line from
    // matching.
    if (data.rfind("\xEF\xBB\xBF", 0) == 0) data.erase(0, 3);
    return data;
}

bool WritePlain(const std::string& Folder, const std::string& FileName, const std::string& Text) {
    if (!FolderExists(Folder) && !MakeFolderPath(Folder)) return false;
    // Folder must already end with a separator, because the name is simply appended.
    return WriteFileAtomic(Folder + FileName, Text) && FileExistsRegular(Folder + FileName);
}

}  // namespace

// ProgramFolder and SetProgramFolderOverride live in the base library (ZelBasic).

std::string GetUserSettingsFolder(const std::string& ProgName) {
    // The empty result lets DeleteUserSettingsFolder stop; otherwise an empty name would lead to
    // the folder shared by all programs.
    if (ProgName.empty()) return {};
    return GetUserConfigFolder() + "Quennel Media/" + ProgName + "/";
}

bool IsSafeSettingsFileName(const std::string& FileName) {
    if (FileName.empty() || FileName == "." || FileName == "..") return false;
    if (FileName.find_first_of("/\\") != std::string::npos) return false;
    if (FileName.find('\0') != std::string::npos) return false;
    return true;
}

bool TConfigSaver::SaveToUserFolder(const std::string& FileName, const std::string& ProgName) const {
    // With an empty program name the folder would be empty too, and the bare file name would be
    // taken relative to the current directory.
    if (FileName.empty() || ProgName.empty()) return false;
    return SaveToFile(GetUserSettingsFolder(ProgName) + FileName);
}

bool TConfigSaver::SaveToProgramFolder(const std::string& FileName) const {
    if (FileName.empty()) return false;
    return SaveToFile(ProgramFolder() + FileName);
}

bool TConfigSaver::LoadFromUserFolder(const std::string& FileName, const std::string& ProgName) {
    if (FileName.empty() || ProgName.empty()) return false;
    return LoadFromFile(GetUserSettingsFolder(ProgName) + FileName);
}

bool TConfigSaver::LoadFromProgramFolder(const std::string& FileName) {
    if (FileName.empty()) return false;
    return LoadFromFile(ProgramFolder() + FileName);
}

bool TConfigSaver::LoadFromSettingsFolder(const std::string& FileName, const std::string& ProgName,
                                          bool PreferProgramFolder) {
    if (PreferProgramFolder)
        return LoadFromProgramFolder(FileName) || LoadFromUserFolder(FileName, ProgName);
    return LoadFromUserFolder(FileName, ProgName) || LoadFromProgramFolder(FileName);
}

bool WriteUserSettingsFile(const std::string& ProgName, const std::string& FileName, const std::string& Text) {
    if (ProgName.empty() || !IsSafeSettingsFileName(FileName)) return false;
    return WritePlain(GetUserSettingsFolder(ProgName), FileName, Text);
}

bool WriteProgramFolderFile(const std::string& FileName, const std::string& Text) {
    // Empty text is refused here, whereas WriteUserSettingsFile passes it on.
    if (!IsSafeSettingsFileName(FileName) || Text.empty()) return false;
    return WritePlain(ProgramFolder(), FileName, Text);
}

std::string ReadUserSettingsFile(const std::string& ProgName, const std::string& FileName) {
    if (ProgName.empty() || !IsSafeSettingsFileName(FileName)) return {};
    return ReadIfExists(GetUserSettingsFolder(ProgName) + FileName);
}

std::string ReadProgramFolderFile(const std::string& FileName) {
    if (!IsSafeSettingsFileName(FileName)) return {};
    return ReadIfExists(ProgramFolder() + FileName);
}

std::string ReadUserSettingsFileValue(const std::string& ProgName, const std::string& FileName,
                                      const std::string& Key) {
    return FirstLineValue(ReadUserSettingsFile(ProgName, FileName), Key);
}

std::string ReadProgramFolderFileValue(const std::string& FileName, const std::string& Key) {
    return FirstLineValue(ReadProgramFolderFile(FileName), Key);
}

std::string ReadConfigFileValue(const std::string& ProgName, const std::string& FileName, const std::string& Key,
                                bool PreferProgramFolder) {
    std::string v = PreferProgramFolder ? ReadProgramFolderFileValue(FileName, Key)
                                        : ReadUserSettingsFileValue(ProgName, FileName, Key);
    // A missing file, a missing key and "Key=" all count as no value, so each of them falls
    // through to the other folder.
    if (!v.empty()) return v;
    return PreferProgramFolder ? ReadUserSettingsFileValue(ProgName, FileName, Key)
                               : ReadProgramFolderFileValue(FileName, Key);
}

bool DeleteUserSettingsFolder(const std::string& ProgName) {
    const std::string folder = GetUserSettingsFolder(ProgName);
    if (folder.empty()) return false;
    if (!FolderExists(folder)) return true;
    return RemoveFolderTree(folder);
}
