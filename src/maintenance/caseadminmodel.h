#pragma once

#include "maintenance/caseadminstore.h"

#include <QAbstractTableModel>
#include <QHash>

// Every case by name for the case administration. The row count comes from
// one count; rows are read a page at a time where the view looks, so that a
// jump to row 90 000 reads one page, not the 90 000 before it.
class CaseAdminModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { PatientID, Name, PinYin, Sex, Birthday, Address, LastAccess, Sealer, ColumnCount };

    explicit CaseAdminModel(const QSqlDatabase &db, QObject *parent = nullptr);

    // Counts again and forgets every page read.
    void reload();
    int total() const { return m_count; }
    const CaseListRow *row(int index) const;
    // "无" for -1, "管理员" for the administrator, else the operator's name.
    QString sealerText(int lockOwnerSN) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    static constexpr int kPage = 200;

private:
    QSqlDatabase m_db;
    mutable CaseAdminStore m_store;
    int m_count = 0;
    mutable QHash<int, QList<CaseListRow>> m_pages;
    mutable QHash<int, QString> m_users;
};
