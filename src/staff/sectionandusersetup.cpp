#include "staff/sectionandusersetup.h"

#include "core/casedatamodule.h"
#include "core/corestore.h"
#include "core/jpegcodec.h"
#include "core/schema.h"
#include "core/shareddefs.h"
#include "core/staffstore.h"
#include "core/textutil.h"
#include "staff/userrightsetdlg.h"
#include "ui/prompter.h"
#include "ui/recordgrid.h"

#include <QComboBox>
#include <QCursor>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString kHint = QStringLiteral("提示");
const QString kJpegFilter = QStringLiteral("JPEG格式的图片 (*.JPG *.jpg)");

QStandardItem *cell(const QString &text, const QVariant &key = QVariant())
{
    auto *item = new QStandardItem(text);
    if (key.isValid())
        item->setData(key, Qt::UserRole);
    return item;
}

void say(const QString &text, Prompter::Icon icon = Prompter::Icon::Error)
{
    Prompter::instance().message(text, kHint, icon);
}

// A department number as typed: an integer other than -1.
bool sectionNumber(const QString &text, int *sn)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value == -1)
        return false;
    *sn = value;
    return true;
}

QSqlDatabase db()
{
    return Tm_CaseDataModule::currentMainDb();
}

} // namespace

Tm_SectionAndUserSetup::Tm_SectionAndUserSetup(const CUserSecurityData &user, QWidget *parent)
    : QDialog(parent), m_user(user), m_sections(new QStandardItemModel(this)),
      m_operators(new QStandardItemModel(this))
{
    setObjectName(QStringLiteral("Tm_SectionAndUserSetup"));
    setWindowTitle(QStringLiteral("人员及科室设置"));
    m_rightsEditor = [this](CUserSecurityData &record) {
        Tm_UserRightSetDlg dialog(record, this);
        return dialog.exec() == QDialog::Accepted;
    };

    // Departments
    auto *sectionLabel = new QLabel(QStringLiteral("科室部门列表:"), this);
    m_DBGrid_Section = new QTableView(this);
    m_DBGrid_Section->setObjectName(QStringLiteral("m_DBGrid_Section"));
    m_DBGrid_Section->setModel(m_sections);
    SetUpRecordGrid(m_DBGrid_Section);
    m_BitBtn_SU_AppendSection = new QPushButton(QStringLiteral("增加科室"), this);
    m_BitBtn_SU_AppendSection->setObjectName(QStringLiteral("m_BitBtn_SU_AppendSection"));
    m_BitBtn_SU_DeleteSection = new QPushButton(QStringLiteral("删除科室"), this);
    m_BitBtn_SU_DeleteSection->setObjectName(QStringLiteral("m_BitBtn_SU_DeleteSection"));
    auto *sectionButtons = new QHBoxLayout;
    sectionButtons->addWidget(m_BitBtn_SU_AppendSection);
    sectionButtons->addWidget(m_BitBtn_SU_DeleteSection);
    auto *sectionColumn = new QVBoxLayout;
    sectionColumn->addWidget(sectionLabel);
    sectionColumn->addWidget(m_DBGrid_Section, 1);
    sectionColumn->addLayout(sectionButtons);

    // Operators
    auto *operatorLabel = new QLabel(QStringLiteral("全部操作员列表:"), this);
    m_DBGrid_SU_Doctor = new QTableView(this);
    m_DBGrid_SU_Doctor->setObjectName(QStringLiteral("m_DBGrid_SU_Doctor"));
    m_DBGrid_SU_Doctor->setModel(m_operators);
    SetUpRecordGrid(m_DBGrid_SU_Doctor);
    auto *operatorColumn = new QVBoxLayout;
    operatorColumn->addWidget(operatorLabel);
    operatorColumn->addWidget(m_DBGrid_SU_Doctor, 1);

    // Photograph and the operator's buttons
    auto *pictureLabel = new QLabel(QStringLiteral("操作人员照片"), this);
    m_Image_UserPicture = new QLabel(this);
    m_Image_UserPicture->setObjectName(QStringLiteral("m_Image_UserPicture"));
    m_Image_UserPicture->setToolTip(QStringLiteral("当前选中医师的照片"));
    m_Image_UserPicture->setFixedSize(120, 150);
    m_Image_UserPicture->setFrameShape(QFrame::StyledPanel);
    m_Image_UserPicture->setAlignment(Qt::AlignCenter);
    m_Image_UserPicture->installEventFilter(this);
    m_PopupMenu_Picture = new QMenu(this);
    m_PopupMenu_Picture->setObjectName(QStringLiteral("m_PopupMenu_Picture"));
    m_MenuItem_ImportPicture = m_PopupMenu_Picture->addAction(QStringLiteral("导入照片(&I)"), this,
                                                              &Tm_SectionAndUserSetup::importPicture);
    m_MenuItem_ExportPicture = m_PopupMenu_Picture->addAction(QStringLiteral("导出照片(&O)"), this,
                                                              &Tm_SectionAndUserSetup::exportPicture);
    m_MenuItem_DeletePicture = m_PopupMenu_Picture->addAction(QStringLiteral("删除照片(&D)"), this,
                                                              &Tm_SectionAndUserSetup::deletePicture);

    m_BitBtn_DeleteUser = new QPushButton(QStringLiteral("删除操作员"), this);
    m_BitBtn_DeleteUser->setObjectName(QStringLiteral("m_BitBtn_DeleteUser"));
    m_BitBtn_UserProperty = new QPushButton(QStringLiteral("操作员权限"), this);
    m_BitBtn_UserProperty->setObjectName(QStringLiteral("m_BitBtn_UserProperty"));
    m_BitBtn_ChangeUserSection = new QPushButton(QStringLiteral("转科"), this);
    m_BitBtn_ChangeUserSection->setObjectName(QStringLiteral("m_BitBtn_ChangeUserSection"));
    auto *pictureColumn = new QVBoxLayout;
    pictureColumn->addWidget(pictureLabel);
    pictureColumn->addWidget(m_Image_UserPicture, 0, Qt::AlignHCenter);
    pictureColumn->addSpacing(8);
    pictureColumn->addWidget(m_BitBtn_DeleteUser);
    pictureColumn->addWidget(m_BitBtn_UserProperty);
    pictureColumn->addWidget(m_BitBtn_ChangeUserSection);
    pictureColumn->addStretch();

    // New operator
    auto *panel = new QGroupBox(QStringLiteral("新增操作员资料"), this);
    m_Edit_Name = new QLineEdit(panel);
    m_Edit_Name->setObjectName(QStringLiteral("m_Edit_Name"));
    m_Edit_Name->setMaxLength(Schema::maxLength(QStringLiteral("GLOBAL_UserLib"), QStringLiteral("UserName")));
    m_ComboBox_Sex = new QComboBox(panel);
    m_ComboBox_Sex->setObjectName(QStringLiteral("m_ComboBox_Sex"));
    m_ComboBox_Sex->addItems({QStringLiteral("男"), QStringLiteral("女")});
    m_ComboBox_UserType = new QComboBox(panel);
    m_ComboBox_UserType->setObjectName(QStringLiteral("m_ComboBox_UserType"));
    m_ComboBox_UserType->addItem(QStringLiteral("临床医生"));
    m_ComboBox_UserType->setEnabled(false);
    m_ComboBox_UserGroup = new QComboBox(panel);
    m_ComboBox_UserGroup->setObjectName(QStringLiteral("m_ComboBox_UserGroup"));
    m_ComboBox_UserGroup->addItem(QStringLiteral("住院病房模块"));
    m_ComboBox_UserGroup->setEnabled(false);
    m_Edit_SectionSN = new QLineEdit(panel);
    m_Edit_SectionSN->setObjectName(QStringLiteral("m_Edit_SectionSN"));
    m_Edit_SectionSN->setMaxLength(2);
    m_BitBtn_AddUser = new QPushButton(QStringLiteral("新增操作员"), panel);
    m_BitBtn_AddUser->setObjectName(QStringLiteral("m_BitBtn_AddUser"));
    auto *form = new QFormLayout(panel);
    form->addRow(QStringLiteral("姓名:"), m_Edit_Name);
    form->addRow(QStringLiteral("性别"), m_ComboBox_Sex);
    form->addRow(QStringLiteral("职别"), m_ComboBox_UserType);
    form->addRow(QStringLiteral("可操作模块"), m_ComboBox_UserGroup);
    form->addRow(QStringLiteral("所属科室序号"), m_Edit_SectionSN);
    form->addRow(m_BitBtn_AddUser);

    m_BitBtn_Cancel = new QPushButton(QStringLiteral("退出(&X)"), this);
    m_BitBtn_Cancel->setObjectName(QStringLiteral("m_BitBtn_Cancel"));

    auto *rightColumn = new QVBoxLayout;
    rightColumn->addLayout(pictureColumn);
    rightColumn->addWidget(panel);
    rightColumn->addStretch();
    rightColumn->addWidget(m_BitBtn_Cancel);

    auto *layout = new QHBoxLayout(this);
    layout->addLayout(sectionColumn, 2);
    layout->addLayout(operatorColumn, 5);
    layout->addLayout(rightColumn, 0);

    connect(m_BitBtn_SU_AppendSection, &QPushButton::clicked, this, &Tm_SectionAndUserSetup::appendSection);
    connect(m_BitBtn_SU_DeleteSection, &QPushButton::clicked, this, &Tm_SectionAndUserSetup::deleteSection);
    connect(m_BitBtn_AddUser, &QPushButton::clicked, this, &Tm_SectionAndUserSetup::addUser);
    connect(m_BitBtn_DeleteUser, &QPushButton::clicked, this, &Tm_SectionAndUserSetup::deleteUser);
    connect(m_BitBtn_UserProperty, &QPushButton::clicked, this, &Tm_SectionAndUserSetup::setUserRights);
    connect(m_BitBtn_ChangeUserSection, &QPushButton::clicked, this, &Tm_SectionAndUserSetup::changeUserSection);
    connect(m_BitBtn_Cancel, &QPushButton::clicked, this, &QDialog::reject);

    loadSections(-1);
    loadOperators(-1);
    connect(m_DBGrid_SU_Doctor->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &Tm_SectionAndUserSetup::showPicture);
    showPicture();
    resize(1000, 560);
}

int Tm_SectionAndUserSetup::currentSectionSN() const
{
    const QModelIndex i = m_DBGrid_Section->currentIndex();
    return i.isValid() ? m_sections->item(i.row(), 0)->data(Qt::UserRole).toInt() : -1;
}

int Tm_SectionAndUserSetup::currentUserSN() const
{
    const QModelIndex i = m_DBGrid_SU_Doctor->currentIndex();
    return i.isValid() ? m_operators->item(i.row(), 0)->data(Qt::UserRole).toInt() : -1;
}

bool Tm_SectionAndUserSetup::selectUser(int userSN)
{
    for (int r = 0; r < m_operators->rowCount(); ++r) {
        if (m_operators->item(r, 0)->data(Qt::UserRole).toInt() == userSN) {
            m_DBGrid_SU_Doctor->selectRow(r);
            return true;
        }
    }
    return false;
}

bool Tm_SectionAndUserSetup::selectSection(int sectionSN)
{
    for (int r = 0; r < m_sections->rowCount(); ++r) {
        if (m_sections->item(r, 0)->data(Qt::UserRole).toInt() == sectionSN) {
            m_DBGrid_Section->selectRow(r);
            return true;
        }
    }
    return false;
}

void Tm_SectionAndUserSetup::loadSections(int keepSN)
{
    m_sections->clear();
    m_sections->setHorizontalHeaderLabels({QStringLiteral("序号"), QStringLiteral("科室部门名称")});
    for (const StaffStore::Section &s : StaffStore(db()).sections())
        m_sections->appendRow({cell(QString::number(s.sn), s.sn), cell(TrimRight(s.name), s.name)});
    m_DBGrid_Section->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    if (!selectSection(keepSN) && m_sections->rowCount() > 0)
        m_DBGrid_Section->selectRow(0);
}

void Tm_SectionAndUserSetup::loadOperators(int keepSN)
{
    m_operators->clear();
    m_operators->setHorizontalHeaderLabels({QStringLiteral("序号"), QStringLiteral("操作人员名称"),
                                            QStringLiteral("所属科室"), QStringLiteral("操作员职别"),
                                            QStringLiteral("操作员可操作模块")});
    for (const StaffStore::Operator &o : StaffStore(db()).operators()) {
        m_operators->appendRow({cell(QString::number(o.sn), o.sn), cell(o.name, o.name), cell(o.sectionName),
                                cell(RoleName(o.role), o.role), cell(ModuleName(o.module))});
    }
    QHeaderView *header = m_DBGrid_SU_Doctor->horizontalHeader();
    for (int c = 0; c < 4; ++c)
        header->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    if (!selectUser(keepSN) && m_operators->rowCount() > 0)
        m_DBGrid_SU_Doctor->selectRow(0);
    showPicture();
}

void Tm_SectionAndUserSetup::showPicture()
{
    m_picture = QImage();
    QByteArray bytes;
    const int userSN = currentUserSN();
    if (userSN >= 0 && CoreStore(db()).userPicture(userSN, &bytes) == CoreStore::Found::Yes && !bytes.isEmpty())
        JpegCodec::decode(bytes, &m_picture);
    if (m_picture.isNull()) {
        // Nothing stored, or bytes that are no JPEG: an empty frame, never a broken picture.
        m_Image_UserPicture->clear();
        m_Image_UserPicture->setText(userSN >= 0 ? QStringLiteral("无照片") : QString());
        return;
    }
    m_Image_UserPicture->setPixmap(QPixmap::fromImage(m_picture).scaled(
        m_Image_UserPicture->size() - QSize(4, 4), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

bool Tm_SectionAndUserSetup::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_Image_UserPicture && event->type() == QEvent::MouseButtonRelease) {
        m_PopupMenu_Picture->popup(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void Tm_SectionAndUserSetup::appendSection()
{
    QString name;
    if (InputTextWithOwner(this, QStringLiteral("输入新增临床科室的名称"), name, 0) != 1)
        return;
    name = name.trimmed();
    if (name.isEmpty()) {
        say(QStringLiteral("科室名称输入不合理!新增科室失败"));
        return;
    }
    QString error;
    const int sn = StaffStore(db()).addSection(name, &error);
    if (sn < 0) {
        say(error);
        return;
    }
    loadSections(sn);
}

void Tm_SectionAndUserSetup::deleteSection()
{
    const QModelIndex i = m_DBGrid_Section->currentIndex();
    if (m_sections->rowCount() == 0 || !i.isValid()) {
        say(QStringLiteral("当前无可删除的科室"));
        return;
    }
    const QString name = TrimRight(m_sections->item(i.row(), 1)->data(Qt::UserRole).toString());
    if (!Prompter::instance().question(QStringLiteral("确认要删除以下科室吗?\r\n\r\n") + name, kHint))
        return;
    QString error;
    if (!StaffStore(db()).deleteSection(currentSectionSN(), &error)) {
        say(error);
        return;
    }
    loadSections(-1);
}

void Tm_SectionAndUserSetup::addUser()
{
    const QString name = m_Edit_Name->text().trimmed();
    if (name.isEmpty()) {
        say(QStringLiteral("操作员名称输入不合理!新增失败"));
        m_Edit_Name->setFocus();
        return;
    }
    StaffStore::NewOperator op;
    if (!sectionNumber(m_Edit_SectionSN->text(), &op.sectionSN)) {
        say(QStringLiteral("科室序号输入错误,请参照右边科室设置选择该新增人员科室序号!"));
        m_Edit_SectionSN->setFocus();
        return;
    }
    op.name = name;
    op.sex = m_ComboBox_Sex->currentIndex() == 1 ? 2 : 1;
    op.role = 2;
    op.module = kThisModule;
    QString error;
    const int sn = StaffStore(db()).addOperator(op, &error);
    if (sn < 0) {
        say(error);
        return;
    }
    loadOperators(sn);
    say(QStringLiteral("操作员增加成功!\r\n\r\n赋予其适当的操作权限,使其可正常操作本系统.该检验员初始未设置密码,"
                       "让其第一次登陆系统时自行设置密码!"),
        Prompter::Icon::Information);
}

void Tm_SectionAndUserSetup::deleteUser()
{
    const int userSN = currentUserSN();
    if (userSN < 0)
        return;
    if (userSN == m_user.UserSN) {
        say(QStringLiteral("不允许删除当前正登陆的操作员!如要删除该人员请退出以其他操作员身份从新登陆系统再将该人员删除!"));
        return;
    }
    const QString name = m_operators->item(m_DBGrid_SU_Doctor->currentIndex().row(), 1)->data(Qt::UserRole).toString();
    if (!Prompter::instance().question(QStringLiteral("确认要删除以下操作员吗?\r\n\r\n") + name, kHint))
        return;
    QString error;
    if (!StaffStore(db()).deleteOperator(userSN, &error)) {
        say(error);
        return;
    }
    loadOperators(-1);
}

void Tm_SectionAndUserSetup::setUserRights()
{
    const int userSN = currentUserSN();
    if (userSN < 0)
        return;
    StaffStore store(db());
    const StaffStore::Operator op = store.operatorBySN(userSN);
    if (op.sn < 0)
        return;
    if (op.role != 2) {
        say(QStringLiteral("你仅能设置临床医师人员的操作权限!其他职别人员你不能设置其操作权限."));
        return;
    }
    if (userSN == m_user.UserSN) {
        say(QStringLiteral("你不能设置当前登陆人员的权限!请退出重新以其他有系统维护权限的人员重新登陆系统再设置该人员权限."));
        return;
    }
    CUserSecurityData record;
    record.UserName = op.name.trimmed();
    record.UserSN = userSN;
    record.Rights = op.rights;
    if (!m_rightsEditor(record))
        return;
    QString error;
    if (!store.setRights(userSN, record.Rights, &error)) {
        say(error);
        return;
    }
    say(QStringLiteral("所选择的操作员的系统操作权限已修改,该操作员在下次登陆系统时自动生效!"), Prompter::Icon::Information);
}

void Tm_SectionAndUserSetup::changeUserSection()
{
    const int userSN = currentUserSN();
    if (userSN < 0)
        return;
    const StaffStore::Operator op = StaffStore(db()).operatorBySN(userSN);
    QString text = QString::number(op.sectionSN);
    if (InputTextWithOwner(this, QStringLiteral("请输入当前操作员新的科室序号"), text, 0) != 1)
        return;
    int sectionSN = -1;
    if (!sectionNumber(text, &sectionSN)) {
        say(QStringLiteral("你输入的科室序号无效,科室序号请参阅科室设置内容!"));
        return;
    }
    QString error;
    if (!StaffStore(db()).setOperatorSection(userSN, sectionSN, &error)) {
        say(error);
        return;
    }
    loadOperators(userSN);
}

void Tm_SectionAndUserSetup::importPicture()
{
    const int userSN = currentUserSN();
    if (userSN < 0)
        return;
    const StaffStore::Operator op = StaffStore(db()).operatorBySN(userSN);
    const QString file = Prompter::instance().openFileName(QStringLiteral("选择检验员 ") + op.name + QStringLiteral(" 的照片"),
                                                           QString(), kJpegFilter);
    if (file.isEmpty())
        return;
    // The file's own bytes are kept, once they read as a picture.
    QFile in(file);
    const QByteArray bytes = in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    QImage image;
    if (!JpegCodec::decode(bytes, &image) || image.isNull()) {
        say(QStringLiteral("你选择的图片格式不能识别,只支持JPG文件格式!"));
        return;
    }
    QString error;
    if (!StaffStore(db()).setPicture(userSN, bytes, &error)) {
        say(error);
        return;
    }
    showPicture();
}

void Tm_SectionAndUserSetup::exportPicture()
{
    if (m_picture.isNull()) {
        say(QStringLiteral("该操作员尚未设置照片!"), Prompter::Icon::Information);
        return;
    }
    const StaffStore::Operator op = StaffStore(db()).operatorBySN(currentUserSN());
    QString file = Prompter::instance().saveFileName(QStringLiteral("选择检验员 ") + op.name + QStringLiteral(" 照片导出文件名"),
                                                     QString(), kJpegFilter);
    if (file.isEmpty())
        return;
    if (!JpegCodec::encodeFile(m_picture, JpegCodec::exportFileName(file)))
        say(QStringLiteral("照片导出发生错误!"));
}

void Tm_SectionAndUserSetup::deletePicture()
{
    const int userSN = currentUserSN();
    if (userSN < 0)
        return;
    if (!Prompter::instance().question(QStringLiteral("确认删除照片吗?"), kHint))
        return;
    QString error;
    if (!StaffStore(db()).setPicture(userSN, QByteArray(), &error)) {
        say(error);
        return;
    }
    showPicture();
}
