// The prescription text: the three item layouts (GBK padding, the bar, the
// usage on the middle line, four herbs a line), the heading switches, the fee
// and an unknown kind.
#include "recipe/recipetext.h"

#include <QtTest>

using Item = RecipeStore::Item;
using Items = QList<RecipeStore::Item>;

namespace {

// Builds an item from the fields the text builders read. The group defaults to 0, and in the
// "groups 1 and 3" row the items with groups 0 and 6 show up neither in the expected text nor in
// the expected sum.
Item item(const QString &name, const QString &gg, int count, const QString &dw, double price, const QString &usage,
          int group = 0)
{
    Item i;
    i.drugName = name;
    i.gg = gg;
    i.count = count;
    i.dw = dw;
    i.price = price;
    i.usage = usage;
    i.groupFlag = group;
    return i;
}

// Patient fixture. wholeText_data's patient line lists these fields in this order: name, sex, age,
// case number, address, telephone. The main diagnosis appears only in the advice part, after "
// 诊断:".
RecipePatient patient()
{
    RecipePatient p;
    p.name = QStringLiteral("张三");
    p.sex = QStringLiteral("男");
    p.age = QStringLiteral("45岁");
    p.caseNumber = 12;
    p.address = QStringLiteral("城关镇");
    p.telephone = QStringLiteral("123");
    p.mainDiagnose = QStringLiteral("上呼吸道感染");
    return p;
}

// Sets only the unit name; wholeText sets the address, advice and fee switches for each row. The
// heading is the unit name followed by "处方单".
RecipeTextOptions options()
{
    RecipeTextOptions o;
    o.unitName = QStringLiteral("澄岭市某诊所");
    return o;
}

// The doctor name and the inhibit text carry trailing spaces, and the expected texts show them
// trimmed ("李医生 日期", a final "多饮水"). Only the date part of the date appears, in ISO form. The
// count is the dose or administration count that the fee and the herbal "共 N 副" line use.
RecipeStore::Recipe recipe(int kind, int count)
{
    RecipeStore::Recipe r;
    r.recordSN = 7;
    r.typeFlag = kind;
    r.count = count;
    r.doctorName = QStringLiteral("李医生  ");
    r.date = QDateTime(QDate(2026, 12, 1), QTime(9, 15));
    r.inhibit = QStringLiteral("多饮水  ");
    return r;
}

} // namespace

class TestRecipeText : public QObject
{
    Q_OBJECT

private slots:
    // One row per layout: the kind chooses the builder, and the total is the sum each builder
    // writes through its out parameter, price × count over the items it prints.
    void layouts_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<Items>("items");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<double>("total");

        // Name, spec, unit and usage are trimmed. Each item gives "name  spec × count unit" with
        // two spaces after the name, then an indented "Sig:" line. Sum: 12.8 × 2 + 3 × 1 = 28.6.
        QTest::newRow("single") << int(RecipeStore::Single)
                                << Items{item(QStringLiteral(" 阿莫西林胶囊 "), QStringLiteral("0.25g*24 "), 2,
                                              QStringLiteral("盒 "), 12.8, QStringLiteral(" 0.5g Tid ")),
                                         item(QStringLiteral("Vit C"), QStringLiteral("0.1g"), 1, QStringLiteral("瓶"),
                                              3, QStringLiteral("2# Tid"))}
                                << QStringLiteral("阿莫西林胶囊  0.25g*24 × 2盒\r\n    Sig:0.5g Tid\r\n"
                                                  "Vit C  0.1g × 1瓶\r\n    Sig:2# Tid\r\n")
                                << 28.6;

        // Groups 1 and 3 only: two blocks, one empty line after each; mixed
        // Chinese and Latin names padded by GBK bytes (the × and │ are two).
        const QString u = QStringLiteral("Ivgtt Qd × 1天");
        // Each block is padded to its longest line plus one GBK byte before the bar. In the first
        // block, "5%葡萄糖注射液 250ml × 1瓶" is 27 bytes and "维生素C注射液 1g × 2支" is 23, so they get one
        // and five spaces to reach 28. The usage goes on line count/2: index 1 for both the
        // two-line and the three-line block. Sum: 4 + 1.5 × 2 + 3 + 10 × 2 + 0.5 = 30.5.
        QTest::newRow("groups 1 and 3")
            << int(RecipeStore::Combination)
            << Items{item(QStringLiteral("5%葡萄糖注射液"), QStringLiteral("250ml"), 1, QStringLiteral("瓶"), 4, u, 1),
                     item(QStringLiteral("维生素C注射液"), QStringLiteral("1g"), 2, QStringLiteral("支"), 1.5, u, 1),
                     item(QStringLiteral("NS"), QStringLiteral("100ml"), 1, QStringLiteral("袋"), 3, u, 3),
                     item(QStringLiteral("头孢曲松钠"), QStringLiteral("1g"), 2, QStringLiteral("支"), 10, u, 3),
                     item(QStringLiteral("地塞米松"), QStringLiteral("5mg"), 1, QStringLiteral("支"), 0.5, u, 3),
                     item(QStringLiteral("氯化钾"), QStringLiteral("10ml"), 1, QStringLiteral("支"), 1, u, 0),
                     item(QStringLiteral("氯化钾"), QStringLiteral("10ml"), 1, QStringLiteral("支"), 1, u, 6)}
            << QStringLiteral("5%葡萄糖注射液 250ml × 1瓶 │\r\n"
                              "维生素C注射液 1g × 2支     │Ivgtt Qd × 1天\r\n"
                              "\r\n"
                              "NS 100ml × 1袋      │\r\n"
                              "头孢曲松钠 1g × 2支 │Ivgtt Qd × 1天\r\n"
                              "地塞米松 5mg × 1支  │\r\n"
                              "\r\n")
            << 4 + 3 + 3 + 20 + 0.5;

        // Five herbs: four on the first line, one on the second, then the usage.
        // Doses of 10 and more take one space; a name of eight bytes no padding.
        const QString h = QStringLiteral(" 水煎服 ");
        // The text starts with a line break. Herbs on one line are separated by four spaces, and
        // the fourth herb ends the line with no trailing spaces. The trimmed usage follows on its
        // own line, without "Sig:". The herbs have no spec, so the dose and unit follow the name
        // directly. Sum: 0.1 × (9 + 6 + 9 + 10) + 0.5 × 3 = 4.9.
        QTest::newRow("five herbs")
            << int(RecipeStore::Herbal)
            << Items{item(QStringLiteral("麻黄"), QString(), 9, QStringLiteral("g"), 0.1, h),
                     item(QStringLiteral("桂枝"), QString(), 6, QStringLiteral("g"), 0.1, h),
                     item(QStringLiteral("杏仁"), QString(), 9, QStringLiteral("g"), 0.1, h),
                     item(QStringLiteral("甘草(炙)"), QString(), 10, QStringLiteral("g"), 0.1, h),
                     item(QStringLiteral("大枣(擘)去核"), QString(), 3, QStringLiteral("枚"), 0.5, h)}
            << QStringLiteral("\r\n麻黄  9g    桂枝  6g    杏仁  9g    甘草(炙) 10g"
                              "\r\n大枣(擘)去核  3枚\r\n水煎服")
            << 3.4 + 1.5;
    }

    // Runs the builder chosen by kind; any kind other than Single or Combination goes to the
    // herbal builder.
    void layouts()
    {
        QFETCH(int, kind);
        QFETCH(Items, items);
        QFETCH(QString, expected);
        QFETCH(double, total);
        double sum = 0;
        const QString text = kind == RecipeStore::Single        ? SingleItemText(items, &sum)
                             : kind == RecipeStore::Combination ? CombinationItemText(items, &sum)
                                                                : HerbalItemText(items, &sum);
        QCOMPARE(text, expected);
        // The sum is compared within a tolerance, because sums of prices like 0.1 are not exact in
        // double arithmetic.
        QVERIFY(qAbs(sum - total) < 1e-9);
    }

    void middleLineOfEvenBlock()
    {
        // Four lines: the usage goes on the lower middle one (index 2).
        Items items;
        for (int i = 0; i < 4; ++i)
            items.append(item(QStringLiteral("药%1").arg(i), QStringLiteral("1g"), 1, QStringLiteral("支"), 1,
                              QStringLiteral("Iv St"), 2));
        const QStringList lines = CombinationItemText(items).split(QStringLiteral("\r\n"));
        // Six pieces: the four item lines, the empty separator line, and the empty string after
        // the final line break.
        QCOMPARE(lines.size(), 6); // four lines, the empty separator, the end
        for (int i = 0; i < 4; ++i)
            QCOMPARE(lines.at(i).endsWith(QStringLiteral("Iv St")), i == 2);
    }

    // Seven herbs at three a line give lines of 3, 3 and 1. The preview has no leading break and
    // no usage line, so the split yields exactly three pieces.
    void herbalPreviewThreeALine()
    {
        Items items;
        for (int i = 0; i < 7; ++i)
            items.append(item(QStringLiteral("药材%1").arg(i), QString(), 6, QStringLiteral("g"), 1, QString()));
        const QStringList lines = HerbalPreviewText(items, 3).split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 3);
        // The last line holds one herb with no trailing separator spaces.
        QCOMPARE(lines.at(2), QStringLiteral("药材6  6g"));
    }

    // The expected whole text is put together as: heading, patient line, item text, signature with
    // the doctor and date, optional fee, then the optional advice block, which repeats the patient
    // line and adds the diagnosis and the inhibit text.
    void wholeText_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("address");
        QTest::addColumn<bool>("advice");
        QTest::addColumn<bool>("fee");
        QTest::addColumn<QString>("expected");

        const QString line = QStringLiteral("姓名:张三 性别:男 年龄:45岁 病案号:12 地址:城关镇 电话:123");
        const QString noAddress = QStringLiteral("姓名:张三 性别:男 年龄:45岁 病案号:12 电话:123");
        const QString single = QStringLiteral("阿莫西林胶囊  0.25g × 2盒\r\n    Sig:0.5g Tid\r\n");
        const QString head = QStringLiteral("    澄岭市某诊所处方单\n\r");
        const QString signature = QStringLiteral("\r\n\r\n医师(签名有效):李医生 日期:2026-12-01");
        const QString advice = QStringLiteral("\r\n\r\n-----药物使用医嘱 患者保存联-----\r\n");
        const QString diagnosis = QStringLiteral(" 诊断:上呼吸道感染\r\n多饮水");

        // The fee is 12.805 × 2 = 25.61 for a single prescription.
        QTest::newRow("all parts") << int(RecipeStore::Single) << true << true << true
                                   << head + line + "\r\n" + single + signature + QStringLiteral(" 药费:25.61") + advice
                                          + line + diagnosis;
        // Turning the address off drops the "地址:" field from both copies of the patient line.
        QTest::newRow("no address") << int(RecipeStore::Single) << false << true << true
                                    << head + noAddress + "\r\n" + single + signature + QStringLiteral(" 药费:25.61")
                                           + advice + noAddress + diagnosis;
        // With both switches off, the text ends at the signature.
        QTest::newRow("no advice, no fee") << int(RecipeStore::Single) << true << false << false
                                           << head + line + "\r\n" + single + signature;
        // Kind 5 matches no layout, so there is no item text and the fee is 0. The row still shows
        // how an unknown kind is printed.
        QTest::newRow("unknown kind") << 5 << true << false << true
                                      << head + line + "\r\n" + signature + QStringLiteral(" 药费:0");
        // The herbal layout leaves out the spec and the "Sig:" prefix. After the items comes "共 3
        // 副" with the recipe count, and the fee is multiplied by that count.
        QTest::newRow("herbal doses") << int(RecipeStore::Herbal) << true << false << true
                                      << head + line + "\r\n" + QStringLiteral("\r\n阿莫西林胶囊  2盒\r\n0.5g Tid")
                                             + QStringLiteral("\r\n共 3 副") + signature
                                             + QStringLiteral(" 药费:76.83");
    }

    void wholeText()
    {
        QFETCH(int, kind);
        QFETCH(bool, address);
        QFETCH(bool, advice);
        QFETCH(bool, fee);
        QFETCH(QString, expected);
        RecipeTextOptions o = options();
        o.address = address;
        o.advice = advice;
        o.fee = fee;
        // 12.805 × 2 = 25.61; three doses of it 76.83, rounded half to even at 0.01.
        const Items items{item(QStringLiteral("阿莫西林胶囊"), QStringLiteral("0.25g"), 2, QStringLiteral("盒"), 12.805,
                               QStringLiteral("0.5g Tid"))};
        // The recipe count is 3 for herbal and 1 otherwise, so only the herbal row multiplies the
        // fee.
        const QString text = BuildRecipeText(recipe(kind, kind == RecipeStore::Herbal ? 3 : 1), items, patient(), o);
        QCOMPARE(text, expected);
    }

    // The item costs 5 × 2 = 10 per administration. Single keeps 10 whatever the count;
    // combination gives 10 × 12 = 120; herbal gives 10 × 7 = 70; kind 3 gives 0.
    void fee_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("fee");
        QTest::newRow("single ignores Count") << int(RecipeStore::Single) << 5 << 10.0;
        QTest::newRow("combination times administrations") << int(RecipeStore::Combination) << 12 << 120.0;
        QTest::newRow("herbal times doses") << int(RecipeStore::Herbal) << 7 << 70.0;
        QTest::newRow("unknown") << 3 << 7 << 0.0;
    }

    void fee()
    {
        QFETCH(int, kind);
        QFETCH(int, count);
        QFETCH(double, fee);
        // The item is in group 1, a group the combination layout counts.
        const Items items{item(QStringLiteral("药"), QStringLiteral("1g"), 2, QStringLiteral("支"), 5,
                               QStringLiteral("Iv"), 1)};
        QCOMPARE(RecipeFee(recipe(kind, count), items), fee);
    }

    void money()
    {
        // Trailing zeros are dropped, so 12.5 stays "12.5" and 3.0 becomes "3". The default is two
        // decimals.
        QCOMPARE(RecipeMoney(12.5), QStringLiteral("12.5"));
        QCOMPARE(RecipeMoney(3.0), QStringLiteral("3"));
        // 0.125 is exactly halfway and comes out "0.12", the tie going to the even digit. The
        // second argument sets the number of decimals.
        QCOMPARE(RecipeMoney(0.125), QStringLiteral("0.12"));
        QCOMPARE(RecipeMoney(0.1235, 3), QStringLiteral("0.124"));
    }
};

// No GUI is needed, since only the text functions run here.
QTEST_GUILESS_MAIN(TestRecipeText)
#include "tst_recipetext.moc"
