#pragma once

// Every random draw of the game goes through randomInt15, so the sequence is the
// same on every platform's rand(). The generator is never seeded.

// rand() reduced to 0..32767.
int randomInt15();
// 0 when both limits are 0; otherwise min + (max - min) * r / 32768, so max is never reached.
float randomFloat(float min, float max);
// A unit vector at a uniformly random angle.
void randomDirection(float* x, float* y);
