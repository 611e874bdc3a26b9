#pragma once
// The particles folder's registration: the ParticleSystem component with its modules, the shape and stop
// enums, and the particle service. ResetParticleStatics drops the service's systems.
namespace arbook {

class Registry;

void RegisterParticleTypes(Registry& registry);
void ResetParticleStatics();

}  // namespace arbook
