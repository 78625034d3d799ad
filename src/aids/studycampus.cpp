/*
 * A dialog for browsing and, with the administrator right, editing the program's medical
 * libraries: Chinese-medicine diseases with their patterns, Western diseases, drugs, formulas with
 * their component herbs, and herbs. Each library is a LibraryModel shown in a grid, with a search
 * box that moves the current row by pinyin. Four of the grids drive an AdvisorDetailPanel that
 * shows the current record's fields. Any pending panel edits are posted before the current row
 * changes, when the tab changes, and when the dialog closes or is destroyed. The add, delete and
 * link buttons write through KnowledgeStore and then reload a model; each model's reset handler
 * selects the first row again and refreshes what depends on it.
 */
#include "aids/studycampus.h"

#include "aids/advisordetailpanel.h"
#include "aids/knowledgestore.h"
#include "case/launchers.h"
#include "core/casedatamodule.h"
#include "core/pinyin.h"
#include "core/rights.h"
#include "core/schema.h"
#include "ui/librarymodel.h"
#include "ui/prompter.h"
#include "ui/recordgrid.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Title used for every prompt and message box this dialog raises.
const QString kPrompt = QStringLiteral("提示");
// Milliseconds passed to setToolTipDuration, so a grid's hint stays up for eight seconds.
constexpr int kHintTime = 8000;

// Sets the object name and hands back the same pointer, so a widget can be created, named and
// stored in one expression.
template <typename W>
W *named(W *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Every grid in the dialog is built here, so all of them get SetUpRecordGrid and the same hint
// duration.
QTableView *makeGrid(const char *name)
{
    auto *grid = named(new QTableView, name);
    SetUpRecordGrid(grid);
    grid->setToolTipDuration(kHintTime);
    return grid;
}

// Search boxes take upper case as they are typed.
QLineEdit *makeSearch(const char *name, int maxLength, const QString &hint)
{
    // A length of zero or less keeps QLineEdit's own default limit; the ZY tab's box and the
    // Western diseases' box pass 0.
    auto *edit = named(new QLineEdit, name);
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    // An empty hint leaves the box with no tooltip at all.
    if (!hint.isEmpty())
        edit->setToolTip(hint);
    // textEdited fires only for the user's own typing and not for setText, so the setText below
    // does not call this handler again.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &text) {
        const QString upper = text.toUpper();
        // Text that is already upper case is left alone, so the cursor and undo history stay
        // untouched.
        if (upper != text) {
            // setText puts the cursor at the end; restoring the saved position lets the user keep
            // typing in the middle, e.g. typing "a" at position 1 of "BC" becomes "BAC" with the
            // cursor still after "A".
            const int pos = edit->cursorPosition();
            edit->setText(upper);
            edit->setCursorPosition(pos);
        }
    });
    return edit;
}

// Removes trailing whitespace only, so "  AB  " becomes "  AB"; leading spaces stay and take part
// in the search.
QString rightTrimmed(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.left(end);
}

// The limit comes from Schema for the given table and column; when it reports zero or less, the
// box keeps QLineEdit's default limit.
QLineEdit *limitedEdit(const char *name, const char *table, const char *column)
{
    auto *edit = named(new QLineEdit, name);
    const int limit = Schema::maxLength(QString::fromLatin1(table), QString::fromLatin1(column));
    if (limit > 0)
        edit->setMaxLength(limit);
    return edit;
}

} // namespace

// Editing is allowed only when the user holds the SystemAdmin right; the same flag goes to every
// detail panel and decides which entry widgets are disabled at the end of the constructor.
Tm_StudyCampus::Tm_StudyCampus(const CUserSecurityData &user, QWidget *parent)
    : QDialog(parent), m_user(user), m_editable(Rights::has(user.Rights, Rights::SystemAdmin))
{
    setObjectName(QStringLiteral("Tm_StudyCampus"));
    setWindowTitle(QStringLiteral("医疗业务顾问窗口"));
    const QSqlDatabase db = Tm_CaseDataModule::currentMainDb();
    using C = LibraryModel::Column;
    // The models are created first because buildZYTab and buildListTab attach them to the grids
    // they create.
    m_zyModel = new LibraryModel(db, KnowledgeStore::kZYDiseases, "RecordSN",
                                 {C{"Name", "疾病名称"}, C{"PinYin", "拼音"}, C{"Memo", "备注描述"}}, this);
    m_bzModel = new LibraryModel(db, KnowledgeStore::kPatterns, "RecordSN",
                                 {C{"Name", "辨证名称"}, C{"FX", "症候分析"}, C{"ZH", "表现征候"}, C{"ZF", "中医治法"}, C{"FJ", "选用方剂"}},
                                 this);
    // Patterns start filtered on DeseaseSN equal to -1; zyDiseaseChanged sets the current
    // disease's key once a disease row is current.
    m_bzModel->setEqual(QStringLiteral("DeseaseSN"), -1);
    m_xyModel = new LibraryModel(db, KnowledgeStore::kXYDiseases, "RecordSN", {C{"MC", "西医疾病名称"}, C{"PY", "拼音"}}, this);
    m_drugModel = new LibraryModel(db, LibraryStore::kDrugs, "PinYin",
                                   {C{"DrugName", "名称"}, C{"PinYin", "拼音"}, C{"GG", "规格"}}, this);
    m_fjModel = new LibraryModel(db, LibraryStore::kFormulas, "MC", {C{"MC", "方剂名称"}, C{"PY", "拼音"}}, this);
    m_fjzcModel = new LibraryModel(db, LibraryStore::kComponents, "RecordSN",
                                   {C{"ZYName", "中药名称"}, C{"ZYValue", "用量"}, C{"ZYUnit", "单位"}}, this);
    // Components start filtered on FJSN equal to -1; the formula grid's follow callback then sets
    // the current formula's key.
    m_fjzcModel->setEqual(QStringLiteral("FJSN"), -1);
    m_herbModel = new LibraryModel(db, LibraryStore::kHerbs, "PY",
                                   {C{"MC", "中药名称"}, C{"PY", "拼音"}, C{"TypeName", "所属类别"}}, this);

    using F = AdvisorDetailPanel::Field;
    // Each panel is given its table, its caption, a name prefix, its fields and the editing flag;
    // the Western diseases' panel goes to the second tab.
    m_xyPanel = new AdvisorDetailPanel(KnowledgeStore::kXYDiseases, QStringLiteral("当前西医疾病相关联资料"), QStringLiteral("XY_"),
                                       {F{"疾病名称", "MC", true, false}, F{"拼音简写", "PY", true, false}, F{"病因病机", "BYBJ"},
                                        F{"临床表现", "LCBX"}, F{"诊断标准", "ZDBZ"}, F{"治疗方案", "ZLFA"}, F{"治疗心得", "BookMark"},
                                        F{"参考说明", "CKSM"}},
                                       m_editable);
    m_drugPanel = new AdvisorDetailPanel(LibraryStore::kDrugs, QStringLiteral("当前西药相关联资料"), QStringLiteral("Drug_"),
                                         {F{"西药名称", "DrugName", true, false}, F{"拉丁名称", "Latin", true, false},
                                          F{"用法参考", "Usuage"}, F{"注意事项", "Inhibit"}, F{"使用心得", "BookMark"},
                                          F{"备注描述", "Memo"}},
                                         m_editable);
    m_fjPanel = new AdvisorDetailPanel(LibraryStore::kFormulas, QStringLiteral("当前方剂相关联资料"), QStringLiteral("FJ_"),
                                       {F{"方 剂名 称", "MC", true, false}, F{"方 剂功 效", "GX"}, F{"西医适应症", "XYSYZ"},
                                        F{"用 法参 考", "YF"}, F{"注 意事 项", "ZYSX"}, F{"使 用心 得", "BookMark"},
                                        F{"参 考说 明", "CKSM"}},
                                       m_editable);
    m_herbPanel = new AdvisorDetailPanel(LibraryStore::kHerbs, QStringLiteral("当前中药相关联资料"), QStringLiteral("ZY_"),
                                         {F{"中 药名 称", "MC", true, false}, F{"其它名称", "QTMC", false, false},
                                          F{"性 味归 经", "XWGJ", false, false}, F{"中药产地", "ZYCD", false, false},
                                          F{"中 药功 效", "GX"}, F{"西医适应症", "XYSYZ"}, F{"用 法参 考", "YF"},
                                          F{"注 意事 项", "ZYSX"}, F{"使 用心 得", "BookMark"}, F{"参 考说 明", "CKSM"}},
                                         m_editable);

    auto *layout = new QVBoxLayout(this);
    m_PageControl = named(new QTabWidget(this), "m_PageControl");
    layout->addWidget(m_PageControl);

    // The ZY tab must be built before the connections below, because it creates
    // m_DBGrid_ZD_ZYDesease and m_DBGrid_ZD_BZSZ, whose selection models are used there.
    auto *zyTab = new QWidget;
    buildZYTab(zyTab);
    m_PageControl->addTab(zyTab, QStringLiteral("中医征候顾问(&1)"));

    // Western diseases: the list with its entry box for new ones
    auto *xyEntry = named(new QGroupBox(QStringLiteral("新增西医疾病资料")), "m_GroupBox_ZDXYDesease");
    auto *xe = new QGridLayout(xyEntry);
    // Both boxes take their limits from the Western diseases' MC and PY columns.
    m_Edit_ZDXYDeseaseMC = limitedEdit("m_Edit_ZDXYDeseaseMC", KnowledgeStore::kXYDiseases, "MC");
    m_Edit_ZDXYDeseasePY = limitedEdit("m_Edit_ZDXYDeseasePY", KnowledgeStore::kXYDiseases, "PY");
    // The filter lets eventFilter fill the pinyin box from the name when the box gets focus.
    m_Edit_ZDXYDeseasePY->installEventFilter(this);
    xe->addWidget(new QLabel(QStringLiteral("疾病名称")), 0, 0);
    xe->addWidget(m_Edit_ZDXYDeseaseMC, 0, 1);
    xe->addWidget(new QLabel(QStringLiteral("拼音简写")), 1, 0);
    xe->addWidget(m_Edit_ZDXYDeseasePY, 1, 1);
    m_BitBtn_ZDXYDeseaseAppend = named(new QPushButton(QStringLiteral("新增疾病(&A)")), "m_BitBtn_ZDXYDeseaseAppend");
    m_BitBtn_ZDXYDeseaseDelete = named(new QPushButton(QStringLiteral("删除疾病(&E)")), "m_BitBtn_ZDXYDeseaseDelete");
    auto *xb = new QHBoxLayout;
    xb->addWidget(m_BitBtn_ZDXYDeseaseAppend);
    xb->addWidget(m_BitBtn_ZDXYDeseaseDelete);
    xe->addLayout(xb, 2, 0, 1, 2);
    // buildListTab writes the new grid and search box into m_DBGrid_ZD_XYDesease and
    // m_Edit_ZDXYPinYinSearch through reference parameters, so those members are valid only after
    // this call. The empty hint gives this tab's search box no length limit.
    m_PageControl->addTab(buildListTab(m_DBGrid_ZD_XYDesease, "m_DBGrid_ZD_XYDesease", QStringLiteral("西医常见疾病列表:"),
                                       m_xyModel, m_Edit_ZDXYPinYinSearch, "m_Edit_ZDXYPinYinSearch",
                                       QStringLiteral("拼音检索"), QString(), m_xyPanel, xyEntry),
                          QStringLiteral("西医疾病顾问(&2)"));
    // Same layout for drugs, with a hint, a ten-letter search box and no extra widget.
    m_PageControl->addTab(buildListTab(m_DBGrid_Drug, "m_DBGrid_Drug", QStringLiteral("系统药物列表(&L):"), m_drugModel,
                                       m_Edit_XYDrugPinYin, "m_Edit_XYDrugPinYin", QStringLiteral("拼音检索:"),
                                       QStringLiteral("输入拼音简写以快速定位想找的药物"), m_drugPanel),
                          QStringLiteral("西医用药顾问(&3)"));
    // Formulas: the list and, under it, the current formula's herbs
    auto *components = new QWidget;
    // The component grid sits under the formula list as the tab's extra widget, taking two parts
    // of the height to the list's three.
    auto *cl = new QVBoxLayout(components);
    cl->setContentsMargins(0, 0, 0, 0);
    auto *componentsCaption = new QLabel(QStringLiteral("当前方剂成份药(&G):"));
    cl->addWidget(componentsCaption);
    // This grid has no panel and is not passed to follow. Only its FJSN filter changes, set by the
    // formula grid's follow callback.
    m_DBGrid_FJZC = makeGrid("m_DBGrid_FJZC");
    componentsCaption->setBuddy(m_DBGrid_FJZC);
    m_DBGrid_FJZC->setModel(m_fjzcModel);
    cl->addWidget(m_DBGrid_FJZC);
    // After this call m_DBGrid_FJ and m_Edit_FJPinYin are set; the components widget becomes the
    // list column's extra part.
    m_PageControl->addTab(buildListTab(m_DBGrid_FJ, "m_DBGrid_FJ", QStringLiteral("系统方剂列表(&J):"), m_fjModel, m_Edit_FJPinYin,
                                       "m_Edit_FJPinYin", QStringLiteral("拼音检索:"),
                                       QStringLiteral("输入拼音简写以快速定位想找的方剂"), m_fjPanel, components),
                          QStringLiteral("中医方剂顾问(&4)"));
    m_PageControl->addTab(buildListTab(m_DBGrid_ZY, "m_DBGrid_ZY", QStringLiteral("系统中药列表(&L):"), m_herbModel, m_Edit_ZYPinYin,
                                       "m_Edit_ZYPinYin", QStringLiteral("拼音检索:"),
                                       QStringLiteral("输入拼音简写以快速定位想找的中药"), m_herbPanel),
                          QStringLiteral("中医中药顾问(&5)"));

    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    // Exit is the only button outside the tabs; it closes through reject, which goes through done.
    m_BitBtn_Exit = named(new QPushButton(QStringLiteral("退出(&X)"), this), "m_BitBtn_Exit");
    bottom->addWidget(m_BitBtn_Exit);
    layout->addLayout(bottom);

    // Edits are posted when another row becomes current, the tab changes, or the window closes.
    auto follow = [this](QTableView *grid, LibraryModel *model, AdvisorDetailPanel *panel, std::function<void(int)> more) {
        // Pending panel edits are posted before the panel loads another record; otherwise edits to
        // the previous row would be replaced. A failed post is reported, but the switch still goes
        // ahead.
        auto show = [this, grid, model, panel, more] {
            QString error;
            if (!panel->post(&error))
                Prompter::instance().message(QStringLiteral("修改未能保存: ") + error, kPrompt, Prompter::Icon::Error);
            // When nothing is current the key is -1, so the panel is shown with -1, and the
            // formula callback filters the components on -1.
            const int key = currentKey(grid, model);
            panel->showRecord(key);
            if (more)
                more(key);
        };
        // Moving the current row by mouse, keyboard or select refreshes the panel.
        connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, show);
        // After a reload the first row is selected again and show runs explicitly. With an empty
        // model select only clears an index that is already invalid, which raises no signal.
        connect(model, &QAbstractItemModel::modelReset, this, [grid, model, show] {
            select(grid, model->rowCount() > 0 ? 0 : -1);
            show();
        });
        // The models can hold rows before any reset happens, so the first row is chosen and shown
        // at construction too.
        select(grid, model->rowCount() > 0 ? 0 : -1);
        show();
    };
    // Only the formula grid passes an extra step, which points the component grid at the current
    // formula.
    follow(m_DBGrid_ZD_XYDesease, m_xyModel, m_xyPanel, nullptr);
    follow(m_DBGrid_Drug, m_drugModel, m_drugPanel, nullptr);
    follow(m_DBGrid_FJ, m_fjModel, m_fjPanel, [this](int key) { m_fjzcModel->setEqual(QStringLiteral("FJSN"), key); });
    follow(m_DBGrid_ZY, m_herbModel, m_herbPanel, nullptr);
    // The two ZY grids have no detail panel, so they get their own handlers: the disease handler
    // refilters the patterns, and both handlers rebuild their grid's tooltip.
    connect(m_DBGrid_ZD_ZYDesease->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &Tm_StudyCampus::zyDiseaseChanged);
    // After a disease reload the first disease is selected again and the patterns are refiltered,
    // even when the selection signal does not fire.
    connect(m_zyModel, &QAbstractItemModel::modelReset, this, [this] {
        select(m_DBGrid_ZD_ZYDesease, m_zyModel->rowCount() > 0 ? 0 : -1);
        zyDiseaseChanged();
    });
    connect(m_DBGrid_ZD_BZSZ->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &Tm_StudyCampus::patternChanged);
    // After a pattern reload the first pattern is selected and its tooltip rebuilt.
    connect(m_bzModel, &QAbstractItemModel::modelReset, this, [this] {
        select(m_DBGrid_ZD_BZSZ, m_bzModel->rowCount() > 0 ? 0 : -1);
        patternChanged();
    });
    // Initial disease selection; zyDiseaseChanged runs explicitly so the pattern filter and
    // tooltip are set at construction.
    select(m_DBGrid_ZD_ZYDesease, m_zyModel->rowCount() > 0 ? 0 : -1);
    zyDiseaseChanged();

    // Leaving a tab posts every panel, so edits on a tab that is being hidden are saved before the
    // user moves on.
    connect(m_PageControl, &QTabWidget::currentChanged, this, [this] { postEdits(); });
    // reject goes through the overridden done, which posts pending edits.
    connect(m_BitBtn_Exit, &QPushButton::clicked, this, &QDialog::reject);

    // textChanged also fires for the upper-casing setText in makeSearch, so every edit triggers
    // one search. The last argument false keeps the current row when the box is emptied.
    connect(m_Edit_PinYinZYZD, &QLineEdit::textChanged, this, [this](const QString &t) {
        jump(m_DBGrid_ZD_ZYDesease, m_zyModel, QStringLiteral("PinYin"), t, false);
    });
    connect(m_Edit_ZDXYPinYinSearch, &QLineEdit::textChanged, this, [this](const QString &t) {
        jump(m_DBGrid_ZD_XYDesease, m_xyModel, QStringLiteral("PY"), t, false);
    });
    connect(m_Edit_XYDrugPinYin, &QLineEdit::textChanged, this, [this](const QString &t) {
        // The grid is frozen while it moves.
        m_DBGrid_Drug->setUpdatesEnabled(false);
        jump(m_DBGrid_Drug, m_drugModel, QStringLiteral("PinYin"), t, false);
        m_DBGrid_Drug->setUpdatesEnabled(true);
    });
    // For formulas and herbs, emptying the box returns the grid to its first row.
    connect(m_Edit_FJPinYin, &QLineEdit::textChanged, this,
            [this](const QString &t) { jump(m_DBGrid_FJ, m_fjModel, QStringLiteral("PY"), t, true); });
    connect(m_Edit_ZYPinYin, &QLineEdit::textChanged, this,
            [this](const QString &t) { jump(m_DBGrid_ZY, m_herbModel, QStringLiteral("PY"), t, true); });

    // The seven button handlers below all write through KnowledgeStore and reload the matching
    // model.
    connect(m_BitBtnt_ZD_ZYD_Append, &QPushButton::clicked, this, &Tm_StudyCampus::m_BitBtnt_ZD_ZYD_AppendClick);
    connect(m_BitBtnt_ZD_ZYD_Delete, &QPushButton::clicked, this, &Tm_StudyCampus::m_BitBtnt_ZD_ZYD_DeleteClick);
    connect(m_BitBtnt_ZD_ZYBZSZ_Append, &QPushButton::clicked, this, &Tm_StudyCampus::m_BitBtnt_ZD_ZYBZSZ_AppendClick);
    connect(m_BitBtnt_ZD_ZYBZSZ_Delete, &QPushButton::clicked, this, &Tm_StudyCampus::m_BitBtnt_ZD_ZYBZSZ_DeleteClick);
    connect(m_BitBtnt_ZD_ZYBZSZ_SetFJ, &QPushButton::clicked, this, &Tm_StudyCampus::m_BitBtnt_ZD_ZYBZSZ_SetFJClick);
    connect(m_BitBtn_ZDXYDeseaseAppend, &QPushButton::clicked, this, &Tm_StudyCampus::m_BitBtn_ZDXYDeseaseAppendClick);
    connect(m_BitBtn_ZDXYDeseaseDelete, &QPushButton::clicked, this, &Tm_StudyCampus::m_BitBtn_ZDXYDeseaseDeleteClick);

    // Without the administrator's right the libraries are for reading.
    if (!m_editable) {
        // The detail panels already received the editing flag; this list disables the entry boxes
        // and the add, delete and link buttons of the first two tabs.
        for (QWidget *w : std::initializer_list<QWidget *>{
                 m_BitBtnt_ZD_ZYD_Append, m_BitBtnt_ZD_ZYD_Delete, m_BitBtnt_ZD_ZYBZSZ_Append, m_BitBtnt_ZD_ZYBZSZ_Delete,
                 m_BitBtnt_ZD_ZYBZSZ_SetFJ, m_BitBtn_ZDXYDeseaseAppend, m_BitBtn_ZDXYDeseaseDelete, m_Edit_ZD_ZYD_Name,
                 m_Edit_ZD_ZYD_PinYin, m_Memo_ZD_ZYD_Reason, m_Edit_ZD_ZYD_Memo, m_Edit_ZD_BZSZ_MC, m_Memo_ZD_BZSZ_ZH,
                 m_Memo_ZD_BZSZ_FX, m_Memo_ZD_BZSZ_ZF, m_Edit_ZDXYDeseaseMC, m_Edit_ZDXYDeseasePY})
            w->setEnabled(false);
    }
    // Initial size in pixels.
    resize(1000, 700);
}

// Posting here covers a dialog that is destroyed without going through done.
Tm_StudyCampus::~Tm_StudyCampus()
{
    postEdits();
}

// Creates the ZY tab's grids, search box, entry boxes and buttons as members; the constructor
// needs them to exist before it connects their signals.
void Tm_StudyCampus::buildZYTab(QWidget *tab)
{
    auto *layout = new QVBoxLayout(tab);
    auto *lists = new QSplitter(Qt::Horizontal);
    auto *left = new QWidget;
    auto *l = new QVBoxLayout(left);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new QLabel(QStringLiteral("中医常见疾病列表:")));
    m_DBGrid_ZD_ZYDesease = makeGrid("m_DBGrid_ZD_ZYDesease");
    m_DBGrid_ZD_ZYDesease->setModel(m_zyModel);
    // Widths in pixels for the disease list's first two columns, name and pinyin.
    m_DBGrid_ZD_ZYDesease->setColumnWidth(0, 110);
    m_DBGrid_ZD_ZYDesease->setColumnWidth(1, 70);
    l->addWidget(m_DBGrid_ZD_ZYDesease);
    auto *search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("拼音检索")));
    // No length limit and no hint for this search box.
    m_Edit_PinYinZYZD = makeSearch("m_Edit_PinYinZYZD", 0, QString());
    search->addWidget(m_Edit_PinYinZYZD);
    l->addLayout(search);
    auto *right = new QWidget;
    auto *r = new QVBoxLayout(right);
    r->setContentsMargins(0, 0, 0, 0);
    r->addWidget(new QLabel(QStringLiteral("当前疾病所包含辨证论治:")));
    m_DBGrid_ZD_BZSZ = makeGrid("m_DBGrid_ZD_BZSZ");
    m_DBGrid_ZD_BZSZ->setModel(m_bzModel);
    r->addWidget(m_DBGrid_ZD_BZSZ);
    lists->addWidget(left);
    lists->addWidget(right);
    // The disease list and the pattern list share the width two to three.
    lists->setStretchFactor(0, 2);
    lists->setStretchFactor(1, 3);
    layout->addWidget(lists, 1);

    auto *entries = new QHBoxLayout;
    auto *disease = named(new QGroupBox(QStringLiteral("新增中医疾病资料")), "m_GroupBox_ZD_ZYD");
    auto *d = new QGridLayout(disease);
    // Name, pinyin and memo take their limits from the Chinese-medicine diseases table; the reason
    // memo is a plain text box with no limit.
    m_Edit_ZD_ZYD_Name = limitedEdit("m_Edit_ZD_ZYD_Name", KnowledgeStore::kZYDiseases, "Name");
    m_Edit_ZD_ZYD_PinYin = limitedEdit("m_Edit_ZD_ZYD_PinYin", KnowledgeStore::kZYDiseases, "PinYin");
    // With this filter, focusing the pinyin box fills it from the disease name.
    m_Edit_ZD_ZYD_PinYin->installEventFilter(this);
    m_Memo_ZD_ZYD_Reason = named(new QPlainTextEdit, "m_Memo_ZD_ZYD_Reason");
    m_Memo_ZD_ZYD_Reason->setTabChangesFocus(true); // Tab moves on, as in every text box of the program
    m_Edit_ZD_ZYD_Memo = limitedEdit("m_Edit_ZD_ZYD_Memo", KnowledgeStore::kZYDiseases, "Memo");
    d->addWidget(new QLabel(QStringLiteral("疾病名称")), 0, 0);
    d->addWidget(m_Edit_ZD_ZYD_Name, 0, 1);
    d->addWidget(new QLabel(QStringLiteral("拼音")), 0, 2);
    d->addWidget(m_Edit_ZD_ZYD_PinYin, 0, 3);
    d->addWidget(new QLabel(QStringLiteral("病因病机")), 1, 0, Qt::AlignTop);
    d->addWidget(m_Memo_ZD_ZYD_Reason, 1, 1, 1, 3);
    d->addWidget(new QLabel(QStringLiteral("参考说明")), 2, 0);
    d->addWidget(m_Edit_ZD_ZYD_Memo, 2, 1, 1, 3);
    m_BitBtnt_ZD_ZYD_Append = named(new QPushButton(QStringLiteral("新增疾病(&A)")), "m_BitBtnt_ZD_ZYD_Append");
    m_BitBtnt_ZD_ZYD_Delete = named(new QPushButton(QStringLiteral("删除疾病(&E)")), "m_BitBtnt_ZD_ZYD_Delete");
    auto *db = new QHBoxLayout;
    db->addStretch();
    db->addWidget(m_BitBtnt_ZD_ZYD_Append);
    db->addWidget(m_BitBtnt_ZD_ZYD_Delete);
    d->addLayout(db, 3, 0, 1, 4);
    entries->addWidget(disease, 1);

    auto *pattern = named(new QGroupBox(QStringLiteral("新增当前疾病辩症论治资料")), "m_GroupBox_ZD_BZSZ");
    auto *p = new QGridLayout(pattern);
    // The pattern name takes its limit from the patterns table's Name column; the three memos have
    // no limit.
    m_Edit_ZD_BZSZ_MC = limitedEdit("m_Edit_ZD_BZSZ_MC", KnowledgeStore::kPatterns, "Name");
    m_Memo_ZD_BZSZ_ZH = named(new QPlainTextEdit, "m_Memo_ZD_BZSZ_ZH");
    m_Memo_ZD_BZSZ_FX = named(new QPlainTextEdit, "m_Memo_ZD_BZSZ_FX");
    m_Memo_ZD_BZSZ_ZF = named(new QPlainTextEdit, "m_Memo_ZD_BZSZ_ZF");
    for (QPlainTextEdit *memo : {m_Memo_ZD_BZSZ_ZH, m_Memo_ZD_BZSZ_FX, m_Memo_ZD_BZSZ_ZF})
        memo->setTabChangesFocus(true);
    p->addWidget(new QLabel(QStringLiteral("辨证名称")), 0, 0);
    p->addWidget(m_Edit_ZD_BZSZ_MC, 0, 1);
    p->addWidget(new QLabel(QStringLiteral("表现征候")), 1, 0, Qt::AlignTop);
    p->addWidget(m_Memo_ZD_BZSZ_ZH, 1, 1);
    p->addWidget(new QLabel(QStringLiteral("征候分析")), 2, 0, Qt::AlignTop);
    p->addWidget(m_Memo_ZD_BZSZ_FX, 2, 1);
    p->addWidget(new QLabel(QStringLiteral("中医治法")), 3, 0, Qt::AlignTop);
    p->addWidget(m_Memo_ZD_BZSZ_ZF, 3, 1);
    // Caps all four memos at 52 pixels, so both entry groups fit under the lists.
    for (QPlainTextEdit *m : {m_Memo_ZD_ZYD_Reason, m_Memo_ZD_BZSZ_ZH, m_Memo_ZD_BZSZ_FX, m_Memo_ZD_BZSZ_ZF})
        m->setMaximumHeight(52);
    m_BitBtnt_ZD_ZYBZSZ_Append = named(new QPushButton(QStringLiteral("新增辨证")), "m_BitBtnt_ZD_ZYBZSZ_Append");
    m_BitBtnt_ZD_ZYBZSZ_Delete = named(new QPushButton(QStringLiteral("删除辨证")), "m_BitBtnt_ZD_ZYBZSZ_Delete");
    // Linking a formula works on the current pattern row, not on the entry boxes above.
    m_BitBtnt_ZD_ZYBZSZ_SetFJ = named(new QPushButton(QStringLiteral("关联对症方剂")), "m_BitBtnt_ZD_ZYBZSZ_SetFJ");
    auto *pb = new QHBoxLayout;
    pb->addStretch();
    pb->addWidget(m_BitBtnt_ZD_ZYBZSZ_Append);
    pb->addWidget(m_BitBtnt_ZD_ZYBZSZ_Delete);
    pb->addWidget(m_BitBtnt_ZD_ZYBZSZ_SetFJ);
    // The button row spans both columns of the pattern grid layout.
    p->addLayout(pb, 4, 0, 1, 2);
    entries->addWidget(pattern, 1);
    layout->addLayout(entries);
}

// grid and search are output references: they receive the widgets created here, so the caller's
// members point at them once the call returns. extra, when not null, goes under the search row.
QWidget *Tm_StudyCampus::buildListTab(QTableView *&grid, const char *gridName, const QString &gridCaption, LibraryModel *model,
                                      QLineEdit *&search, const char *searchName, const QString &searchCaption,
                                      const QString &hint, AdvisorDetailPanel *panel, QWidget *extra)
{
    auto *tab = new QWidget;
    auto *layout = new QHBoxLayout(tab);
    auto *left = new QWidget;
    auto *l = new QVBoxLayout(left);
    l->setContentsMargins(0, 0, 0, 0);
    auto *caption = new QLabel(gridCaption);
    l->addWidget(caption);
    grid = makeGrid(gridName);
    caption->setBuddy(grid); // its (&L) or (&J) moves to the list
    grid->setModel(model);
    // First two columns at 160 and 80 pixels, wide enough for a name and its pinyin.
    grid->setColumnWidth(0, 160);
    grid->setColumnWidth(1, 80);
    // The list takes three parts of the column's height; an extra widget takes two.
    l->addWidget(grid, 3);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(searchCaption));
    // The Western diseases' box has no length limit; the libraries' take ten letters.
    search = makeSearch(searchName, hint.isEmpty() ? 0 : 10, hint);
    row->addWidget(search);
    l->addLayout(row);
    if (extra)
        l->addWidget(extra, 2);
    // The list column and the detail panel share the width two to three, starting at 400 and 560
    // pixels.
    auto *splitter = new QSplitter(Qt::Horizontal);
    splitter->addWidget(left);
    splitter->addWidget(panel);
    splitter->setStretchFactor(0, 2);
    splitter->setStretchFactor(1, 3);
    splitter->setSizes({400, 560});
    layout->addWidget(splitter);
    return tab;
}

// A row outside 0 to rowCount-1 clears the current index instead of selecting anything, e.g. row 0
// on an empty model, so callers can pass 0 or -1 without checking.
void Tm_StudyCampus::select(QTableView *grid, int row)
{
    if (row < 0 || row >= grid->model()->rowCount()) {
        grid->selectionModel()->clearCurrentIndex();
        return;
    }
    // Column 0 is made current, and the row is scrolled to the top of the view so a row found by
    // search is easy to see.
    const QModelIndex index = grid->model()->index(row, 0);
    grid->setCurrentIndex(index);
    grid->scrollTo(index, QAbstractItemView::PositionAtTop);
}

// Returns -1 when no row is current or the model is empty; otherwise the model's key for the
// current row, which is what the stores and filters take.
int Tm_StudyCampus::currentKey(QTableView *grid, LibraryModel *model) const
{
    const QModelIndex index = grid->currentIndex();
    if (!index.isValid() || model->rowCount() == 0)
        return -1;
    return model->key(index.row());
}

// The typed text is right-trimmed and upper-cased before the search, e.g. "ab " becomes "AB". When
// locate finds no row, the current row stays where it was.
void Tm_StudyCampus::jump(QTableView *grid, LibraryModel *model, const QString &column, const QString &typed, bool emptyToFirst)
{
    const QString text = rightTrimmed(typed).toUpper();
    // An empty model is left alone, even when emptyToFirst is set.
    if (model->rowCount() == 0)
        return;
    // Blank input either returns to the first row or keeps the current one, as the caller chooses.
    if (text.isEmpty()) {
        if (emptyToFirst)
            select(grid, 0);
        return;
    }
    const int row = model->locate(column, text);
    if (row >= 0)
        select(grid, row);
}

// The tooltip is reset first, so it reads "no content" whenever no disease is current.
void Tm_StudyCampus::zyDiseaseChanged()
{
    m_DBGrid_ZD_ZYDesease->setToolTip(QStringLiteral("无内容"));
    const int key = currentKey(m_DBGrid_ZD_ZYDesease, m_zyModel);
    // The pattern filter is updated even for -1, so the pattern grid follows the disease grid when
    // it becomes empty.
    m_bzModel->setEqual(QStringLiteral("DeseaseSN"), key);
    if (key < 0)
        return;
    const LibraryStore::Record *r = m_zyModel->record(m_DBGrid_ZD_ZYDesease->currentIndex().row());
    // The reason text is read from the store on each change rather than from the model, which does
    // not list that column.
    const QString reason = KnowledgeStore(Tm_CaseDataModule::currentMainDb()).Reason(key);
    // The tooltip joins the trimmed name and the trimmed reason, with \r\n line breaks.
    m_DBGrid_ZD_ZYDesease->setToolTip(QStringLiteral("  <中医诊断名:> ") + r->value(QStringLiteral("Name")).toString().trimmed()
                                      + QStringLiteral("\r\n  <病因病机:>\r\n") + reason.trimmed());
}

void Tm_StudyCampus::patternChanged()
{
    // Same placeholder rule as for the disease grid; any early return leaves it in place.
    m_DBGrid_ZD_BZSZ->setToolTip(QStringLiteral("无内容"));
    const QModelIndex index = m_DBGrid_ZD_BZSZ->currentIndex();
    if (!index.isValid() || m_bzModel->rowCount() == 0)
        return;
    // A null record leaves the placeholder tooltip.
    const LibraryStore::Record *r = m_bzModel->record(index.row());
    if (!r)
        return;
    // Reads one column of the current pattern record as text.
    auto v = [r](const char *c) { return r->value(QString::fromLatin1(c)).toString(); };
    QString hint = QStringLiteral("  <辨证名称:> ") + v("Name") + QStringLiteral("\r\n");
    hint += QStringLiteral("  <表现症候:>\r\n") + v("ZH").trimmed() + QStringLiteral("\r\n");
    hint += QStringLiteral("  <症候分析:>\r\n") + v("FX").trimmed() + QStringLiteral("\r\n");
    hint += QStringLiteral("  <中医治法:>\r\n") + v("ZF").trimmed() + QStringLiteral("\r\n");
    // The tooltip lists name, presentation, analysis, treatment and the linked formula, in the
    // order of the entry boxes.
    hint += QStringLiteral("  <参考方剂:>\r\n") + v("FJ").trimmed();
    m_DBGrid_ZD_BZSZ->setToolTip(hint);
}

// Posts all four panels, not only the visible tab's, and goes on after a failure, so each failing
// panel gets its own message. Returns false if any post failed.
bool Tm_StudyCampus::postEdits()
{
    bool ok = true;
    for (AdvisorDetailPanel *panel : {m_xyPanel, m_drugPanel, m_fjPanel, m_herbPanel}) {
        QString error;
        if (!panel->post(&error)) {
            ok = false;
            Prompter::instance().message(QStringLiteral("修改未能保存: ") + error, kPrompt, Prompter::Icon::Error);
        }
    }
    return ok;
}

// Pending edits are posted before the dialog closes; it closes even when a post fails.
void Tm_StudyCampus::done(int result)
{
    postEdits();
    QDialog::done(result);
}

// On focus, the pinyin box is overwritten with the name's pinyin initials, cut to the box's length
// limit; a box with a limit of 10 and a 12-character name keeps the first 10 initials. Nothing
// happens when the name is blank.
bool Tm_StudyCampus::eventFilter(QObject *watched, QEvent *event)
{
    // The pinyin of a new disease is made from its name when the box is entered.
    if (event->type() == QEvent::FocusIn) {
        if (watched == m_Edit_ZD_ZYD_PinYin && !m_Edit_ZD_ZYD_Name->text().trimmed().isEmpty())
            m_Edit_ZD_ZYD_PinYin->setText(GetPinYinInitials(m_Edit_ZD_ZYD_Name->text().trimmed()).left(m_Edit_ZD_ZYD_PinYin->maxLength()));
        else if (watched == m_Edit_ZDXYDeseasePY && !m_Edit_ZDXYDeseaseMC->text().trimmed().isEmpty())
            m_Edit_ZDXYDeseasePY->setText(GetPinYinInitials(m_Edit_ZDXYDeseaseMC->text().trimmed()).left(m_Edit_ZDXYDeseasePY->maxLength()));
    }
    // The event is always passed on, so the box still receives its focus.
    return QDialog::eventFilter(watched, event);
}

// Adds a Chinese-medicine disease after the user confirms. The store returns a negative number on
// failure. The reload then selects the first row through the reset handler, and the entry boxes
// keep their text.
void Tm_StudyCampus::m_BitBtnt_ZD_ZYD_AppendClick()
{
    const QString name = m_Edit_ZD_ZYD_Name->text().trimmed();
    if (name.isEmpty()) {
        Prompter::instance().message(QStringLiteral("必须输入疾病名称!"), kPrompt, Prompter::Icon::Information);
        return;
    }
    // Declining the question leaves the library and the entry boxes untouched.
    if (!Prompter::instance().question(QStringLiteral("的确要将: ") + name + QStringLiteral(" 作为新的中医诊断加入吗?"), kPrompt))
        return;
    KnowledgeStore store(Tm_CaseDataModule::currentMainDb());
    if (store.AddZYDisease(name, m_Edit_ZD_ZYD_PinYin->text().trimmed(), m_Memo_ZD_ZYD_Reason->toPlainText().trimmed(),
                           m_Edit_ZD_ZYD_Memo->text().trimmed())
        < 0) {
        Prompter::instance().message(QStringLiteral("新增失败: ") + store.lastError(), kPrompt, Prompter::Icon::Error);
        return;
    }
    m_zyModel->reload();
}

// Deletes the current disease after a confirmation, which warns that its patterns go with it. The
// model is reloaded even after a failed delete, so the grid shows what the table holds.
void Tm_StudyCampus::m_BitBtnt_ZD_ZYD_DeleteClick()
{
    const int key = currentKey(m_DBGrid_ZD_ZYDesease, m_zyModel);
    if (key < 0)
        return;
    const QString name = m_zyModel->record(m_DBGrid_ZD_ZYDesease->currentIndex().row())->value(QStringLiteral("Name")).toString();
    if (!Prompter::instance().question(QStringLiteral("的确要删除该疾病吗?\r\n\r\n疾病名称:") + name.trimmed()
                                           + QStringLiteral("\r\n\r\n删除该疾病后原属于该疾病的辨证论治资料将一同被删除!"),
                                       kPrompt))
        return;
    KnowledgeStore store(Tm_CaseDataModule::currentMainDb());
    if (!store.DeleteZYDisease(key))
        Prompter::instance().message(QStringLiteral("删除失败: ") + store.lastError(), kPrompt, Prompter::Icon::Error);
    m_zyModel->reload();
}

// A pattern is always added under the current disease, so a disease must be current first.
void Tm_StudyCampus::m_BitBtnt_ZD_ZYBZSZ_AppendClick()
{
    const int disease = currentKey(m_DBGrid_ZD_ZYDesease, m_zyModel);
    if (disease < 0) {
        Prompter::instance().message(QStringLiteral("请先新增一个疾病,再在该疾病内新增征候!"), kPrompt, Prompter::Icon::Information);
        return;
    }
    const QString name = m_Edit_ZD_BZSZ_MC->text().trimmed();
    if (name.isEmpty()) {
        Prompter::instance().message(QStringLiteral("必须输入征候名称!"), kPrompt, Prompter::Icon::Information);
        return;
    }
    if (!Prompter::instance().question(QStringLiteral("的确要将: ") + name + QStringLiteral(" 作为当前疾病新的症候加入吗?"), kPrompt))
        return;
    KnowledgeStore store(Tm_CaseDataModule::currentMainDb());
    // The pattern is stored with its three memo texts trimmed and the disease key from the grid.
    if (store.AddPattern(disease, name, m_Memo_ZD_BZSZ_ZH->toPlainText().trimmed(), m_Memo_ZD_BZSZ_FX->toPlainText().trimmed(),
                         m_Memo_ZD_BZSZ_ZF->toPlainText().trimmed())
        < 0) {
        Prompter::instance().message(QStringLiteral("新增失败: ") + store.lastError(), kPrompt, Prompter::Icon::Error);
        return;
    }
    m_bzModel->reload();
}

// Deletes the current pattern after confirmation; the reload runs whether or not the delete
// succeeded.
void Tm_StudyCampus::m_BitBtnt_ZD_ZYBZSZ_DeleteClick()
{
    const int key = currentKey(m_DBGrid_ZD_BZSZ, m_bzModel);
    if (key < 0)
        return;
    const QString name = m_bzModel->record(m_DBGrid_ZD_BZSZ->currentIndex().row())->value(QStringLiteral("Name")).toString();
    if (!Prompter::instance().question(QStringLiteral("的确要删除该辨证论治吗?\r\n\r\n辨证名称:") + name.trimmed(), kPrompt))
        return;
    KnowledgeStore store(Tm_CaseDataModule::currentMainDb());
    if (!store.DeletePattern(key))
        Prompter::instance().message(QStringLiteral("删除失败: ") + store.lastError(), kPrompt, Prompter::Icon::Error);
    m_bzModel->reload();
}

// Links a formula chosen in SelectFormula to the current pattern. A cancelled dialog or a negative
// formula number leaves the pattern unchanged.
void Tm_StudyCampus::m_BitBtnt_ZD_ZYBZSZ_SetFJClick()
{
    const int key = currentKey(m_DBGrid_ZD_BZSZ, m_bzModel);
    if (key < 0)
        return;
    // The row is saved before the reload, because the reset handler moves the selection to the
    // first row; select brings it back afterwards.
    const int row = m_DBGrid_ZD_BZSZ->currentIndex().row();
    const QString name = m_bzModel->record(row)->value(QStringLiteral("Name")).toString();
    int formulaSN = -1;
    QString formulaName;
    if (SelectFormula(QStringLiteral("选择") + name.trimmed() + QStringLiteral("对症用方剂"), formulaSN, formulaName) != Launchers::kOk
        || formulaSN < 0)
        return;
    KnowledgeStore store(Tm_CaseDataModule::currentMainDb());
    // The trimmed formula name is stored along with its number, and the pattern tooltip then shows
    // it under the formula heading.
    if (!store.LinkFormula(key, formulaSN, formulaName.trimmed())) {
        Prompter::instance().message(QStringLiteral("关联失败: ") + store.lastError(), kPrompt, Prompter::Icon::Error);
        return;
    }
    m_bzModel->reload();
    select(m_DBGrid_ZD_BZSZ, row);
}

// Adds a Western disease after confirmation and, on success only, clears both entry boxes before
// the reload.
void Tm_StudyCampus::m_BitBtn_ZDXYDeseaseAppendClick()
{
    const QString name = m_Edit_ZDXYDeseaseMC->text().trimmed();
    if (name.isEmpty()) {
        Prompter::instance().message(QStringLiteral("必须输入疾病名称!"), kPrompt, Prompter::Icon::Information);
        return;
    }
    if (!Prompter::instance().question(QStringLiteral("的确要将: ") + name + QStringLiteral(" 作为新的西医疾病加入吗?"), kPrompt))
        return;
    KnowledgeStore store(Tm_CaseDataModule::currentMainDb());
    if (store.AddXYDisease(name, m_Edit_ZDXYDeseasePY->text().trimmed()) < 0) {
        Prompter::instance().message(QStringLiteral("新增失败: ") + store.lastError(), kPrompt, Prompter::Icon::Error);
        return;
    }
    m_Edit_ZDXYDeseaseMC->clear();
    m_Edit_ZDXYDeseasePY->clear();
    m_xyModel->reload();
}

// Deletes the current Western disease after confirmation; the model is reloaded whether or not the
// delete succeeded.
void Tm_StudyCampus::m_BitBtn_ZDXYDeseaseDeleteClick()
{
    const int key = currentKey(m_DBGrid_ZD_XYDesease, m_xyModel);
    if (key < 0)
        return;
    const QString name = m_xyModel->record(m_DBGrid_ZD_XYDesease->currentIndex().row())->value(QStringLiteral("MC")).toString();
    if (!Prompter::instance().question(QStringLiteral("的确要删除该疾病吗?\r\n\r\n疾病名称:") + name.trimmed(), kPrompt))
        return;
    // The row goes; what was typed into it goes with it.
    m_xyPanel->showRecord(-1);
    KnowledgeStore store(Tm_CaseDataModule::currentMainDb());
    if (!store.DeleteXYDisease(key))
        Prompter::instance().message(QStringLiteral("删除失败: ") + store.lastError(), kPrompt, Prompter::Icon::Error);
    m_xyModel->reload();
}
