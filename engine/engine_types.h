#pragma once
// Every component and settings type the engine provides, registered in one call.

namespace engine {

class Registry;

/// Registers the engine's own types (physics, vehicle, render, UI, audio, animation) into `registry`.
void registerEngineTypes(Registry& registry);

}  // namespace engine
