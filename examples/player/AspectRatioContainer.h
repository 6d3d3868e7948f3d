#pragma once

#include <QWidget>

// Holds one widget at a fixed display aspect ratio, as large as fits and
// centred, on black: the bars a player shows around a picture of another shape.
class AspectRatioContainer : public QWidget
{
public:
    explicit AspectRatioContainer(QWidget* content, QWidget* parent = nullptr);

    // Width over height; the content fills the container until one is set.
    void setAspectRatio(double widthOverHeight);
    QWidget* content() const { return m_content; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeContent();

    QWidget* m_content;
    double m_aspectRatio = 0.0;
};
