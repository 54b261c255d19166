/*
 * Starts a box with every extent zero; updateEdges must run again after the centre or swept
 * extents change.
 */
#include "core/util/BRect.h"

BRect::BRect()
    : centreX(0), centreY(0),
      left(0), right(0), bottom(0), top(0),
      sweptLeft(0), sweptRight(0), sweptBottom(0), sweptTop(0),
      xmin(0), xmax(0), ymin(0), ymax(0)
{
}

BRect::~BRect() = default;

void BRect::updateEdges()
{
    xmin = centreX - sweptLeft;
    xmax = centreX + sweptRight;
    ymin = centreY - sweptBottom;
    ymax = centreY + sweptTop;
}
