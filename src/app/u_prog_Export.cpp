// Export routes of the main window: the creator's output as a document, the counter's
// result as a table.
#include "AdvancedMemo.h"
#include "QNLProgObj.h"
#include "ZelDocCSV.h"
#include "ZelDocDOCX.h"
#include "ZelDocHTML.h"
#include "ZelDocODT.h"
#include "ZelDocRTF.h"
#include "u_prog.h"


// Writes the creator's text to a DOCX, ODT or RTF document and the counter's result to an HTML
// page or a spreadsheet-type file. Both methods choose the format by an extension without a dot,
// compared case-sensitively; one that matches no branch ends up as RTF or DIF. Each fills a local
// document object, saves it under FileName and returns whether that worked, and the table route
// also hands back the number of replaced characters.
bool Tprog::SaveCreatorDocument(const std::string& Ext, const std::string& FileName) {
    // The output goes to the document whole, as one run of a paragraph per line: a million
    // lines are neither split into strings nor held as a million entries.
    std::string text = m_creator_out->Text();
    // Doc is auto because the three document classes differ in type. The text is moved out, so
    // this may run only once per call; each branch returns straight after it.
    auto save = [&](auto& Doc) {
        Doc.Page()->AddParagraphLines(std::move(text), -1);
        return Doc.SaveToFile(FileName);
    };
    if (Ext == "docx") {
        TDocDOCX doc;
        return save(doc);
    }
    if (Ext == "odt") {
        TDocODT doc;
        return save(doc);
    }
    TDocRTF doc;
    return save(doc);
}

bool Tprog::SaveCounterTable(const std::string& Ext, const std::string& FileName, int32_t Encoding, bool WriteBOM,
                             int64_t& Replaced, std::string& Error) {
    Replaced = 0;
    Error.clear();
    TStrArray2D rows;
    const TCounterOptions options = CounterOptionsFromSettings();
    Counter.GlobalErgAsStrArray2D(options, rows);
    if (Ext == "html") {
        TDocHTML doc;
        doc.DocumentTitle = "Lexavo";
        doc.Page()->Tables()->AddTable(rows);
        doc.Encoding = Encoding;
        doc.WriteBOM = WriteBOM;
        const bool ok = doc.SaveToFile(FileName);
        Replaced = doc.ReplacedChars;
        return ok;
    }
    TDocCSV csv;
    csv.Encoding = Encoding;
    csv.WriteBOM = WriteBOM;
    // With a decimal comma, a value such as 3,5 would fall into two fields at a comma, so the
    // fallback is then a semicolon.
    const std::string defaultSeparator = GetDecimalSeparator() == ',' ? ";" : ",";
    csv.SeparatorFields().Write().SetFromChar(SP->GetSettingStr(100, defaultSeparator));
    csv.QuoteCharacter().Write().SetFromChar(SP->GetSettingStr(101, "\""));
    // Setting 103 means quoting only where necessary, hence the negation: true there gives false
    // here.
    csv.QuoteAllFields = !SP->GetSettingBool(103, true);
    csv.AddTable(std::move(rows));
    TColumnSpecificationObj& columns = csv.SpreadSheetColumnSpecifications();
    // The order of these calls is the order of the columns. With setting 80 off and 81 on, the
    // percentage is the second column, not the third.
    columns.Add(csDataStr, csWidthDynamic, 0, csAlignDefault);
    if (SP->GetSettingBool(80, true)) columns.Add(csDataNumber, csWidthDynamic, 0, csAlignDefault);
    if (SP->GetSettingBool(81, true)) columns.Add(csDataPercentage, csWidthDynamic, 0, csAlignDefault);
    csv.SpreadSheetExportDynamicCellFormat = true;
    bool ok;
    if (Ext == "csv") ok = csv.SaveToFile(FileName);
    else if (Ext == "xlsx") ok = csv.SaveAsXLSX(FileName);
    else if (Ext == "ods") ok = csv.SaveAsODS(FileName);
    else ok = csv.SaveAsDIF(FileName);
    Replaced = csv.ReplacedChars;
    Error = csv.ErrorText;
    return ok;
}
