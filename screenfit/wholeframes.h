#pragma once

#include <QProxyStyle>

// At a fractional scale a widget covers the pixels between its edges, each
// scaled and rounded, but Qt lays a box or panel frame from the unrounded top
// left, as large as the widget's size scaled and rounded, with lines as thick
// as the line width scaled: what falls outside the covered pixels is cut off
// (at 150 % an odd position cuts the outer line of the top or left edge).
// WholeFrameStyle draws those frames over the pixels the widget covers, each
// edge as thick as when the widget is painted alone; everything else is the
// application's style.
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
