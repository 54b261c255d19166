#pragma once

// Box of a body or tree node: static extents of the shape, swept extents widened by
// the coming motion, and the edges derived from the centre and the swept extents.
class BRect {
public:
    BRect();
    virtual ~BRect();

    // xmin = centreX - sweptLeft, and so on.
    void updateEdges();

    float centreX, centreY;
    float left, right, bottom, top;
    float sweptLeft, sweptRight, sweptBottom, sweptTop;
    float xmin, xmax, ymin, ymax;
};
