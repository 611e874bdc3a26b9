#pragma once
// The audio folder's registration: the AudioSource component, the audio clip asset loader and the
// audio service. ResetAudioStatics closes the toolkit, drops every sound and puts the silent output back.
namespace arbook {

class Registry;

void RegisterAudioTypes(Registry& registry);
void ResetAudioStatics();

}  // namespace arbook
