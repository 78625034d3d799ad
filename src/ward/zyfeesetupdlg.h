#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

// "住院费用类别设置窗口": the fee categories and the items charged under them.
class Tm_ZYFeeSetupDlg : public QDialog
{
    Q_OBJECT

public:
    explicit Tm_ZYFeeSetupDlg(QWidget *parent = nullptr);

    int currentCategorySN() const;
    int currentItemSN() const;
    bool selectCategory(int categorySN);

    QTableView *m_DBGrid_Fee1;
    QPushButton *m_BitBtn_Fee1Add;
    QPushButton *m_BitBtn_Fee1Delete;
    QTableView *m_DBGrid_Fee2;
    QPushButton *m_BitBtn_Fee2Delete;
    QLineEdit *m_Edit_Fee2Name;
    QLineEdit *m_Edit_Fee2PinYin;
    QLineEdit *m_Edit_Fee2Fee;
    QComboBox *m_ComboBox_Fee2Unit;
    QComboBox *m_ComboBox_Fee2Insure;
    QPushButton *m_BitBtn_Fee2Add;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loadCategories(int keepSN);
    void loadItems();
    void addCategory();
    void deleteCategory();
    void deleteItem();
    void addItem();

    QStandardItemModel *m_categories;
    QStandardItemModel *m_items;
};
