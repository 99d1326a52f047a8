// An editable combo box for short texts that may consist of invisible characters. Line
// breaks, blanks, tabs and the empty text show as placeholders in angle brackets in the
// words of the UI language; placeholders of English, German, Spanish and French are read.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <QComboBox>

class TTextComboBox;
using TTextComboBoxChangeNotification =
    std::function<void(TTextComboBox* Sender, const std::string& ATextRaw, const std::string& ATextReplaced)>;

class TTextComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TTextComboBox(QWidget* Parent = nullptr);

    bool ReplaceEmpty = true;
    bool ReplaceLinebreak = true;
    bool ReplaceSpace = true;
    bool ReplaceTab = true;
    bool ReplaceDecimalSeparatorForLanguage = false;

    // The text as shown, placeholders included.
    std::string GetTextRaw() const;
    void SetTextRaw(const std::string& Text);
    // The text with its placeholders turned into the characters they stand for.
    std::string GetTextReplaced() const { return PlaceholdersToText(GetTextRaw()); }
    // 1 German, 4 Spanish, 6 French, any other number English: rewrites the text and every line.
    void SetLanguage(int32_t Language);
    int32_t Language() const { return FLanguage; }

    std::string PlaceholdersToText(const std::string& S) const;
    std::string TextToPlaceholders(const std::string& S) const;
    std::string LocalizeText(const std::string& S) const;

    TTextComboBoxChangeNotification OnSelectionChange;
    std::function<void(QObject* Sender)> OnChange;

    // The user picked a line or typed.
    void Change();

protected:
    void changeEvent(QEvent* E) override;

private:
    int32_t FLanguage = 0;
};
