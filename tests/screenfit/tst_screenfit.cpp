// Windows fitted to the screen they open on (screenfit.h): the limits a user
// can size them to, where they stand and what of them scrolls.

#include "fontdpi.h"
#include "screenfit.h"

#include <QHBoxLayout>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>
#include <QWindow>

#include <memory>

namespace
{

// Two tab pages whose content needs `pageHeight`, beside a button that needs
// `besideHeight`.
QWidget* form(int pageHeight, int besideHeight)
{
    auto* form = new QWidget;
    form->setObjectName(QStringLiteral("form"));
    auto* tabs = new QTabWidget;
    for (const char* name : {"pageOne", "pageTwo"}) {
        auto* page = new QWidget;
        page->setObjectName(QLatin1String(name));
        auto* content = new QWidget;
        content->setMinimumSize(200, pageHeight);
        (new QVBoxLayout(page))->addWidget(content);
        tabs->addTab(page, QLatin1String(name));
    }
    auto* apply = new QPushButton(QStringLiteral("Apply"));
    apply->setMinimumHeight(besideHeight);
    auto* row = new QHBoxLayout(form);
    row->addWidget(tabs);
    row->addWidget(apply);
    return form;
}

} // namespace

class ScreenFitTest : public QObject
{
    Q_OBJECT

private slots:
    void fitOnShow_data()
    {
        QTest::addColumn<int>("dpi");
        QTest::addColumn<QString>("screen");  // none: the tests' own
        QTest::addColumn<bool>("mainWindow"); // the form as a main window's central widget
        QTest::addColumn<QSize>("fixed");     // the window's fixed size, if any
        QTest::addColumn<int>("pageHeight");
        QTest::addColumn<int>("besideHeight");
        QTest::addColumn<QString>("placedBy"); // "program", "user" or none
        QTest::addColumn<QPoint>("at");        // where it is placed
        QTest::addColumn<QPoint>("endsAt");    // its frame's top left once shown
        QTest::addColumn<QStringList>("scrolls");

        const QPoint none;
        QTest::newRow("fixed main window, 144 dpi on 1366 x 768")
            << 144 << QStringLiteral("1366x768") << true << QSize(700, 658) << 100 << 30 << QString() << none
            << none << QStringList();
        QTest::newRow("placed partly left of and above the screen")
            << 96 << QString() << false << QSize() << 100 << 30 << QStringLiteral("program")
            << QPoint(-100, -50) << none << QStringList();
        QTest::newRow("left partly off by the user")
            << 96 << QString() << false << QSize() << 100 << 30 << QStringLiteral("user") << QPoint(-100, -50)
            << QPoint(-100, -50) << QStringList();
        const QStringList pages{"pageOneScroll", "pageTwoScroll"};
        QTest::newRow("tab pages too tall")
            << 96 << QString() << false << QSize() << 3000 << 30 << QString() << none << none << pages;
        QTest::newRow("tab pages too tall, main window")
            << 96 << QString() << true << QSize() << 3000 << 30 << QString() << none << none << pages;
        QTest::newRow("tab pages and what is beside them too tall")
            << 96 << QString() << false << QSize() << 3000 << 3000 << QString() << none << none
            << QStringList{"formScroll", "pageOneScroll", "pageTwoScroll"};
    }

    void fitOnShow()
    {
        QFETCH(int, dpi);
        QFETCH(QString, screen);
        RUN_AT_FONT_DPI(dpi, screen);
        QFETCH(bool, mainWindow);
        QFETCH(QSize, fixed);
        QFETCH(int, pageHeight);
        QFETCH(int, besideHeight);
        QFETCH(QString, placedBy);
        QFETCH(QPoint, at);
        QMainWindow main;
        std::unique_ptr<QWidget> alone(form(pageHeight, besideHeight));
        QWidget* window = alone.get();
        if (mainWindow) {
            main.setCentralWidget(alone.release());
            window = &main;
        }
        if (fixed.isValid())
            window->setFixedSize(fixed);
        if (placedBy == QLatin1String("program"))
            window->move(at);
        fitToScreen(window);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        if (placedBy == QLatin1String("user")) {
            window->windowHandle()->setPosition(at); // as a window manager moves it
            QTRY_COMPARE(window->pos(), at);
            window->hide();
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window));
        }
        QTEST(window->frameGeometry().topLeft(), "endsAt");
        // The largest size a user can give the window leaves it on its screen.
        const QSize room = window->screen()->availableGeometry().size();
        const QSize frame = window->frameGeometry().size() - window->size();
        auto limit = [](int max) { return max < QWIDGETSIZE_MAX ? max : 0; };
        const QSize largest = QSize(limit(window->maximumWidth()), limit(window->maximumHeight())) + frame;
        QVERIFY2(largest.width() <= room.width() && largest.height() <= room.height(),
                 qPrintable(QString::asprintf("it can grow to %d x %d", largest.width(), largest.height())));
        QStringList scrolls;
        for (const QScrollArea* area : window->findChildren<QScrollArea*>())
            scrolls << area->objectName();
        scrolls.sort();
        QTEST(scrolls, "scrolls");
    }
};

QTEST_MAIN(ScreenFitTest)
#include "tst_screenfit.moc"
