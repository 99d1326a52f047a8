// A drop-down list for choosing a text encoding by its identifier.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QComboBox>

using TCodePageNameProc = void (*)(int32_t ID, bool Long, std::string& Name);

// The choice is held only as a number in FCodePage. The text properties convert from and to it on
// each call, so there is no second state to keep in step.
class TCodePageComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TCodePageComboBox(QWidget* Parent = nullptr);

    int32_t CodePage() const { return FCodePage; }
    void SetCodePage(int32_t Value);
    std::string CodePageAsStrId() const;
    std::string CodePageAsIsoString() const;
    std::string CodePageAsString() const;
    std::string GetCodePageAsString() const { return CodePageAsString(); }
    void SetCodePageAsStrId(const std::string& Text);
    // Both this and SetCodePageAsString take the same path as the string ID, so they accept the
    // same texts.
    void SetCodePageAsIsoString(const std::string& Text) { SetCodePageAsStrId(Text); }
    void SetCodePageAsString(const std::string& Text) { SetCodePageAsStrId(Text); }

    bool ShowItemAutoDetect() const { return FShowItemAutoDetect; }
    bool ShowItemKeep() const { return FShowItemKeep; }
    void SetShowItemAutoDetect(bool Value);
    void SetShowItemKeep(bool Value);
    void SetShowItems(bool AutoDetect, bool Keep);
    void RefreshItems();
    void FillItems();
    // One ID for each line, in line order.
    const std::vector<int32_t>& EntryCodes() const { return FCodes; }
    int DropDownCount() const { return maxVisibleItems(); }

    // Called for each line with Long set to true. Assigning it does not rename existing lines;
    // RefreshItems does. When null, the lines get empty texts.
    TCodePageNameProc NameProc;
    std::function<void(TCodePageComboBox* Sender, int32_t ACodePage)> OnSelectionChange;
    std::function<void(QObject* Sender)> OnChange;

    // The user picked a line.
    void Change();

private:
    // The constructor's fill looks for this value to select the first line shown.
    int32_t FCodePage = 65001;
    std::vector<int32_t> FCodes;
    bool FShowItemAutoDetect = false;
    bool FShowItemKeep = false;
};
