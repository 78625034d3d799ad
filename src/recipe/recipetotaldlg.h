#pragma once

#include "recipe/recipestatsstore.h"

#include <QDialog>

class QButtonGroup;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTabWidget;
class QTableView;
class RecipePeriodModel;

// "处方查询统计窗口": the prescriptions of a period counted and summed, and the
// drugs of every prescription ranked by quantity or by value.
class Tm_RecipeTotalDlg : public QDialog
{
    Q_OBJECT

public:
    explicit Tm_RecipeTotalDlg(QWidget *owner = nullptr);
    ~Tm_RecipeTotalDlg() override;

    QTabWidget *m_PageControl;
    // "开具处方单统计"
    QDateEdit *m_DateTimePicker_Begin;
    QDateEdit *m_DateTimePicker_End;
    QGroupBox *m_RadioGroup_TotalType;
    QComboBox *m_ComboBoxEx_Doctor;
    QGroupBox *m_RadioGroup_ResultSort;
    QGroupBox *m_RadioGroup_RecipeType;
    QLabel *m_Label_TotalCount;
    QLineEdit *m_Edit_Result;
    QTableView *m_DBGrid_Result;
    QLabel *m_Label_RecipeItem;
    QTableView *m_DBGrid_RecipeItem;
    QPushButton *m_BitBtn_Start;
    // "处方单用药统计"
    QGroupBox *m_RadioGroup_DrugTotal;
    QGroupBox *m_RadioGroup_DrugType;
    QGroupBox *m_RadioGroup_Doctor;
    QComboBox *m_ComboBoxEx_DoctorDrug;
    QPushButton *m_BitBtn_QueryDrug;
    QTableView *m_DBGrid_Drug;
    QPushButton *m_BitBtn_Exit;

    // The chosen item of a radio group, from 0.
    static int itemIndex(QGroupBox *radioGroup);
    static void setItemIndex(QGroupBox *radioGroup, int index);

    // The total as the dialog shows it: "0.00" for an empty period, else
    // rounded to 0.001 in the shortest form.
    static QString TotalText(const RecipeStatsStore::Period &period);
    // Money and prices of this screen: rounded to 0.001, shortest form.
    static QString Money(double value);
    // The ranking grid's columns for one drug: kind, name, specification,
    // average price, total quantity, unit, total value.
    static QStringList DrugTexts(const RecipeStatsStore::Drug &drug);
    // Colour of a combination item's group: 1 red, 2 blue, 3 purple, 4 fuchsia, 5 green, else black.
    static QColor GroupColor(int groupFlag);

    const RecipeStatsStore::Period &result() const;
    const QList<RecipeStatsStore::Drug> &drugs() const { return m_drugs; }

private:
    void m_BitBtn_StartClick();
    void m_BitBtn_QueryDrugClick();
    void currentPrescriptionChanged();
    void updateDoctorChoices();
    QWidget *makeTotalTab();
    QWidget *makeDrugTab();

    RecipePeriodModel *m_resultModel;
    QStandardItemModel *m_itemModel;
    QStandardItemModel *m_drugModel;
    QList<RecipeStatsStore::Drug> m_drugs;
};
