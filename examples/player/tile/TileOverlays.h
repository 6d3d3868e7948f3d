#pragma once

#include <QString>
#include <QWidget>

class AspectRatioContainer;

// What a tile shows over its picture, each a plain child widget stacked over
// the library's widget, composed by Qt with the rest of the window: nothing
// is drawn into the picture, and nothing is repainted unless it changes.
//   - its name in the top left corner (--labels, l);
//   - its trouble ("connecting", "connection refused" above "attempt 3 in
//     1.5 s", "no signal for 4 s") over its last picture, dimmed so that a
//     stale picture never passes for live;
//   - the frame of the wall's selection.
class TileOverlays
{
public:
    explicit TileOverlays(AspectRatioContainer& view);

    void setName(const QString& name);
    void setNameShown(bool shown);
    bool isNameShown() const;
    // Empty clears it. `dim`: there is a picture to dim (before the first there is none).
    void setTrouble(const QString& text, bool dim);
    bool hasTrouble() const;
    void setHighlighted(bool highlighted);

private:
    class Caption;
    class Frame;

    Caption* m_name;
    Caption* m_trouble;
    Frame* m_highlight;
    QString m_nameText;
    bool m_nameShown = false;
};
