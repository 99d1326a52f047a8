// Export routes of the main window: the creator's output as a document, the counter's
// result as a table.
#include "QNLProgObj.h"
#include "u_prog.h"

bool Tprog::SaveCreatorDocument(const std::string& Ext, const std::string& FileName) {
    (void)Ext;
    (void)FileName;
    return false;
}

bool Tprog::SaveCounterTable(const std::string& Ext, const std::string& FileName, int32_t Encoding, bool WriteBOM) {
    (void)Ext;
    (void)FileName;
    (void)Encoding;
    (void)WriteBOM;
    return false;
}
