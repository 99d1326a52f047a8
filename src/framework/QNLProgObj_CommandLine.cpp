// Command-line parameters of the program object: settings files, files and folders,
// key=value pairs and the lines collected from the "a" and "al" keys.
#include "QNLProgObj.h"

#include "PlatformFiles.h"
#include "ZelTextFiles.h"

namespace {

std::string WithoutDigits(const std::string& S)
{
    std::string R;
    for (char C : S)
        if (C < '0' || C > '9') R += C;
    return R;
}

} // namespace

void TQNLProgObj::ParseBatchParameters(bool ABatchMode, const TStrArray& AParams)
{
    TStrArray Files, Folders, Parameters;
    TKeyValueArrayObj KeyValues;
    KeyValues.AddAll(*BatchKeyDefaults);
    TKeyValueArrayObj ExplicitKeys;
    bool SettingsLoaded = false;

    for (const std::string& P : AParams) {
        if (HasSettingsExtension(P)) {
            // The start-up loaded it already; loading it again here gives the result that
            // decides which output keys the command line may still override.
            SettingsLoaded = SettingsObj->LoadSettings(P, false);
            continue;
        }
        if (FolderExists(P)) {
            std::string F = P;
            while (F.size() > 1 && F.back() == '/') F.pop_back();
            Folders.push_back(F);
            continue;
        }
        if (FileExistsRegular(P)) {
            Files.push_back(P);
            continue;
        }
        if (P == "-batch" || P == "-cl") continue;
        const size_t Eq = P.find('=');
        if (Eq == std::string::npos) {
            Parameters.push_back(P);
            continue;
        }
        const std::string Key = P.substr(0, Eq);
        const std::string Value = P.substr(Eq + 1);
        KeyValues.AddOrSet(Key, Value);
        if (ExplicitKeys.ContainsKey(Key))
            ExplicitKeys.AppendToValue(Key, Value);
        else
            ExplicitKeys.Add(Key, Value);
        if (Key.compare(0, 2, "al") == 0) {
            if (Key == "al" || WithoutDigits(Key) == "al") {
                if (FileExistsRegular(Value)) {
                    std::string Text;
                    try {
                        Text = ReadTextFile(Value);
                    } catch (...) {
                        Text.clear();
                    }
                    if (!Text.empty()) BatchLines += Text + "\r\n";
                }
            }
        } else if (Key.compare(0, 1, "a") == 0) {
            if (Key == "a" || WithoutDigits(Key) == "a") BatchLines += Value + "\r\n";
        }
    }

    if (ABatchMode) {
        if (BatchFileListView) BatchFileListView->AddBatchFilesAndFolders(Files, Folders, KeyValues);
        // The batch output panel is not part of this program; its reference stays empty.
        // (SettingsLoaded decides there which output keys a settings file given on the command
        // line keeps.)
        (void)SettingsLoaded;
        if (OnBatchProcess &&
            (!Files.empty() || !Folders.empty() || !Parameters.empty() || KeyValues.Count() > 0))
            OnBatchProcess(Files, Folders, Parameters, KeyValues);
    } else {
        if (OnOpenFiles && (!Files.empty() || !Folders.empty())) OnOpenFiles(Files, Folders);
    }
}
