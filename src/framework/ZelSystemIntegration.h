// Ties the program into the Linux desktop: automatic start at logon and shortcuts as
// desktop entries, the file-type association as a shared-mime-info type plus a desktop
// entry registered through xdg-mime, and the administrator test.
//
// Every routine reports failure honestly: a result is True only when the change can be
// read back. Outside commands run without a shell (argument lists only).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Shortcut locations: 0 the user's desktop folder, 1 the user's autostart folder, 2 the
// desktop of all users (none on Linux: always fails), 3 the autostart folder of all users,
// 4 the user's application menu folder (the Linux stand-in for the send-to folder),
// 5 a folder given by the caller.
using ShortcutLocation = int32_t;

// The messages and questions of the system integration. The defaults are the framework's
// own boxes; tests replace them. Empty members are filled with the defaults on use.
struct TSystemIntegrationPrompts {
    std::function<void(const std::string& Caption, const std::string& Text, bool IsError)> ShowMessage;
    std::function<bool(const std::string& Caption, const std::string& Text, const std::string& Yes,
                       const std::string& No)>
        AskYesNo;
};
TSystemIntegrationPrompts& SystemIntegrationPrompts();

// Autostart entries (one desktop entry named <value name>.desktop in the autostart folder).
bool SetAutostartRunKey(const std::string& AValueName, const std::string& AExePath, const std::string& AParams,
                        bool AAllUsers, bool ARemove);
bool GetAutostartRunKey(const std::string& AValueName, const std::string& AExePath, bool AAllUsers,
                        std::string& AParams);

// Shortcuts are desktop entries ("<link name>.desktop").
bool CreateShellLink(const std::string& ATarget, const std::string& AParams, const std::string& ALinkName,
                     ShortcutLocation ALocation, const std::string& AFolder = "",
                     const std::string& ADescription = "");
bool ShortcutExists(const std::string& ALinkName, ShortcutLocation ALocation, const std::string& AFolder = "");
bool DeleteShortcut(const std::string& ALinkName, ShortcutLocation ALocation, const std::string& AFolder = "");
std::string GetShortcutFileName(const std::string& ALinkName, ShortcutLocation ALocation,
                                const std::string& AFolder = "");

// File association. The open argument "%1" becomes the field code "%f".
bool RegisterFileAssociation(const std::string& AExtension, const std::string& AFileTypeName,
                             const std::string& AExePath, const std::string& AOpenArgument = "%1",
                             const std::string& AIcon = "", bool ANotify = true);
bool UnregisterFileAssociation(const std::string& AExtension, bool ANotify = true);
// The program that opens files of the extension by default, or empty.
std::string GetAssociatedProgram(const std::string& AExtension);
// The MIME type the shared-mime-info database gives the extension ("" when none).
std::string GetMimeTypeOfExtension(const std::string& AExtension);

// Administrator = effective user id 0. The program never restarts itself with other
// rights: RequireAdmin tells the user and returns False when not running as root.
bool IsUserAdmin();
bool RequireAdmin(const std::string& ARestartParams);

// Desktop-entry helpers (Exec lines quoted as desktop entries require).
std::string QuoteExecArgument(const std::string& AArg);
std::string BuildExecLine(const std::string& AProgram, const std::vector<std::string>& AArgs);
// Splits an Exec value (as stored in the file) into its arguments; field codes stay as
// they are ("%f"), "%%" becomes "%". False on a malformed value.
bool SplitExecLine(const std::string& AExec, std::vector<std::string>& AArgs);
// The value of a key in the [Desktop Entry] group of a desktop file's text ("" when none).
std::string DesktopEntryValue(const std::string& AText, const std::string& AKey);

// Folders used (with trailing "/"): the autostart folder of the user or of all users, the
// user's data folder ($XDG_DATA_HOME or ~/.local/share).
std::string GetAutostartFolder(bool AAllUsers);
std::string GetUserDataFolder();

// The commands xdg-mime and update-mime-database run through this (tests may watch it).
// Returns the exit code, -1 when the program could not be started.
int RunSystemCommand(const std::string& AProgram, const std::vector<std::string>& AArgs,
                     std::string* AStdOut = nullptr);
