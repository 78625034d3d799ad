#pragma once

#include <QStringList>
#include <QWidget>

class QLineEdit;
class QListWidget;
class QTextBrowser;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

// "系统使用说明": the built-in manual, one HTML page per screen and a few
// general ones, with contents, full-text search and back/forward. Pages are
// resources named after the screen's class (":/help/Tm_XYRecipeDlg.html").
class Tm_HelpWindow : public QWidget
{
    Q_OBJECT

public:
    explicit Tm_HelpWindow(QWidget *parent = nullptr);

    // The screens that have a page, by class name, in the contents' order.
    static QStringList ScreenClasses();
    // The page of a class, or of the nearest class it derives from that has
    // one; empty when none has.
    static QString PageOf(const QObject *object);
    static QString PageUrl(const QString &page); // "qrc:/help/<page>.html"
    // The page to show for F1: that of the focused control's nearest screen
    // (a case page inside the case window), else of the active window, else
    // the start page.
    static QString PageForFocus();

    // Shows the manual at `page` (a class name or "index", "start"): one
    // window beside the main window, or one owned by a modal dialog that is
    // open, so that it can be used while the dialog waits.
    static Tm_HelpWindow *ShowPage(const QString &page);

    void OpenPage(const QString &page);
    QString CurrentPage() const;
    // Pages whose text contains every word of `text`, as listed in the results.
    QStringList Search(const QString &text);
    // The contents' line of `page`; nullptr for a page not in the contents.
    QTreeWidgetItem *ContentsItem(const QString &page) const;

    QTreeWidget *m_Tree_Contents;
    QLineEdit *m_Edit_Search;
    QListWidget *m_List_Results;
    QTextBrowser *m_Browser;
    QToolButton *m_Button_Back;
    QToolButton *m_Button_Forward;
    QToolButton *m_Button_Home;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fillContents();
    void syncContents(const QString &page);
    void runSearch();
};
