#include "wholeframes.h"

#include <QApplication>
#include <QFrame>
#include <QPainter>
#include <QStyleOption>

void WholeFrameStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                  const QWidget* widget) const
{
    const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
    const QTransform device = painter->deviceTransform();
    // Box and panel lines are as thick as the line width times the scale;
    // other frames are the style's own drawing.
    if (element != CE_ShapedFrame || !frame ||
        (frame->frameShape != QFrame::Box && frame->frameShape != QFrame::Panel) ||
        device.type() > QTransform::TxScale) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const QRectF exact = device.mapRect(QRectF(option->rect));
    const QRect covered(QPoint(qRound(exact.left()), qRound(exact.top())),
                        QPoint(qRound(exact.right()) - 1, qRound(exact.bottom()) - 1));
    if (QRectF(covered) == exact || covered.isEmpty()) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    // Drawn pixel for pixel, then laid over the covered pixels.
    QImage lines(covered.size(), QImage::Format_ARGB32_Premultiplied);
    lines.fill(Qt::transparent);
    const qreal ratio = painter->device()->devicePixelRatioF();
    QStyleOptionFrame inPixels(*frame);
    inPixels.rect = lines.rect();
    inPixels.lineWidth = qRound(frame->lineWidth * ratio);
    inPixels.midLineWidth = qRound(frame->midLineWidth * ratio);
    QPainter onLines(&lines);
    QProxyStyle::drawControl(element, &inPixels, &onLines, widget);
    onLines.end();
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter->drawImage(device.inverted().mapRect(QRectF(covered)), lines);
    painter->restore();
}

void keepFramesWhole()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()) ||
        qobject_cast<WholeFrameStyle*>(QApplication::style()))
        return;
    // A base made afresh by name: the proxy owns its base, and the application
    // deletes the style it replaces.
    QApplication::setStyle(new WholeFrameStyle(QApplication::style()->objectName()));
}
