#include "heldvalue.h"

#include <QComboBox>
#include <QtTest>

using Fill = void (HeldValue::*)(const QString&, const QString&); // none: nothing read
using Fills = QList<std::pair<Fill, QString>>;
Q_DECLARE_METATYPE(Fills)
constexpr Fill NotRead = nullptr, Shown = &HeldValue::fillShown, Held = &HeldValue::fillHeld;

// Fills of one field, each of a text, after a user's edit (which the fill
// undoes), each noticed by the window; the Saves show the last fill's text.
class HeldValueTest : public QObject
{
    Q_OBJECT

private slots:
    void fills_data();
    void fills();
};

void HeldValueTest::fills_data()
{
    QTest::addColumn<Fills>("fills");
    QTest::addColumn<bool>("writtenUnchanged");
    QTest::addColumn<QString>("named"); // "not read", "held" or nothing
    QTest::newRow("not read") << Fills{{NotRead, ""}} << false << "not read";
    QTest::newRow("shown") << Fills{{Shown, "abc"}} << false << "";
    QTest::newRow("held") << Fills{{Held, "x"}} << false << "held";
    QTest::newRow("held after not read") << Fills{{NotRead, ""}, {Held, "a"}} << false << "held";
    QTest::newRow("held after another held value") << Fills{{Held, "a"}, {Held, "b"}} << false << "held";
    QTest::newRow("shown after held") << Fills{{Held, "b"}, {Shown, "b"}} << false << "";
    QTest::newRow("held again once shown")
        << Fills{{Held, "b"}, {Shown, "b"}, {Held, "b"}} << false << "held";
    QTest::newRow("not read after held") << Fills{{Held, "b"}, {NotRead, ""}} << false << "not read";
    QTest::newRow("not read again once shown")
        << Fills{{NotRead, ""}, {Shown, "a"}, {NotRead, ""}} << false << "not read";
}

void HeldValueTest::fills()
{
    QFETCH(Fills, fills);
    const QString read = fills.last().second;
    HeldValue held;
    QComboBox list;
    watchUserEdits(&list, &held);
    const auto named = [&] { return KeptValues().add(held, "v") ? held.isRead() ? "held" : "not read" : ""; };
    QString said;
    for (const auto& [fill, text] : fills)
        held.markChanged(), fill ? (held.*fill)(text, text) : held.fillNotRead(), said = named();
    QTEST(said + named(), "named"); // and named once only
    QTEST(held.mayWrite(read), "writtenUnchanged"); // never: the instrument may hold another value by now
    QVERIFY2(held.mayWrite(read + "2"), "not written, showing another text");
    emit list.activated(0);
    QVERIFY2(held.mayWrite(read), "not written, the user chose its list's entry");
}

QTEST_MAIN(HeldValueTest)
#include "tst_heldvalue.moc"
