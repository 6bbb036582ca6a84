#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;

// Keeps a name edit to 7-bit characters: a change that leaves a character above
// code 127 removes every such character and puts the caret one place left.
void KeepASCIIOnly(QLineEdit* aEdit);

// Asks the name of a new project; the name is checked when the user chooses OK.
class TfrmProjectCaptionNew : public QDialog {
    Q_OBJECT
public:
    explicit TfrmProjectCaptionNew(QWidget* aParent = nullptr);

    QString NewCaption() const;
    void SetNewCaption(const QString& aCaption);
    QLineEdit* edtNewCaption;

    void done(int aResult) override;
};

// Asks the name of a copy of a project, beside the original's name; the name is
// checked when the user chooses OK.
class TfrmProjectCaption : public QDialog {
    Q_OBJECT
public:
    explicit TfrmProjectCaption(QWidget* aParent = nullptr);

    QString OriginalCaption() const;
    void SetOriginalCaption(const QString& aCaption);
    QString NewCaption() const;
    void SetNewCaption(const QString& aCaption);
    QLineEdit* edtOriginalCaption;
    QLineEdit* edtNewCaption;

    void done(int aResult) override;
};
