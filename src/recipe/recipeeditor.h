#pragma once

#include "core/usersecurity.h"
#include "recipe/recipestore.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QSqlDatabase>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QToolButton;
class TCaseObject;

// The items of a prescription being written. They stay in memory until the
// prescription is saved, and are then written with its header in one
// transaction, so an abandoned or failed editor leaves no row behind.
class RecipeDraftModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum class Field { DrugName, GG, Count, DW, Price, Usage };
    struct Column {
        Field field;
        QString title;
    };

    RecipeDraftModel(QList<Column> columns, QObject *parent);

    const QList<RecipeStore::Item> &items() const { return m_items; }
    void setItems(QList<RecipeStore::Item> items);
    void setTitle(int column, const QString &title);
    // Rows drawn in the colour of their infusion group.
    void setGroupColours(bool on) { m_groupColours = on; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<Column> m_columns;
    QList<RecipeStore::Item> m_items;
    bool m_groupColours = false;
};

// A caption that reacts to a click (a menu, a question), drawn as a label.
QToolButton *MakeClickLabel(QWidget *parent, const QString &text, const QString &objectName);

// What the Western and the herbal editor share: the number drawn at opening,
// the patient panel, the doctor, the prescription time, the total, the item
// grid, the preview, the advice panel, saving and abandoning.
class RecipeEditorBase : public QDialog
{
    Q_OBJECT

public:
    ~RecipeEditorBase() override;

    int recipeSN() const { return m_recipeSN; }
    // False when no prescription number could be drawn; the operator has been told.
    bool isReady() const { return m_ready; }
    const QList<RecipeStore::Item> &items() const { return m_model->items(); }

    // Escape, closing the window and the abandon button: nothing is written.
    void reject() override;

    QLabel *m_Label_RecipeSN;
    QLabel *m_Label_PatientName;
    QLabel *m_Label_PatientSex;
    QLabel *m_Label_PatientAge;
    QLabel *m_Label_PatientAddress;
    QLineEdit *m_Edit_DoctorName;
    QDateTimeEdit *m_DateTimePicker_RecipeDate;
    QToolButton *m_Label_RecipeTime;
    QLineEdit *m_Edit_RecipePrice;
    QTableView *m_DBGrid_RecipeItem;
    QCheckBox *m_CheckBox_Preview;
    QPlainTextEdit *m_Memo_Preview;
    QWidget *m_Panel_RecipeYZ;
    QComboBox *m_ComboBoxEx_RecipeTemplate;
    QPlainTextEdit *m_Memo_Recipe_YZ;
    QPushButton *m_BitBtn_Ok;
    QPushButton *m_BitBtn_Cancel;

    // The saving button's work: refuses an empty prescription, shows why a
    // save failed and stays open then; accepts once written.
    void m_BitBtn_OkClick();

protected:
    RecipeEditorBase(QWidget *owner, TCaseObject &caseObject, const CUserSecurityData &user,
                     const QString &objectName, const QList<RecipeDraftModel::Column> &columns);

    void closeEvent(QCloseEvent *event) override;

    // The header as this editor saves it: kind and Count.
    virtual int typeFlag() const = 0;
    virtual int headerCount() const = 0;
    // After every change of the items: total, preview, locked controls.
    virtual void itemsChanged() = 0;

    void setItems(QList<RecipeStore::Item> items);
    // Row of the current item, -1 without items.
    int currentItemRow() const;
    void removeCurrentItem();
    void changeCurrentItemCount();

    // Building blocks for the layouts.
    QGroupBox *makePatientBox();
    QWidget *makePreviewAndAdvice();
    QLayout *makeButtons();

    void error(const QString &text);
    void information(const QString &text);

    QSqlDatabase m_db;
    TCaseObject &m_case;
    CUserSecurityData m_user;
    int m_recipeSN = -1;
    bool m_ready = false;
    RecipeDraftModel *m_model;

private:
    void fillTemplates();
    void m_ComboBoxEx_RecipeTemplateChange(int index);
    void m_Label_RecipeTimeClick();
    void adviceEdited();
    bool setAdvice(const QString &text);

    QString m_lastAdvice;
    int m_lastAdviceCursor = 0;
    int m_lastTemplate = 0;
    bool m_settingAdvice = false;
};

// Shows a text whose lines end in CR LF (the prescription layouts) in a memo.
void ShowPlainText(QPlainTextEdit *memo, const QString &text);

// The advice as stored: the memo's lines joined by CR LF.
QString StoredAdvice(const QString &plainText);
