#pragma once

// A benchmark waits on no box. While a BoxGuard lives, every message box and
// every dialog shown modally is looked at as it appears: one the benchmark
// expects (answer) gets its button pressed; any other is written to standard
// error with what it says and closed at once, and the benchmark fails
// (exitStatus) rather than waiting for a user who is not there.

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QHash>
#include <QMessageBox>
#include <QSet>
#include <QStringList>

#include <cstdio>

class BoxGuard : public QObject
{
public:
    BoxGuard() { QCoreApplication::instance()->installEventFilter(this); }
    ~BoxGuard() override { QCoreApplication::instance()->removeEventFilter(this); }

    // Every box titled `title` gets `button` pressed; it is no failure.
    void answer(const QString& title, QMessageBox::StandardButton button) { answers.insert(title, button); }
    // `window` is the benchmark's own, shown by it (modal or not): left alone.
    void leave(QWidget* window) { left.insert(window); }

    // The boxes met that nobody expected, each as its title and text.
    QStringList unexpected() const { return met; }
    bool failed() const { return !met.isEmpty(); }
    // `status`, or 1 with a closing line when an unexpected box was met.
    int exitStatus(int status = 0) const
    {
        if (met.isEmpty())
            return status;
        std::fprintf(stderr, "benchmark failed: %d unexpected box(es)\n", int(met.size()));
        return 1;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto* window = static_cast<QWidget*>(watched);
        if (!window->isWindow() || left.contains(window))
            return false;
        auto* box = qobject_cast<QMessageBox*>(window);
        auto* dialog = qobject_cast<QDialog*>(window);
        if (!box && !(dialog && dialog->isModal()))
            return false;
        const QString title = window->windowTitle();
        if (box && answers.contains(title)) {
            if (QAbstractButton* button = box->button(answers.value(title))) {
                // Pressed once the box's own event loop runs.
                QMetaObject::invokeMethod(button, "click", Qt::QueuedConnection);
                return false;
            }
        }
        QString text = box ? box->text() : QStringLiteral("(%1)").arg(window->metaObject()->className());
        if (box && !box->informativeText().isEmpty())
            text += QLatin1Char(' ') + box->informativeText();
        met << QStringLiteral("%1: %2").arg(title, text);
        std::fprintf(stderr, "unexpected box \"%s\": %s\n", qPrintable(title), qPrintable(text));
        std::fflush(stderr);
        QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
        return false;
    }

private:
    QHash<QString, QMessageBox::StandardButton> answers;
    QSet<QWidget*> left;
    QStringList met;
};
