// A font name field with a "..." button that opens the font chooser in the UI language.
#pragma once

#include <functional>
#include <string>

#include <QWidget>

class QLineEdit;
class QToolButton;

class TFontNameEditSpr : public QWidget {
    Q_OBJECT
public:
    explicit TFontNameEditSpr(QWidget* Parent = nullptr);

    const std::string& FontName() const { return FFontName; }
    void SetFontName(const std::string& Value);
    std::function<void(QObject* Sender)> OnChange;

    QLineEdit* Edit() const { return FEdit; }
    QToolButton* Button() const { return FButton; }
    void ButtonClick();
    bool Focused() const;
    void SetFocus();
    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent* E) override;

private:
    void EditChange();
    QToolButton* FButton = nullptr;
    QLineEdit* FEdit = nullptr;
    std::string FFontName;
    bool FFlag = true;
};
