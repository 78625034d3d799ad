#pragma once

#include "core/usersecurity.h"

#include <QDialog>
#include <QImage>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStandardItemModel;
class QTableView;

// "人员及科室设置": the departments and the operators, an operator's
// photograph, department and rights.
class Tm_SectionAndUserSetup : public QDialog
{
    Q_OBJECT

public:
    explicit Tm_SectionAndUserSetup(const CUserSecurityData &user, QWidget *parent = nullptr);

    // Key of the current department / operator, -1 when none.
    int currentSectionSN() const;
    int currentUserSN() const;
    // Puts the operator with that key on the current row; false when absent.
    bool selectUser(int userSN);
    bool selectSection(int sectionSN);

    QTableView *m_DBGrid_Section;
    QPushButton *m_BitBtn_SU_AppendSection;
    QPushButton *m_BitBtn_SU_DeleteSection;
    QTableView *m_DBGrid_SU_Doctor;
    QLabel *m_Image_UserPicture;
    QMenu *m_PopupMenu_Picture;
    QAction *m_MenuItem_ImportPicture;
    QAction *m_MenuItem_ExportPicture;
    QAction *m_MenuItem_DeletePicture;
    QPushButton *m_BitBtn_DeleteUser;
    QPushButton *m_BitBtn_UserProperty;
    QPushButton *m_BitBtn_ChangeUserSection;
    QLineEdit *m_Edit_Name;
    QComboBox *m_ComboBox_Sex;
    QComboBox *m_ComboBox_UserType;
    QComboBox *m_ComboBox_UserGroup;
    QLineEdit *m_Edit_SectionSN;
    QPushButton *m_BitBtn_AddUser;
    QPushButton *m_BitBtn_Cancel;

    // The rights dialog; replaced in tests. Returns true on OK with the new mask in `record`.
    using RightsEditor = std::function<bool(CUserSecurityData &record)>;
    void setRightsEditor(RightsEditor editor) { m_rightsEditor = std::move(editor); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loadSections(int keepSN);
    void loadOperators(int keepSN);
    void showPicture();
    void appendSection();
    void deleteSection();
    void addUser();
    void deleteUser();
    void setUserRights();
    void changeUserSection();
    void importPicture();
    void exportPicture();
    void deletePicture();

    CUserSecurityData m_user;
    QStandardItemModel *m_sections;
    QStandardItemModel *m_operators;
    QImage m_picture;
    RightsEditor m_rightsEditor;
};
