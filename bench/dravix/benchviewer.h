#pragma once

// Helpers of the viewer benchmarks; the settings store and record helpers
// are the viewer tests' own.

#include "viewertestsupport.h"

#include <QPushButton>

#include <cstdio>

// Draw offscreen unless another platform is asked for, so the benchmarks
// run without a display.
inline void preferOffscreen()
{
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Adds `boxes` rows whose workers look connected, presses their Acquire
// buttons (which connects the plot) and confirms each start as the box
// would, streaming `layout`: "print:ON" and then "acq:ON" acknowledged.
// False (after saying why on standard error) when a row does not show the
// acquisition.
inline bool startAcquiring(MainWindow& w, int boxes, int layout)
{
    for (int b = 0; b < boxes; ++b) {
        const int row = w.addBox(true, QStringLiteral("10.0.0.%1").arg(b + 1), QString());
        Dcct_thread* t = w.boxThread(row);
        t->connected = true;
        w.rowButton(row, MainWindow::AcquireButton)->click();
        setRecord(t, [&](Dcct_data& d) {
            d.acquiring = true;
            d.printing = true;
            d.line_layout = layout;
            d.name = QStringLiteral("BOX-%1").arg(b);
        });
        emit t->sentrel_start_acquire(t->data_snapshot());
        QCoreApplication::processEvents(); // the window takes the answer
        if (w.rowButton(row, MainWindow::AcquireButton)->text() != QLatin1String("STOP ACQ")) {
            std::fprintf(stderr, "row %d does not show its acquisition\n", row);
            return false;
        }
    }
    return true;
}

// Rows whose workers were only made to look connected, let go before the
// window closes.
inline void markRowsDisconnected(MainWindow& w)
{
    for (int row = 0; row < w.boxCount(); ++row)
        w.boxThread(row)->connected = false;
}
