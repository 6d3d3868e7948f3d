/*
 * Fits a content widget into the container at a given aspect ratio, centred on black, with
 * overlays above it. A change of ratio, size or overlays goes through placeContent(), which lays
 * out everything anew.
 */
#include "tile/AspectRatioContainer.h"

#include "tile/BlackBackground.h"

#include <QSizeF>

#include <cmath>

AspectRatioContainer::AspectRatioContainer(QWidget* content, QWidget* parent)
    : QWidget(parent)
    , m_content(content)
{
    paintBlack(this);
    m_content->setParent(this);
}

void AspectRatioContainer::setAspectRatio(double widthOverHeight)
{
    // Written as a negation so that NaN is turned away too.
    if (!(widthOverHeight > 0.0) || widthOverHeight == m_aspectRatio)
        return;
    m_aspectRatio = widthOverHeight;
    placeContent();
}

void AspectRatioContainer::addOverlay(QWidget* overlay, Cover cover)
{
    overlay->setParent(this);
    m_overlays.append({overlay, cover});
    placeContent();
}

void AspectRatioContainer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeContent();
}

void AspectRatioContainer::placeContent()
{
    QRect picture = rect();
    if (m_aspectRatio > 0.0) {
        // A ratio of 16:9 in 800 by 600 gives 800 by 450, placed 75 down from the top.
        const QSizeF fitted = QSizeF(m_aspectRatio, 1.0).scaled(QSizeF(size()), Qt::KeepAspectRatio);
        const QSize placed(qMax(1, int(std::lround(fitted.width()))), qMax(1, int(std::lround(fitted.height()))));
        picture = QRect(QPoint((width() - placed.width()) / 2, (height() - placed.height()) / 2), placed);
    }
    m_content->setGeometry(picture);
    for (const Overlay& overlay : m_overlays) {
        overlay.widget->setGeometry(overlay.cover == Cover::Picture ? picture : rect());
        // Raised in the order added, so the latest overlay ends up on top.
        overlay.widget->raise();
    }
}
