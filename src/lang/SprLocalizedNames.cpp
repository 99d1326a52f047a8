/*
 * Builds display names by mixing fixed technical words with translatable words read from the UI
 * string table. Encoding and line-break names have a short form, which is the same in every UI
 * language, and a long form, which may take table entries. Since the table is read at each call, a
 * returned name keeps its old language after LoadLanguageStrings and has to be fetched again.
 * JoinInLanguageOrder doesn't use the table; it works from the language number it is given.
 */
#include "SprLocalizedNames.h"

#include "SprResGlobal.h"
#include "ZelTextFiles.h"

namespace {

// The reference points into the table and ends with the next refill, so the functions below return
// copies.
const std::string& T(int32_t AEntry)
{
    return SprResString(AEntry);
}

// The base library's English name; negative numbers name no encoding.
std::string BaseEncodingName(int32_t ID, bool Long)
{
    // Caught before the cast, so no negative number reaches TEncodingID.
    if (ID < 0)
        return Long ? "Unknown" : "UNKOWN";
    return EncodingName(static_cast<TEncodingID>(ID), Long);
}

// Fixed descriptions of the line-break characters (both forms).
struct TLineBreakName {
    uint32_t ID;
    const char* Name;
};

// The numbers are keys, not always character values: 10 is U+000A, but 85 stands for U+0085, whose
// value is 133, and 1310 for the pair 13, 10.
constexpr TLineBreakName kLineBreakNames[] = {
    {4, "BINARY"},
    {6, "RNL - EBCDIC Require New Line (U+0006)"},
    {9, "TAB - Horizontal Tab (U+0009)"},
    {10, "LF - Unix, Linux, macOS, Mac OS X, Android, AmigaOS, BSD (U+000A)"},
    {11, "VT - Vertical Tab (U+000B)"},
    {12, "FF - Unicode Form Feed (U+000C)"},
    {13, "CR - Classic Mac OS, Apple II, Commodore C64, OS-9 (U+000D)"},
    {21, "NL - EBCDIC New Line - IBM Mainframe Systems (U+0015)"},
    {29, "GS - Group Separator (U+001D)"},
    {30, "RS - Record Separator (U+001E)"},
    {31, "US - Unit Separator (U+001F)"},
    {37, "LF - EBCDIC Line Feed (U+0025)"},
    {85, "NEL - Unicode Next Line (U+0085)"},
    {155, "EOL - ATASCII End Of Line (U+009B)"},
    {1310, "CRLF - Windows, DOS, OS/2, CP/M, Symbian, Palm, Atari (0D 0A)"},
    {2028, "LS - Unicode Line Separator (U+2028)"},
    {2029, "PS - Unicode Paragraph Separator (U+2029)"},
};

bool ContainsBlank(const std::string& A)
{
    return A.find(' ') != std::string::npos;
}

} // namespace

std::string LocalizedEncodingName(int32_t ID, bool Long)
{
    if (!Long) {
        if (ID == 2)
            return "AUTO";
        if (ID == 3)
            return "KEEP";
        return BaseEncodingName(ID, false);
    }
    // Only the words in brackets are translated; 1250 gives "WINDOWS-1250 (", entry 492 and ")".
    // Other IDs go to the base library's English name.
    switch (ID) {
    case 2: return T(315);
    case 3: return T(129);
    case 1250: return "WINDOWS-1250 (" + T(492) + ")";
    case 1251: return "WINDOWS-1251 (" + T(480) + ")";
    case 1252: return "WINDOWS-1252 (" + T(493) + ")";
    case 1253: return "WINDOWS-1253 (" + T(479) + ")";
    default: return BaseEncodingName(ID, true);
    }
}

// Handles the settings and parameter types first, as their long form is translated, then searches
// the fixed table, where both forms share one text.
std::string LocalizedLineBreakName(uint32_t ID, bool Long)
{
    switch (ID) {
    case 1: return Long ? T(315) : "AUTO";
    case 2: return Long ? T(129) : "KEEP";
    case 3: return Long ? T(145) : "SYSTEM";
    case 7: return Long ? T(154) : "NO";
    case 110: return Long ? T(155) : "CUSTOM_STR";
    case 111: return Long ? T(147) : "CUSTOM_STRS";
    case 120: return Long ? T(156) : "CUSTOM_CP";
    case 121: return Long ? T(148) : "CUSTOM_CPS";
    case 130: return Long ? T(146) + " (" + T(149) + ")" : "FIXED";
    default: break;
    }
    for (const TLineBreakName& L : kLineBreakNames)
        if (L.ID == ID)
            return L.Name;
    return Long ? "Unknown" : "UNKOWN";
}

// Some entries are shared with the line-break names, such as 154, 155 and 156, so a changed
// translation shows in both places. Gaps in the numbering, such as 18, give the empty text.
std::string LocalizedCSVParamName(uint32_t ID)
{
    switch (ID) {
    case 1: return T(315);
    case 2: return T(129);
    case 10: return T(776);
    case 11: return T(456);
    case 12: return T(457);
    case 13: return T(459);
    case 14: return T(458);
    case 15: return T(454);
    case 16: return T(460);
    case 17: return T(154);
    case 20: return T(461);
    case 21: return T(462);
    case 30: return T(155);
    case 31: return T(152);
    case 32: return T(156);
    case 33: return T(153);
    case 40: return T(151) + " (" + T(150) + ")";
    default: return "";
    }
}

// Languages 1, 2, 7, 8 and 11 put the format first with a hyphen, but a blank in either part turns
// the hyphen into a space: "DOCX" and "Dokument" give "DOCX-Dokument", "Rich Text" gives "Rich
// Text Dokument". Language 4 gives "Documento DOCX"; 5 and 10 join without a gap.
std::string JoinInLanguageOrder(const std::string& Noun, const std::string& FormatName,
                                LanguageID Language)
{
    switch (Language) {
    case 1: case 2: case 7: case 8: case 11:
        return FormatName + (ContainsBlank(FormatName) || ContainsBlank(Noun) ? " " : "-") + Noun;
    case 3: case 4: case 6: case 9: case 12:
        return Noun + " " + FormatName;
    case 5: case 10:
        return FormatName + Noun;
    default: // 0 EN, 13 AR, 14 KO, 15 BG, 16 HU, unknown
        return FormatName + " " + Noun;
    }
}
