#pragma once

#include "core/usersecurity.h"
#include "recipe/recipestore.h"
#include "recipe/recipetext.h"

#include <QDate>
#include <QDialog>
#include <QHash>

class PrintJob;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TCaseObject;

// "处方打印窗口": the case's prescriptions to tick; one ticked prescription
// prints as it is, several print merged on one prescription form under the
// doctor and date chosen here.
class Tm_RecipePrintDlg : public QDialog
{
    Q_OBJECT

public:
    Tm_RecipePrintDlg(QWidget *owner, TCaseObject &caseObject, const CUserSecurityData &user);
    ~Tm_RecipePrintDlg() override;

    QTreeWidget *m_ListView_Recipe;
    QWidget *m_Panel_Combine;
    QComboBox *m_ComboBoxEx_Doctor;
    QDateEdit *m_DateTimePicker_RecipeDate;
    QLabel *m_Label_PatientName;
    QLabel *m_Label_PatientSex;
    QLabel *m_Label_PatientAge;
    QLabel *m_Label_PatientAddress;
    QLabel *m_Label_Diagnose;
    QPushButton *m_BitBtn_Print;
    QPushButton *m_BitBtn_Exit;

    // The job's name in the printer queue.
    static const QString kJobTitle;

    // The ticked prescriptions, in list order.
    QList<RecipeStore::Recipe> tickedRecipes() const;
    void setTicked(int row, bool ticked);
    // The body text of the ticked prescriptions as they would print now.
    QString BuildPrintText() const;

    // What the printout holds, shared by this dialog and `zyblctl print recipe`.
    struct Printout {
        QList<RecipeStore::Recipe> recipes;             // in print order
        QHash<int, QList<RecipeStore::Item>> items;    // by prescription, in table order
        RecipePatient patient;
        RecipeTextOptions options;
        QString mergeDoctor;                           // for two or more prescriptions
        QDate mergeDate;
    };
    // The body: patient line, every prescription's items, the signature line,
    // the fee, and the advice of a single prescription that has one. Empty
    // without prescriptions.
    static QString PrintText(const Printout &printout);
    // Draws the title (unit name + "处方单") centred at the top of every page
    // and the body flowed below it. False when the print area cannot take a
    // line of text (the pages stop there); the caller says so.
    static bool RenderPrintout(PrintJob &job, const QString &heading, const QString &text);
    // The operator's message when RenderPrintout stopped.
    static QString StoppedMessage();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void m_BitBtn_PrintClick();
    void toggle(QTreeWidgetItem *item);
    void updateCombinePanel();

    TCaseObject &m_case;
    CUserSecurityData m_user;
    QList<RecipeStore::Recipe> m_recipes; // one per list row
};
