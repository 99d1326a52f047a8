// Command-line parameters of the program object: settings files, files and folders,
// key=value pairs and the lines collected from the "a" and "al" keys.
#include "QNLProgObj.h"

#include "PlatformFiles.h"
#include "ZelTextFiles.h"

namespace {

// An output key's value: trimmed, and "<keep>" for an empty value or "keep".
std::string OutputKeyValue(const std::string& AValue)
{
    std::string V = TrimStr(AValue);
    return V.empty() || V == "keep" ? "<keep>" : V;
}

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
        // Neither the file list view nor the batch output panel is part of this program;
        // their references stay empty here.
        if (BatchFileListView) BatchFileListView->AddBatchFilesAndFolders(Files, Folders, KeyValues);
        if (BatchSaveSettingsContainer) ApplyBatchOutputKeys(KeyValues, ExplicitKeys, SettingsLoaded);
        if (OnBatchProcess &&
            (!Files.empty() || !Folders.empty() || !Parameters.empty() || KeyValues.Count() > 0))
            OnBatchProcess(Files, Folders, Parameters, KeyValues);
    } else {
        if (OnOpenFiles && (!Files.empty() || !Folders.empty())) OnOpenFiles(Files, Folders);
    }
}

void TQNLProgObj::ApplyBatchOutputKeys(const TKeyValueArrayObj& AKeyValues, const TKeyValueArrayObj& AExplicitKeys,
                                       bool ASettingsLoaded)
{
    TSaveSettingsContainerLink* Panel = BatchSaveSettingsContainer;
    // A settings file given on the command line is not overridden by the table's defaults.
    auto Applies = [&](const char* AKey) { return !ASettingsLoaded || AExplicitKeys.ContainsKey(AKey); };
    auto Value = [&](const char* AKey, const char* ADefault) { return AKeyValues.GetValue(AKey, ADefault); };

    if (Applies("save-folder")) Panel->SetValFolder(OutputKeyValue(Value("save-folder", "")));
    if (Applies("save-name")) Panel->SetValName(OutputKeyValue(Value("save-name", "")));
    if (Applies("save-ext") || Applies("save-format")) {
        const std::string Ext = OutputKeyValue(Value("save-ext", ""));
        const std::string Format = OutputKeyValue(Value("save-format", ""));
        Panel->SetValFormat(Format == "<keep>" ? Ext : Format);
    }
    if (Applies("date")) Panel->SetOptKeepDateOfOriginalFile(Value("date", "auto") == "keep");
    if (Applies("openfile")) Panel->SetOptOpenFileAfterCreating(Value("openfile", "") == "1");
    if (Applies("delfile")) Panel->SetOptDeleteOriginalFile(Value("delfile", "") == "1");
    if (Applies("keep-subdirs")) Panel->SetOptKeepSubDirs(Value("keep-subdirs", "") == "1");
    if (Applies("save")) {
        const std::string Path = TrimStr(Value("save", ""));
        if (!Path.empty()) Panel->SetFromFilePath(Path);
    }
}
