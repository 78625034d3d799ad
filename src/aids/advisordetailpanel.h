#pragma once

#include "core/librarystore.h"

#include <QHash>
#include <QList>
#include <QScrollArea>
#include <QString>

class QLabel;

// The detail panel of one advisor tab: the texts of the current row of a
// library table, each under its caption, in a scroll box. A memo grows to
// show its whole text and moves what lies below it. What is typed is kept
// as pending edits until post() writes them, each changed column alone.
class AdvisorDetailPanel : public QScrollArea
{
public:
    struct Field {
        QString caption;
        const char *column;
        bool readOnly = false;
        bool memo = true;
    };

    AdvisorDetailPanel(const char *table, const QString &title, const QString &namePrefix, QList<Field> fields,
                       bool editable, QWidget *parent = nullptr);

    // Shows row `key` (-1: none). Pending edits of the row shown are lost: post first.
    void showRecord(int key);
    int key() const { return m_key; }
    bool hasPending() const { return !m_pending.isEmpty(); }
    // Writes the columns changed since the row was shown; false with `error` when one failed.
    bool post(QString *error);

    QWidget *panel() const { return m_panel; }
    QWidget *control(const QString &column) const { return m_controls.value(column); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutAll();
    void grow(QWidget *memo);
    int memoHeight(QWidget *memo) const;
    void setText(QWidget *control, const QString &text);

    const char *m_table;
    QList<Field> m_fields;
    QWidget *m_panel;
    QLabel *m_title;
    QList<QLabel *> m_labels;
    QHash<QString, QWidget *> m_controls;
    int m_key = -1;
    LibraryStore::Record m_shown;
    QHash<QString, QString> m_pending;
    bool m_loading = false;
};
