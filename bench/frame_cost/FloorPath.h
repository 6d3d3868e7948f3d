#pragma once

#include "FramePath.h"

#include <QByteArray>

// The least any path must spend: one memcpy of the frame's bytes out of the ring.
class FloorPath : public FramePath
{
public:
    explicit FloorPath(FrameInput input);

    QString name() const override;
    FrameInput input() const override { return m_input; }
    void setUp(FrameRing& ring) override;
    void pushFrame(FrameRing& ring, int index) override;
    void tearDown() override;

private:
    FrameInput m_input;
    QByteArray m_target;
};
