#include "ZelFileNameCreator.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string_view>
#include <vector>

#include "ZelFileAndDirFuncs.h"

namespace {

// Only "/" separates the folders of a real path: a "\" of a source name is one of its
// characters (a folder pattern's "\" is turned into "/" when the pattern is expanded).
bool IsSep(char C) { return C == '/'; }

bool HasSep(std::string_view S) { return S.find('/') != std::string_view::npos; }

// B appended to folder A with one "/" between them.
std::string JoinPath(const std::string& A, const std::string& B)
{
    if (A.empty()) return B;
    if (B.empty()) return A;
    if (IsSep(A.back())) return A + B;
    return A + "/" + B;
}

// The last folder name of a folder path ('/data/in' -> 'in'; '/' -> '').
std::string LastFolderName(std::string_view Folder)
{
    while (!Folder.empty() && IsSep(Folder.back())) Folder.remove_suffix(1);
    const size_t Sep = Folder.rfind('/');
    return std::string(Sep == std::string_view::npos ? Folder : Folder.substr(Sep + 1));
}

std::string TwoDigits(int32_t V) { return PadLeftToWidth(std::to_string(V), '0', 2); }

// Every character that no file name can hold (the nine of InvalidFileNameChars and NUL)
// replaced by AReplacement.
std::string ReplaceDisallowed(const std::string& S, const std::string& AReplacement)
{
    static const std::string Disallowed = [] {
        std::string D(1, '\0');
        for (const std::string& C : InvalidFileNameChars()) D += C;
        return D;
    }();
    std::string R;
    R.reserve(S.size());
    for (char C : S) {
        if (Disallowed.find(C) != std::string::npos) R += AReplacement;
        else R += C;
    }
    return R;
}

// The parts of a path between "/" with "." and empty parts left out and ".." taking back
// the part before it. False when a ".." would climb above the start of a relative path;
// in an absolute path it stays at the root as the file system does.
bool NormalisedParts(std::string_view P, std::vector<std::string>& Parts)
{
    std::vector<std::string_view> Views;
    LexicalPathParts(P, Views);
    Parts.assign(Views.begin(), Views.end());
    return Parts.empty() || Parts[0] != "..";
}

std::string JoinParts(const std::vector<std::string>& Parts, bool Absolute)
{
    std::string R = Absolute ? "/" : "";
    for (size_t I = 0; I < Parts.size(); ++I) {
        if (I > 0) R += '/';
        R += Parts[I];
    }
    return R;
}

// True when Folder followed by Parts stays inside Folder on disk: every part that exists
// and is a link must lead to a place inside the folder's real path (a link whose target is
// missing counts as leading out, since a write would create that target). Parts that do
// not exist yet are made inside the folder.
bool StaysInsideOnDisk(const std::string& Folder, const std::vector<std::string>& Parts)
{
    const std::string Base = Folder.empty() ? std::string(".") : Folder;
    const std::string RealBase = RealPathOf(Base);
    if (RealBase.empty()) return true;
    std::string Cur = Base;
    for (const std::string& Part : Parts) {
        Cur = JoinPath(Cur, Part);
        struct stat St {};
        if (::lstat(Cur.c_str(), &St) != 0) return true;
        if (!S_ISLNK(St.st_mode)) continue;
        const std::string Real = RealPathOf(Cur);
        if (Real.empty()) return false;
        const bool Inside = Real == RealBase ||
                            (Real.size() > RealBase.size() && Real.compare(0, RealBase.size(), RealBase) == 0 &&
                             (RealBase == "/" || Real[RealBase.size()] == '/'));
        if (!Inside) return false;
    }
    return true;
}

} // namespace

struct TFileNameCreatorObj::TClockParts {
    std::string Year, Year2, Month, Day, DayShort, Hour, Minute, Second;
};

TDateTime LocalNow()
{
    const std::time_t T = std::time(nullptr);
    std::tm Parts{};
    localtime_r(&T, &Parts);
    TDateTime D = 0, Time = 0;
    TryEncodeDate(Parts.tm_year + 1900, Parts.tm_mon + 1, Parts.tm_mday, D);
    // A leap second (60) is taken as the last second of the minute.
    TryEncodeTime(Parts.tm_hour, Parts.tm_min, Parts.tm_sec > 59 ? 59 : Parts.tm_sec, 0, Time);
    return D + Time;
}

// ------------------------------------------------------------------------ the builder

TFileNameCreatorObj::TFileNameCreatorObj()
{
    ExtensionAlwaysLowerCase = true;
    RemoveDisallowedChars = true;
    DisallowedCharReplacement = "_";
    Clear();
}

void TFileNameCreatorObj::Clear()
{
    FFileNameOld.clear();
    FFolderNew.clear();
    FolderOld.clear();
    FNameNew.clear();
    NameOld.clear();
    ExtensionOld.clear();
    FExtensionNew.clear();
    FKeepSubDirsBaseDir.clear();
    FileNumber = 1;
    FileCount = 1;
    KeepSubDirs = false;
}

void TFileNameCreatorObj::SetFileNameOld(const std::string& APath)
{
    FFileNameOld = APath;
    SplitOutputPath(APath, FolderOld, NameOld, ExtensionOld);
}

void TFileNameCreatorObj::SetFolderNew(const std::string& AText)
{
    std::string T = TrimStr(AText);
    if (T != FFolderNew) FFolderNew = std::move(T);
}

void TFileNameCreatorObj::SetNameNew(const std::string& AText)
{
    std::string T = TrimStr(AText);
    if (T != FNameNew) FNameNew = std::move(T);
}

void TFileNameCreatorObj::SetExtensionNew(const std::string& AText)
{
    std::string T = TrimStr(AText);
    if (T != FExtensionNew) FExtensionNew = std::move(T);
}

void TFileNameCreatorObj::SetKeepSubDirsBaseDir(const std::string& AFolder)
{
    if (AFolder == FKeepSubDirsBaseDir) return;
    FKeepSubDirsBaseDir = AFolder;
    if (!FKeepSubDirsBaseDir.empty() && !IsSep(FKeepSubDirsBaseDir.back())) FKeepSubDirsBaseDir += '/';
}

TFileNameCreatorObj::TClockParts TFileNameCreatorObj::ReadClock() const
{
    int32_t Y = 0, Mo = 0, D = 0, H = 0, Mi = 0, S = 0, Ms = 0;
    DecodeDateTime(Now ? Now() : LocalNow(), Y, Mo, D, H, Mi, S, Ms);
    TClockParts C;
    C.Year = PadLeftToWidth(std::to_string(Y), '0', 4);
    C.Year2 = TwoDigits(Y % 100);
    C.Month = TwoDigits(Mo);
    C.Day = TwoDigits(D);
    C.DayShort = std::to_string(D);
    C.Hour = TwoDigits(H);
    C.Minute = TwoDigits(Mi);
    C.Second = TwoDigits(S);
    return C;
}

std::string TFileNameCreatorObj::Expand(const std::string& APattern, const std::string& AKeep,
                                        const TClockParts& AClock, bool AFolderPattern) const
{
    std::string R;
    R.reserve(APattern.size() + 32);
    size_t I = 0;
    while (I < APattern.size()) {
        const char C = APattern[I];
        if (C == '<' && APattern.compare(I, 6, "<keep>") == 0) {
            R += AKeep;
            I += 6;
            continue;
        }
        if (C == '%') {
            const size_t End = APattern.find('%', I + 1);
            if (End != std::string::npos) {
                const std::string_view Token(APattern.data() + I + 1, End - I - 1);
                bool Known = true;
                if (Token == "folder") R += FolderOld;
                else if (Token == "folder1") R += LastFolderName(FolderOld);
                else if (Token == "name") R += NameOld;
                else if (Token == "num") R += std::to_string(FileNumber);
                else if (Token == "abs") R += std::to_string(FileCount);
                else if (Token == "abs0num") {
                    const int64_t Count = FileCount < 0 ? -int64_t(FileCount) : int64_t(FileCount);
                    const int64_t Width = int64_t(std::to_string(Count).size());
                    if (FileNumber < 0) R += std::to_string(FileNumber);
                    else R += PadLeftToWidth(std::to_string(FileNumber), '0', Width);
                } else if (Token == "yyyy") R += AClock.Year;
                else if (Token == "yy") R += AClock.Year2;
                else if (Token == "mm") R += AClock.Month;
                else if (Token == "dd") R += AClock.Day;
                else if (Token == "d") R += AClock.DayShort;
                else if (Token == "hh") R += AClock.Hour;
                else if (Token == "ii") R += AClock.Minute;
                else if (Token == "ss") R += AClock.Second;
                else if (Token == "date") R += AClock.Year + "-" + AClock.Month + "-" + AClock.Day;
                else if (Token == "time") R += AClock.Hour + "-" + AClock.Minute + "-" + AClock.Second;
                else Known = false;
                if (Known) {
                    I = End + 1;
                    continue;
                }
            }
        }
        R += (AFolderPattern && C == '\\') ? '/' : C;
        ++I;
    }
    return R;
}

std::string TFileNameCreatorObj::FolderFor(const TClockParts& AClock, bool* ARefused) const
{
    if (ARefused) *ARefused = false;
    const std::string Pattern = LocalizePathPlaceholders(FFolderNew, 0);
    if (Pattern.empty() || Pattern == "<keep>") return FolderOld;
    std::string Folder = Expand(Pattern, FolderOld, AClock, true);
    if (Folder.empty() || Folder[0] != '/') return JoinPath(FolderOld, Folder);
    const bool UsesSource = Pattern.find("<keep>") != std::string::npos ||
                            Pattern.find("%folder%") != std::string::npos;
    if (KeepSubDirs && !UsesSource && !FKeepSubDirsBaseDir.empty() && !FolderOld.empty() && FolderOld[0] == '/') {
        // The source's folder and the base as the file names say, ".." resolved: a source
        // written as "/list/../../etc" lies in /etc, not below /list, and its subfolders
        // never climb out of the output folder.
        std::vector<std::string> Source, Base;
        NormalisedParts(FolderOld, Source);
        NormalisedParts(FKeepSubDirsBaseDir, Base);
        if (Source.size() > Base.size() && std::equal(Base.begin(), Base.end(), Source.begin())) {
            const std::vector<std::string> Sub(Source.begin() + std::ptrdiff_t(Base.size()), Source.end());
            if (!StaysInsideOnDisk(Folder, Sub)) {
                if (ARefused) *ARefused = true;
                return {};
            }
            Folder = JoinPath(Folder, JoinParts(Sub, false));
        }
    }
    return Folder;
}

std::string TFileNameCreatorObj::NameFor(const TClockParts& AClock) const
{
    const std::string NamePattern = LocalizePathPlaceholders(FNameNew, 0);
    std::string Name = NamePattern.empty() ? NameOld : Expand(NamePattern, NameOld, AClock, false);
    const std::string ExtPattern = LocalizePathPlaceholders(FExtensionNew, 0);
    std::string Ext = ExtPattern.empty() ? ExtensionOld : Expand(ExtPattern, ExtensionOld, AClock, false);
    if (!ExtPattern.empty()) Ext.erase(0, std::min(Ext.find_first_not_of('.'), Ext.size()));
    if (ExtensionAlwaysLowerCase) Ext = UTF8LowerCase(Ext);
    if (!RemoveDisallowedChars) {
        // Path parts are the user's to write, but the name never leaves the folder: it is
        // normalised, and no name remains when it would climb out or name the folder itself.
        std::vector<std::string> Parts;
        if (!NormalisedParts(Ext.empty() ? Name : Name + "." + Ext, Parts)) return {};
        return JoinParts(Parts, false);
    }
    const std::string Replacement = ReplaceDisallowed(DisallowedCharReplacement, "");
    Name = ReplaceDisallowed(Name, Replacement);
    Ext = ReplaceDisallowed(Ext, Replacement);
    std::string FileName = Ext.empty() ? Name : Name + "." + Ext;
    if (FileName == "." || FileName == "..") FileName = ReplaceAll(FileName, ".", Replacement);
    // A replacement of dots leaves no name at all.
    if (FileName == "." || FileName == "..") FileName.clear();
    return FileName;
}

std::string TFileNameCreatorObj::ComposeFolder() const { return FolderFor(ReadClock(), nullptr); }

std::string TFileNameCreatorObj::ComposeName() const { return NameFor(ReadClock()); }

std::string TFileNameCreatorObj::ComposeFileName() const
{
    const TClockParts Clock = ReadClock();
    const std::string Name = NameFor(Clock);
    if (Name.empty()) return {};
    bool Refused = false;
    const std::string Folder = FolderFor(Clock, &Refused);
    if (Refused) return {};
    std::vector<std::string> Parts;
    NormalisedParts(Name, Parts);
    if (!StaysInsideOnDisk(Folder, Parts)) return {};
    return JoinPath(Folder, Name);
}

// ------------------------------------------------------------------------ placeholders

std::string LocalizeKeepPlaceholder(const std::string& AText, int32_t ALanguage)
{
    if (AText.find('<') == std::string::npos) return AText;
    std::string S = ReplaceAll(AText, "<beibehalten>", "<keep>");
    S = ReplaceAll(S, "<preservar>", "<keep>");
    S = ReplaceAll(S, "<conserver>", "<keep>");
    switch (ALanguage) {
        case 1: return ReplaceAll(S, "<keep>", "<beibehalten>");
        case 4: return ReplaceAll(S, "<keep>", "<preservar>");
        case 6: return ReplaceAll(S, "<keep>", "<conserver>");
        default: return S;
    }
}

std::string LocalizePathPlaceholders(const std::string& AText, int32_t ALanguage)
{
    if (AText.empty()) return AText;
    std::string S = LocalizeKeepPlaceholder(AText, ALanguage);
    if (S.find('%') == std::string::npos) return S;
    static const char* const ToEnglish[][2] = {
        {"%ordner%\\neu", "%folder%\\new"}, {"%carpeta%\\nuevo", "%folder%\\new"},
        {"%dossier%\\nouveau", "%folder%\\new"}, {"%ordner", "%folder"}, {"%dossier", "%folder"},
        {"%carpeta", "%folder"}, {"%jjjj%", "%yyyy%"}, {"%jj%", "%yy%"}, {"%tt%", "%dd%"}, {"%t%", "%d%"}};
    for (const auto& R : ToEnglish) S = ReplaceAll(S, R[0], R[1]);
    if (ALanguage == 1) {
        static const char* const ToGerman[][2] = {
            {"%yyyy%", "%jjjj%"}, {"%yy%", "%jj%"}, {"%dd%", "%tt%"}, {"%d%", "%t%"}};
        for (const auto& R : ToGerman) S = ReplaceAll(S, R[0], R[1]);
    }
    return S;
}

bool SplitOutputPath(const std::string& APath, std::string& AFolder, std::string& AName, std::string& AExtension)
{
    bool Both = SplitPathNameExt(APath, AFolder, AName, AExtension);
    if (HasSep(AExtension)) {
        // The last "." lies in a folder: the path has no extension.
        const size_t Sep = APath.rfind('/');
        AFolder = APath.substr(0, Sep);
        AName = APath.substr(Sep + 1);
        AExtension.clear();
        Both = false;
    }
    if (AFolder.empty() && !APath.empty() && APath[0] == '/' && APath.rfind('/') == 0) AFolder = "/";
    return Both;
}
