/*
 * Extends the label-updating slider listener so that a moved slider also writes its value to a
 * game variable.
 */
#include "frontend/menus/SensitivitySliderListener.h"

#include "core/console/GameVar.h"
#include "core/util/StringUtil.h"

SensitivitySliderListener::SensitivitySliderListener(Label* label) : SliderLabelListener(label, 2) {}

SensitivitySliderListener::~SensitivitySliderListener() {}

void SensitivitySliderListener::valueChanged(Slider* source, float value)
{
    // Runs before the flag check, so the label follows the slider even while the variable is left
    // alone.
    SliderLabelListener::valueChanged(source, value);
    if (!drivesVariable)
        return;
    if (GameVar* sensitivity = findGameVar("sensitivity"))
        sensitivity->setValue(formatDecimal(value, 2));
}
