/*
 * Derives floats and directions from one 15-bit integer draw.
 */
#include "core/util/Random.h"

#include <cmath>
#include <cstdlib>

int randomInt15()
{
    return std::rand() % 32768;
}

float randomFloat(float min, float max)
{
    // Returns without a draw, so the random sequence does not advance.
    if (min == 0 && max == 0)
        return 0;
    return min + (max - min) * static_cast<float>(randomInt15()) / 32768.0f;
}

void randomDirection(float* x, float* y)
{
    const float degToRad = 3.14159265358979f / 180.0f;
    float theta = (randomFloat(0, 360) + 90.0f) * degToRad;
    // Either output may be null; the draw has been spent regardless.
    if (x)
        *x = -std::cos(theta);
    if (y)
        *y = -std::sin(theta);
}
