#pragma once

class IRenderer;
class Particle;
class ParticleSystemParams;
class Vector;

// Drawing steps shared by the beam, bolt and text particle kinds.

// blendMode 2 blends by alpha, every other value adds.
void applyParticleBlend(IRenderer* renderer, const ParticleSystemParams* params);

// The particle's colour as bytes, alpha included.
void applyParticleColour(IRenderer* renderer, const Particle& particle);

// The end of a particle's beam on the plane of its start: beams are drawn flat, and a
// length that counted the depth difference would let a tiled beam run on past its end,
// or for ever when the two ends differ only in depth. False when the ends coincide across
// the plane (a burst particle aimed at its own origin): such a beam has no direction and
// nothing to show.
bool flatBeamEnd(const Particle& particle, Vector& end);
