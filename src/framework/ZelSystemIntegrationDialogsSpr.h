// The dialogs that switch the program's system integration on and off: automatic start
// at logon, file-type associations and the menu entry (Linux stand-in for "send to").
// The work on the desktop is done by ZelSystemIntegration.
//
// Object names inside the dialogs (for tests):
//   autostart       "rb_off", "rb_normal", "rb_tray", "rb_user", "rb_allusers", "bt_save", "bt_cancel"
//   associations    "lb_status<i>", "bt_associate<i>", "bt_delete<i>" (i from 0), "bt_close"
//   context menu    "lb_status", "bt_add", "bt_remove"
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <QDialog>

class QComboBox;
class QPushButton;
class QRadioButton;
class QVBoxLayout;
class TColumnLabel;

enum TSystemIntegrationAutoStartOption { siAutoStartOff = 0, siAutoStartNormal = 1, siAutoStartTray = 2 };

struct TSystemIntegrationAutoStartState {
    TSystemIntegrationAutoStartOption Option = siAutoStartOff;
    bool AllUsers = false;
};

using TSystemIntegrationExtensionList = std::vector<std::pair<std::string, std::string>>;

void ShowAutostartDialog(const std::string& AProgName, const std::string& AExePath, int32_t AOptions,
                         int32_t AMethod);
void ShowFileAssociationsDialog(const std::string& AProgName, const std::string& AExePath,
                                const TSystemIntegrationExtensionList& AExtensions);
void ShowContextMenuDialog(const std::string& ALinkName, const std::string& AProgName,
                           const std::string& AProgNameDE, const std::string& AExePath);

TSystemIntegrationAutoStartState GetAutostartState(const std::string& AProgName, const std::string& AExePath,
                                                   int32_t AMethod);
// The value name of the autostart entries: the program name without blanks, trimmed.
std::string AutostartValueName(const std::string& AProgName);
// Removes every entry and adds the chosen one; False when any step failed.
bool ApplyAutostartChoice(const std::string& AProgName, const std::string& AExePath, int32_t AMethod,
                          TSystemIntegrationAutoStartOption AOption, bool AAllUsers);

void SetFontStyleItems(QComboBox* ACombo);

class TSystemIntegrationAutostartDialog : public QDialog {
    Q_OBJECT
public:
    TSystemIntegrationAutostartDialog(const TSystemIntegrationAutoStartState& AState, int32_t AOptions,
                                      QWidget* AParent = nullptr);
    TSystemIntegrationAutoStartOption SelectedAutoStartOption() const;
    bool ForAllUsers() const;

private:
    QRadioButton* FOff = nullptr;
    QRadioButton* FNormal = nullptr;
    QRadioButton* FTray = nullptr;
    QRadioButton* FUser = nullptr;
    QRadioButton* FAll = nullptr;
};

class TSystemIntegrationFileAssociationsDialog : public QDialog {
    Q_OBJECT
public:
    struct TSystemIntegrationFileAssociationsRec {
        std::string Ext;
        std::string Description;
        QPushButton* AssociateButton = nullptr;
        QPushButton* DeleteButton = nullptr;
        TColumnLabel* StatusLabel = nullptr;
    };

    TSystemIntegrationFileAssociationsDialog(const std::string& AProgName, const std::string& AExePath,
                                             const TSystemIntegrationExtensionList& AExtensions,
                                             QWidget* AParent = nullptr);
    ~TSystemIntegrationFileAssociationsDialog() override;

    void RefreshRow(int32_t ARow);
    void AssociateButtonClick(QObject* Sender);
    const std::vector<TSystemIntegrationFileAssociationsRec>& Rows() const { return FRows; }

private:
    std::string FProgName, FExePath;
    std::vector<TSystemIntegrationFileAssociationsRec> FRows;
};

class TSystemIntegrationContextMenuDialog : public QDialog {
    Q_OBJECT
public:
    TSystemIntegrationContextMenuDialog(const std::string& ALinkName, const std::string& AProgName,
                                        const std::string& AProgNameDE, const std::string& AExePath,
                                        QWidget* AParent = nullptr);
    void RefreshStatusInGUI();
    void ButtonSendToMenuAddClick();
    void ButtonSendToMenuRemoveClick();

private:
    std::string FLinkName, FProgName, FProgNameDE, FExePath;
    TColumnLabel* FStatus = nullptr;
    QPushButton* FAdd = nullptr;
    QPushButton* FRemove = nullptr;
};
