/*
 * Registers programs with a Linux desktop by writing .desktop files into the XDG folders and by
 * calling xdg-mime. Autostart entries, shortcuts and file associations share one path: a checked
 * name gives the file, BuildExecLine and DesktopEntryText give its text, and WriteAndVerify stores
 * it. Reading goes the other way, through DesktopEntryValue and SplitExecLine, so quoting and
 * splitting must stay exact opposites. Failures come back as False or empty text; RequireAdmin is
 * the one that shows a message. Apart from the prompts no state is kept, so the environment
 * variables are read anew at each call.
 */
#include "ZelSystemIntegration.h"

#include <algorithm>
#include <cstdlib>
#include <unistd.h>

#include <QProcess>
#include <QStandardPaths>

#include "PlatformFiles.h"
#include "SprResGlobal.h"
#include "QNLProgObj.h"
#include "ZelDialogObjects.h"

namespace {

std::string Lower(std::string S) {
    std::transform(S.begin(), S.end(), S.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return S;
}

std::string Slash(std::string S) {
    if (!S.empty() && S.back() != '/') S += '/';
    return S;
}

// An unset, empty or relative value gives the empty text, so that the caller falls back to its
// default; the XDG rules ignore relative paths too.
std::string EnvAbs(const char* Name) {
    const char* v = std::getenv(Name);
    return v && v[0] == '/' ? std::string(v) : std::string();
}

// Keeps only absolute entries and closes each with a slash, because callers append names directly:
// "/a::b:/c" gives "/a/" and "/c/".
std::vector<std::string> SplitColons(const std::string& S) {
    std::vector<std::string> r;
    size_t p = 0;
    while (p <= S.size()) {
        size_t q = S.find(':', p);
        if (q == std::string::npos) q = S.size();
        const std::string part = S.substr(p, q - p);
        if (!part.empty() && part[0] == '/') r.push_back(Slash(part));
        p = q + 1;
    }
    return r;
}

std::vector<std::string> SystemDataFolders() {
    const char* v = std::getenv("XDG_DATA_DIRS");
    auto r = SplitColons(v && *v ? v : "/usr/local/share/:/usr/share/");
    return r;
}

bool FileExistsAny(const std::string& F) { return !F.empty() && access(F.c_str(), F_OK) == 0; }

// The string-type escapes of a desktop file value.
std::string EscapeValue(const std::string& S) {
    std::string r;
    for (char c : S) {
        switch (c) {
            case '\\': r += "\\\\"; break;
            case '\n': r += "\\n"; break;
            case '\t': r += "\\t"; break;
            case '\r': r += "\\r"; break;
            default: r += c;
        }
    }
    return r;
}

std::string UnescapeValue(const std::string& S) {
    std::string r;
    for (size_t i = 0; i < S.size(); ++i) {
        if (S[i] == '\\' && i + 1 < S.size()) {
            const char n = S[++i];
            switch (n) {
                case 's': r += ' '; break;
                case 'n': r += '\n'; break;
                case 't': r += '\t'; break;
                case 'r': r += '\r'; break;
                case '\\': r += '\\'; break;
                default: r += '\\'; r += n;
            }
        } else {
            r += S[i];
        }
    }
    return r;
}

// A plain value (Name, Comment): no control characters.
std::string PlainValue(const std::string& S) {
    // Codes below 32 are dropped before escaping, so a line break in a name can't begin a further
    // key line in the desktop file. The bytes of UTF-8 characters pass, because the test is
    // unsigned.
    std::string r;
    for (char c : S)
        if (static_cast<unsigned char>(c) >= 32) r += c;
    return EscapeValue(r);
}

// AExec and the AExtra lines go in unchanged. BuildExecLine has already escaped the first, and
// escaping it again here would double its backslashes; free text in AExtra, such as the icon, must
// go through PlainValue before the call.
std::string DesktopEntryText(const std::string& AName, const std::string& AExec, const std::string& AComment,
                             const std::string& APath, const std::vector<std::string>& AExtra) {
    std::string t = "[Desktop Entry]\nType=Application\nVersion=1.0\nName=" + PlainValue(AName) + "\n";
    if (!AComment.empty()) t += "Comment=" + PlainValue(AComment) + "\n";
    t += "Exec=" + AExec + "\n";
    if (!APath.empty()) t += "Path=" + PlainValue(APath) + "\n";
    t += "Terminal=false\n";
    for (const std::string& e : AExtra) t += e + "\n";
    return t;
}

// True means that the file was read back with exactly the given text. File needs a slash, since
// the part before the last one is taken as the folder.
bool WriteAndVerify(const std::string& File, const std::string& Text) {
    if (!MakeFolderPath(File.substr(0, File.rfind('/')))) return false;
    if (!WriteFileAtomic(File, Text)) return false;
    std::string back;
    return ReadWholeFile(File, back) && back == Text;
}

// The result tells whether the file is gone, not whether unlink worked, so a file that was never
// there counts as removed. The empty name, which GetShortcutFileName returns for a refused link,
// is a failure.
bool RemoveAndVerify(const std::string& File) {
    if (File.empty()) return false;
    if (FileExistsAny(File)) ::unlink(File.c_str());
    return !FileExistsAny(File);
}

// "xx" or ".XX" -> ".xx"; empty when nothing is left.
std::string NormaliseExt(const std::string& AExt) {
    std::string e = Lower(AExt);
    if (e.empty() || e == ".") return std::string();
    if (e[0] != '.') e = "." + e;
    return e;
}

// The name part used for the MIME type and our files: lower-case letters and digits of
// the type key, starting with a letter.
std::string TypeId(const std::string& AFileTypeName) {
    // "Word List 2" becomes "wordlist2" and "3D" becomes "x3d"; a name without ASCII letters or
    // digits becomes "x". The id is part of our file names and of our MIME type, so type names
    // that reduce to the same id share them.
    std::string r;
    for (unsigned char c : AFileTypeName)
        if (std::isalnum(c) && c < 128) r += char(std::tolower(c));
    if (r.empty() || !std::isalpha(static_cast<unsigned char>(r[0]))) r = "x" + r;
    return r;
}

// Keys written into our desktop entries and read again by UnregisterFileAssociation: the first
// marks an entry as one it may remove, the second names the MIME package to uninstall. If these
// texts change, entries already on disk are no longer recognised.
const char* const AssociationMarker = "X-Lexavo-Association";
const char* const PackageMarker = "X-Lexavo-Package";

std::string FirstLine(const std::string& S) {
    std::string r = S.substr(0, S.find('\n'));
    while (!r.empty() && (r.back() == '\r' || r.back() == ' ')) r.pop_back();
    return r;
}

std::string MimePrefix() { return "application/x-"; }
std::string PackageFileName(const std::string& Id) { return Id + "-filetype.xml"; }
std::string DesktopFileName(const std::string& Id) { return Id + "-open.desktop"; }

std::string XmlEscape(const std::string& S) {
    std::string r;
    for (char c : S) {
        switch (c) {
            case '&': r += "&amp;"; break;
            case '<': r += "&lt;"; break;
            case '>': r += "&gt;"; break;
            case '"': r += "&quot;"; break;
            default:
                if (static_cast<unsigned char>(c) >= 32) r += c;
        }
    }
    return r;
}

// The mime type of "*<ext>" in one database's globs2 ("weight:type:pattern[:flags]").
std::string LookupGlobs(const std::string& MimeFolder, const std::string& Ext) {
    std::string text;
    if (!ReadWholeFile(MimeFolder + "globs2", text)) return std::string();
    const std::string want = "*" + Ext;
    size_t p = 0;
    // The highest weight wins and the first line wins a tie. Starting at -1 lets a weight of 0
    // count.
    int bestWeight = -1;
    std::string best;
    while (p < text.size()) {
        size_t q = text.find('\n', p);
        if (q == std::string::npos) q = text.size();
        const std::string line = text.substr(p, q - p);
        p = q + 1;
        if (line.empty() || line[0] == '#') continue;
        // In 50:text/plain:*.txt the colons are at a = 2 and b = 13: the type is the 10 characters
        // between them and the pattern starts at 14. A line with fewer than two colons is skipped.
        const size_t a = line.find(':');
        const size_t b = a == std::string::npos ? a : line.find(':', a + 1);
        if (b == std::string::npos) continue;
        size_t c = line.find(':', b + 1);
        const std::string pattern = line.substr(b + 1, c == std::string::npos ? std::string::npos : c - b - 1);
        const bool caseSensitive = c != std::string::npos && line.find("cs", c) != std::string::npos;
        // The wanted pattern is already lower case. One with the cs flag must equal it exactly, so
        // *.C marked cs does not match .c; other patterns are lowered first.
        if (caseSensitive ? pattern != want : Lower(pattern) != want) continue;
        const int weight = std::atoi(line.substr(0, a).c_str());
        if (weight > bestWeight) {
            bestWeight = weight;
            best = line.substr(a + 1, b - a - 1);
        }
    }
    return best;
}

// The user's folder is searched before the system's, so a user's entry hides a system entry of the
// same name. Ids with a slash or two dots are refused, because the id is joined to a folder to
// make the path.
std::string FindDesktopFile(const std::string& Id) {
    if (Id.empty() || Id.find('/') != std::string::npos || Id.find("..") != std::string::npos) return {};
    std::vector<std::string> dirs{GetUserDataFolder()};
    for (const auto& d : SystemDataFolders()) dirs.push_back(d);
    for (const auto& d : dirs) {
        const std::string f = d + "applications/" + Id;
        if (FileExistsRegular(f)) return f;
    }
    return {};
}

// Rewrites the lists of a MIME type in mimeapps.list so that they no longer name
// ADesktop; every other line stays byte for byte as it was.
bool RemoveFromMimeApps(const std::string& AMime, const std::string& ADesktop) {
    const std::string file = GetUserConfigFolder() + "mimeapps.list";
    std::string text;
    if (!FileExistsAny(file)) return true;
    if (!ReadWholeFile(file, text)) return false;
    std::string out;
    bool changed = false;
    size_t p = 0;
    while (p < text.size()) {
        size_t q = text.find('\n', p);
        const bool nl = q != std::string::npos;
        if (!nl) q = text.size();
        std::string line = text.substr(p, q - p);
        p = q + 1;
        // The equals sign in the prefix keeps application/x-ab from matching a line for
        // application/x-abc. Groups are not told apart, so the type's lines in every group are
        // handled.
        const std::string prefix = AMime + "=";
        if (line.compare(0, prefix.size(), prefix) == 0) {
            std::string rest = line.substr(prefix.size()), kept;
            size_t a = 0;
            bool dropped = false;
            while (a < rest.size()) {
                size_t b = rest.find(';', a);
                if (b == std::string::npos) b = rest.size();
                const std::string item = rest.substr(a, b - a);
                if (item == ADesktop) dropped = true;
                else if (!item.empty()) kept += item + ";";
                a = b + 1;
            }
            // Taking a.desktop out of "a.desktop;b.desktop;" leaves "b.desktop;". A list that
            // becomes empty loses its whole line, and if no list named the entry the file is not
            // written at all.
            if (dropped) {
                changed = true;
                if (kept.empty()) continue;
                line = prefix + kept;
            }
        }
        out += line;
        if (nl) out += '\n';
    }
    return !changed || WriteFileAtomic(file, out);
}

}  // namespace

// ------------------------------------------------------------------------------------------
// Folders and commands

TSystemIntegrationPrompts& SystemIntegrationPrompts() {
    // Each call fills in only the functions that are empty, so a replaced prompt stays, and one
    // set to empty gets its default back at the next call.
    static TSystemIntegrationPrompts p;
    if (!p.ShowMessage)
        p.ShowMessage = [](const std::string& C, const std::string& T, bool E) { ShowProgObjMessage(C, T, E); };
    if (!p.AskYesNo)
        p.AskYesNo = [](const std::string& C, const std::string& T, const std::string& Y, const std::string& N) {
            return AskYesNo(C, T, Y, N, false);
        };
    return p;
}

std::string GetUserDataFolder() {
    const std::string v = EnvAbs("XDG_DATA_HOME");
    return v.empty() ? GetUserHomeFolder() + ".local/share/" : Slash(v);
}

std::string GetAutostartFolder(bool AAllUsers) {
    if (!AAllUsers) return GetUserConfigFolder() + "autostart/";
    const char* v = std::getenv("XDG_CONFIG_DIRS");
    const auto dirs = SplitColons(v && *v ? v : "/etc/xdg");
    return (dirs.empty() ? std::string("/etc/xdg/") : dirs.front()) + "autostart/";
}

// Runs the program without a shell, so arguments need no shell quoting, and blocks the caller
// until it ends. The result is its exit code, or -1 when it isn't found, doesn't start within 10
// seconds, crashes or runs longer than 60 seconds. AStdOut is left untouched when the program
// can't be started or runs out of time.
int RunSystemCommand(const std::string& AProgram, const std::vector<std::string>& AArgs, std::string* AStdOut) {
    const QString exe = QStandardPaths::findExecutable(QString::fromStdString(AProgram));
    if (exe.isEmpty()) return -1;
    QStringList args;
    for (const auto& a : AArgs) args << QString::fromStdString(a);
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(exe, args);
    if (!p.waitForStarted(10000)) return -1;
    // A program that reads its input meets the end of it at once instead of waiting until the time
    // limit.
    p.closeWriteChannel();
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished(2000);
        return -1;
    }
    if (AStdOut) *AStdOut = p.readAllStandardOutput().toStdString();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// ------------------------------------------------------------------------------------------
// Exec lines

std::string QuoteExecArgument(const std::string& AArg) {
    // Three layers in a fixed order: percent signs are doubled, the argument is quoted if needed,
    // then the value escapes are applied to the result. For a$b the quoted form is "a\$b" and the
    // file gets "a\\$b". SplitExecLine undoes the layers in the opposite order, so a change here
    // needs the matching change there.
    std::string a;
    for (char c : AArg) {
        if (c == '%') a += "%%";
        else a += c;
    }
    static const std::string reserved = " \t\n\"'\\><~|&;$*?#()`";
    // An empty argument is quoted as well, or it would vanish from the line.
    const bool quote = a.empty() || a.find_first_of(reserved) != std::string::npos;
    if (!quote) return EscapeValue(a);
    std::string q = "\"";
    for (char c : a) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') q += '\\';
        q += c;
    }
    q += '"';
    return EscapeValue(q);
}

// Only arguments may be field codes; the program is always treated as literal text. %f stays %f,
// while %1 would become %%1, which is why RegisterFileAssociation turns it into %f first.
std::string BuildExecLine(const std::string& AProgram, const std::vector<std::string>& AArgs) {
    std::string r = QuoteExecArgument(AProgram);
    for (const auto& a : AArgs) {
        // Field codes pass as they are.
        if (a.size() == 2 && a[0] == '%' && std::string("fFuUik").find(a[1]) != std::string::npos) r += " " + a;
        else r += " " + QuoteExecArgument(a);
    }
    return r;
}

// False for an unclosed quote or a line without arguments. On True there is at least one, which
// callers rely on when they read the first. After False AArgs may hold a part of the line.
bool SplitExecLine(const std::string& AExec, std::vector<std::string>& AArgs) {
    AArgs.clear();
    const std::string s = UnescapeValue(AExec);
    std::string cur;
    bool inArg = false;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '"') {
            // Set at the opening quote, so that "" yields an empty argument. The quoted text is
            // added to what came before it: ab"c d" gives the single argument abc d.
            inArg = true;
            ++i;
            bool closed = false;
            for (; i < s.size(); ++i) {
                if (s[i] == '\\' && i + 1 < s.size()) {
                    cur += s[++i];
                } else if (s[i] == '"') {
                    closed = true;
                    break;
                } else {
                    cur += s[i];
                }
            }
            if (!closed) return false;
        } else if (c == ' ' || c == '\t') {
            if (inArg) AArgs.push_back(cur);
            cur.clear();
            inArg = false;
        } else {
            cur += c;
            inArg = true;
        }
    }
    if (inArg) AArgs.push_back(cur);
    // Comes last, on the separated arguments: %% becomes %, while a field code such as %f stays as
    // it is.
    for (auto& a : AArgs) {
        std::string r;
        for (size_t i = 0; i < a.size(); ++i) {
            if (a[i] == '%' && i + 1 < a.size() && a[i + 1] == '%') ++i;
            r += a[i];
        }
        a = r;
    }
    return !AArgs.empty();
}

// Returns the first match inside the [Desktop Entry] group; the same key in another group is
// ignored. The value is still escaped, as SplitExecLine expects. A missing key and an empty value
// both give the empty text.
std::string DesktopEntryValue(const std::string& AText, const std::string& AKey) {
    bool inGroup = false;
    size_t p = 0;
    while (p < AText.size()) {
        size_t q = AText.find('\n', p);
        if (q == std::string::npos) q = AText.size();
        std::string line = AText.substr(p, q - p);
        p = q + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '[') {
            inGroup = line == "[Desktop Entry]";
            continue;
        }
        if (!inGroup) continue;
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string k = line.substr(0, eq);
        while (!k.empty() && k.back() == ' ') k.pop_back();
        if (k != AKey) continue;
        size_t v = eq + 1;
        while (v < line.size() && line[v] == ' ') ++v;
        return line.substr(v);
    }
    return std::string();
}

// ------------------------------------------------------------------------------------------
// Autostart

bool SetAutostartRunKey(const std::string& AValueName, const std::string& AExePath, const std::string& AParams,
                        bool AAllUsers, bool ARemove) {
    if (AValueName.empty() || AExePath.empty() || AValueName.find('/') != std::string::npos ||
        AValueName == "." || AValueName == "..")
        return false;
    const std::string file = GetAutostartFolder(AAllUsers) + AValueName + ".desktop";
    if (ARemove) return RemoveAndVerify(file);
    std::vector<std::string> args;
    if (!AParams.empty()) args.push_back(AParams);
    return WriteAndVerify(file, DesktopEntryText(AValueName, BuildExecLine(AExePath, args), "", "",
                                                 {"X-GNOME-Autostart-enabled=true"}));
}

// An entry counts only if it isn't marked Hidden and starts exactly AExePath, so one that starts a
// copy of the program in another folder gives False. AParams is empty whenever the result is
// False.
bool GetAutostartRunKey(const std::string& AValueName, const std::string& AExePath, bool AAllUsers,
                        std::string& AParams) {
    AParams.clear();
    if (AValueName.empty() || AExePath.empty() || AValueName.find('/') != std::string::npos) return false;
    std::string text;
    if (!ReadWholeFile(GetAutostartFolder(AAllUsers) + AValueName + ".desktop", text)) return false;
    if (DesktopEntryValue(text, "Hidden") == "true") return false;
    std::vector<std::string> args;
    if (!SplitExecLine(DesktopEntryValue(text, "Exec"), args) || args[0] != AExePath) return false;
    for (size_t i = 1; i < args.size(); ++i) AParams += (i > 1 ? " " : "") + args[i];
    return true;
}

// ------------------------------------------------------------------------------------------
// Shortcuts

std::string GetShortcutFileName(const std::string& ALinkName, ShortcutLocation ALocation, const std::string& AFolder) {
    // Locations other than 0, 1, 3, 4 and 5 give the empty text, as do a refused name and an
    // unknown folder. The shortcut functions take the empty text as a failure, or as a shortcut
    // that doesn't exist.
    if (ALinkName.empty() || ALinkName.find('/') != std::string::npos || ALinkName == "..") return {};
    std::string folder;
    switch (ALocation) {
        case 0: {
            const QString d = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
            folder = d.isEmpty() ? std::string() : Slash(d.toStdString());
            break;
        }
        case 1: folder = GetAutostartFolder(false); break;
        case 3: folder = GetAutostartFolder(true); break;
        case 4: folder = GetUserDataFolder() + "applications/"; break;
        case 5: folder = AFolder.empty() ? std::string() : Slash(AFolder); break;
        default: break;
    }
    return folder.empty() ? std::string() : folder + ALinkName + ".desktop";
}

bool CreateShellLink(const std::string& ATarget, const std::string& AParams, const std::string& ALinkName,
                     ShortcutLocation ALocation, const std::string& AFolder, const std::string& ADescription) {
    if (!FileExistsAny(ATarget)) return false;
    const std::string file = GetShortcutFileName(ALinkName, ALocation, AFolder);
    if (file.empty()) return false;
    std::vector<std::string> args;
    if (!AParams.empty()) args.push_back(AParams);
    // The target's folder becomes the working folder: /opt/x/prog gives /opt/x/. Without a slash
    // rfind returns npos, npos + 1 wraps to 0, and no Path line is written.
    const std::string folder = ATarget.substr(0, ATarget.rfind('/') + 1);
    return WriteAndVerify(file, DesktopEntryText(ALinkName, BuildExecLine(ATarget, args), ADescription,
                                                 folder.empty() ? std::string() : folder, {}));
}

bool ShortcutExists(const std::string& ALinkName, ShortcutLocation ALocation, const std::string& AFolder) {
    return FileExistsAny(GetShortcutFileName(ALinkName, ALocation, AFolder));
}

bool DeleteShortcut(const std::string& ALinkName, ShortcutLocation ALocation, const std::string& AFolder) {
    return RemoveAndVerify(GetShortcutFileName(ALinkName, ALocation, AFolder));
}

// ------------------------------------------------------------------------------------------
// File association

std::string GetMimeTypeOfExtension(const std::string& AExtension) {
    // The user's database is asked first and its answer is final, even where a system folder has a
    // greater weight; weights are compared only within one globs2.
    const std::string ext = NormaliseExt(AExtension);
    if (ext.empty()) return {};
    std::string m = LookupGlobs(GetUserDataFolder() + "mime/", ext);
    if (!m.empty()) return m;
    for (const auto& d : SystemDataFolders()) {
        m = LookupGlobs(d + "mime/", ext);
        if (!m.empty()) return m;
    }
    return {};
}

bool RegisterFileAssociation(const std::string& AExtension, const std::string& AFileTypeName,
                             const std::string& AExePath, const std::string& AOpenArgument, const std::string& AIcon,
                             bool ANotify) {
    const std::string ext = NormaliseExt(AExtension);
    // Several of these characters would change the meaning of the glob pattern, or of a globs2
    // line, where colons separate the fields.
    if (ext.empty() || AExePath.empty() || ext.find_first_of("/*?[]:\n ") != std::string::npos) return false;
    const std::string id = TypeId(AFileTypeName);

    // 1. The MIME type: the one the database already knows for the extension, else our
    //    own, installed into the user's shared-mime-info database.
    std::string mime = GetMimeTypeOfExtension(ext);
    std::string package;
    if (mime.empty()) {
        mime = MimePrefix() + id;
        TPrivateTempFolder tmp(GetTempFolder() + "lexavo-mime");
        if (!tmp.IsValid()) return false;
        package = PackageFileName(id);
        const std::string pkg = tmp.Path() + package;
        const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                                "  <mime-type type=\"" + mime + "\">\n"
                                "    <comment>" + XmlEscape(AFileTypeName) + "</comment>\n"
                                "    <glob pattern=\"*" + XmlEscape(ext) + "\"/>\n"
                                "  </mime-type>\n"
                                "</mime-info>\n";
        if (!WriteFileAtomic(pkg, xml)) return false;
        if (RunSystemCommand("xdg-mime", {"install", "--mode", "user", pkg}) != 0) return false;
        // Exit code 0 alone isn't taken as success: the extension must now lead to the new type in
        // the database, or the default set below would not be found again.
        if (GetMimeTypeOfExtension(ext) != mime) return false;
    }

    // 2. The desktop entry that opens such files.
    std::vector<std::string> args;
    if (!AOpenArgument.empty()) args.push_back(AOpenArgument == "%1" ? "%f" : AOpenArgument);
    std::vector<std::string> extra{"MimeType=" + mime + ";", "NoDisplay=true", std::string(AssociationMarker) + "=true"};
    if (!package.empty()) extra.push_back(std::string(PackageMarker) + "=" + package);
    if (!AIcon.empty()) extra.push_back("Icon=" + PlainValue(AIcon));
    const std::string apps = GetUserDataFolder() + "applications/";
    if (!WriteAndVerify(apps + DesktopFileName(id),
                        DesktopEntryText(AFileTypeName, BuildExecLine(AExePath, args), "", "", extra)))
        return false;

    // 3. The default application of the type; then read it back.
    if (RunSystemCommand("xdg-mime", {"default", DesktopFileName(id), mime}) != 0) return false;
    // The result is ignored on purpose of the flow: the tool only refreshes a cache, and a system
    // without it still has a working association.
    if (ANotify) RunSystemCommand("update-desktop-database", {apps});
    // AExePath must come back unchanged from quoting and splitting, so this also checks the Exec
    // line just written.
    return GetAssociatedProgram(ext) == AExePath;
}

bool UnregisterFileAssociation(const std::string& AExtension, bool ANotify) {
    const std::string mime = GetMimeTypeOfExtension(AExtension);
    if (mime.empty()) return false;
    // Only an association that this framework made is removed: the default application
    // of the type must be a desktop entry of ours in the user's folder.
    std::string out;
    if (RunSystemCommand("xdg-mime", {"query", "default", mime}, &out) != 0) return false;
    const std::string desktop = FirstLine(out);
    const std::string apps = GetUserDataFolder() + "applications/";
    std::string text;
    if (desktop.empty() || desktop.find('/') != std::string::npos ||
        !ReadWholeFile(apps + desktop, text) || DesktopEntryValue(text, AssociationMarker) != "true")
        return false;
    const std::string package = DesktopEntryValue(text, PackageMarker);

    // Each step must succeed; the first failure ends the chain with False.
    if (!RemoveFromMimeApps(mime, desktop)) return false;
    // Comes after the list, so that a failure while rewriting mimeapps.list leaves the entry and
    // its marker in place and the call can be repeated.
    if (!RemoveAndVerify(apps + desktop)) return false;
    if (!package.empty() && package.find('/') == std::string::npos) {
        const std::string installed = GetUserDataFolder() + "mime/packages/" + package;
        if (FileExistsRegular(installed)) {
            if (RunSystemCommand("xdg-mime", {"uninstall", "--mode", "user", installed}) != 0) return false;
            if (FileExistsAny(installed)) return false;
        }
    }
    if (ANotify) RunSystemCommand("update-desktop-database", {apps});
    return true;
}

// Goes from extension to MIME type, default desktop file and Exec line, and returns the program as
// written there: "Exec=edit %U" gives "edit", not a path. A break anywhere in the chain gives the
// empty text. For a known type the call starts xdg-mime and waits for it.
std::string GetAssociatedProgram(const std::string& AExtension) {
    const std::string mime = GetMimeTypeOfExtension(AExtension);
    if (mime.empty()) return {};
    std::string out;
    if (RunSystemCommand("xdg-mime", {"query", "default", mime}, &out) != 0) return {};
    const std::string file = FindDesktopFile(FirstLine(out));
    std::string text;
    if (file.empty() || !ReadWholeFile(file, text)) return {};
    std::vector<std::string> args;
    if (!SplitExecLine(DesktopEntryValue(text, "Exec"), args)) return {};
    return args[0];
}

// ------------------------------------------------------------------------------------------
// Administrator

bool IsUserAdmin() { return ::geteuid() == 0; }

// Callers must stop at False: the user has seen the message and nothing else was done. The
// effective user id decides, so a program started through sudo passes.
bool RequireAdmin(const std::string& /*ARestartParams*/) {
    if (IsUserAdmin()) return true;
    // The program does not restart itself with other rights; it only says what is needed.
    SystemIntegrationPrompts().ShowMessage(SprResString(1), SprResString(809) + " " + SprResString(811), false);
    return false;
}
