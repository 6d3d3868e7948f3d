/*
 * Shows a tile's name, its trouble and the selection border in three child widgets that let mouse
 * events through. The constructor hands them to the container, which takes them as children, so
 * nothing here deletes them. The setters store state and show, hide or update a widget; the
 * drawing follows in its paintEvent. The name is kept apart from its caption, so that it can be
 * hidden and come back without being set again.
 */
#include "tile/TileOverlays.h"

#include "tile/AspectRatioContainer.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

const QColor captionBackground(0, 0, 0, 170);
const QColor dimming(0, 0, 0, 150);
const QColor highlight(255, 196, 0);
constexpr int frameWidth = 3;
constexpr int captionPadding = 4;
constexpr int cornerMargin = 6;

} // namespace

// Text on a dark box, in the top left corner or low in the middle, over the
// picture dimmed or not. Clicks go through to the tile.
class TileOverlays::Caption : public QWidget
{
public:
    enum class Place { TopLeft, LowMiddle };

    explicit Caption(Place place)
        : m_place(place)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // An explicit hide lasts when the parent is shown; without it the empty caption would
        // appear along with the tile.
        hide();
    }

    // Shown while it has text.
    void setText(const QString& text, bool dim)
    {
        // The same text may be set again and again, and then costs no repaint. isHidden() tells
        // the caption's own flag even while the window is not shown, where isVisible() would be
        // false.
        if (text == m_text && dim == m_dim && isHidden() == text.isEmpty())
            return;
        m_text = text;
        m_dim = dim;
        setVisible(!text.isEmpty());
        // setVisible() does nothing to a caption already showing, so a change of text or dimming
        // needs its own repaint.
        update();
    }
    const QString& text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        if (m_dim)
            painter.fillRect(rect(), dimming);
        QFont font = painter.font();
        // The weight is set before measuring, as bold text is wider and may wrap elsewhere.
        font.setBold(m_place == Place::LowMiddle);
        painter.setFont(font);
        const QFontMetrics metrics(font);
        const QRect textSize = metrics.boundingRect(QRect(0, 0, width() - 2 * cornerMargin, height()),
                                                    Qt::AlignLeft | Qt::TextWordWrap, m_text);
        // The padding goes on both sides: text of 80x16 gets a box of 88x24, and drawText below
        // takes the same 4 pixels off again.
        QRect box(QPoint(0, 0), textSize.size() + QSize(2 * captionPadding, 2 * captionPadding));
        if (m_place == Place::TopLeft)
            box.moveTopLeft(QPoint(cornerMargin, cornerMargin));
        else
            box.moveCenter(QPoint(width() / 2, height() * 3 / 4));
        painter.fillRect(box, captionBackground);
        painter.setPen(Qt::white);
        painter.drawText(box.adjusted(captionPadding, captionPadding, -captionPadding, -captionPadding),
                         (m_place == Place::TopLeft ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::TextWordWrap, m_text);
    }

private:
    Place m_place;
    QString m_text;
    bool m_dim = false;
};

// A border around the tile, its middle left clear.
class TileOverlays::Frame : public QWidget
{
public:
    Frame()
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(QPen(highlight, frameWidth));
        // A pen is centred on its line, so the 3 pixel border is moved in by 1.5 on each side;
        // otherwise its outer half would be clipped.
        painter.drawRect(QRectF(rect()).adjusted(frameWidth / 2.0, frameWidth / 2.0, -frameWidth / 2.0,
                                                 -frameWidth / 2.0));
    }
};

TileOverlays::TileOverlays(AspectRatioContainer& view)
    : m_name(new Caption(Caption::Place::TopLeft))
    , m_trouble(new Caption(Caption::Place::LowMiddle))
    , m_highlight(new Frame)
{
    view.addOverlay(m_trouble, AspectRatioContainer::Cover::Picture);
    view.addOverlay(m_name, AspectRatioContainer::Cover::Whole);
    view.addOverlay(m_highlight, AspectRatioContainer::Cover::Whole);
}

void TileOverlays::setName(const QString& name)
{
    // With names off the caption gets an empty text and stays hidden, while the name waits in
    // m_nameText for setNameShown().
    m_name->setText(isNameShown() ? name : QString(), false);
    m_nameText = name;
}

void TileOverlays::setNameShown(bool shown)
{
    m_nameShown = shown;
    m_name->setText(shown ? m_nameText : QString(), false);
}

bool TileOverlays::isNameShown() const
{
    return m_nameShown;
}

void TileOverlays::setTrouble(const QString& text, bool dim)
{
    m_trouble->setText(text, dim);
}

bool TileOverlays::hasTrouble() const
{
    return !m_trouble->text().isEmpty();
}

void TileOverlays::setHighlighted(bool highlighted)
{
    m_highlight->setVisible(highlighted);
}
