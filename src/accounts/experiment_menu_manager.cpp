/*
 * Turns a menu choice into a scene load: a numbered choice is first made into a scene name, and
 * each choice ends in gotoScene, which plays the click sound before it asks for the scene.
 */
#include "accounts/experiment_menu_manager.h"

#include "platform/audio/audio_toolkit.h"
#include "platform/core/engine.h"

namespace arbook {

std::string ExperimentMenuManager::SceneNameFor(const std::string& prefix, int sceneNumber) {
    return prefix + (sceneNumber <= 9 ? "0" : "") + std::to_string(sceneNumber);
}

void ExperimentMenuManager::gotoARScene(int sceneNumber) { gotoScene(SceneNameFor("ScienceAR_", sceneNumber)); }

void ExperimentMenuManager::gotoARSceneChemestry(int sceneNumber) {
    gotoScene(SceneNameFor("ChemestryAR_", sceneNumber));
}

void ExperimentMenuManager::gotoScene(const std::string& sceneName) {
    AudioToolkit::Play("Item1A");
    Engine::Get().LoadScene(sceneName);
}

}  // namespace arbook
