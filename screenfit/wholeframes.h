#pragma once

#include <QProxyStyle>

// At a fractional scale a widget covers the pixels between its edges, each
// scaled and rounded; but a frame is drawn from the unrounded top left, with
// lines as thick as its line width scaled and rounded: at 150 % a widget at an
// odd position loses the outer line of its top or left edge, and one whose
// height rounds down the inner line of its bottom edge. WholeFrameStyle draws
// box and panel frames over the pixels the widget covers, each edge as thick
// as when the widget is painted alone; everything else is the application's
// style.
class WholeFrameStyle : public QProxyStyle
{
    Q_OBJECT

public:
    using QProxyStyle::QProxyStyle;

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
};

// Puts WholeFrameStyle over the application's style, once (fitToScreen does
// it for every window). A style sheet draws what it styles and leaves the rest
// to this style.
void keepFramesWhole();
