/*
 * Turns each reported slider value into text with the chosen number of decimals and stores it in
 * the label, if there is one.
 */
#include "frontend/gui/SliderLabelListener.h"

#include "core/util/StringUtil.h"
#include "frontend/gui/Label.h"

SliderLabelListener::SliderLabelListener(Label* l, int d) : label(l), decimals(d) {}

SliderLabelListener::~SliderLabelListener() {}

void SliderLabelListener::valueChanged(Slider* source, float value)
{
    if (label)
        label->text = formatDecimal(value, decimals);
}
