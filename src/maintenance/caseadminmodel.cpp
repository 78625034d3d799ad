#include "maintenance/caseadminmodel.h"

#include "core/corestore.h"

CaseAdminModel::CaseAdminModel(const QSqlDatabase &db, QObject *parent)
    : QAbstractTableModel(parent), m_db(db), m_store(db)
{
    reload();
}

void CaseAdminModel::reload()
{
    beginResetModel();
    m_pages.clear();
    m_users.clear();
    m_count = qMax(0, m_store.CountCases());
    endResetModel();
}

const CaseListRow *CaseAdminModel::row(int index) const
{
    if (index < 0 || index >= m_count)
        return nullptr;
    const int page = index / kPage;
    auto it = m_pages.constFind(page);
    if (it == m_pages.constEnd()) {
        // A long scroll leaves pages behind; keep the memory bounded.
        if (m_pages.size() > 64)
            m_pages.clear();
        it = m_pages.insert(page, m_store.ListCases(page * kPage, kPage));
    }
    const int at = index % kPage;
    return at < it->size() ? &it->at(at) : nullptr;
}

QString CaseAdminModel::sealerText(int lockOwnerSN) const
{
    if (lockOwnerSN == -1)
        return QStringLiteral("无");
    if (lockOwnerSN == CaseAdminStore::kAdministratorSN)
        return QStringLiteral("管理员");
    auto it = m_users.constFind(lockOwnerSN);
    if (it == m_users.constEnd())
        it = m_users.insert(lockOwnerSN, CoreStore(m_db).userName(lockOwnerSN));
    return *it;
}

int CaseAdminModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_count;
}

int CaseAdminModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CaseAdminModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return QVariant();
    const CaseListRow *r = row(index.row());
    if (!r)
        return QVariant();
    const QString day = QStringLiteral("yyyy-MM-dd");
    switch (index.column()) {
    case PatientID: return r->patientID;
    case Name: return r->patientName;
    case PinYin: return r->pinYinName;
    case Sex: return r->patientSex;
    case Birthday: return r->birthday.isValid() ? r->birthday.toString(day) : QString();
    case Address: return r->address;
    case LastAccess: return r->lastAccessDate.isValid() ? r->lastAccessDate.toString(day) : QString();
    case Sealer: return sealerText(r->lockOwnerSN);
    }
    return QVariant();
}

QVariant CaseAdminModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char *const titles[ColumnCount] = {"住院号码", "病人姓名", "拼音", "性别", "出生日期",
                                                    "联系地址", "最近使用日期", "档案封存者"};
    return QString::fromUtf8(titles[section]);
}
