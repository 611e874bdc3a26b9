#pragma once
// Particle systems in the render step: each enabled system with live particles is one Particles draw item
// for every camera whose culling mask has its layer: the particles as camera-facing quads (world centre,
// size, colour), in the world stage with sorting order 0.
namespace arbook {

void InstallParticleDrawSource();

}  // namespace arbook
