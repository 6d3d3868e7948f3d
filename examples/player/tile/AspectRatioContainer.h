#pragma once

#include <QList>
#include <QWidget>

// Holds one widget at a fixed display aspect ratio, as large as fits and
// centred, on black: the bars a player shows around a picture of another
// shape. Overlays (children of it) are kept above the content, over the
// picture or over the whole container.
class AspectRatioContainer : public QWidget
{
public:
    explicit AspectRatioContainer(QWidget* content, QWidget* parent = nullptr);

    // Width over height; the content fills the container until one is set.
    void setAspectRatio(double widthOverHeight);
    QWidget* content() const { return m_content; }

    enum class Cover { Picture, Whole };
    // Takes `overlay` as a child and keeps it over the picture or the whole container.
    void addOverlay(QWidget* overlay, Cover cover);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Overlay
    {
        QWidget* widget;
        Cover cover;
    };

    void placeContent();

    QWidget* m_content;
    QList<Overlay> m_overlays;
    double m_aspectRatio = 0.0;
};
